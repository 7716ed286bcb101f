#pragma once
// `TFormQC_WLD`, the opening partner balances "期初往来余额单": the document window over the number
// list whose lines are opening items of partners, the partner typed or picked per line and the item
// kind chosen from its list, with the note on the member kinds under the grid.

#include "inventory/opening_partner_balances.h"
#include "inventory/windows/opening_document_window.h"

class QLabel;
class QStyledItemDelegate;

namespace inventory {

class TFormQC_WLD : public OpeningDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown), the number list and the
    /// newest document.
    explicit TFormQC_WLD(QWidget* parent = nullptr);

    OpeningPartnerBalancesModel& partnerBalances() const { return *m_balances; }

    /// What the member kinds' amounts mean.
    QLabel* noteLabel = nullptr;

    /// The partner code (`SQL_MXDWBMSetText`), the item kind and the due date are taken here.
    void setCellText(int row, const QString& field, const QString& text) override;
    /// The partner cell's button: the partner picker for the current line.
    void DBGridEh1Columns4EditButtonClick();

protected:
    void afterShowMaster() override;
    /// 361 and 401: the partner column, and the partner picker.
    bool runOwnHotKey(int code) override;

private:
    OpeningPartnerBalancesModel* m_balances;
    QStyledItemDelegate* m_kindEditor;
};

} // namespace inventory
