#pragma once
// The opening partner balances (`QCWLD`, "期初往来余额单"): what each partner owed or was owed when the
// account set starts, one open item per line and item kind, and the members' opening totals. Approval
// adds the lines to the partner rows; the settlement documents later settle the items in place, so
// un-approval takes off only what the stored lines still hold.

#include "inventory/opening_document.h"

#include <QDateTime>
#include <QStringList>

namespace inventory {

class OpeningPartnerBalancesModel : public OpeningDocumentModel
{
    Q_OBJECT
public:
    explicit OpeningPartnerBalancesModel(QObject* parent = nullptr);

    static documents::DocumentKind openingPartnerKind();
    /// The pick list of `KXLX`, in its order.
    static const QStringList& itemKinds();
    /// `DJLX` of the lines entered here.
    static QString ownLineKind() { return QStringLiteral("期初往来余额单"); }

    /// `SQL_MXAfterInsert`: a new line is an item of this document, dated the working date.
    int appendLine() override;
    /// There are no products.
    bool FillSP(const QString&, documents::LookUpMode) override { return false; }
    void chooseProducts() override {}
    /// The date only.
    bool CheckZB() override;
    /// Lines without a partner go; the others need an item kind; numbering and the summary.
    bool CheckMX() override;
    /// The footer of `WJS`.
    void Calculate() override;
    QHash<QString, QString> footers() const override { return m_footers; }

    /// `SQL_MXDWBMSetText`: a partner typed into a line, by code or initials.
    void SQL_MXDWBMSetText(int row, const QString& text);
    /// The partner cell's button: the partner picker for the current line.
    void pickPartner();

protected:
    void fillLinePrices(int, const foundation::DataSet&) override {}
    /// The duplicate test: one item per partner name and kind among the lines entered here.
    bool approvalGuards() override;
    /// The partner rows move in `postDocument`, from the lines as stored.
    void postLine(int, posting::StockDirection) override {}
    void postDocument(posting::StockDirection direction) override;

private:
    void onLineChanged(int row, int field);
    /// `SQL_MXKXLXChange`: receivables and payables fall due on the working date, other kinds never.
    void applyDueDate(int row);
    void fillPartner(int row, const foundation::DataSet& partners, int partnerRow);
    QDateTime workingDay() const;

    QHash<QString, QString> m_footers;
};

} // namespace inventory
