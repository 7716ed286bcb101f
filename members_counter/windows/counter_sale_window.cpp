/*
 * Runs the counter sale on screen: `m_sale` holds the document and its rules, while this window
 * passes typing, scans, buttons and hot keys to it and redraws from its signals. `showMaster` is
 * the central redraw and sets `m_showing`, which keeps the change handlers from writing displayed
 * values back. Keys of the child widgets pass through `eventFilter` first, then `FormKeyDown` and
 * `runHotKey`. The first show starts a sale unless the window was created for a given document,
 * and closing goes through `closeEvent`, where the model may refuse.
 */
#include "members_counter/windows/counter_sale_window.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/devices/cash_drawer.h"
#include "foundation/devices/sound.h"
#include "foundation/display/hot_keys.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/report_engine.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/hot_key_window.h"
#include "foundation/windows/print_format_windows.h"
#include "foundation/windows/product_picture_window.h"
#include "foundation/windows/report_print.h"
#include "members_counter/windows/consumption_record_window.h"
#include "members_counter/windows/counter_dialogs/held_bill_window.h"
#include "members_counter/windows/counter_dialogs/lock_screen_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace members_counter {
namespace {

// Only membership counts here: `setState` hides the fields of the lines that are not listed, and
// the order of the names has no effect.
const QString kShownColumns = QStringLiteral("XH,SPBM,SPMC,JLDW,SL,YJ,ZK,DJ,JE,ZKJE,HWBH");
// Read together with `kPriceColumns`: without the price right YJ, ZK, DJ and JE drop out, which
// leaves SPBM and SL to type in.
const QString kEditableColumns = QStringLiteral("SPBM,SL,YJ,ZK,DJ,JE");
/// The columns an operator without the right `SJTZ` may not change.
const QString kPriceColumns = QStringLiteral("YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,DZ");

// Zero is shown as an empty box. 12.5 gives "12.50"; only an exact zero is blank, so 0.004 still
// gives "0.00".
QString money(double value)
{
    return value == 0 ? QString() : QString::number(value, 'f', 2);
}

QString moneyOf(const QVariant& value)
{
    return value.isNull() ? QString() : money(value.toDouble());
}

/// Every cell is typed as text and handed to the model, which checks and computes it.
class CounterCellEditor final : public QStyledItemDelegate
{
public:
    CounterCellEditor(foundation::DataGrid* grid, CounterSaleModel* sale)
        : QStyledItemDelegate(grid), m_grid(grid), m_sale(sale)
    {
    }
    // The editor is a QLineEdit whatever the type of the cell, and the static casts in the next
    // two methods rely on that.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new QLineEdit(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        // An unchanged text is dropped, so passing through a cell does not make the model compute
        // the line again.
        if (text == index.data(Qt::EditRole).toString())
            return;
        m_sale->setLineText(index.row(), m_grid->fieldName(index.column()), text);
    }

private:
    foundation::DataGrid* m_grid;
    CounterSaleModel* m_sale;
};

// Makes a named edit box. A read-only one takes the focus by mouse only, so Tab skips it while its
// text can still be selected and copied.
QLineEdit* box(const char* name, QWidget* parent, bool readOnly = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (readOnly) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    return edit;
}

QPushButton* command(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Keeps Enter from pressing a button that does not have the focus, as an auto-default button
    // in a QDialog would be.
    button->setAutoDefault(false);
    return button;
}

QToolButton* tool(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    return button;
}

// Selects the entry whose data is `code`. An empty or unknown code gives -1, which leaves the box
// without a selection instead of showing a wrong entry.
void selectCode(QComboBox* combo, const QString& code)
{
    const int at = code.isEmpty() ? -1 : combo->findData(code);
    if (combo->currentIndex() != at)
        combo->setCurrentIndex(at);
}

} // namespace

// The controls are built before `create` because the later steps fill them, and `m_sale` exists
// before both since the grid is bound to its lines. The model's signals are connected last, so
// nothing redraws during the setup; the closing `showMaster` brings the window up to date in one
// go.
TFormXS_XSD_POS::TFormXS_XSD_POS(QWidget* parent) : QDialog(parent), m_sale(new CounterSaleModel(this))
{
    setObjectName(QStringLiteral("FormXS_XSD_POS"));
    setModal(true);
    setWindowState(Qt::WindowMaximized);
    const foundation::OperatorContext& context = foundation::dm().context();
    setWindowTitle(QGuiApplication::applicationDisplayName() + QStringLiteral(" Ver15.0306 － ") + context.companyName +
                   QStringLiteral("专用"));
    buildControls();
    m_opened = m_sale->create();
    // The model prints through this callback, which gives it the window as owner and reduces the
    // result to success or failure.
    m_sale->setReportPrinter([this](const foundation::PrintJob& job, bool preview) {
        return foundation::runPrintJob(job, preview ? foundation::PrintAction::Preview : foundation::PrintAction::Print,
                                       {}, this)
            .ok();
    });
    // If the model could not be created, the lists, the banner and the customer display are
    // skipped, and `showEvent` will not start a sale.
    if (m_opened) {
        fillLists();
        showBanner();
        // A display that cannot be opened is reported once; the sale works on without it.
        m_display.OpenGX();
    }
    applyRights();

    connect(m_sale, &documents::DocumentModel::documentLoaded, this, &TFormXS_XSD_POS::showMaster);
    connect(m_sale, &documents::DocumentModel::stateChanged, this, &TFormXS_XSD_POS::showMaster);
    connect(m_sale, &documents::DocumentModel::totalsChanged, this, &TFormXS_XSD_POS::showMaster);
    connect(m_sale, &documents::DocumentModel::balancesChanged, this, &TFormXS_XSD_POS::showBalances);
    connect(m_sale, &documents::DocumentModel::focusRequested, this, &TFormXS_XSD_POS::focusField);
    connect(m_sale, &documents::DocumentModel::currentLineChanged, this, &TFormXS_XSD_POS::showProductName);
    connect(m_sale, &CounterSaleModel::displayRequested, this, &TFormXS_XSD_POS::ShowGX);
    connect(m_sale, &CounterSaleModel::speakRequested, this,
            [](const QString& word, double amount) { foundation::SpeakAmount(word, amount); });
    // Keeps the amounts of the sale just posted in view while the next one is typed.
    connect(m_sale, &CounterSaleModel::salePosted, this, [this] {
        Edit_QDYS->setText(money(m_sale->previousSale().due));
        Edit_QDSK->setText(money(m_sale->previousSale().received));
        Edit_QDZL->setText(money(m_sale->previousSale().change));
    });
    showMaster();
}

