#pragma once
// The voucher viewer "调阅记帐凭证": the lines of the bookkeeping vouchers generated from a document,
// read-only, one voucher at a time chosen in a combo. The queries are in voucher_viewer.h.

#include "foundation/db/data_set.h"

#include <QDialog>

#include <memory>

class QComboBox;

namespace foundation {

class DataGrid;

class TFormCX_JZPZ : public QDialog
{
    Q_OBJECT
public:
    /// The viewer of the vouchers whose `PZH` is `voucherNo`, the first one's lines loaded. The caller
    /// shows it modally and frees it. Null when the vouchers cannot be read (the failure was shown).
    static std::unique_ptr<TFormCX_JZPZ> CreateForVoucherNo(const QString& voucherNo, QWidget* parent = nullptr);
    ~TFormCX_JZPZ() override;

    /// "凭证编号：": the matching vouchers.
    QComboBox* voucherCombo() const { return m_vouchers; }
    DataGrid* grid() const { return m_grid; }
    const DataSet& lines() const { return m_lines; }

    /// Another voucher chosen in the combo: its lines are loaded.
    void voucherChosen();

    /// Closing closes the lines.
    void done(int result) override;

private:
    TFormCX_JZPZ(const QString& voucherNo, QWidget* parent);
    void setupColumns();

    DataSet m_lines;
    bool m_opened = true;
    QComboBox* m_vouchers;
    DataGrid* m_grid;
};

/// `TFormCX_JZPZ.CreateForVoucherNo` shown modally; a database failure is shown instead.
void showVoucherViewer(const QString& voucherNo, QWidget* parent = nullptr);

} // namespace foundation
