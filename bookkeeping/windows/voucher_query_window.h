#pragma once
// `TFormZW_JzpzQuery`, "凭证查询": the vouchers of a date range by word and approval; from the list a
// voucher opens in the voucher window, its source document in that document's window, and the
// listed vouchers print one after another with the voucher print format.

#include "bookkeeping/voucher_query.h"
#include "foundation/print/print_formats.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QRadioButton;
class QToolButton;

namespace foundation {
class DataGrid;
}

namespace bookkeeping {

class TFormZW_JzpzQuery : public QWidget
{
    Q_OBJECT
public:
    explicit TFormZW_JzpzQuery(QWidget* parent = nullptr);
    ~TFormZW_JzpzQuery() override;

    VoucherQuery& query() { return m_query; }

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_PZZ = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RadioAll = nullptr;
    QRadioButton* RadioApproved = nullptr;
    QRadioButton* RadioUnapproved = nullptr;
    QToolButton* tbHZ = nullptr;
    QToolButton* tbDC = nullptr;
    QToolButton* tbPrint = nullptr;
    QToolButton* tbPrintFormat = nullptr;
    QToolButton* tbExit = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr;

    /// The period list's choice sets both dates.
    void ComboBox_sdChange();
    /// "汇总[&H]": lists the vouchers of the panel's conditions. True when the list was read.
    bool tbHZClick();
    /// The ellipsis button of the number column: the current voucher in the voucher window.
    void DBGridEh1EditButtonClick();
    /// A double click on a row: its source document in its window; nothing for a voucher made
    /// from no document.
    void DBGridEh1DblClick();
    /// "导出[&O]": the list to a workbook titled "记帐凭证清单", with the `JZPZ` right "Export".
    void tbDCClick();
    /// "打印[&P]": the vouchers from the current row down with the voucher print format, with the
    /// `JZPZ` right "Print"; nothing without a format file or a list.
    void tbPrintClick();
    /// "格式[&G]": the print-format setup of `JZPZ`; the format is loaded again after it.
    void tbPrintFormatClick();
    /// "退出[&E]"
    void tbExitClick();

    /// The grid's current row; -1 for none.
    int currentRow() const;
    void setCurrentRow(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// The list's columns under their titles, in the list's order; the other fields hidden.
    void showColumns();
    void loadPrintFormat();
    bool printVoucher(const VoucherToPrint& voucher);

    VoucherQuery m_query;
    foundation::ResolvedFormat m_format;
    bool m_placed = false;
};

} // namespace bookkeeping
