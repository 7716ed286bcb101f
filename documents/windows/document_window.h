#pragma once
// The thin window of every document kind: the number box, the master panel, the line grid, the
// settlement panel and the tool bar, bound to one DocumentModel. Every rule lives in the model; the
// window shows the model's rows, hands typed text and clicks to it, and puts the focus where the
// model asks. A kind's window adds its own controls and says where it departs from the pattern; the
// product-line documents' window, with the barcode box, the product picker and the product picture,
// is ProductDocumentWindow (product_document_window.h) over this one.
//
// What a kind lacks is left out of the panels: the partner row without `DocumentKind::hasPartner`,
// the warehouse box without `hasWarehouse`, the payment term, the balances and the settlement boxes
// without `hasSettlement` or `settlesOnDocument` (a settlement document places its own boxes with
// `addSettlementField`), and the column set-up, line insert and delete and voucher button by its
// DocumentWindowLayout. The controls of what is left out still exist (hidden), so the shared code and
// a kind's window may name them without asking.
//
// How a kind's window adds its own: in its constructor, before `initialise()`, it creates its
// controls, puts its master controls into `masterFields()` (with `insertMasterField`), its buttons
// over the grid (`addGridButton`) and after the line tools (`addOption`), gives line cells a
// picker button (`setCellButton`), and overrides the hooks below for what its controls show
// (`afterShowMaster`, `afterSetState`), the focus the model asks for (`ownControl`), its hot keys
// (`runOwnHotKey`), typed cells (`setCellText`) and its print variables (`printValue`).

#include "foundation/exchange/excel_export.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/unsaved_work_window.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>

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
class DataSet;
} // namespace foundation

namespace documents {

class DocumentModel;

/// Caption and width (characters) of a line column; an empty caption keeps the account set's.
struct LineColumnCaption
{
    QString field;
    QString caption;
    int width = 0;
};

/// What a kind's window names, labels or shows differently. The comma lists name fields; a field the
/// kind's lines lack is passed over.
struct DocumentWindowLayout
{
    QString termLabel = QStringLiteral("付款期限：");
    QString dueBoxName = QStringLiteral("DBEdit_YF");
    QString paidNowBoxName = QStringLiteral("DBEdit_XF");
    int termHotKey = 181;
    int paidNowHotKey = 322;
    /// The user-defined line fields `DEF1` … `DEF5` are columns of the grid.
    bool customFields = true;
    /// The column set-up button "表栏[&B]".
    bool columnSetup = true;
    /// The clerk adds and deletes lines (the navigator's insert and delete buttons).
    bool lineEditing = true;
    /// The voucher button "调阅凭证(&L)".
    bool voucherButton = true;
    /// The line columns a clerk types into (blue titles); every other column is read-only.
    QString editableColumns;
    /// The line columns shown until the operator's grid style says otherwise.
    QString shownColumns;
    /// The line columns summed in the grid's footer.
    QString summedColumns;
    /// Captions and widths of the kind's own columns, or of shared ones it captions otherwise.
    QList<LineColumnCaption> columns;
    /// The line field a line starts from: the grid's focus goes there, and the footer's caption
    /// stands in its column.
    QString lineKeyField;
    /// The master field printed as the document's amount.
    QString printAmountField = QStringLiteral("YJS");
};

/// One entry of the master panel: a caption and its control, over one to three of the panel's three
/// columns. An empty caption lets the control take the caption's place too.
struct MasterField
{
    QString caption;
    QWidget* control = nullptr;
    int span = 1;
};

/// Shows the settlement history "结算历程" of a stored document of the type code `typeCode` whose master
/// is row 0 of `master`, modally over `parent`. The service type under which the window registry holds
/// the dialog; the settlement windows register it, and without it "结算历程(&H)" stays disabled.
using SettlementHistoryDialog =
    std::function<void(const foundation::DataSet& master, const QString& typeCode, QWidget* parent)>;

/// The registered settlement history dialog; null when none is.
const SettlementHistoryDialog* settlementHistoryDialog();

/// The caption of the partner's balances in the master panel.
inline const QString kBalancesCaption = QStringLiteral("往来余额：");

class DocumentWindow : public QWidget, public foundation::UnsavedWorkWindow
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
    /// The document opener's number: put into the number box and loaded as if typed.
    virtual void openNumber(const QString& number);
    /// The partner box was left or confirmed: the partner step for a text that is not the partner's.
    void DBEdit_DWExit();
    void btTSClick();
    /// The reduction and paid-now boxes were left: their texts go to the master when changed.
    void DBEdit_TJExit();
    void paidNowExit();