TFormXS_XSD_POS::~TFormXS_XSD_POS() = default;

std::unique_ptr<TFormXS_XSD_POS> TFormXS_XSD_POS::CreateForDocument(QWidget* parent, const QString& number)
{
    auto form = std::make_unique<TFormXS_XSD_POS>(parent);
    // Marks the first show as done, otherwise `showEvent` would start a new sale over the document
    // loaded here.
    form->m_shown = true;
    form->Edit_ID->setText(number);
    // Takes the same path as a number typed by the cashier and left with Tab.
    form->Edit_IDExit();
    return form;
}

void TFormXS_XSD_POS::buildControls()
{
    auto* root = new QVBoxLayout(this);
    lbBanner = new QLabel(this);
    lbBanner->setObjectName(QStringLiteral("lbBanner"));
    lbMessage = new QLabel(this);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    auto* title = new QHBoxLayout;
    title->addWidget(lbBanner, 1);
    title->addWidget(new QLabel(QStringLiteral("信息："), this));
    title->addWidget(lbMessage, 1);
    root->addLayout(title);

    auto* head = new QGridLayout;
    // Each caption and its control use two grid columns: `place(1, 3, ...)` puts the label in
    // column 6 and the box in column 7.
    const auto place = [&](int row, int column, const QString& caption, QWidget* control) {
        head->addWidget(new QLabel(caption, this), row, column * 2);
        head->addWidget(control, row, column * 2 + 1);
    };
    Edit_ID = box("Edit_ID", this);
    lbRQ = new QLabel(this);
    lbRQ->setObjectName(QStringLiteral("lbRQ"));
    DBEdit_DW = box("DBEdit_DW", this);
    btTS = tool("btTS", QStringLiteral("..."), this);
    DBEdit_DWMC = box("DBEdit_DWMC", this, true);
    auto* customer = new QHBoxLayout;
    customer->addWidget(DBEdit_DW);
    customer->addWidget(btTS);
    customer->addWidget(DBEdit_DWMC, 2);
    DBLookupComboboxEh_CK = new QComboBox(this);
    DBLookupComboboxEh_CK->setObjectName(QStringLiteral("DBLookupComboboxEh_CK"));
    DBLookupComboboxEh_JBR = new QComboBox(this);
    DBLookupComboboxEh_JBR->setObjectName(QStringLiteral("DBLookupComboboxEh_JBR"));
    DBComboBox_LX = new QComboBox(this);
    DBComboBox_LX->setObjectName(QStringLiteral("DBComboBox_LX"));
    DBComboBox_LX->addItems({QStringLiteral("零售"), QStringLiteral("批发")});
    DBLookupComboboxEh_JSFS = new QComboBox(this);
    DBLookupComboboxEh_JSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    place(0, 0, QStringLiteral("单号："), Edit_ID);
    place(0, 1, QStringLiteral("日期："), lbRQ);
    head->addWidget(new QLabel(QStringLiteral("客户："), this), 0, 4);
    // The customer boxes span grid columns 5 to 7, the space of one control plus a whole further
    // pair.
    head->addLayout(customer, 0, 5, 1, 3);
    place(1, 0, QStringLiteral("门店："), DBLookupComboboxEh_CK);
    place(1, 1, QStringLiteral("营业员："), DBLookupComboboxEh_JBR);
    place(1, 2, QStringLiteral("销售类型："), DBComboBox_LX);
    place(1, 3, QStringLiteral("结算方式："), DBLookupComboboxEh_JSFS);
    root->addLayout(head);

    lbBalances = new QLabel(this);
    lbBalances->setObjectName(QStringLiteral("lbBalances"));
    CheckBox_Price = new QCheckBox(QStringLiteral("使用当前客户最近一次购买价格"), this);
    CheckBox_Price->setObjectName(QStringLiteral("CheckBox_Price"));
    CheckBox_Sound = new QCheckBox(QStringLiteral("语音报价"), this);
    CheckBox_Sound->setObjectName(QStringLiteral("CheckBox_Sound"));
    tbXF = tool("tbXF", QStringLiteral("消费"), this);
    tbSZBL = tool("tbSZBL", QStringLiteral("表栏"), this);
    tbHotKey = tool("tbHotKey", QStringLiteral("热键"), this);
    auto* options = new QHBoxLayout;
    options->addWidget(lbBalances, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox_Price, CheckBox_Sound, tbXF, tbSZBL, tbHotKey})
        options->addWidget(w);
    root->addLayout(options);

    Edit_TXM = box("Edit_TXM", this);
    lbSPMC = new QLabel(this);
    lbSPMC->setObjectName(QStringLiteral("lbSPMC"));
    auto* scan = new QHBoxLayout;
    scan->addWidget(new QLabel(QStringLiteral("条码："), this));
    scan->addWidget(Edit_TXM, 1);
    scan->addWidget(lbSPMC, 2);
    root->addLayout(scan);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(&m_sale->lines());
    DBGridEh1->setItemDelegate(new CounterCellEditor(DBGridEh1, m_sale));
    DBGridEh1->setFooter(QStringLiteral("SPBM"), QStringLiteral("合计"), QStringLiteral("SL,JE,ZKJE"));
    // The footer asks the model for a text by upper-case field name; a missing or empty entry is
    // answered with no text at all.
    DBGridEh1->setFooterTexts([this](const QString& field) -> std::optional<QString> {
        const QHash<QString, QString> footers = m_sale->footers();
        const auto found = footers.constFind(field.toUpper());
        if (found == footers.constEnd() || found->isEmpty())
            return std::nullopt;
        return *found;
    });
    root->addWidget(DBGridEh1, 1);

    DBEdit_TJ = box("DBEdit_TJ", this);
    DBEdit_YS = box("DBEdit_YS", this, true);
    DBEdit_SK = box("DBEdit_SK", this);
    DBEdit_ZL = box("DBEdit_ZL", this, true);
    Edit_QDYS = box("Edit_QDYS", this, true);
    Edit_QDSK = box("Edit_QDSK", this, true);
    Edit_QDZL = box("Edit_QDZL", this, true);
    DBMemo_BZ = new QPlainTextEdit(this);
    DBMemo_BZ->setObjectName(QStringLiteral("DBMemo_BZ"));
    DBMemo_BZ->setMaximumHeight(48);
    auto* amounts = new QGridLayout;
    const auto moneyBox = [&](int row, int column, const QString& caption, QWidget* control) {
        amounts->addWidget(new QLabel(caption, this), row, column * 2);
        amounts->addWidget(control, row, column * 2 + 1);
    };
    moneyBox(0, 0, QStringLiteral("调减："), DBEdit_TJ);
    moneyBox(0, 1, QStringLiteral("应收："), DBEdit_YS);
    moneyBox(0, 2, QStringLiteral("收款："), DBEdit_SK);
    moneyBox(0, 3, QStringLiteral("找零："), DBEdit_ZL);
    moneyBox(1, 0, QStringLiteral("前单应收："), Edit_QDYS);
    moneyBox(1, 1, QStringLiteral("前单收款："), Edit_QDSK);
    moneyBox(1, 2, QStringLiteral("前单找零："), Edit_QDZL);
    amounts->addWidget(new QLabel(QStringLiteral("备注："), this), 2, 0);
    amounts->addWidget(DBMemo_BZ, 2, 1, 1, 7);
    root->addLayout(amounts);

    btLD = command("btLD", QStringLiteral("落单"), this);
    btGD = command("btGD", QStringLiteral("挂单"), this);
    btTD = command("btTD", QStringLiteral("提单"), this);
    btPrint = command("btPrint", QStringLiteral("打印"), this);
    btExit = command("btExit", QStringLiteral("退出"), this);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {btLD, btGD, btTD, btPrint, btExit})
        commands->addWidget(b);
    root->addLayout(commands);

    // Tags 5 and above follow the approved flag.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit_DW, btTS, DBLookupComboboxEh_CK, DBLookupComboboxEh_JBR,
                                                      DBComboBox_LX, DBLookupComboboxEh_JSFS, Edit_TXM, DBEdit_TJ,
                                                      DBEdit_SK, DBMemo_BZ, btLD, btGD})
        w->setProperty("tag", 9);

    // `textEdited` reports typing only, not `setText`, so the model hears of the number as the
    // cashier types it.
    connect(Edit_ID, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_showing)
            m_sale->numberTextChanged(text);
    });
    // `editingFinished` comes when the box loses the focus. For Enter, `eventFilter` takes the key
    // and moves the focus on, which leads to the same signal.
    connect(Edit_ID, &QLineEdit::editingFinished, this, &TFormXS_XSD_POS::Edit_IDExit);
    connect(DBEdit_DW, &QLineEdit::editingFinished, this, &TFormXS_XSD_POS::SQL_ZBDWBMSetText);
    connect(btTS, &QToolButton::clicked, this, &TFormXS_XSD_POS::btTSClick);
    connect(DBLookupComboboxEh_CK, &QComboBox::currentIndexChanged, this,
            &TFormXS_XSD_POS::DBLookupComboboxEh_CKKeyValueChanged);
    connect(DBLookupComboboxEh_JBR, &QComboBox::currentIndexChanged, this,
            &TFormXS_XSD_POS::DBLookupComboboxEh_JBRKeyValueChanged);
    connect(DBLookupComboboxEh_JSFS, &QComboBox::currentIndexChanged, this,
            &TFormXS_XSD_POS::DBLookupComboboxEh_JSFSKeyValueChanged);
    connect(DBComboBox_LX, &QComboBox::currentIndexChanged, this, &TFormXS_XSD_POS::SQL_ZBLXChange);
    connect(CheckBox_Price, &QCheckBox::clicked, this, &TFormXS_XSD_POS::CheckBox_PriceClick);
    connect(CheckBox_Sound, &QCheckBox::clicked, this, [this](bool on) { m_sale->setSpeak(on); });
    connect(DBEdit_TJ, &QLineEdit::editingFinished, this, &TFormXS_XSD_POS::DBEdit_TJExit);
    connect(DBEdit_SK, &QLineEdit::textEdited, this, &TFormXS_XSD_POS::DBEdit_SKChange);
    connect(DBEdit_SK, &QLineEdit::editingFinished, this, &TFormXS_XSD_POS::DBEdit_SKExit);
    connect(Edit_TXM, &QLineEdit::returnPressed, this, &TFormXS_XSD_POS::Edit_TXMKeyPress);
    connect(btLD, &QPushButton::clicked, this, &TFormXS_XSD_POS::btLDClick);
    connect(btGD, &QPushButton::clicked, this, &TFormXS_XSD_POS::btGDClick);
    connect(btTD, &QPushButton::clicked, this, &TFormXS_XSD_POS::btTDClick);
    connect(btPrint, &QPushButton::clicked, this, &TFormXS_XSD_POS::btPrintClick);
    connect(btExit, &QPushButton::clicked, this, &TFormXS_XSD_POS::btExitClick);
    connect(tbXF, &QToolButton::clicked, this, &TFormXS_XSD_POS::tbXFClick);
    connect(tbSZBL, &QToolButton::clicked, this, &TFormXS_XSD_POS::tbSZBLClick);
    connect(tbHotKey, &QToolButton::clicked, this, &TFormXS_XSD_POS::tbHotKeyClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_sale->isOpen() && m_sale->currentLine() >= 0)
            foundation::ShowProductPicture(
                m_sale->lines().value(m_sale->currentLine(), QStringLiteral("SPBM")).toString(),
                m_sale->masterText(QStringLiteral("CKBM")), this);
    });
    // Carries a row chosen in the grid to the model. `showProductName` does the reverse, and the
    // row comparison on both sides keeps the two from calling each other endlessly.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_showing && current.isValid() && current.row() != m_sale->currentLine())
                    m_sale->setCurrentLine(current.row());
            });
    // Reaches only the widgets that exist at this moment, so it has to stay behind the building of
    // the controls. A control added further down would miss the hot keys and the Enter handling.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    DBEdit_SK->installEventFilter(this);
}

