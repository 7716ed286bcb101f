#pragma once
// `TFormXS_XSD_POS`, the counter sale window "前台销售": a modal, maximised cashier's screen over the
// counter-sale model. It binds the boxes, the line grid and the command buttons to the model, routes
// the hot keys and the barcode and received boxes there, drives the customer display and the spoken
// amounts, and opens the counter dialogs (held bills, the manager's discount, the screen lock).
// The manager's discount is the one registered for the sales delivery too (hot key 430).

#include "members_counter/counter_sale.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace foundation {
class DataGrid;
}

namespace members_counter {

class TFormXS_XSD_POS : public QDialog
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown and the window is not
    /// `opened()`), the rights and settings, the lists and the banner.
    explicit TFormXS_XSD_POS(QWidget* parent = nullptr);
    ~TFormXS_XSD_POS() override;
    /// `CreateForDocument`: the window opens on a given number instead of a new sale.
    static std::unique_ptr<TFormXS_XSD_POS> CreateForDocument(QWidget* parent, const QString& number);

    bool opened() const { return m_opened; }
    CounterSaleModel& sale() const { return *m_sale; }

    /// The customer display the window opened (`OpenGX`), released when it closes.
    foundation::CustomerDisplay& display() { return m_display; }

    QLineEdit* Edit_ID = nullptr;
    QLabel* lbRQ = nullptr;
    QLineEdit* DBEdit_DW = nullptr;
    QToolButton* btTS = nullptr;
    QLineEdit* DBEdit_DWMC = nullptr;
    QComboBox* DBLookupComboboxEh_CK = nullptr;
    QComboBox* DBLookupComboboxEh_JBR = nullptr;
    QComboBox* DBComboBox_LX = nullptr;
    QComboBox* DBLookupComboboxEh_JSFS = nullptr;
    QCheckBox* CheckBox_Price = nullptr;
    QCheckBox* CheckBox_Sound = nullptr;
    QLabel* lbBalances = nullptr; ///< 预收余额, 应收余额, 应付余额, 累计积分, 剩余积分 (the non-zero ones)
    QLabel* lbBanner = nullptr;
    QLabel* lbMessage = nullptr;
    QLineEdit* Edit_TXM = nullptr;
    QLabel* lbSPMC = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr;
    QLineEdit* DBEdit_TJ = nullptr;
    QLineEdit* DBEdit_YS = nullptr;
    QLineEdit* DBEdit_SK = nullptr;
    QLineEdit* DBEdit_ZL = nullptr;
    QLineEdit* Edit_QDYS = nullptr; ///< 前单应收
    QLineEdit* Edit_QDSK = nullptr; ///< 前单收款
    QLineEdit* Edit_QDZL = nullptr; ///< 前单找零
    QPlainTextEdit* DBMemo_BZ = nullptr;
    QPushButton* btLD = nullptr;
    QPushButton* btGD = nullptr;
    QPushButton* btTD = nullptr;
    QPushButton* btPrint = nullptr;
    QPushButton* btExit = nullptr;
    QToolButton* tbXF = nullptr;
    QToolButton* tbSZBL = nullptr;
    QToolButton* tbHotKey = nullptr;

    // Handlers, by their given names.
    void Edit_IDExit();
    void SQL_ZBDWBMSetText();
    void btTSClick();
    void DBLookupComboboxEh_CKKeyValueChanged();
    void DBLookupComboboxEh_JBRKeyValueChanged();
    void DBLookupComboboxEh_JSFSKeyValueChanged();
    void SQL_ZBLXChange();
    void CheckBox_PriceClick();
    void DBEdit_TJExit();
    void DBEdit_SKEnter();
    void DBEdit_SKChange();
    void DBEdit_SKExit();
    void DBMemo_BZExit();
    /// Enter in the barcode box.
    void Edit_TXMKeyPress();
    void btLDClick();
    void btGDClick();
    void btTDClick();
    void btPrintClick();
    void btExitClick();
    void tbXFClick();
    void tbSZBLClick();
    void tbHotKeyClick();
    /// The action of a hot-key code (`FormKeyDown` after `FindHotKey`).
    void runHotKey(int code);
    /// `FormKeyDown`: true when the key was a hot key of the window (or Esc).
    bool FormKeyDown(QKeyEvent* event);
    /// `ShowGX`.
    void ShowGX(foundation::DisplayMode mode, double amount);

    /// Esc: closes, after the unsaved-sale question.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillLists();
    void showBanner();
    void applyRights();
    /// Refreshes every bound box from the model (nothing is handed back meanwhile).
    void showMaster();
    void showBalances();
    void showProductName();
    void focusField(const QString& field);
    void setState();

    CounterSaleModel* m_sale;
    foundation::CustomerDisplay m_display;
    bool m_opened = false;
    bool m_showing = false;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace members_counter
