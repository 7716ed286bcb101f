#pragma once
// The opening account balances (`QCKMD`, "期初会计科目余额单"): for every account title its balance at
// the start of the year and its debit and credit totals up to the account set's start. Parent lines
// carry the sums of their children as leaf values are typed; the trial balance checks assets against
// liabilities and equity; receivables, payables, advances and stock values can be taken from the
// approved opening partner and stock documents. Approval only marks the document: the bookkeeping
// reads approved documents' lines.

#include "inventory/opening_document.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace inventory {

/// The trial balance's three class balances and what is left over.
struct TrialBalance
{
    double assets = 0;      ///< "资产合计："
    double liabilities = 0; ///< "负债合计："
    double equity = 0;      ///< "权益合计："

    /// "资产－负债－权益：", rounded to two decimals.
    double difference() const;
    /// A balance as shown: two decimals, empty for 0.
    static QString text(double value);
};

/// One node of the quick-locate tree: the account path it stands for and its caption.
struct AccountNode
{
    QString key;
    QString caption;
    bool operator==(const AccountNode&) const = default;
};

class OpeningAccountBalancesModel : public OpeningDocumentModel
{
    Q_OBJECT
public:
    explicit OpeningAccountBalancesModel(QObject* parent = nullptr);

    static documents::DocumentKind openingAccountKind();
    /// `NC_JF`, `NC_DF`, `LJ_JF`, `LJ_DF`: the columns that are typed and rolled up.
    static const QStringList& amountColumns();
    /// "本年年初(借方)" and the like, the label of an amount column.
    static QString amountLabel(const QString& column);

    /// The pattern's set-up; text typed into an amount column goes to `SQL_MXNC_JFSetText`.
    void FormCreate() override;

    /// `SQL_MXBeforeInsert`: only the document itself adds lines (new document, fetch, tree).
    int appendLine() override;
    /// `SQL_MXBeforeDelete`: the line's amounts leave its parents before the line goes.
    bool deleteLine(int row) override;
    /// There are no products.
    bool FillSP(const QString&, documents::LookUpMode) override { return false; }
    void chooseProducts() override {}
    /// The date only; the lines are saved as they stand.
    bool CheckZB() override;
    bool CheckMX() override { return true; }
    /// The document has no totals of its own.
    void Calculate() override {}

    /// `SQL_MXNC_JFSetText` (all four amount columns): the numeric check, then only a leaf account
    /// takes a number; 0 or no number leaves the field blank. False when the text was refused.
    bool SQL_MXNC_JFSetText(int row, const QString& field, const QString& text);

    /// The trial balance as the lines stand.
    TrialBalance trialBalance();
    /// "试算平衡(&P)": the trial balance with its message.
    void showTrialBalance();

    /// `btGetData`'s caption for the current line; empty while the button is hidden.
    QString fetchCaption();
    /// `btGetData`: the current line's account from the approved opening partner or stock
    /// documents, per partner or warehouse on its auxiliary sub-accounts.
    void fetch();

    /// The class nodes under the tree's root "会计科目快速定位" (key "%").
    static const QList<AccountNode>& classNodes();
    /// A node chosen in the tree `tv_km`: moves to the line of an account, adding it when the document lacks it.
    void locateAccount(const QString& key);
    /// A node of the tree opened: the child accounts to hang under a node that has none yet; nullopt
    /// after a database failure's warning.
    std::optional<QList<AccountNode>> childAccounts(const QString& key) const;

protected:
    /// `ZY` and one line for every enabled account.
    void newDocumentDefaults() override;
    void fillLinePrices(int, const foundation::DataSet&) override {}
    /// An unbalanced document is approved only when the clerk confirms.
    bool confirmApproval() override;
    void postLine(int, posting::StockDirection) override {}
    void postDocument(posting::StockDirection) override {}

private:
    struct AccountLine
    {
        QString path;
        QString code;
        QString name; ///< indented
        QString direction;
        QString parent;
    };
    int appendAccountLine(const AccountLine& account);
    void onLineChanged(int row, int field);
    /// Algorithm of a changed amount: the line's opening balance, then each parent's sum of the
    /// column and its opening balance, up to the class line.
    void rollUp(int row, const QString& column);
    /// `YE_JF` or `YE_DF` from the line's own four amounts and its direction.
    void openingBalance(int row);
    QString lineName(int row);
    /// The name of the current line when it is one the fetch serves, else empty.
    QString fetchName();
    void sortAndLocate(const QString& path);

    bool m_rolling = false;
    bool m_inserting = false;
};

} // namespace inventory