void TFormXS_XSD_POS::fillLists()
{
    const auto fill = [](QComboBox* combo, const foundation::DataSet& list) {
        // Signals are blocked because the first item added becomes current and would write its
        // code into the sale. The code is stored untrimmed as the item's data, and `selectCode`
        // must find exactly that value.
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (int row = 0; row < list.rowCount(); ++row)
            combo->addItem(list.value(row, QStringLiteral("MC")).toString().trimmed(),
                           list.value(row, QStringLiteral("BM")).toString());
    };
    fill(DBLookupComboboxEh_CK, m_sale->warehouses());
    fill(DBLookupComboboxEh_JBR, m_sale->employees());
    fill(DBLookupComboboxEh_JSFS, m_sale->settlementMethods());
}

void TFormXS_XSD_POS::showBanner()
{
    const CounterBanner banner = m_sale->readBanner();
    lbBanner->setText(banner.text);
    QFont font = lbBanner->font();
    // A missing font name, a size of zero or less and an invalid colour each keep the label's own
    // setting.
    if (!banner.fontName.isEmpty())
        font.setFamily(banner.fontName);
    if (banner.fontSize > 0)
        font.setPointSize(banner.fontSize);
    lbBanner->setFont(font);
    const QColor color(banner.color);
    if (color.isValid())
        lbBanner->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    lbMessage->setText(banner.message);
}

