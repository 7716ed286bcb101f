#pragma once
// `TFormKC_DBD`, the transfer "调拨单": the stock document window with an out and an in warehouse in
// the place of the one warehouse, the price basis of its amounts, the reference to receipts and
// earlier transfers and the transfer of a whole warehouse. `TFormKC_DRQR`, the receiving confirmation
// "调入确认": the list of approved transfers into the operator's warehouses, waiting or received,
// whose in side it posts or withdraws.

#include "documents/windows/product_document_window.h"
#include "inventory/transfer.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace inventory {

class TFormKC_DBD : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown), the warehouse, category and
    /// basis lists.
    explicit TFormKC_DBD(QWidget* parent = nullptr);

    TransferModel& transfer() const { return *m_transfer; }

    QComboBox* DBLookupComboboxEh_DCCK = nullptr;
    QComboBox* DBLookupComboboxEh_DRCK = nullptr;
    /// The price basis `SYJG`; disabled for good without the right `YJDB`.
    QComboBox* DBComboBox_JG = nullptr;
    /// "【已确认收货】" or "【未确认收货】" while transfers are confirmed.
    QLabel* Label_QR = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* PopupMenu1_RKD = nullptr; ///< "入库单(&R)"
    QAction* PopupMenu1_DBD = nullptr; ///< "调拨单(&D)"
    QPushButton* btALL = nullptr;
    /// The category "全部调拨" takes, "%" for all.
    QComboBox* DBLookupComboboxEh_LB = nullptr;

    void DBLookupComboboxEh_DCCKKeyValueChanged();
    void DBLookupComboboxEh_DRCKKeyValueChanged();
    void DBComboBox_JGClick();
    void PopupMenu1_RKDClick();
    void PopupMenu1_DBDClick();
    void btALLClick();

protected:
    void afterFormCreate() override;
    void formClose() override;
    void afterShowMaster() override;
    void afterSetState(bool approved) override;
    QWidget* ownControl(const QString& field) const override;
    /// 131 and 132: the out and the in warehouse box.
    bool runOwnHotKey(int code) override;
    std::optional<QString> printValue(const QString& variable, int row) override;

private:
    TransferModel* m_transfer;
};

class TFormKC_DRQR : public QWidget
{
    Q_OBJECT
public:
    /// `FormCreate`: this month up to the working date, all warehouses, the transfers waiting.
    explicit TFormKC_DRQR(QWidget* parent = nullptr);
    ~TFormKC_DRQR() override;

    TransferConfirmationModel& confirmation() { return m_model; }

    QToolButton* tbHZ = nullptr;
    QToolButton* sbCmd = nullptr;
    QToolButton* tbExit = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* DBLookupComboboxEh_CK = nullptr;
    QRadioButton* RadioButton1 = nullptr; ///< "待确认调拨单"
    QRadioButton* RadioButton2 = nullptr; ///< "已确认调拨单"
    foundation::DataGrid* DBGridEh1 = nullptr;
    foundation::DataGrid* DBGridEh2 = nullptr;

    /// A period chosen: the dates follow; the list waits for "汇总[&H]".
    void ComboBox_sdChange();
    /// "汇总[&H]" and the radio buttons: the list for the dates, warehouse and state chosen.
    void tbHZClick();
    /// The command button (and a double click on the list): confirms or withdraws the receipt of the
    /// selected transfer.
    void sbCmdClick();
    void DBGridEh1DblClick();
    /// "退出[&E]": closes as the close button does, with the frame and tab of the main window.
    void tbExitClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showList();
    void showCurrent();

    TransferConfirmationModel m_model;
    bool m_showing = false;
    bool m_placed = false;
};

} // namespace inventory
