#pragma once
// `TFormQC_KMD`, the opening account balances "期初会计科目余额单": the document window over the
// number list whose lines are the account titles, with the quick-locate tree of the accounts at the
// left of the grid, the trial balance under it and the fetch of the opening amounts from the other
// two opening documents.

#include "inventory/opening_account_balances.h"
#include "inventory/windows/opening_document_window.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace inventory {

class TFormQC_KMD : public OpeningDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown), the number list with the
    /// newest document, and the tree's root with the five account classes.
    explicit TFormQC_KMD(QWidget* parent = nullptr);
    ~TFormQC_KMD() override;

    OpeningAccountBalancesModel& accountBalances() const { return *m_accounts; }

    /// The quick-locate tree; each node keeps its account path as data.
    QTreeWidget* tv_km = nullptr;
    /// "试算平衡(&P)".
    QPushButton* ButtonTest = nullptr;
    /// The fetch of the current line's account, shown on the lines it serves.
    QPushButton* btGetData = nullptr;
    /// "资产合计：", "负债合计：", "权益合计：" and "资产－负债－权益：" of the last trial balance.
    QLabel* stAssets = nullptr;
    QLabel* stLiabilities = nullptr;
    QLabel* stEquity = nullptr;
    QLabel* stDifference = nullptr;

    /// A node selected: moves to its account's line, adding the line when the document lacks it.
    void tv_kmChange(QTreeWidgetItem* node);
    /// A node clicked: hangs the child accounts under a node that has none yet.
    void tv_kmClick(QTreeWidgetItem* node);
    void ButtonTestClick();
    void btGetDataClick();
    /// Approval runs the trial balance first, where its totals show.
    void btOKClick() override;

protected:
    void afterShowMaster() override;
    /// 361: the year-opening debit column; 501: approval with the trial balance shown.
    bool runOwnHotKey(int code) override;

private:
    void showTrialBalance();
    void showFetchButton();

    OpeningAccountBalancesModel* m_accounts;
    QString m_balancedNumber; ///< the document the trial balance shown was run on
};

} // namespace inventory