// Applies the operator's rights once, at construction. It locks boxes through read-only and focus
// policy, whereas `setState` switches the enabled flag, so a later redraw does not undo these
// locks.
void TFormXS_XSD_POS::applyRights()
{
    if (!m_sale->customerTyping()) {
        DBEdit_DW->setReadOnly(true);
        DBEdit_DW->setFocusPolicy(Qt::NoFocus);
        DBEdit_DW->setStyleSheet(QStringLiteral("background: lightgray"));
    }
    DBComboBox_LX->setProperty("fixed", m_sale->saleTypeFixed());
    CheckBox_Price->setVisible(m_sale->lastPriceBoxShown());
    CheckBox_Price->setChecked(m_sale->pricing().useLastPrice());
    CheckBox_Sound->setChecked(m_sale->options().speak);
    if (!m_sale->adjustmentEditable()) {
        DBEdit_TJ->setReadOnly(true);
        DBEdit_TJ->setFocusPolicy(Qt::NoFocus);
        DBEdit_TJ->setStyleSheet(QStringLiteral("background: lightgray"));
    }
}

// Enables or locks the controls for the current sale; typing needs a sale that is open and not
// approved. It runs at the end of each `showMaster`, so a change of state shows without a call of
// its own.
void TFormXS_XSD_POS::setState()
{
    const bool editable = m_sale->isOpen() && !m_sale->isApproved();
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property("tag").toInt() >= 5)
            w->setEnabled(editable);
    // These two are tagged as well, so the loop has just enabled them by the approved flag alone.
    // Their stricter conditions have to come after it.
    DBComboBox_LX->setEnabled(editable && !m_sale->saleTypeFixed());
    DBLookupComboboxEh_JBR->setEnabled(editable && m_sale->salespersonEditable());
    btTD->setEnabled(m_sale->isOpen());
    btPrint->setEnabled(m_sale->isOpen());
    // Blue-titled columns are read-only on a posted sale, the price columns without `SJTZ`.
    const QStringList editableColumns = kEditableColumns.split(u',');
    const QStringList priceColumns = kPriceColumns.split(u',');
    for (int column = 0; column < m_sale->lines().fieldCount(); ++column) {
        const QString field = DBGridEh1->fieldName(column).toUpper();
        // Without the price right DJ is in both lists and becomes read-only, while SL is in the
        // first list only and stays open. On an approved sale `editable` is false and locks every
        // column.
        const bool typed =
            editableColumns.contains(field) && !(priceColumns.contains(field) && !m_sale->pricesEditable());
        DBGridEh1->setColumnReadOnly(column, !(editable && typed));
        DBGridEh1->setColumnVisible(column, kShownColumns.split(u',').contains(field));
        // The catalogue's captions head the columns, as in the other document windows.
        const QString caption = m_sale->catalogueLineCaption(field);
        if (!caption.isEmpty() && DBGridEh1->columnTitle(column) != caption)
            DBGridEh1->setColumnTitle(column, caption);
    }
}

