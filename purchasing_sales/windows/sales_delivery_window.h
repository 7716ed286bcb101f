#pragma once
// `TFormXS_XSD`, the sales delivery window "销售出库单", on the sales document window: the amount
// received and change, the member's stored-value card, the counter split, the replenishment request
// and lines from a sales order or an earlier delivery.
//
// The windows of other subsystems these windows open (the member card, the manager's discount, the
// consumption record and the stock distribution) are registered by those subsystems: until they are,
// their buttons stay disabled and their hot keys do nothing. The counter split is handed in by the inventory windows.

#include "purchasing_sales/sales_delivery.h"
#include "purchasing_sales/windows/sales_document_window.h"

class QAction;
class QMenu;

namespace purchasing_sales {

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
    /// 312 the amount-received box; 430 the manager's discount when the counter dialogs registered it;
    /// 410 opens a window not built yet.
    bool runOwnHotKey(int code) override;
    void commitOwnEdits() override;

private:
    SalesDeliveryModel* m_delivery;
    bool m_receiving = false; ///< the amount received is being handed to the model
};

} // namespace purchasing_sales
