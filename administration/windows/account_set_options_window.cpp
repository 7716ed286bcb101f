/*
 * Edits the options of an account set on tabbed pages over one shared m_options object. The
 * constructor loads m_options, builds the pages, binds three grids to its data sets, connects the
 * signals and then copies the stored values into the widgets with showValues. Values live in two
 * places: the settings row with its related data sets, and the plain members of m_options.file.
 * Grid edits and default partners reach m_options at once, while the other fields wait in their
 * widgets until tbSaveClick calls collectValues and then save. A new option therefore needs a
 * widget, a line in showValues and a line in collectValues.
 */
#include "administration/windows/account_set_options_window.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace administration {
namespace {

using foundation::DataGrid;
using foundation::DataSet;
using foundation::DataSetModel;

// The text written for a ticked box; collectValues writes "F" for an unticked one.
const QString kTicked = QStringLiteral("T");

/// The colours the advertisement may take, by the names the settings row stores.
const QList<std::pair<QString, QColor>>& colourNames()
{
    // The position in this list is also the position in ComboBox_Color, because devicePage adds
    // the names in this order. The preview and collectValues use the box's index here directly:
    // index 9 is clRed. Sorting or filtering the box alone would pick wrong colours.
    static const QList<std::pair<QString, QColor>> colours{
        {QStringLiteral("clBlack"), QColor(0, 0, 0)},        {QStringLiteral("clMaroon"), QColor(128, 0, 0)},
        {QStringLiteral("clGreen"), QColor(0, 128, 0)},      {QStringLiteral("clOlive"), QColor(128, 128, 0)},
        {QStringLiteral("clNavy"), QColor(0, 0, 128)},       {QStringLiteral("clPurple"), QColor(128, 0, 128)},
        {QStringLiteral("clTeal"), QColor(0, 128, 128)},     {QStringLiteral("clGray"), QColor(128, 128, 128)},
        {QStringLiteral("clSilver"), QColor(192, 192, 192)}, {QStringLiteral("clRed"), QColor(255, 0, 0)},
        {QStringLiteral("clLime"), QColor(0, 255, 0)},       {QStringLiteral("clYellow"), QColor(255, 255, 0)},
        {QStringLiteral("clBlue"), QColor(0, 0, 255)},       {QStringLiteral("clFuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("clAqua"), QColor(0, 255, 255)},     {QStringLiteral("clWhite"), QColor(255, 255, 255)},
    };
    return colours;
}

QComboBox* comboBox(const char* name, const QStringList& items, bool editable, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    // The name must be Latin-1 text; it is copied into the object name, so a temporary string may
    // be passed.
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setEditable(editable);
    return box;
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* lineEdit(const char* name, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // A length of 0 sets no limit here and leaves the line edit's own default, as for the barcode
    // file path.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

/// Shows a text in an editable box: the matching item, or the text typed.
void showText(QComboBox* box, const QString& text)
{
    // The search is exact and respects letter case. In a fixed list an unknown text selects
    // nothing, so a port "COM9" leaves ComboBox_GXPort blank, while an editable box shows it as
    // typed text.
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
    else if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(-1);
}

/// The grids of the options: `readOnly` columns are shown only, and a typed value of a field in
/// `checked` goes through the options' own rule.
class OptionsGridModel final : public DataSetModel
{
public:
    using Rule = std::function<void(int row, const QString& field, const QString& text)>;

    OptionsGridModel(DataSet* set, QStringList readOnly, QStringList checked, Rule rule, QObject* parent)
        : DataSetModel(set, parent), m_readOnly(std::move(readOnly)), m_checked(std::move(checked)),
          m_rule(std::move(rule))
    {
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Only a real edit of a checked column is diverted; other roles and columns go on to the
        // base model, which stores the value itself.
        if (index.isValid() && role == Qt::EditRole &&
            m_checked.contains(fieldName(index.column()), Qt::CaseInsensitive)) {
            // The rule receives the field name in capitals, whatever case the data set uses, so it
            // can compare names plainly. It is the rule that stores the value, not this method.
            m_rule(index.row(), fieldName(index.column()).toUpper(), value.toString());
            // The rule returns nothing, so the view is told that the edit was handled whether or
            // not the rule took the value.
            return true;
        }
        return DataSetModel::setData(index, value, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Only the editable flag is taken away, so the cells of a read-only column can still be
        // selected. This stops typing in the grid, not code that calls setData.
        const Qt::ItemFlags f = DataSetModel::flags(index);
        return m_readOnly.contains(fieldName(index.column()), Qt::CaseInsensitive) ? f & ~Qt::ItemIsEditable : f;
    }

private:
    QStringList m_readOnly;
    QStringList m_checked;
    // May be empty only when m_checked is empty too, as for the account grid; calling an empty
    // std::function throws.
    Rule m_rule;
};

// Binds a grid to one data set of m_options. `shown` pairs a field with its caption, and the field
// names in the lists are matched without regard to letter case.
void setUpGrid(DataGrid* grid, DataSet* rows, const QList<std::pair<QString, QString>>& shown,
               const QStringList& readOnly, const QStringList& checked, OptionsGridModel::Rule rule)
{
    // The grid is the model's parent and deletes it; the data set belongs to m_options and has to
    // outlive both.
    auto* model = new OptionsGridModel(rows, readOnly, checked, std::move(rule), grid);
    for (const auto& [field, caption] : shown)
        model->setCaption(field, caption);
    grid->setModel(model);
    for (int column = 0; column < model->columnCount(); ++column) {
        // The model has columns beyond the listed ones, so those are hidden rather than left out.
        // In the grid of decimals only XM and XSW stay visible. This has to follow setModel, since
        // the column settings belong to the grid's current model.
        const QString field = model->fieldName(column);
        const bool listed = std::any_of(shown.cbegin(), shown.cend(), [&field](const auto& s) {
            return s.first.compare(field, Qt::CaseInsensitive) == 0;
        });
        grid->setColumnVisible(column, listed);
    }
}

} // namespace

TFormZT_Option::TFormZT_Option(QWidget* parent)
    : QDialog(parent), m_options(foundation::prompter(), foundation::pickers())
{
    setObjectName(QStringLiteral("TFormZT_Option"));
    setWindowTitle(QStringLiteral("帐套选项"));
    // Runs before any page is built, because the grids are bound to the data sets of m_options
    // further down. The result decides at the end whether showValues may read them.
    m_opened = m_options.FormCreate();

    auto* toolBar = new QToolBar(this);
    tbSave = foundation::textToolButton("tbSave", QStringLiteral("保存[&S]"), toolBar);
    tbExit = foundation::textToolButton("tbExit", QStringLiteral("退出[&E]"), toolBar);
    toolBar->addWidget(tbSave);
    toolBar->addWidget(tbExit);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(generalPage(), QStringLiteral("常规"));
    PageControl1->addTab(devicePage(), QStringLiteral("设备"));
    // Made with the window as parent for the moment; gridPage moves it onto the page below its
    // grid.
    btKM = foundation::textToolButton("btKM", QStringLiteral("..."), this);
    // gridPage stores the new grid in the member passed to it, so the pages must exist before
    // setUpGrid is called. This page is kept in a member because showValues may hide it.
    TabSheetKM = gridPage(DBGridEh_KM, btKM);
    PageControl1->addTab(TabSheetKM, QStringLiteral("会计科目"));
    PageControl1->addTab(gridPage(DBGridEh_XS, nullptr), QStringLiteral("小数位"));
    BitBtn51 = new QPushButton(QStringLiteral("重新生成字段"), this);
    BitBtn51->setObjectName(QStringLiteral("BitBtn51"));
    PageControl1->addTab(gridPage(DBGridEh_ZD, BitBtn51), QStringLiteral("自定义字段"));
    PageControl1->addTab(pagingPage(), QStringLiteral("分页"));
    PageControl1->addTab(otherPage(), QStringLiteral("其它"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(PageControl1, 1);

    // The role name is locked and the account code can be typed. No rule is given, so a typed code
    // goes straight into the data set; btKMClick offers the picker instead.
    setUpGrid(
        DBGridEh_KM, &m_options.roles(),
        {{QStringLiteral("KMMC"), QStringLiteral("科目名称")}, {QStringLiteral("KMBM"), QStringLiteral("科目编码")}},
        {QStringLiteral("KMMC")}, {}, {});
    // The typed text is passed on unconverted, and setDecimals decides what becomes of it.
    setUpGrid(
        DBGridEh_XS, &m_options.decimals(),
        {{QStringLiteral("XM"), QStringLiteral("项目")}, {QStringLiteral("XSW"), QStringLiteral("保留小数位位数")}},
        {QStringLiteral("XM")}, {QStringLiteral("XSW")},
        [this](int row, const QString&, const QString& text) { m_options.setDecimals(row, text); });
    setUpGrid(DBGridEh_ZD, &m_options.fields(),
              {{QStringLiteral("XH"), QStringLiteral("序号")},
               {QStringLiteral("MC"), QStringLiteral("字段名")},
               {QStringLiteral("SM"), QStringLiteral("说明")},
               {QStringLiteral("LX"), QStringLiteral("类型")},
               {QStringLiteral("KD"), QStringLiteral("宽度")},
               {QStringLiteral("XSW"), QStringLiteral("小数")}},
              {QStringLiteral("MC")}, {QStringLiteral("LX")},
              [this](int row, const QString&, const QString& text) { m_options.setFieldType(row, text); });
    // Static because the cell editor is handed a pointer to the list and asks for it long after
    // the constructor has returned. Fields other than LX get a null pointer, which means no pick
    // list.
    static const QStringList types{QStringLiteral("字符型"), QStringLiteral("数值型")};
    DBGridEh_ZD->setItemDelegate(new foundation::PickListCellEditor(
        [](const QString& field) { return field.compare(u"LX", Qt::CaseInsensitive) == 0 ? &types : nullptr; },
        DBGridEh_ZD));

    // editingFinished comes on Enter or when the focus leaves, so a half-typed code is not looked
    // up at each key.
    connect(DBEdit15, &QLineEdit::editingFinished, this, &TFormZT_Option::DBEdit15SetText);
    connect(DBEdit16, &QLineEdit::editingFinished, this, &TFormZT_Option::DBEdit16SetText);
    connect(btGHS, &QToolButton::clicked, this, &TFormZT_Option::btGHSClick);
    connect(btKH, &QToolButton::clicked, this, &TFormZT_Option::btKHClick);
    connect(btKM, &QToolButton::clicked, this, &TFormZT_Option::btKMClick);
    connect(BitBtn51, &QPushButton::clicked, this, &TFormZT_Option::BitBtn51Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormZT_Option::BitBtn1Click);
    connect(tbSave, &QToolButton::clicked, this, &TFormZT_Option::tbSaveClick);
    connect(tbExit, &QToolButton::clicked, this, &TFormZT_Option::tbExitClick);
    connect(btCodeBarStorage, &QToolButton::clicked, this, [this] {
        // The chosen path goes only into the field, from where the next save takes it; a cancelled
        // dialog leaves the field alone.
        const auto chosen = foundation::prompter().openFileName(QStringLiteral("打开"), Edit_CodeBarStorage->text(),
                                                                QStringLiteral("*.db;*.mdb"));
        if (chosen)
            Edit_CodeBarStorage->setText(*chosen);
    });
    // Shows the advertisement text in the chosen font, size and colour. It is connected before
    // showValues runs, so loading the stored values draws the sample as well.
    const auto preview = [this] {
        QFont font(ComboBox_Font->currentText(), Edit_FontSize->value());
        Memo_Adv->setFont(font);
        const int colour = ComboBox_Color->currentIndex();
        QPalette palette = Memo_Adv->palette();
        // With no colour selected the index is -1, and the text keeps the colour it has.
        if (colour >= 0)
            palette.setColor(QPalette::Text, colourNames().at(colour).second);
        Memo_Adv->setPalette(palette);
    };
    connect(ComboBox_Font, &QComboBox::currentTextChanged, this, preview);
    connect(Edit_FontSize, &QSpinBox::valueChanged, this, preview);
    connect(ComboBox_Color, &QComboBox::currentIndexChanged, this, preview);

    // showValues reads row 0 of the settings, which can be relied on only after a successful load.
    // Otherwise the widgets stay as they were built.
    if (m_opened)
        showValues();
    PageControl1->setCurrentIndex(0);
}

TFormZT_Option::~TFormZT_Option() = default;

QWidget* TFormZT_Option::generalPage()
{
    auto* page = new QWidget(this);
    DBEdit_DWMC = lineEdit("DBEdit_DWMC", 60, page);
    DBEdit_DWJC = lineEdit("DBEdit_DWJC", 30, page);
    DBEdit_DZ = lineEdit("DBEdit_DZ", 60, page);
    DBEdit_DH = lineEdit("DBEdit_DH", 20, page);
    DBEdit15 = lineEdit("DBEdit15", 15, page);
    btGHS = foundation::textToolButton("btGHS", QStringLiteral("..."), page);
    lbGHS = new QLabel(page);
    DBEdit16 = lineEdit("DBEdit16", 15, page);
    btKH = foundation::textToolButton("btKH", QStringLiteral("..."), page);
    lbKH = new QLabel(page);
    // Starts empty; showValues adds the settlement methods once they can be read from m_options.
    DBLookupComboboxEh_JSFS = comboBox("DBLookupComboboxEh_JSFS", {}, false, page);
    ComboBox_srf = comboBox("ComboBox_srf", {}, true, page);
    Edit_CodeBarStorage = lineEdit("Edit_CodeBarStorage", 0, page);
    btCodeBarStorage = foundation::textToolButton("btCodeBarStorage", QStringLiteral("..."), page);

    // Puts several controls beside one form label. The form layout takes over the returned line,
    // and the controls already belong to the page.
    const auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : widgets)
            line->addWidget(w);
        return line;
    };
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("全称"), DBEdit_DWMC);
    form->addRow(QStringLiteral("简称"), DBEdit_DWJC);
    form->addRow(QStringLiteral("地址"), DBEdit_DZ);
    form->addRow(QStringLiteral("电话"), DBEdit_DH);
    form->addRow(QStringLiteral("供货商"), row({DBEdit15, btGHS, lbGHS}));
    form->addRow(QStringLiteral("客  户"), row({DBEdit16, btKH, lbKH}));
    form->addRow(QStringLiteral("结算方式"), DBLookupComboboxEh_JSFS);
    form->addRow(QStringLiteral("汉字输入法"), ComboBox_srf);
    form->addRow(QStringLiteral("商品条码库文件"), row({Edit_CodeBarStorage, btCodeBarStorage}));
    return page;
}

QWidget* TFormZT_Option::devicePage()
{
    auto* page = new QWidget(this);
    CheckBox_DH = checkBox("CheckBox_DH", QStringLiteral("自动新增单号"), page);
    CheckBox_QX = checkBox("CheckBox_QX", QStringLiteral("自动弹出钱箱"), page);
    CheckBox_DY = checkBox("CheckBox_DY", QStringLiteral("自动打印小票"), page);
    CheckBox_LJ = checkBox("CheckBox_LJ", QStringLiteral("相同商品自动累加"), page);
    CheckBox_BX = checkBox("CheckBox_BX", QStringLiteral("营业员必选"), page);
    ComboBox_QX_FS = comboBox("ComboBox_QX_FS",
                              {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "USB1", "USB2",
                               "USB3", QStringLiteral("指令"), QStringLiteral("驱动")},
                              false, page);
    ComboBox_QX_BTL = comboBox("ComboBox_QX_BTL", {"1800", "4800", "9600", "19200"}, false, page);
    // Editable, so a command outside the list can be typed. The whole text is stored, including
    // the number and colon in front of a listed command.
    ComboBox_QX_KZF = comboBox("ComboBox_QX_KZF",
                               {"01:chr(27)+'p'+chr(7)", "02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)",
                                "03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)", "04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)",
                                "05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)", "06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)",
                                "07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"},
                               true, page);
    BitBtn1 = new QPushButton(QStringLiteral("测试钱箱"), page);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    const QStringList ports{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    ComboBox_GXType =
        comboBox("ComboBox_GXType", {"", "HK-VC110", "VT-LED8CV", "DIY PD-LED8", "LANPOS IC-851"}, false, page);
    ComboBox_GXPort = comboBox("ComboBox_GXPort", ports, false, page);
    ComboBox_CardType =
        comboBox("ComboBox_CardType", {"HCE300", "YLE300", "YLE4442", "JBC2900", "DKQ-116D", "DKQ-A16D", "URF-R330"},
                 false, page);
    // The list is copied before "USB" is added, so the customer display's port box, which shares
    // `ports`, does not offer it.
    ComboBox_CardPort = comboBox("ComboBox_CardPort", QStringList(ports) << QStringLiteral("USB"), false, page);
    ComboBox_Font = comboBox("ComboBox_Font", QFontDatabase::families(), false, page);
    Edit_FontSize = new QSpinBox(page);
    Edit_FontSize->setObjectName(QStringLiteral("Edit_FontSize"));
    Edit_FontSize->setRange(6, 72);
    ComboBox_Color = comboBox("ComboBox_Color", {}, false, page);
    for (const auto& [name, colour] : colourNames())
        ComboBox_Color->addItem(name);
    Memo_Adv = new QPlainTextEdit(page);
    Memo_Adv->setObjectName(QStringLiteral("Memo_Adv"));

    auto* grid = new QGridLayout(page);
    // The next free grid row, shared with `labelled` by reference. The five tick boxes take rows 0
    // to 4, the drawer fields 5 to 7 and the test button 8, so the display model starts at 9. A
    // control inserted anywhere moves the later ones down by itself.
    int r = 0;
    for (QCheckBox* box : {CheckBox_DH, CheckBox_QX, CheckBox_DY, CheckBox_LJ, CheckBox_BX})
        grid->addWidget(box, r++, 0, 1, 2);
    const auto labelled = [&](const QString& caption, QWidget* control) {
        grid->addWidget(new QLabel(caption, page), r, 0);
        grid->addWidget(control, r++, 1);
    };
    labelled(QStringLiteral("弹出方式(端口)"), ComboBox_QX_FS);
    labelled(QStringLiteral("波特率"), ComboBox_QX_BTL);
    labelled(QStringLiteral("控 制 符(指令)"), ComboBox_QX_KZF);
    grid->addWidget(BitBtn1, r++, 1);
    labelled(QStringLiteral("顾显 型号"), ComboBox_GXType);
    labelled(QStringLiteral("顾显 端口"), ComboBox_GXPort);
    labelled(QStringLiteral("磁卡.IC卡读写器 型号"), ComboBox_CardType);
    labelled(QStringLiteral("磁卡.IC卡读写器 端口"), ComboBox_CardPort);
    labelled(QStringLiteral("广告词 字体"), ComboBox_Font);
    labelled(QStringLiteral("大小"), Edit_FontSize);
    labelled(QStringLiteral("颜色"), ComboBox_Color);
    labelled(QStringLiteral("内容"), Memo_Adv);
    return page;
}

// Builds a page with a grid that takes the spare height. `grid` is an output: the caller's member
// points to the new grid afterwards. `extra` is an optional button for below it and may be null,
// as on the page of decimals; otherwise the page becomes its parent.
QWidget* TFormZT_Option::gridPage(DataGrid*& grid, QWidget* extra)
{
    auto* page = new QWidget(this);
    grid = new DataGrid(page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grid, 1);
    if (extra) {
        extra->setParent(page);
        layout->addWidget(extra, 0, Qt::AlignLeft);
    }
    return page;
}

QWidget* TFormZT_Option::pagingPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    // The order is tied to the stored fields: the first caption edits PageSize1 and the seventh
    // PageSize7. showValues and collectValues work out the field number from the position in
    // Edit_PageSize, so a new caption belongs at the end and needs a field of its own.
    const QStringList captions{QStringLiteral("商品资料输入窗口"), QStringLiteral("商品资料选择窗口"),
                               QStringLiteral("往来单位输入窗口"), QStringLiteral("往来单位选择窗口"),
                               QStringLiteral("会员管理窗口"),     QStringLiteral("会员卡清单窗口"),
                               QStringLiteral("短信群发窗口")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* size = new QSpinBox(page);
        size->setObjectName(QStringLiteral("Edit_PageSize%1").arg(i + 1));
        size->setRange(0, 100000);
        form->addRow(captions.at(i), size);
        Edit_PageSize.append(size);
    }
    CheckBox_ForcePage = checkBox("CheckBox_ForcePage", QStringLiteral("强制分页"), page);
    form->addRow(CheckBox_ForcePage);
    return page;
}

QWidget* TFormZT_Option::otherPage()
{
    auto* page = new QWidget(this);
    // This box and the next two are stored by index, not by text. The order of their items is
    // therefore part of the stored data: for the amount precision, 元 is 0, 角 is 1 and 分 is 2.
    ComboBox_TC = comboBox(
        "ComboBox_TC",
        {QStringLiteral("根据员工资料中设置的提成比率计算"), QStringLiteral("根据商品资料中设置的提成比率计算")}, false,
        page);
    ComboBox_JD =
        comboBox("ComboBox_JD", {QStringLiteral("元"), QStringLiteral("角"), QStringLiteral("分")}, false, page);
    ComboBox_FS = comboBox("ComboBox_FS", {QStringLiteral("数据库(二进制形式)"), QStringLiteral("硬  盘(文件形式)")},
                           false, page);
    // The temporary name lives until the end of the whole expression, and lineEdit copies it into
    // the object name before that. Keeping the pointer in a variable for later use would leave it
    // dangling.
    for (int i = 1; i <= 4; ++i)
        Edit_SX.append(lineEdit(QStringLiteral("Edit_SX0%1").arg(i).toLatin1().constData(), 20, page));
    // The empty first item stands for no tax rate; other rates than the listed ones can be typed.
    ComboBox_RT = comboBox("ComboBox_RT", {QString(), QStringLiteral("4"), QStringLiteral("17")}, true, page);
    // Both price rule boxes get their items in showValues, from the same data set.
    ComboBox_JJ_GZFS = comboBox("ComboBox_JJ_GZFS", {}, false, page);
    ComboBox_SJ_GZFS = comboBox("ComboBox_SJ_GZFS", {}, false, page);
    DBEdit_JF = lineEdit("DBEdit_JF", 0, page);
    ComboBox_DJ_PDD = comboBox("ComboBox_DJ_PDD",
                               {QStringLiteral("成本价"), QStringLiteral("批发价"), QStringLiteral("零售价"),
                                QStringLiteral("会员价"), QStringLiteral("售价一"), QStringLiteral("售价二"),
                                QStringLiteral("售价三"), QStringLiteral("售价四"), QStringLiteral("售价五")},
                               false, page);
    CheckBox_QCDZ_QY = checkBox("CheckBox_QCDZ_QY", QStringLiteral("启用全场打折，全场打折率(%)："), page);
    DBEdit_QCDZ_BL = lineEdit("DBEdit_QCDZ_BL", 0, page);
    CheckBox_ALLOW_FKC = checkBox("CheckBox_ALLOW_FKC", QStringLiteral("允许负库存"), page);
    CheckBox_TS_AUTO = checkBox("CheckBox_TS_AUTO", QStringLiteral("低于成本均价销售时提示"), page);
    CheckBox_LIMIT_GHS = checkBox("CheckBox_LIMIT_GHS", QStringLiteral("通过供货商限制订货时商品的选择"), page);
    CheckBox_JG_AUTO = checkBox("CheckBox_JG_AUTO", QStringLiteral("入库时根据进价跟踪方式自动生成售价"), page);
    CheckBox_QR_DBD = checkBox("CheckBox_QR_DBD", QStringLiteral("调拨单需经调入仓库确认才能增加库存"), page);

    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("员工提成计算方法"), ComboBox_TC);
    form->addRow(QStringLiteral("销售额精度"), ComboBox_JD);
    form->addRow(QStringLiteral("商品图例(片)存放方式"), ComboBox_FS);
    const QStringList attributes{QStringLiteral("属性一"), QStringLiteral("属性二"), QStringLiteral("属性三"),
                                 QStringLiteral("属性四")};
    for (int i = 0; i < 4; ++i)
        form->addRow(attributes.at(i), Edit_SX.at(i));
    form->addRow(QStringLiteral("税率(%)"), ComboBox_RT);
    form->addRow(QStringLiteral("进价跟踪方式"), ComboBox_JJ_GZFS);
    form->addRow(QStringLiteral("售价跟踪方式"), ComboBox_SJ_GZFS);
    auto* points = new QHBoxLayout;
    points->addWidget(new QLabel(QStringLiteral("会员每累计消费"), page));
    points->addWidget(DBEdit_JF);
    points->addWidget(new QLabel(QStringLiteral("元,积1分"), page));
    form->addRow(points);
    form->addRow(QStringLiteral("在盘点单中[单价]取值于"), ComboBox_DJ_PDD);
    // The tick box stands where the label would be, so its caption leads into the rate field
    // beside it.
    form->addRow(CheckBox_QCDZ_QY, DBEdit_QCDZ_BL);
    for (QCheckBox* box : {CheckBox_ALLOW_FKC, CheckBox_TS_AUTO, CheckBox_LIMIT_GHS, CheckBox_JG_AUTO, CheckBox_QR_DBD})
        form->addRow(box);
    return page;
}

// Copies the loaded options into the widgets. Meant to run once, from the constructor: it appends
// items to the settlement and price rule boxes without clearing them, so a second call would list
// each entry twice.
void TFormZT_Option::showValues()
{
    const DataSet& s = m_options.settings();
    const auto text = [&s](const char* field) { return s.value(0, QLatin1String(field)).toString(); };
    const auto flag = [&s](const char* field) { return foundation::storedFlag(s.value(0, QLatin1String(field))); };
    DBEdit_DWMC->setText(text("DWMC"));
    DBEdit_DWJC->setText(text("DWJC"));
    DBEdit_DZ->setText(text("DZ"));
    DBEdit_DH->setText(text("DH"));
    showPartners();

    const OptionsFileSettings& f = m_options.file;
    DataSet& settlements = m_options.settlements();
    // The name is what the user sees and the code travels along as item data, which is what gets
    // stored.
    for (int row = 0; row < settlements.rowCount(); ++row)
        DBLookupComboboxEh_JSFS->addItem(settlements.value(row, QStringLiteral("MC")).toString(),
                                         settlements.value(row, QStringLiteral("BM")));
    // A stored code that is no longer among the methods is not found, and the resulting index -1
    // leaves the box without a selection.
    DBLookupComboboxEh_JSFS->setCurrentIndex(DBLookupComboboxEh_JSFS->findData(f.settlement));
    showText(ComboBox_srf, f.inputMethod);
    Edit_CodeBarStorage->setText(f.barcodeFile);

    CheckBox_DH->setChecked(f.autoNumber);
    CheckBox_QX->setChecked(f.autoDrawer);
    CheckBox_DY->setChecked(f.autoPrint);
    CheckBox_LJ->setChecked(f.accumulate);
    CheckBox_BX->setChecked(f.clerkRequired);
    showText(ComboBox_QX_FS, f.drawerPort);
    // An empty baud rate is shown as 9600, and the next save or drawer test takes that value from
    // the box.
    showText(ComboBox_QX_BTL, f.drawerBaudRate.isEmpty() ? QStringLiteral("9600") : f.drawerBaudRate);
    showText(ComboBox_QX_KZF, f.drawerCommand);
    showText(ComboBox_GXType, f.displayModel);
    showText(ComboBox_GXPort, f.displayPort);
    showText(ComboBox_CardType, f.cardModel);
    showText(ComboBox_CardPort, f.cardPort);
    showText(ComboBox_Font, text("Adv_FontName"));
    // A null or unreadable size converts to 0, which the spin box raises to its minimum of 6; a
    // stored 100 would show as 72.
    Edit_FontSize->setValue(s.value(0, QStringLiteral("Adv_FontSize")).toInt());
    const QString colour = text("Adv_FontColor");
    // The name is matched in any letter case. An unlisted name leaves the selection where it was.
    for (int i = 0; i < colourNames().size(); ++i)
        if (colourNames().at(i).first.compare(colour, Qt::CaseInsensitive) == 0)
            ComboBox_Color->setCurrentIndex(i);
    Memo_Adv->setPlainText(text("Adv_Word"));

    // The page is hidden, not removed, so its grid still exists and tbSaveClick can post it like
    // the others.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetKM), m_options.enabled());

    for (int i = 0; i < Edit_PageSize.size(); ++i)
        Edit_PageSize.at(i)->setValue(s.value(0, QStringLiteral("PageSize%1").arg(i + 1)).toInt());
    CheckBox_ForcePage->setChecked(flag("ForcePage"));

    // A number outside the list is moved to its nearest end: a commission method of 5 selects 1,
    // and -1 selects 0. These three boxes therefore end up with a valid selection.
    ComboBox_TC->setCurrentIndex(qBound(0, f.commissionMethod, 1));
    ComboBox_JD->setCurrentIndex(qBound(0, f.amountPrecision, 2));
    ComboBox_FS->setCurrentIndex(qBound(0, f.pictureStorage, 1));
    // The attribute names come from a data set of their own, which may have no row; the four
    // fields are then empty.
    for (int i = 0; i < 4; ++i)
        Edit_SX.at(i)->setText(m_options.attributes().rowCount() > 0
                                   ? m_options.attributes().value(0, QStringLiteral("SX0%1").arg(i + 1)).toString()
                                   : QString());
    // A missing rate and a rate of 0 both show as blank. Going through a number drops trailing
    // zeros, so a stored 17.00 becomes "17" and matches the listed item.
    const QVariant rate = s.value(0, QStringLiteral("RT"));
    showText(ComboBox_RT, rate.isNull() || rate.toDouble() == 0 ? QString() : QString::number(rate.toDouble()));
    DataSet& rules = m_options.priceRules();
    // The two boxes share one list of rules, with the text SM shown and the value ZD kept as item
    // data for the settings row.
    for (QComboBox* box : {ComboBox_JJ_GZFS, ComboBox_SJ_GZFS})
        for (int row = 0; row < rules.rowCount(); ++row)
            box->addItem(rules.value(row, QStringLiteral("SM")).toString(), rules.value(row, QStringLiteral("ZD")));
    ComboBox_JJ_GZFS->setCurrentIndex(ComboBox_JJ_GZFS->findData(text("JJ_GZFS")));
    ComboBox_SJ_GZFS->setCurrentIndex(ComboBox_SJ_GZFS->findData(text("SJ_GZFS")));
    DBEdit_JF->setText(text("JF"));
    showText(ComboBox_DJ_PDD, text("DJ_PDD"));
    CheckBox_QCDZ_QY->setChecked(flag("QCDZ_QY"));
    DBEdit_QCDZ_BL->setText(text("QCDZ_BL"));
    CheckBox_ALLOW_FKC->setChecked(flag("ALLOW_FKC"));
    CheckBox_TS_AUTO->setChecked(flag("TS_Auto"));
    CheckBox_LIMIT_GHS->setChecked(flag("LIMIT_GHS"));
    CheckBox_JG_AUTO->setChecked(flag("JG_Auto"));
    CheckBox_QR_DBD->setChecked(flag("QR_DBD"));
}

// Shows the partners as stored, not as typed: if setDefaultPartner did not take a code, the field
// goes back to the stored one. Setting the text from code does not emit editingFinished, so this
// cannot start the handlers again.
void TFormZT_Option::showPartners()
{
    const DataSet& s = m_options.settings();
    DBEdit15->setText(s.value(0, QStringLiteral("DEFAULT_GHS")).toString());
    lbGHS->setText(m_options.partnerName(DefaultPartner::Supplier));
    DBEdit16->setText(s.value(0, QStringLiteral("DEFAULT_KH")).toString());
    lbKH->setText(m_options.partnerName(DefaultPartner::Customer));
}

// Copies the widgets back into m_options without saving. The default partners and the three grids
// are absent here because their edits are already in their data sets.
void TFormZT_Option::collectValues()
{
    DataSet& s = m_options.settings();
    // Only what differs is set, so that an untouched row stays unchanged.
    const auto put = [&s](const char* field, const QVariant& value) {
        const QString name = QLatin1String(field);
        const QVariant stored = s.value(0, name);
        // The null state is compared apart from the text, because null and an empty text look the
        // same as strings. A stored 17 against a typed "17" is skipped; against a blank number
        // field it is set to null.
        if (stored.isNull() == value.isNull() && stored.toString() == value.toString())
            return;
        s.setValue(0, name, value);
    };
    const auto flag = [](const QCheckBox* box) { return box->isChecked() ? kTicked : QStringLiteral("F"); };
    // Blank or unreadable text becomes null, not 0. The conversion expects a decimal point
    // whatever the system's locale: " 3.5 " gives 3.5, while "3,5" gives null.
    const auto number = [](const QString& text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok ? QVariant(value) : QVariant();
    };
    put("DWMC", DBEdit_DWMC->text());
    put("DWJC", DBEdit_DWJC->text());
    put("DZ", DBEdit_DZ->text());
    put("DH", DBEdit_DH->text());
    put("Adv_FontName", ComboBox_Font->currentText());
    put("Adv_FontSize", Edit_FontSize->value());
    // With nothing selected there is no name to store, and the stored colour stays.
    if (ComboBox_Color->currentIndex() >= 0)
        put("Adv_FontColor", colourNames().at(ComboBox_Color->currentIndex()).first);
    put("Adv_Word", Memo_Adv->toPlainText());
    // The same numbering as in showValues: position 0 goes to PageSize1.
    for (int i = 0; i < Edit_PageSize.size(); ++i)
        put(QStringLiteral("PageSize%1").arg(i + 1).toLatin1().constData(), Edit_PageSize.at(i)->value());
    put("ForcePage", flag(CheckBox_ForcePage));
    put("RT", number(ComboBox_RT->currentText()));
    // The item data is stored, not the visible text; with nothing selected it is an invalid value,
    // which counts as null.
    put("JJ_GZFS", ComboBox_JJ_GZFS->currentData());
    put("SJ_GZFS", ComboBox_SJ_GZFS->currentData());
    put("JF", number(DBEdit_JF->text()));
    put("DJ_PDD", ComboBox_DJ_PDD->currentText());
    put("QCDZ_QY", flag(CheckBox_QCDZ_QY));
    put("QCDZ_BL", number(DBEdit_QCDZ_BL->text()));
    put("ALLOW_FKC", flag(CheckBox_ALLOW_FKC));
    put("TS_Auto", flag(CheckBox_TS_AUTO));
    put("LIMIT_GHS", flag(CheckBox_LIMIT_GHS));
    put("JG_Auto", flag(CheckBox_JG_AUTO));
    put("QR_DBD", flag(CheckBox_QR_DBD));
    DataSet& attributes = m_options.attributes();
    // Without an attribute row there is nowhere to write, so the four fields are skipped. Here too
    // only a changed name is set.
    for (int i = 0; i < 4 && attributes.rowCount() > 0; ++i)
        if (attributes.value(0, QStringLiteral("SX0%1").arg(i + 1)).toString() != Edit_SX.at(i)->text())
            attributes.setValue(0, QStringLiteral("SX0%1").arg(i + 1), Edit_SX.at(i)->text());

    // From here on the values go into plain members, which need no comparison since they carry no
    // changed state. The three index values must match the item order set in otherPage.
    OptionsFileSettings& f = m_options.file;
    f.commissionMethod = ComboBox_TC->currentIndex();
    f.amountPrecision = ComboBox_JD->currentIndex();
    f.pictureStorage = ComboBox_FS->currentIndex();
    f.barcodeFile = Edit_CodeBarStorage->text();
    f.inputMethod = ComboBox_srf->currentText();
    f.settlement = DBLookupComboboxEh_JSFS->currentData().toString();
    f.drawerPort = ComboBox_QX_FS->currentText();
    f.drawerBaudRate = ComboBox_QX_BTL->currentText();
    f.drawerCommand = ComboBox_QX_KZF->currentText();
    f.displayModel = ComboBox_GXType->currentText();
    f.displayPort = ComboBox_GXPort->currentText();
    f.cardModel = ComboBox_CardType->currentText();
    f.cardPort = ComboBox_CardPort->currentText();
    f.autoNumber = CheckBox_DH->isChecked();
    f.autoDrawer = CheckBox_QX->isChecked();
    f.autoPrint = CheckBox_DY->isChecked();
    f.accumulate = CheckBox_LJ->isChecked();
    f.clerkRequired = CheckBox_BX->isChecked();
}

void TFormZT_Option::DBEdit15SetText()
{
    // The signal also comes when the focus merely passes through the field, or again when a
    // message takes the focus. Comparing with the stored code keeps such cases from running the
    // partner check again.
    if (DBEdit15->text() == m_options.settings().value(0, QStringLiteral("DEFAULT_GHS")).toString())
        return;
    m_options.setDefaultPartner(DefaultPartner::Supplier, DBEdit15->text().trimmed(), true);
    showPartners();
}

void TFormZT_Option::DBEdit16SetText()
{
    // The same guard as for the supplier, against the customer code.
    if (DBEdit16->text() == m_options.settings().value(0, QStringLiteral("DEFAULT_KH")).toString())
        return;
    m_options.setDefaultPartner(DefaultPartner::Customer, DBEdit16->text().trimmed(), true);
    showPartners();
}

void TFormZT_Option::btGHSClick()
{
    // The field is redrawn after a cancelled choice as well, which then just shows the stored
    // partner again. A choice is in m_options at once, but is not saved before tbSaveClick.
    m_options.pickDefaultPartner(DefaultPartner::Supplier);
    showPartners();
}

void TFormZT_Option::btKHClick()
{
    m_options.pickDefaultPartner(DefaultPartner::Customer);
    showPartners();
}

void TFormZT_Option::btKMClick()
{
    // The row is negative when no row of the grid is current, and there is no role to give an
    // account to.
    const int row = DBGridEh_KM->currentRow();
    if (row >= 0)
        m_options.pickRoleAccount(row);
}

void TFormZT_Option::BitBtn51Click()
{
    // A value still in an open cell editor is not yet in the data set. Posting it first keeps
    // regenerateFields from working on the old one.
    DBGridEh_ZD->postEdit();
    m_options.regenerateFields();
}

void TFormZT_Option::BitBtn1Click()
{
    // The test works on m_options.file, so the three drawer values are taken from the boxes first;
    // the user can try a port or command without saving. They remain in m_options afterwards,
    // while the other widgets are not collected.
    m_options.file.drawerPort = ComboBox_QX_FS->currentText();
    m_options.file.drawerCommand = ComboBox_QX_KZF->currentText();
    m_options.file.drawerBaudRate = ComboBox_QX_BTL->currentText();
    m_options.testCashDrawer();
}

void TFormZT_Option::tbSaveClick()
{
    // The order matters: cells still being edited are posted to their data sets, then the other
    // widgets are collected, and only then is everything in m_options saved. The window stays open
    // afterwards.
    for (DataGrid* grid : {DBGridEh_KM, DBGridEh_XS, DBGridEh_ZD})
        grid->postEdit();
    collectValues();
    m_options.save();
}

void TFormZT_Option::tbExitClick()
{
    // Closes without collecting the widgets, so what was typed since the last save is dropped
    // without a question here.
    reject();
}

} // namespace administration