    void tbSaveClick();
    void tbADDClick();
    void tbDeleteClick();
    void tbDCClick();
    /// Print: the kind's format through the report engine; a kind that prints otherwise overrides it.
    virtual void tbPrintClick();
    /// "退出[&E]": closes as the close button does, with the frame and tab of the main window.
    void tbExitClick();
    /// Leaving the program: the unsaved-edits question, asked before any window closes.
    bool agreeToClose() override;
    void closeCancelled() override;
    void tbSZBLClick();
    /// The hot-key definition of the kind; a window with hot keys of its own shows those.
    virtual void tbHotKeyClick();
    /// Approval; a window that shows something first does it here.
    virtual void btOKClick();
    void btNotOKClick();
    void btDYPZClick();
    /// "结算历程(&H)": the settlement history of the approved document, when the window shows one.
    void btJSLCClick();

    /// Text typed into a line cell, as the grid's editor commits it; a kind's window takes the
    /// fields it looks up itself.
    virtual void setCellText(int row, const QString& field, const QString& text);
    /// What the button of a line cell runs; empty for a cell without a button.
    std::function<void()> cellButton(const QString& field) const;
    /// Insert, and Delete with Ctrl, never reach the grid; true when the key was swallowed.
    bool DBGridEh1KeyDown(QKeyEvent* event);

    /// The hot keys of the kind; true when the key was one of them.
    bool FormKeyDown(QKeyEvent* event);
    /// Enter moves to the next control, except in the grid; true when used.
    virtual bool FormKeyPress(QWidget* active, QKeyEvent* event);

    /// Enables the controls by the approved flag.
    void SetState();
    /// Lets the window see the keys of a control created later (the grid's cell editors).
    void watchKeys(QWidget* widget);

    /// A look-up box of code lists: editable while the document is (tag 9).
    static QComboBox* makeLookUpBox(const char* name, QWidget* parent);
    /// Fills a look-up box with a list's `MC` (or `BM` and `MC`, with `MC` as hint), keeping `BM` as data.
    static void fillLookUpBox(QComboBox* box, const foundation::DataSet& list, bool showCode);
    /// Selects the item of a code, none for an empty or unknown code.
    static void selectCode(QComboBox* box, const QString& code);

protected:
    /// Takes ownership of the model.
    DocumentWindow(DocumentModel* model, const DocumentWindowLayout& layout, QWidget* parent);

    /// `FormCreate`, run by the kind's constructor once its own controls exist: lays out the master
    /// panel, runs the model's creation and shows the (empty) document.
    void initialise();
    /// Puts a panel of the kind's own beside the lines (after them, a quarter of the room) in a
    /// splitter named `splitterName`.
    void placeBesideLines(QWidget* panel, Qt::Orientation orientation, const QString& splitterName);
    /// The kind's part of `FormCreate` after the model's, and of `FormClose`.
    virtual void afterFormCreate() {}
    virtual void formClose() {}
    /// After the shared master boxes were refreshed from the model (nothing is handed back to the
    /// model meanwhile: `showing()` is true).
    virtual void afterShowMaster() {}
    /// After `SetState`: the kind's controls that follow the approved flag otherwise than by tag.
    virtual void afterSetState(bool approved) { (void)approved; }
    /// The kind's control of a master field the model asks the focus for; null when it has none.
    virtual QWidget* ownControl(const QString& field) const
    {
        (void)field;
        return nullptr;
    }
    /// A hot-key action of the kind's own, before the shared ones; true when it was one.
    virtual bool runOwnHotKey(int code)
    {
        (void)code;
        return false;
    }
    /// A print variable of the kind's own for the line `row` being printed; nullopt for the shared ones.
    virtual std::optional<QString> printValue(const QString& variable, int row)
    {
        (void)variable;
        (void)row;
        return std::nullopt;
    }
    /// The print of the document shown: its master and lines, and the shared and the kind's own print
    /// variables; a print and a design of the kind's format fill from it.
    foundation::PrintJob documentPrintJob();
    /// Hands the text of the kind's own boxes to the model, as the shared boxes' is before a save, an
    /// approval, print, export or closing (a click on a tool button leaves the box being typed in).
    virtual void commitOwnEdits() {}
    /// The title of the exported workbook: the company name and the window caption.
    virtual QString exportTitle() const;
    /// Whether "结算历程(&H)" shows a history for the open document (once approved): every kind with
    /// a settlement line; a kind whose history depends on the document says so.
    virtual bool showsSettlementHistory() const;

