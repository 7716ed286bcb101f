#pragma once
// `SalesDocumentWindow`, what the windows of the sales documents (delivery, return, order) share: the
// customer box with the member's advance balance, the sale type box, the last-price box, the discount
// cell's step buttons and the check boxes of the line flags, the rights that lock the customer, the
// sale type and the price columns, and printing through a report or a receipt format.

#include "documents/windows/product_document_window.h"
#include "purchasing_sales/sales_document.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QStyledItemDelegate;
class QToolButton;

namespace foundation {
struct PrintJob;
struct ResolvedFormat;
} // namespace foundation

namespace purchasing_sales {

/// Captions and widths of the sales lines' own columns.
QList<documents::LineColumnCaption> salesLineColumns();

class SalesDocumentWindow : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    SalesDocumentModel& sales() const { return *m_sales; }

    /// `DBComboBox_LX` on `LX`: "批发" or "零售"; disabled for good without the right `CanUsePFJ`.
    QComboBox* DBComboBox_LX = nullptr;
    /// The customer's advance balance "预收余额", empty when 0.
    QLabel* stYUSYE = nullptr;
    /// "使用当前客户最近一次购买价格"; hidden without the right `SJTZ`.
    QCheckBox* CheckBox_Price = nullptr;
    /// The product name of the current line, beside the barcode box.
    QLabel* lbSPMC = nullptr;
    /// "消费[&X]": the customer's consumption record, enabled when the members windows registered it.
    QToolButton* tbXF = nullptr;

    /// "消费[&X]" (`tbXFClick`): the consumption record of the document's customer, modally; without a
    /// customer the delivery warns "请先填写[客户]！" and the return does nothing.
    void tbXFClick();

    /// The sale type was chosen (`SQL_ZBLXChange`): the lines are priced again for it.
    void DBComboBox_LXChange();
    /// The last-price box was clicked: the lines are priced again for the customer.
    void CheckBox_PriceClick();
    /// `DBGridEh1Columns11EditButtonDown`: the discount cell's up (`step` 1) or down (-1) button; a
    /// line that takes no discount, or a locked discount column, refuses it silently.
    void DBGridEh1Columns11EditButtonDown(int row, int step);
    /// A click on the check box of `ZP`, `DZ` or `JF`: "T" and "F" change places.
    void flagCellClick(int row, const QString& field);

    /// With the right Print and a silent save: a receipt format printed as many times as the copies
    /// say, or a report previewed or printed; then the printed step.
    void tbPrintClick() override;
    /// The report engine's job for `format`: the document, its print variables, copies and rows.
    virtual foundation::PrintJob printJob(const foundation::ResolvedFormat& format);

protected:
    /// `lockedColumns`: the price columns an operator without the right `SJTZ` may not change.
    SalesDocumentWindow(SalesDocumentModel* model, documents::ProductWindowLayout layout, const QString& lockedColumns,
                        QWidget* parent);

    /// After a print, a preview or a receipt: "打印完成！".
    virtual void afterPrint();

    void afterFormCreate() override;
    void formClose() override;
    void afterShowMaster() override;
    QWidget* ownControl(const QString& field) const override;
    /// 171 the sale type box, 408 the member card (not built yet), 409 only with the right `SJTZ`.
    bool runOwnHotKey(int code) override;

private:
    void showAdvanceBalance();
    void showProductName();
    /// True when the print went through (a failure has been shown).
    bool printFormat(const foundation::ResolvedFormat& format);

    SalesDocumentModel* m_sales;
    QStyledItemDelegate* m_discountCell = nullptr;
    QStyledItemDelegate* m_flagCell = nullptr;
};

} // namespace purchasing_sales
