#pragma once
// The thin window of every document kind: the number box, the master panel, the line grid, the
// settlement panel and the tool bar, bound to one DocumentModel. Every rule lives in the model; the
// window shows the model's rows, hands typed text and clicks to it, and puts the focus where the
// model asks. A kind's window adds its own controls and says where it departs from the pattern.

#include "foundation/excel_export.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QHBoxLayout;
class QToolButton;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace documents {

class DocumentModel;

/// What a kind's window names or labels differently.
struct DocumentWindowLayout
{
    QString termLabel = QStringLiteral("付款期限：");
    QString dueBoxName = QStringLiteral("DBEdit_YF");
    QString paidNowBoxName = QStringLiteral("DBEdit_XF");
    int termHotKey = 181;
    int paidNowHotKey = 322;
    /// The user-defined line fields `DEF1` … `DEF5` are columns of the grid.
    bool customFields = true;
};

class DocumentWindow : public QWidget
{
    Q_OBJECT
public:
    ~DocumentWindow() override;

    DocumentModel& model() const { return *m_model; }

    // The controls, by the names the pattern gives them.
    QLineEdit* Edit_ID = nullptr;
    QDateEdit* DateTimePicker_RQ = nullptr;
    QLineEdit* DBEdit_DW = nullptr;
    QPushButton* btTS = nullptr;
    QLineEdit* DBEdit_DWMC = nullptr;
    QComboBox* DBLookupComboboxEh_CK = nullptr;
    QComboBox* DBLookupComboboxEh_JBR = nullptr;
    QComboBox* DBComboBox_QX = nullptr;
    QLineEdit* DBEdit_ZDR = nullptr;
    QLineEdit* DBEdit_SHR = nullptr;
    QLineEdit* DBEdit_ZY = nullptr;
    QPlainTextEdit* DBMemo_BZ = nullptr;
    QLabel* stYUFYE = nullptr;
    QLabel* stYINFYE = nullptr;
    QLabel* stYINSYE = nullptr;
    QLineEdit* DBEdit_TJ = nullptr;
    QComboBox* DBLookupComboboxEh_JSFS = nullptr;
    QLineEdit* DBEdit_JSFSMC = nullptr;
    QLineEdit* DBEdit_HJ = nullptr;
    QLineEdit* Edit_TXM = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QToolButton* tbSave = nullptr;
    QToolButton* tbADD = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbDC = nullptr;
    QToolButton* tbPrint = nullptr;
    QToolButton* tbExit = nullptr;
    QToolButton* tbSZBL = nullptr;
    QToolButton* tbHotKey = nullptr;
    QToolButton* tbCK = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btNotOK = nullptr;
    QPushButton* btJSLC = nullptr;
    QPushButton* btDYPZ = nullptr;
    /// The amount due (`YJS`) and the amount paid or received now (`XJS`), named by the kind.
    QLineEdit* dueBox() const { return m_dueBox; }
    QLineEdit* paidNowBox() const { return m_paidNowBox; }

    /// The number box was left: loads the document of the box when it was changed.
    void Edit_IDExit();
    /// The partner box was left or confirmed: the partner step for a text that is not the partner's.
    void DBEdit_DWExit();
    void btTSClick();
    /// The reduction and paid-now boxes were left: their texts go to the master when changed.
    void DBEdit_TJExit();
    void paidNowExit();
    /// Enter in the barcode box.
    void Edit_TXMKeyPress();

    void tbSaveClick();
    void tbADDClick();
    void tbDeleteClick();
    void tbDCClick();
    void tbPrintClick();
    void tbExitClick();
    void tbSZBLClick();
    void tbHotKeyClick();
    void btOKClick();
    void btNotOKClick();
    void btDYPZClick();

    /// Text typed into a line cell, as the grid's editor commits it.
    void setCellText(int row, const QString& field, const QString& text);
    /// The product cell's button: the product picker.
    void DBGridEh1Columns1EditButtonClick();
    /// The product picture of the current line in the document's warehouse.
    void DBGridEh1DblClick();
    /// Insert, and Delete with Ctrl, never reach the grid; true when the key was swallowed.
    bool DBGridEh1KeyDown(QKeyEvent* event);

    /// The hot keys of the kind; true when the key was one of them.
    bool FormKeyDown(QKeyEvent* event);
    /// Enter moves to the next control, except in the grid and the barcode box; true when used.
    bool FormKeyPress(QWidget* active, QKeyEvent* event);

    /// Enables the controls by the approved flag.
    void SetState();
    /// Lets the window see the keys of a control created later (the grid's cell editors).
    void watchKeys(QWidget* widget);

protected:
    /// Takes ownership of the model.
    DocumentWindow(DocumentModel* model, const DocumentWindowLayout& layout, QWidget* parent);

    /// `FormCreate`, run by the kind's constructor once its own controls exist.
    void initialise();
    /// The kind's part of `FormCreate` after the model's, and of `FormClose`.
    virtual void afterFormCreate() {}
    virtual void formClose() {}

    /// Places the kind's buttons over the grid, after "表栏" and "热键".
    void addGridButton(QWidget* button);
    /// Places the kind's options beside the barcode box.
    void addOption(QWidget* option);
    /// The grid's columns in their display order, as the export and the import take them.
    QList<foundation::ExcelColumn> lineColumns() const;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildMasterPanel();
    QWidget* buildGridPanel();
    QWidget* buildSettlementPanel();
    void connectControls();
    void setUpGrid();
    void fillLists();
    void showDocument();
    void showMaster();
    void showBalances();
    void commitEdits();
    void focusField(const QString& field);
    void focusGridColumn(const QString& field);
    void goToLine(int row);
    bool runFocusKey(int code);
    /// The product search over the lines (hot key 404).
    void searchProduct();

    DocumentModel* m_model;
    DocumentWindowLayout m_layout;
    QLineEdit* m_dueBox = nullptr;
    QLineEdit* m_paidNowBox = nullptr;
    QHBoxLayout* m_gridButtons = nullptr;
    QHBoxLayout* m_options = nullptr;
    bool m_gridSetUp = false;
    bool m_showing = false;     ///< widgets are being refreshed from the model
    bool m_stepRunning = false; ///< a box's text is being handed to the model
    bool m_placed = false;
};

} // namespace documents