    // What the layer of a family of kinds (the product lines) adds to the shared window.
    /// The shared captions and widths of the line columns, before the kind's own.
    virtual QList<LineColumnCaption> sharedLineColumns() const { return {}; }
    /// The controls of the lines in tab order, between the master panel and the settlement boxes.
    virtual QList<QWidget*> lineTabStops() const;
    /// The shared control of a master field or focus name; null when there is none.
    virtual QWidget* sharedControl(const QString& field) const;
    /// A hot key of the window's own before the focus keys (101, 421): true when it was one.
    virtual bool runWindowHotKey(int code);
    /// A focus key on an open, unapproved document (102 … 401); true when it was one.
    virtual bool runFocusKey(int code);
    /// Places a control after the grid buttons, in the order of the calls (the barcode box).
    void addLineTool(QWidget* tool);
    /// Moves the focus to the grid, on `field` of the current line when the grid has that column.
    void focusGridColumn(const QString& field);
    /// Makes `row` the grid's and the model's current line.
    void goToLine(int row);
    /// Down on the grid's last line: a new line where the kind lets the clerk add one and the last
    /// line has its key field; its row, or -1.
    int appendLineBelow();

    /// The widgets are being refreshed from the model.
    bool showing() const { return m_showing; }
    /// The orders' prepayment box was left: a changed text goes to `YJS`, and the box shows the
    /// prepayment as it then stands (a refused text gives way); `shown` is the text last shown.
    void prepaymentBoxExit(QLineEdit* box, QString& shown);

    /// The master panel's entries in reading order, filled by the shared controls the kind has; the
    /// panel is laid out from them by `initialise()`, three columns a row, an entry that does not fit
    /// starting the next row. Tab and Enter walk the controls in the same order.
    QList<MasterField>& masterFields() { return m_masterFields; }
    /// Inserts an entry before the one of the control `before` (at the end when there is none).
    void insertMasterField(QWidget* before, const MasterField& field);
    /// Places an entry in the settlement panel of a kind without the settlement on the document
    /// (`DocumentKind::settlesOnDocument` false), in the order of the calls, before the approval
    /// buttons; the shared boxes it does not place (`DBEdit_TJ`, the paid-now box, the settlement
    /// method and its name) stay hidden.
    void addSettlementField(const MasterField& field);
    /// Places the kind's buttons over the grid, after "表栏" and "热键".
    void addGridButton(QWidget* button);
    /// Places the kind's options after the line tools (beside the barcode box of product documents).
    void addOption(QWidget* option);
    /// Gives the cells of a line field a button that runs `click` (the product code's is the product
    /// picker).
    void setCellButton(const QString& field, std::function<void()> click);
    /// The grid's columns in their display order, as the export and the import take them.
    QList<foundation::ExcelColumn> lineColumns() const;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildMasterPanel();
    void layOutMasterPanel();
    void setTabOrders();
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

    DocumentModel* m_model;
    DocumentWindowLayout m_layout;
    QLineEdit* m_dueBox = nullptr;
    QLineEdit* m_paidNowBox = nullptr;
    QWidget* m_masterPanel = nullptr;
    QList<MasterField> m_masterFields;
    QHash<QString, std::function<void()>> m_cellButtons; ///< by upper-case field
    QHBoxLayout* m_gridButtons = nullptr;
    QHBoxLayout* m_gridBar = nullptr;
    int m_lineToolsAt = 0; ///< where the next line tool goes in the grid bar
    QHBoxLayout* m_options = nullptr;
    QHBoxLayout* m_settlementFields = nullptr; ///< the settlement entries of a kind that lays out its own
    bool m_gridSetUp = false;
    bool m_showing = false;     ///< widgets are being refreshed from the model
    bool m_stepRunning = false; ///< a box's text is being handed to the model
    bool m_placed = false;
    bool m_closeAgreed = false; ///< leaving the program asked the unsaved-edits question already
};

/// The number opener every document window registers with: `window` is a `DocumentWindow`.
void openDocumentNumber(QObject* window, const QString& number);

/// Registers the MDI window of a menu item; a document window also opens on a number.
template <typename Window> void registerMdiWindow(const QString& name)
{
    foundation::NumberOpener opener;
    if constexpr (std::is_base_of_v<DocumentWindow, Window>)
        opener = openDocumentNumber;
    foundation::windowRegistry().registerWindow(
        name, foundation::WindowKind::Mdi, [](QObject* parent) { return new Window(qobject_cast<QWidget*>(parent)); },
        opener);
}

} // namespace documents
