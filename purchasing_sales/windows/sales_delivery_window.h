#pragma once
// `TFormXS_XSD`, the sales delivery window "销售出库单", and `SalesDocumentWindow`, what it shares with
// the sales return window: the customer box with the member's advance balance, the sale type box,
// the last-price box, the discount cell's step buttons and the check boxes of the line flags, the
// rights that lock the customer, the sale type and the price columns, and printing through a report
// or a receipt format.
//
// The windows of other subsystems these windows open (the member card, the manager's discount, the
// consumption record and the stock distribution) come later: until then their buttons stay disabled
// and their hot keys do nothing. The counter split is handed in by the inventory windows.

#include "documents/windows/document_window.h"
#include "purchasing_sales/sales_delivery.h"

class QAction;
class QMenu;
class QStyledItemDelegate;

namespace foundation {
struct PrintJob;
struct ResolvedFormat;
} // namespace foundation

namespace purchasing_sales {

/// Captions and widths of the sales lines' own columns.
QList<documents::LineColumnCaption> salesLineColumns();

class SalesDocumentWindow : public documents::DocumentWindow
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
    /// "消费[&X]": the customer's purchase history, which is not built yet.
    QToolButton* tbXF = nullptr;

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
    SalesDocumentWindow(SalesDocumentModel* model, documents::DocumentWindowLayout layout, const QString& lockedColumns,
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

class TFormXS_XSD : public SalesDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown), the rights, the sale type
    /// and the last-price box of the settings file.
    explicit TFormXS_XSD(QWidget* parent = nullptr);

    SalesDeliveryModel& delivery() const { return *m_delivery; }

    QLineEdit* DBEdit_YS = nullptr; ///< `YJS` "应收："
    QLineEdit* DBEdit_14 = nullptr; ///< `XJS` "本次现收：", read-only
    QLineEdit* DBEdit_SK = nullptr; ///< `SK` "收款："
    QLineEdit* DBEdit_ZL = nullptr; ///< `ZL` "找零：", read-only
    QToolButton* tbCL = nullptr;    ///< "拆零[&C]": the counter split
    QToolButton* tbBH = nullptr;    ///< "补货[&H]": the replenishment request
    QMenu* PopupMenu1 = nullptr;
    QAction* PopupMenu1_DHD = nullptr; ///< "销售订货单(&D)"
    QAction* PopupMenu1_XSD = nullptr; ///< "销售出库单(&C)"
    /// The remark's context menu: "慢件陆运", "快件陆运", "快件空运", "上门自提", "送货到户".
    QMenu* PopupMenu2 = nullptr;

    /// The amount-received box was left: its text goes to the master when changed.
    void DBEdit_SKExit();
    /// An item of the "参考[&K]" menu.
    void PopupMenu1_DHDClick(DeliverySource source);
    /// An item of the remark menu.
    void PopupMenu21Click(const QString& item);

    /// The delivery's job: the page subtotal "CurrentXJ" of the page a page footer closes.
    foundation::PrintJob printJob(const foundation::ResolvedFormat& format) override;

protected:
    /// `DY` := "T", written, and "打印完成！".
    void afterPrint() override;
    void afterShowMaster() override;
    QWidget* ownControl(const QString& field) const override;
    /// 312 the amount-received box; 410 and 430 open windows not built yet.
    bool runOwnHotKey(int code) override;
    void commitOwnEdits() override;

private:
    SalesDeliveryModel* m_delivery;
    bool m_receiving = false; ///< the amount received is being handed to the model
};

} // namespace purchasing_sales