// Writes the whole head of the sale into the controls, or empties them when no sale is open.
// Several boxes are skipped while they have the focus, because the model can signal in the middle
// of typing and a redraw would overwrite the unfinished text.
void TFormXS_XSD_POS::showMaster()
{
    // Setting the combo boxes fires their change signals, and the handlers return at once while
    // this is true. The rollback restores the earlier value, so a nested call does not clear the
    // flag too soon.
    const QScopedValueRollback showing(m_showing, true);
    const bool open = m_sale->isOpen();
    const auto text = [&](const char* field) { return open ? m_sale->masterText(QLatin1String(field)) : QString(); };
    const auto amount = [&](const char* field) {
        return open ? moneyOf(m_sale->master().value(0, QLatin1String(field))) : QString();
    };
    // An open sale puts its number in the box even under the cursor. Without one, a number being
    // typed is left alone.
    if (open && Edit_ID->text() != m_sale->currentNumber())
        Edit_ID->setText(m_sale->currentNumber());
    if (!open && !Edit_ID->hasFocus())
        Edit_ID->setText(m_sale->numberText());
    lbRQ->setText(open ? m_sale->date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    // The customer box is emptied even with the focus when no sale is open, so that no code of the
    // last sale stays behind.
    if (!DBEdit_DW->hasFocus() || !open)
        DBEdit_DW->setText(text("DWBM"));
    DBEdit_DWMC->setText(text("DWMC"));
    selectCode(DBLookupComboboxEh_CK, text("CKBM"));
    selectCode(DBLookupComboboxEh_JBR, text("JBRBM"));
    selectCode(DBLookupComboboxEh_JSFS, text("JSFSBM"));
    // `findText` gives -1 for a type that is not in the list, which clears the selection.
    DBComboBox_LX->setCurrentIndex(open ? DBComboBox_LX->findText(text("LX")) : -1);
    if (!DBEdit_TJ->hasFocus())
        DBEdit_TJ->setText(amount("TJE"));
    DBEdit_YS->setText(amount("YJS"));
    if (!DBEdit_SK->hasFocus())
        DBEdit_SK->setText(amount("SK"));
    DBEdit_ZL->setText(amount("ZL"));
    if (DBMemo_BZ->toPlainText() != text("BZ") && !DBMemo_BZ->hasFocus())
        DBMemo_BZ->setPlainText(text("BZ"));
    DBGridEh1->refreshFooter();
    setState();
    showProductName();
}

void TFormXS_XSD_POS::showBalances()
{
    QStringList parts;
    if (m_sale->partner().rowCount() > 0) {
        const auto add = [&](const char* field, const QString& caption) {
            const double value = m_sale->partner().value(0, QLatin1String(field)).toDouble();
            // Balances of zero are left out: with YUSYE 0 and YINSYE 50 the line reads only
            // "应收余额：50.00".
            if (value != 0)
                parts << caption + QString::number(value, 'f', 2);
        };
        add("YUSYE", QStringLiteral("预收余额："));
        add("YINSYE", QStringLiteral("应收余额："));
        add("YINFYE", QStringLiteral("应付余额："));
        add("LJJF", QStringLiteral("累计积分："));
        add("SYJF", QStringLiteral("剩余积分："));
    }
    lbBalances->setText(parts.join(QStringLiteral("  ")));
}

// Shows the name and price of the model's current line and moves the grid to that row. A row
// outside the lines, or one without a product code, clears the label and leaves the grid where it
// is.
void TFormXS_XSD_POS::showProductName()
{
    const int row = m_sale->currentLine();
    if (!m_sale->isOpen() || row < 0 || row >= m_sale->lines().rowCount() ||
        m_sale->lines().value(row, QStringLiteral("SPBM")).toString().isEmpty()) {
        lbSPMC->clear();
        return;
    }
    const int decimals = foundation::dm().context().priceDecimals;
    // With two price decimals, a DJ of 12.5 appears as "￥12.50" behind the name.
    lbSPMC->setText(m_sale->lines().value(row, QStringLiteral("SPMC")).toString() + QStringLiteral("  ￥") +
                    QString::number(m_sale->lineNumber(row, QStringLiteral("DJ")), 'f', decimals));
    if (DBGridEh1->currentRow() != row)
        DBGridEh1->setCurrentRow(row);
}

// Turns the field name the model asks for into a control. A name that matches nothing leaves the
// focus unchanged.
void TFormXS_XSD_POS::focusField(const QString& field)
{
    QWidget* target = nullptr;
    if (field == documents::kFocusBarcode)
        target = Edit_TXM;
    else if (field == documents::kFocusNumber) {
        // The box may be read-only at this point and would take the focus without accepting a
        // number.
        Edit_ID->setReadOnly(false);
        target = Edit_ID;
    } else if (field == documents::kFocusGrid)
        target = DBGridEh1;
    else if (field == kFocusPost)
        target = btLD;
    else if (field.compare(kFocusReceived, Qt::CaseInsensitive) == 0)
        target = DBEdit_SK;
    else if (field.compare(kFocusSalesperson, Qt::CaseInsensitive) == 0)
        target = DBLookupComboboxEh_JBR;
    else if (field.compare(u"DWBM", Qt::CaseInsensitive) == 0)
        target = DBEdit_DW;
    else if (field.compare(u"CKBM", Qt::CaseInsensitive) == 0)
        target = DBLookupComboboxEh_CK;
    else if (field.compare(u"JSFSBM", Qt::CaseInsensitive) == 0)
        target = DBLookupComboboxEh_JSFS;
    if (target)
        target->setFocus();
}

// ------------------------------------------------------------------------------------------------
// Handlers

void TFormXS_XSD_POS::Edit_IDExit()
{
    if (m_showing)
        return;
    // Hands over the text if it differs from the open document's number, and in any case when none
    // is open. That covers text set by code, as in `CreateForDocument`, for which `textEdited`
    // does not fire.
    if (Edit_ID->text() != m_sale->currentNumber() || !m_sale->isOpen())
        m_sale->numberTextChanged(Edit_ID->text());
    m_sale->leaveNumberBox();
    showMaster();
}

void TFormXS_XSD_POS::SQL_ZBDWBMSetText()
{
    if (m_showing || !m_sale->isOpen() || DBEdit_DW->text() == m_sale->masterText(QStringLiteral("DWBM")))
        return;
    m_sale->PartnerStep(DBEdit_DW->text().trimmed(), true);
    // Read back from the model, so a code it did not take is replaced by the one the sale still
    // has.
    DBEdit_DW->setText(m_sale->masterText(QStringLiteral("DWBM")));
}

void TFormXS_XSD_POS::btTSClick()
{
    m_sale->choosePartner();
}

void TFormXS_XSD_POS::DBLookupComboboxEh_CKKeyValueChanged()
{
    // A redraw selecting the sale's warehouse also arrives here and must not count as a choice by
    // the cashier.
    if (m_showing)
        return;
    m_sale->chooseWarehouse(DBLookupComboboxEh_CK->currentData().toString());
}

void TFormXS_XSD_POS::DBLookupComboboxEh_JBRKeyValueChanged()
{
    if (m_showing)
        return;
    m_sale->setHandler(DBLookupComboboxEh_JBR->currentData().toString());
    // When a salesperson is chosen for each sale, the next thing to enter is the money received.
    if (m_sale->options().salespersonPerSale)
        DBEdit_SK->setFocus();
}

void TFormXS_XSD_POS::DBLookupComboboxEh_JSFSKeyValueChanged()
{
    if (m_showing)
        return;
    m_sale->setSettlementMethod(DBLookupComboboxEh_JSFS->currentData().toString());
}

void TFormXS_XSD_POS::SQL_ZBLXChange()
{
    // Index -1 means nothing is selected, as without an open sale; an empty type must not be
    // written to the document.
    if (m_showing || DBComboBox_LX->currentIndex() < 0)
        return;
    m_sale->setMasterValue(QStringLiteral("LX"), DBComboBox_LX->currentText());
}

void TFormXS_XSD_POS::CheckBox_PriceClick()
{
    m_sale->setUseLastPrice(CheckBox_Price->isChecked());
}

void TFormXS_XSD_POS::DBEdit_TJExit()
{
    // Compared in the form it is shown: a stored 5 reads "5.00", so leaving the box untouched sets
    // nothing.
    if (!m_showing && DBEdit_TJ->text() != moneyOf(m_sale->master().value(0, QStringLiteral("TJE"))))
        m_sale->setMasterText(QStringLiteral("TJE"), DBEdit_TJ->text());
    showMaster();
}

void TFormXS_XSD_POS::DBEdit_SKEnter()
{
    // The model goes first and the box is filled afterwards, so an amount it sets on entry is
    // shown. Selecting the text lets the first digit typed replace it.
    m_sale->enterReceivedBox();
    DBEdit_SK->setText(moneyOf(m_sale->master().value(0, QStringLiteral("SK"))));
    DBEdit_SK->selectAll();
}

void TFormXS_XSD_POS::DBEdit_SKChange()
{
    // Runs with each keystroke, so the model can follow the amount before the box is left.
    if (!m_showing)
        m_sale->receivedTyped(DBEdit_SK->text());
}

void TFormXS_XSD_POS::DBEdit_SKExit()
{
    // On a closed or approved sale the amount must not be written any more. The method can run
    // twice for one entry, once from the Enter key and once more when the focus leaves.
    if (m_showing || !m_sale->isOpen() || m_sale->isApproved())
        return;
    m_sale->leaveReceivedBox(DBEdit_SK->text());
    DBEdit_SK->setText(moneyOf(m_sale->master().value(0, QStringLiteral("SK"))));
}

// Writes the remark to the sale if it changed. QPlainTextEdit has no signal for finished editing,
// so `eventFilter` calls this on focus loss, and the commands call it themselves because a hot key
// leaves the focus in the box.
void TFormXS_XSD_POS::DBMemo_BZExit()
{
    if (!m_showing && m_sale->isOpen() && DBMemo_BZ->toPlainText() != m_sale->masterText(QStringLiteral("BZ")))
        m_sale->setMasterValue(QStringLiteral("BZ"), DBMemo_BZ->toPlainText());
}

void TFormXS_XSD_POS::Edit_TXMKeyPress()
{
    const QString text = Edit_TXM->text().trimmed();
    const bool used = m_sale->enterBarcodeText(text);
    // A text the model did not use stays in the box for the cashier to correct.
    if (used)
        Edit_TXM->clear();
}

void TFormXS_XSD_POS::btLDClick()
{
    // The open cell and the remark must reach the model before it posts, or the sale would be
    // saved without what was typed last. `btGDClick` and `btPrintClick` keep the same order.
    DBGridEh1->postEdit();
    DBMemo_BZExit();
    m_sale->btLDClick();
}

void TFormXS_XSD_POS::btGDClick()
{
    DBGridEh1->postEdit();
    DBMemo_BZExit();
    m_sale->btGDClick();
}

void TFormXS_XSD_POS::btTDClick()
{
    if (!m_sale->isOpen())
        return;
    // Nothing is taken up when the picker is left without a choice.
    if (const std::optional<QString> number = TFormXS_TD::ChooseHeldBill(this))
        m_sale->retrieveHeldBill(*number);
}

void TFormXS_XSD_POS::btPrintClick()
{
    DBGridEh1->postEdit();
    DBMemo_BZExit();
    m_sale->btPrintClick();
}

void TFormXS_XSD_POS::btExitClick()
{
    close();
}

void TFormXS_XSD_POS::tbXFClick()
{
    // The right is checked before anything else; after that, no open sale or no customer simply
    // ends the call.
    if (foundation::LacksOtherRight(this, QStringLiteral("POS_SEE_XFJL")))
        return;
    const QString customer = m_sale->masterText(QStringLiteral("DWBM"));
    if (!m_sale->isOpen() || customer.isEmpty())
        return;
    if (const std::unique_ptr<TFormCX_XFJL> form = TFormCX_XFJL::CreateForPartner(this, customer))
        form->exec();
}

void TFormXS_XSD_POS::tbSZBLClick()
{
    foundation::ShowColumnSetup(DBGridEh1, QStringLiteral("XSD_POS"));
}

void TFormXS_XSD_POS::tbHotKeyClick()
{
    foundation::ShowHotKeyDefinition(QStringLiteral("XSD_POS"), m_sale->hotKeys(), this);
}

void TFormXS_XSD_POS::ShowGX(foundation::DisplayMode mode, double amount)
{
    m_display.ShowGX(static_cast<int>(mode), amount);
}

// Carries out a hot key by its code. The first switch holds the commands that may run at any time,
// even on an approved sale; those in the second need one that can still be edited.
void TFormXS_XSD_POS::runHotKey(int code)
{
    const bool editable = m_sale->isOpen() && !m_sale->isApproved();
    switch (code) {
    case 101:
        Edit_ID->setReadOnly(false);
        Edit_ID->setFocus();
        return;
    case 421:
        foundation::OpenPrintFormatSetup(foundation::FormatKind::Document, QStringLiteral("XSD_POS"), this);
        // Called after the setup, so the sale asks again for the format that was possibly changed
        // there.
        m_sale->GetPrintFormat();
        return;
    case 490:
        TFormLockScreen::LockScreen(this);
        return;
    case 491:
        foundation::OpenCashDrawer();
        return;
    case 701:
    case 702:
        m_sale->runHotKeyAction(code);
        return;
    case 403:
        // Needs a current line, since the picture is looked up by that line's product code and the
        // sale's warehouse.
        if (m_sale->isOpen() && m_sale->currentLine() >= 0 && m_sale->lines().rowCount() > 0)
            foundation::ShowProductPicture(
                m_sale->lines().value(m_sale->currentLine(), QStringLiteral("SPBM")).toString(),
                m_sale->masterText(QStringLiteral("CKBM")), this);
        return;
    default:
        break;
    }
    // From here on the codes change the sale or move into its boxes, which has no use on a closed
    // or approved one.
    if (!editable)
        return;
    switch (code) {
    case 111:
        DBLookupComboboxEh_CK->setFocus();
        break;
    case 121:
        DBEdit_DW->setFocus();
        break;
    case 162:
        DBLookupComboboxEh_JBR->setFocus();
        break;
    case 171:
        DBComboBox_LX->setFocus();
        break;
    case 301:
        Edit_TXM->setFocus();
        break;
    case 311:
        DBEdit_TJ->setFocus();
        break;
    case 312:
        DBEdit_SK->setFocus();
        break;
    case 341:
        DBLookupComboboxEh_JSFS->setFocus();
        break;
    case 352:
        DBMemo_BZ->setFocus();
        break;
    case 361:
        DBGridEh1->setFocus();
        break;
    case 401:
        // An operator who may not type the customer gets no focus in the box, but the picker still
        // opens.
        if (!DBEdit_DW->isReadOnly())
            DBEdit_DW->setFocus();
        btTSClick();
        break;
    case 402:
        DBGridEh1->setFocus();
        m_sale->chooseProducts();
        break;
    case 408:
        m_sale->inputMemberCard();
        break;
    case 409:
        m_sale->askWholeDiscount();
        break;
    case 430:
        // The cell being edited has to be in the lines before the discount is signed; 600 does the
        // same before it pays the exact amount.
        DBGridEh1->postEdit();
        m_sale->signDiscount();
        break;
    case 600:
        DBGridEh1->postEdit();
        m_sale->payExactly();
        break;
    case 601:
        btLDClick();
        break;
    case 602:
        btGDClick();
        break;
    case 603:
        btTDClick();
        break;
    case 604:
        btPrintClick();
        break;
    case 801:
        m_sale->runHotKeyAction(801);
        break;
    default:
        // 404 (the product search) and 410 (the stock distribution) are not built for the counter.
        break;
    }
}

bool TFormXS_XSD_POS::FormKeyDown(QKeyEvent* event)
{
    // Looked at before the hot keys, so a plain Esc closes the window whatever is assigned to it.
    // With a modifier, Esc is treated like any other key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    const int code = foundation::FindHotKey(event->keyCombination(), m_sale->hotKeys());
    if (code == 0)
        return false;
    // The key counts as used even if `runHotKey` does nothing in the present state, so it does not
    // end up as a character in a box.
    runHotKey(code);
    return true;
}

// Sees the events of the child widgets before they do. Returning true consumes a key; the focus
// events are only observed and go on to the widget.
bool TFormXS_XSD_POS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key))
            return true;
        // Enter moves on, except in the barcode box, the received box (to 落单) and the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != Edit_TXM &&
            watched != DBGridEh1 && !DBGridEh1->isAncestorOf(qobject_cast<QWidget*>(watched))) {
            if (watched == DBEdit_SK) {
                // The amount is stored before the focus moves, so the sale already has it when
                // `btLD` is pressed next.
                DBEdit_SKExit();
                btLD->setFocus();
                return true;
            }
            // Other widgets keep their Enter; in the remark box it starts a new line.
            if (qobject_cast<QLineEdit*>(watched) || qobject_cast<QComboBox*>(watched)) {
                focusNextChild();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn && watched == DBEdit_SK) {
        DBEdit_SKEnter();
    } else if (event->type() == QEvent::FocusOut && watched == DBMemo_BZ) {
        DBMemo_BZExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormXS_XSD_POS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window reappears, and only the first may start a sale.
    if (m_shown || !m_opened)
        return;
    m_shown = true;
    m_sale->startNextSale();
}

void TFormXS_XSD_POS::reject()
{
    // QDialog's own `reject` would hide the window without a close event. Going through `close`
    // makes `closeEvent` ask the model in that case too.
    close();
}

void TFormXS_XSD_POS::closeEvent(QCloseEvent* event)
{
    // `done` below can bring on another close event; it is let through without asking the model or
    // closing the display again.
    if (m_closing) {
        event->accept();
        return;
    }
    // Posted before the question, so that `mayClose` also knows of a cell still being edited.
    DBGridEh1->postEdit();
    if (!m_sale->mayClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_sale->FormClose();
    m_display.close();
    event->accept();
    // Ends a running `exec` with Rejected. The base class is called directly, because `reject` is
    // overridden to call `close` and would lead back here.
    QDialog::done(QDialog::Rejected);
}

} // namespace members_counter
