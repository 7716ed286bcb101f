#pragma once
// 记帐凭证模板管理: the modal template manager the voucher window opens from its tree node "新增模板",
// over VoucherTemplates: the templates in one grid, the lines of the current one in the other.

#include "bookkeeping/voucher_templates.h"

#include <QDialog>

class QToolButton;

namespace foundation {
class DataGrid;
}

namespace bookkeeping {

class TFormZW_JzpzMB : public QDialog
{
    Q_OBJECT
public:
    explicit TFormZW_JzpzMB(QWidget* parent = nullptr);
    ~TFormZW_JzpzMB() override;

    VoucherTemplates& templates() { return m_templates; }

    QToolButton* tbSave = nullptr;
    QToolButton* tbADD = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbExit = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr; ///< the templates
    foundation::DataGrid* DBGridEh2 = nullptr; ///< the lines of the current template

    void tbSaveClick();
    void tbADDClick();
    void tbDeleteClick();
    /// Double click on the lines: the account picker for the current line.
    void ShowKM();
    /// Text committed in a cell of either grid.
    void setCellText(foundation::DataGrid* grid, int row, const QString& field, const QString& text);

    /// Closing asks about unsaved edits first.
    void done(int result) override;

private:
    void showTemplates();
    void showLines();

    VoucherTemplates m_templates;
    bool m_showing = false;
};

} // namespace bookkeeping
