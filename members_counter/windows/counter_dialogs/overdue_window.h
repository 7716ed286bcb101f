#pragma once
// `TFormCX_CQWFKJL`, the overdue documents 客户超期未付款记录 of one customer: shown before a sale to a
// customer with documents past their due date and unpaid; 继续销售 goes on (only for an operator with the
// right), 停止销售 stops. The rules are `LoadOverdueDocuments`'.

#include "foundation/db/data_set.h"

#include <QDialog>

#include <memory>

class QPushButton;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace members_counter {

class TFormCX_CQWFKJL : public QDialog
{
    Q_OBJECT
public:
    /// Asks before a sale to `partnerCode`: true when it may go on — no overdue documents, or the
    /// cashier chose 继续销售 in the dialog (or the list could not be read; its error was shown).
    static bool ConfirmOverdueCustomer(QWidget* owner, const QString& partnerCode, const QString& partnerName);

    /// The dialog with its rows built; the caller shows it only when `hasRows()`.
    static std::unique_ptr<TFormCX_CQWFKJL> CreateForPartner(QWidget* owner, const QString& partnerCode,
                                                             const QString& partnerName);
    ~TFormCX_CQWFKJL() override;

    /// False when the list could not be read (the error was shown).
    bool opened() const { return m_opened; }
    bool hasRows() const { return m_rows.rowCount() > 0; }
    foundation::DataSet& ClientDataSet1() { return m_rows; }

    foundation::DataGrid* DBGridEh1 = nullptr;
    /// 继续销售(&O): hidden from an operator without the right to sell despite overdue documents.
    QPushButton* btOK = nullptr;
    /// 停止销售(&C).
    QPushButton* btCancel = nullptr;

private:
    TFormCX_CQWFKJL(QWidget* owner, const QString& partnerCode, const QString& partnerName);

    foundation::DataSet m_rows;
    bool m_opened = false;
};

} // namespace members_counter
