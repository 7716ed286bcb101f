/*
 * Provides a paged, filtered grid window and builds the product and business-partner windows on
 * it. The base class lays out tools, filter, grid and pager and decides what happens to unsaved
 * rows on reloading and closing. Typed cells pass through `MasterGridModel` to the rules of
 * `m_products` or `m_partners`, which also load and save the rows. A change of category, partner
 * kind, page or filter ends in `ShowGoodsInfo` or `ShowWldwInfo`, which settle pending changes
 * before loading. Each `FormCreate` therefore has the model, pager and filter ready before it
 * triggers the first load.
 */
#include "administration/windows/master_data_windows.h"

#include "administration/windows/product_settings_windows.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/rules/pinyin.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/import_window.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/picker_dialog.h"
#include "foundation/windows/product_check_window.h"
#include "foundation/windows/product_picture_window.h"
#include "foundation/windows/report_print.h"
#include "inventory/windows/product_definition_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace administration {
namespace {

using foundation::DataSet;
using foundation::DataSetModel;

const QString kTip = QStringLiteral("提示");
const QString kTipColon = QStringLiteral("提示：");
const QString kCategoryTable = QStringLiteral("BM_SPLB");
// The command nodes of the category tree carry these codes.
const QString kAddCategoryNode = QStringLiteral("AddNewCode");
const QString kRefreshTreeNode = QStringLiteral("RefreshTreeView");

bool isField(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Only a Yes counts as consent; every other answer is taken as a refusal.
bool confirm(const QString& question)
{
    return foundation::prompter().ask(kTipColon, question, foundation::Buttons::YesNo, foundation::Answer::No) ==
           foundation::Answer::Yes;
}

/// A grid over a list whose "T"/"F" columns are check boxes, whose disabled rows are grey and whose
/// typed cells go through the window's rules.
class MasterGridModel final : public DataSetModel
{
public:
    using SetCell = std::function<bool(int row, const QString& field, const QString& text)>;

    MasterGridModel(DataSet* set, QStringList flags, SetCell setCell, QObject* parent)
        : DataSetModel(set, parent), m_flags(std::move(flags)), m_setCell(std::move(setCell))
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (isFlag(index.column())) {
            // An empty result means the role is not one the check box answers, and the ordinary
            // handling below takes over.
            if (const auto cell =
                    foundation::flagCellData(dataSet()->value(index.row(), index.column()).toString(), role))
                return *cell;
        }
        // The colour is decided per cell from the row's `QY_FLAG`, so the whole row turns grey.
        // Only "F" does this; an empty flag keeps the normal colour.
        if (role == Qt::ForegroundRole && dataSet()->value(index.row(), QStringLiteral("QY_FLAG")).toString() == u"F")
            return QGuiApplication::palette().color(QPalette::Dark);
        return DataSetModel::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Either flag is enough, because a check-box cell can be tickable without being editable
        // as text.
        if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return false;
        if (isFlag(index.column()))
            return foundation::setFlagCell(dataSet(), index, value, role);
        if (role != Qt::EditRole)
            return false;
        // True means that a rule has dealt with the field, even if it refused the text. The base
        // class must not be called then, or it would store the raw text past the rule.
        if (m_setCell && m_setCell(index.row(), fieldName(index.column()), value.toString())) {
            // The whole row is reported as changed, so values a rule sets in other columns are
            // redrawn too.
            emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
            return true;
        }
        return DataSetModel::setData(index, value, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags f = DataSetModel::flags(index);
        return isFlag(index.column()) ? foundation::tickableFlags(f) : f;
    }

private:
    bool isFlag(int column) const { return m_flags.contains(fieldName(column).toUpper()); }

    // Field names in upper case. `isFlag` raises the column's name before looking it up, so an
    // entry in lower case would never match.
    QStringList m_flags;
    // Returns true for a field that has a rule and false for one to be stored as typed. Without a
    // function, every text cell is stored as typed.
    SetCell m_setCell;
};

void setUpColumn(DataSetModel* fields, const QString& field, const QString& caption, bool number, bool visible,
                 bool readOnly = false)
{
    // Starts from the field's present settings, so whatever is not set here stays. A number column
    // shows 12.5 as 12.50.
    foundation::FieldInfo info = fields->fieldInfo(field);
    info.caption = caption;
    info.visible = visible;
    info.readOnly = readOnly;
    if (number) {
        info.kind = foundation::FieldKind::Number;
        info.displayFormat = QStringLiteral("0.00");
    }
    fields->setFieldInfo(field, info);
}

/// Hides every field the window does not name as a column.
void hideOtherFields(DataSetModel* fields, const QStringList& shown)
{
    for (int column = 0; column < fields->columnCount(); ++column) {
        const QString field = fields->fieldName(column);
        // `shown` must hold names in upper case, since the field is raised before the comparison;
        // a name in lower case would get its column hidden.
        if (!shown.contains(field.toUpper())) {
            foundation::FieldInfo info = fields->fieldInfo(field);
            info.visible = false;
            fields->setFieldInfo(field, info);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

PagedMasterWindow::PagedMasterWindow(const QString& objectName, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    // The object name is also the section of the settings file in which the subclasses keep their
    // check boxes, so a new name would lose the stored choices.
    setObjectName(objectName);
    setWindowTitle(caption);
    m_tools = new QHBoxLayout;
    m_exit = foundation::textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    m_tools->addWidget(m_exit);
    m_tools->addStretch(1);
    connect(m_exit, &QToolButton::clicked, this, &QDialog::reject);

    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    m_filterRow = new QHBoxLayout;
    m_filterRow->addWidget(new QLabel(QStringLiteral("过滤："), this));
    m_filterRow->addWidget(ComboBox_FilterItems);
    m_filterRow->addWidget(Edit_FilterContent, 1);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    m_pager = new foundation::PagerBar(this);
    m_footer = new QHBoxLayout;
    m_footer->addWidget(m_pager, 1);

    m_listColumn = new QVBoxLayout;
    m_listColumn->addLayout(m_filterRow);
    m_listColumn->addWidget(DBGridEh1, 1);
    m_listColumn->addLayout(m_footer);
    m_body = new QHBoxLayout;
    m_body->addLayout(m_listColumn, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_tools);
    layout->addLayout(m_body, 1);
    resize(960, 600);
}

PagedMasterWindow::~PagedMasterWindow()
{
    // The grid's model reads the window's list, which goes before the child widgets would.
    delete DBGridEh1;
}

QToolButton* PagedMasterWindow::button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

int PagedMasterWindow::currentRow() const
{
    return DBGridEh1->currentRow();
}

void PagedMasterWindow::setCurrentRow(int row)
{
    // The cursor goes to the code column. A negative result for a missing column becomes 0, the
    // first column.
    DBGridEh1->setCurrentRow(row, std::max(0, DBGridEh1->columnOfField(QStringLiteral("BM"))));
}

QToolButton* PagedMasterWindow::addToolButton(const char* name, const QString& caption)
{
    auto* b = foundation::textToolButton(name, caption, this);
    // Inserting at the exit button's place keeps that button last and the others in the order of
    // the calls: save, exit becomes save, import, exit.
    m_tools->insertWidget(m_tools->indexOf(m_exit), b);
    return b;
}

QToolButton* PagedMasterWindow::addFilterButton(const char* name, const QString& caption)
{
    auto* b = foundation::textToolButton(name, caption, this);
    m_filterRow->addWidget(b);
    return b;
}

void PagedMasterWindow::addFilterWidget(QWidget* widget)
{
    m_filterRow->addWidget(widget);
}

QCheckBox* PagedMasterWindow::addCheckBox(const char* name, const QString& caption, bool checked)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    m_footer->addWidget(box);
    return box;
}

void PagedMasterWindow::setSideWidget(QWidget* widget)
{
    // Place 0 is left of the list column.
    m_body->insertWidget(0, widget);
}

void PagedMasterWindow::setDetailWidget(QWidget* widget)
{
    // The filter row is at 0 and the grid at 1, so the detail goes in at 2 and pushes the footer
    // with the pager down.
    m_listColumn->insertWidget(m_listColumn->indexOf(DBGridEh1) + 1, widget);
}

void PagedMasterWindow::postEdit()
{
    DBGridEh1->postEdit();
}

// Clears the way for a reload. With `ask` the user may save, and the result is then that of
// `save`; a No, or `ask` being false, drops the changes and returns true. So false means only that
// a wanted save failed, and the caller must leave the list as it is.
bool PagedMasterWindow::settlePendingChanges(bool ask, const std::function<bool()>& save)
{
    // Without this a value still in the cell editor would not count as a pending change and would
    // be lost in the reload.
    postEdit();
    if (!rows().hasPendingChanges())
        return true;
    if (ask &&
        foundation::prompter().ask(kTip, QStringLiteral("数据没有保存，现在保存吗？"), foundation::Buttons::YesNo,
                                   foundation::Answer::Yes) == foundation::Answer::Yes)
        return save();
    rows().cancelUpdates();
    return true;
}

bool PagedMasterWindow::FormCloseQuery()
{
    // The last typed cell has to count as unsaved too, or the window would close on it without
    // asking.
    postEdit();
    if (!rows().hasPendingChanges())
        return true;
    return foundation::prompter().ask(kTip, QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                      foundation::Buttons::YesNo, foundation::Answer::No) == foundation::Answer::Yes;
}

bool PagedMasterWindow::agreeToClose()
{
    // The answer is kept for the next `mayClose`, so that a close which follows an agreement does
    // not ask again.
    m_closeAgreed = FormCloseQuery();
    return m_closeAgreed;
}

bool PagedMasterWindow::mayClose()
{
    // `exchange` uses the agreement up: it serves one close, and a later one asks afresh.
    if (!(std::exchange(m_closeAgreed, false) || FormCloseQuery()))
        return false;
    // `FormClose` stores the window's settings and runs once, however often closing is attempted
    // after that.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    return true;
}

void PagedMasterWindow::done(int result)
{
    if (!isWindow()) {
        // Inside the main window the frame closes, asking through closeEvent.
        foundation::closeChildWindow(this);
        return;
    }
    // `m_closing` stops a nested call made while `QDialog::done` is running from asking or
    // finishing a second time.
    if (m_closing || !mayClose())
        return;
    m_closing = true;
    QDialog::done(result);
    m_closing = false;
}

void PagedMasterWindow::closeEvent(QCloseEvent* event)
{
    // For a window of its own, the base class turns the close into `reject`, which ends in `done`.
    // The question is asked there, so asking here as well would put it twice.
    if (isWindow()) {
        QDialog::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the frame in the main window open with its unsaved rows.
    if (mayClose())
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------------------------------------

TFormZL_SP::TFormZL_SP(QWidget* parent)
    : PagedMasterWindow(QStringLiteral("FormZL_SP"), QStringLiteral("商品资料"), parent)
{
    FormCreate();
}

TFormZL_SP::~TFormZL_SP() = default;

// Builds the widgets first, then opens the list, sets the model and connects the signals, and
// builds the category tree last. The tree's first selection already loads products and uses the
// model, pager and filter, so it can't move up.
void TFormZL_SP::FormCreate()
{
    const struct
    {
        const char* name;
        const char* caption;
        void (TFormZL_SP::*handler)();
    } tools[] = {
        {"tbImport", "导入[&I]", &TFormZL_SP::tbImportClick}, {"tbExport", "导出[&O]", &TFormZL_SP::tbExportClick},
        {"tbPrint", "打印[&P]", &TFormZL_SP::tbPrintClick},   {"tbJP", "简拼[&J]", &TFormZL_SP::tbJPClick},
        {"tbSplit", "拆零[&L]", &TFormZL_SP::tbSplitClick},   {"tbAssemble", "组装[&Z]", &TFormZL_SP::tbAssembleClick},
        {"rbJC", "检测[&C]", &TFormZL_SP::rbJCClick},         {"tbBL", "表栏[&B]", &TFormZL_SP::tbBLClick}};
    // Connected apart from the table above because `tbSaveClick` returns a bool and does not fit
    // the table's handler type.
    connect(addToolButton("tbSave", QStringLiteral("保存[&S]")), &QToolButton::clicked, this, &TFormZL_SP::tbSaveClick);
    for (const auto& t : tools)
        connect(addToolButton(t.name, QString::fromUtf8(t.caption)), &QToolButton::clicked, this, t.handler);
    connect(addFilterButton("nbInsert", QStringLiteral("新增")), &QToolButton::clicked, this,
            &TFormZL_SP::insertProduct);
    connect(addFilterButton("nbDelete", QStringLiteral("删除")), &QToolButton::clicked, this,
            &TFormZL_SP::deleteProduct);
    connect(addFilterButton("sbCopy", QStringLiteral("整行复制(&F)")), &QToolButton::clicked, this,
            &TFormZL_SP::sbCopyClick);
    m_paste = addFilterButton("sbPaste", QStringLiteral("整行粘贴(&N)"));
    // There is nothing to paste until `sbCopyClick` has taken a row.
    m_paste->setEnabled(false);
    connect(m_paste, &QToolButton::clicked, this, &TFormZL_SP::sbPasteClick);
    connect(addFilterButton("spGHS", QStringLiteral("供货商(&G)")), &QToolButton::clicked, this,
            &TFormZL_SP::spGHSClick);

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    tv_lb->setMaximumWidth(220);
    setSideWidget(tv_lb);

    // The detail pages: the commission rates and the enhanced properties.
    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    auto* extra = new QWidget(PC);
    auto* extraColumn = new QVBoxLayout(extra);
    auto* supplierRow = new QHBoxLayout;
    supplierRow->addWidget(new QLabel(QStringLiteral("供货商："), extra));
    DBEdit_GHS = new QLineEdit(extra);
    DBEdit_GHS->setObjectName(QStringLiteral("DBEdit_GHS"));
    supplierRow->addWidget(DBEdit_GHS);
    auto* pickSupplier = foundation::textToolButton("btGHS", QStringLiteral("…"), extra);
    supplierRow->addWidget(pickSupplier);
    m_supplierName = new QLabel(extra);
    m_supplierName->setObjectName(QStringLiteral("DBText_GHSMC"));
    supplierRow->addWidget(m_supplierName, 1);
    extraColumn->addLayout(supplierRow);
    connect(DBEdit_GHS, &QLineEdit::editingFinished, this, [this] {
        const int row = currentRow();
        // Leaving the box can signal the end of editing without any typing, so only a modified
        // text is taken. The mark is cleared before the rule runs, so that a second signal during
        // it does not apply the same text again.
        if (row >= 0 && DBEdit_GHS->isModified()) {
            DBEdit_GHS->setModified(false);
            m_products.setSupplier(row, DBEdit_GHS->text());
            // Shows what the list now holds, so a refused code is replaced by the stored one.
            showCurrentDetails();
        }
    });
    connect(pickSupplier, &QToolButton::clicked, this, &TFormZL_SP::btGHSClick);
    auto* extraRow = new QHBoxLayout;
    extraColumn->addLayout(extraRow);
    const char* settings[] = {"&1.商品售价设置", "&2.货位编号设置", "&3.商品编码设置", "&4.商品图片设置"};
    for (int i = 0; i < 4; ++i) {
        // Names the buttons bt1 to bt4 and passes the same number to `settingsClick`. The
        // temporary byte array lives to the end of the statement, which covers the call that reads
        // it.
        auto* b = foundation::textToolButton(QStringLiteral("bt%1").arg(i + 1).toLatin1().constData(),
                                             QString::fromUtf8(settings[i]), extra);
        connect(b, &QToolButton::clicked, this, [this, i] { settingsClick(i + 1); });
        extraRow->addWidget(b);
    }
    extraRow->addStretch(1);
    PC->addTab(extra, QStringLiteral("增强属性"));
    auto* rates = new QWidget(PC);
    auto* ratesColumn = new QVBoxLayout(rates);
    const char* rateTexts[3][2] = {{"方式一：按商品销售毛利的", "% 提成"},
                                   {"方式二：按商品销售金额的", "% 提成"},
                                   {"方式三：每销售一件(以实际计量单位为准)商品提", "元"}};
    // Runs parallel to `rateTexts` and `m_commission`. `showCurrentDetails` lists the fields in
    // the same order, so the two lists must be changed together.
    const char* rateFields[] = {"TCL_LR", "TCL_JE", "TCL_SL"};
    for (int i = 0; i < 3; ++i) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QString::fromUtf8(rateTexts[i][0]), rates));
        m_commission[i] = new QLineEdit(rates);
        m_commission[i]->setObjectName(QLatin1String(rateFields[i]));
        line->addWidget(m_commission[i]);
        line->addWidget(new QLabel(QString::fromUtf8(rateTexts[i][1]), rates));
        line->addStretch(1);
        ratesColumn->addLayout(line);
        const QString field = QLatin1String(rateFields[i]);
        connect(m_commission[i], &QLineEdit::editingFinished, this, [this, i, field] {
            const int row = currentRow();
            if (row >= 0 && !m_commission[i]->isReadOnly())
                m_products.products().setValue(row, field, m_commission[i]->text().toDouble());
        });
    }
    PC->addTab(rates, QStringLiteral("提成率(额)"));
    PC->setCurrentIndex(0);
    setDetailWidget(PC);

    CheckBox1 = addCheckBox("CheckBox1", QStringLiteral("显示更多属性"), false);
    // Starts ticked at each opening and is not kept in the settings. The tick is not passed to
    // `m_products` here, only on a click, so the list's own starting value has to agree with it.
    CheckBox2 = addCheckBox("CheckBox2", QStringLiteral("不显示停用商品"), true);

    // If the list can't be opened, the window stays without model, filter and tree, and `m_opened`
    // records it.
    m_opened = m_products.start();
    if (!m_opened)
        return;
    DataSet& rows = m_products.products();
    // The grid is the model's parent and deletes it, while the rows stay with `m_products`. The
    // four flags listed are drawn as check boxes.
    DBGridEh1->setModel(new MasterGridModel(
        &rows,
        {QStringLiteral("ZP_FLAG"), QStringLiteral("DZ_FLAG"), QStringLiteral("JF_FLAG"), QStringLiteral("QY_FLAG")},
        [this](int row, const QString& field, const QString& text) { return setCell(row, field, text); }, DBGridEh1));
    DataSetModel* fields = DBGridEh1->dataModel();
    QStringList shown;
    for (const ProductColumn& c : Products::columns()) {
        setUpColumn(fields, c.field, c.caption, c.kind == ProductColumn::Kind::Number, c.visible);
        shown << c.field;
    }
    hideOtherFields(fields, shown);
    // Comes after the captions and visibility are set, so the grid style is applied on top of
    // these defaults.
    foundation::ApplyGridStyle(DBGridEh1, objectName());
    // The selection model belongs to the model just set, so this can't be connected earlier, and a
    // later `setModel` would drop the connection. `rowReached` runs first, so the detail boxes
    // show the row as it leaves it.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& at) {
        m_products.rowReached(at.row());
        showCurrentDetails();
    });

    foundation::IniFile& ini = foundation::defaultIni();
    CheckBox1->setChecked(ini.readBool(objectName(), QStringLiteral("MoreProperty"), false));
    // The check box is connected to `clicked`, which `setChecked` does not raise, so the pages are
    // shown or hidden by hand here.
    PC->setVisible(CheckBox1->isChecked());
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormZL_SP::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TFormZL_SP::CheckBox2Click);
    m_pager->loadPageSize(productsPageSetting());
    foundation::FillProductFilterItems(ComboBox_FilterItems);
    m_filter = new foundation::FilterBox(ComboBox_FilterItems, Edit_FilterContent, m_pager, DBGridEh1, this);
    connect(m_pager, &foundation::PagerBar::reloadRequested, this, &TFormZL_SP::ShowGoodsInfo);

    // Commission rates need the other right `TCTZ`.
    if (foundation::LacksOtherRight(nullptr, QStringLiteral("TCTZ"))) {
        // Read-only instead of disabled leaves the rates selectable for copying; the window's
        // background colour shows that they can't be changed.
        for (QLineEdit* edit : m_commission) {
            edit->setReadOnly(true);
            QPalette grey = edit->palette();
            grey.setColor(QPalette::Base, grey.color(QPalette::Window));
            edit->setPalette(grey);
        }
    }

    // Connected before the tree is built, so that the selection made while building reaches
    // `tv_lbChange`.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, &TFormZL_SP::tv_lbChange);
    // The command nodes need the click signal: a second click on the same node does not change the
    // current item.
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tv_lbClick(node); });
    // Selecting the root loads the first page.
    m_opened = foundation::BuildCategoryTree(tv_lb, foundation::kCategoryRootCaption, 1, kCategoryTable);
    // `m_shownNode` is set once a category has been taken up. If building the tree did not lead to
    // that, the load is started here; otherwise it would run twice.
    if (m_opened && !m_shownNode)
        tv_lbChange();
}

void TFormZL_SP::FormClose()
{
    // What is written here is read back in `FormCreate` under the same section and key.
    m_pager->savePageSize();
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeBool(objectName(), QStringLiteral("MoreProperty"), CheckBox1->isChecked());
    ini.save();
}

bool TFormZL_SP::selectCategory(const QString& code)
{
    // Searches the nodes the tree holds at present; branches not yet expanded are not filled in
    // for the search.
    for (QTreeWidgetItemIterator it(tv_lb); *it; ++it) {
        if (foundation::categoryCode(*it) == code) {
            tv_lb->setCurrentItem(*it);
            // Setting the item runs `tv_lbChange` at once, and that puts the old node back when
            // unsaved rows could not be saved. The comparison tells whether the move held.
            return tv_lb->currentItem() == *it;
        }
    }
    return false;
}

void TFormZL_SP::tv_lbChange()
{
    QTreeWidgetItem* node = tv_lb->currentItem();
    // The node already shown is not loaded again. A `tag` of 1 on the tree switches this handler
    // off; when it was never set, it reads as 0.
    if (!node || node == m_shownNode || tv_lb->property("tag").toInt() == 1)
        return;
    const QString code = foundation::categoryCode(node);
    if (code == kAddCategoryNode || code == kRefreshTreeNode)
        return; // commands run on the click
    // The products still belong to the old category, so after a failed save the tree must go back
    // to it. The signals are blocked so that this step does not start the handler again.
    if (!settlePendingChanges(true, [this] { return tbSaveClick(); })) {
        const QSignalBlocker blocker(tv_lb);
        tv_lb->setCurrentItem(m_shownNode);
        return;
    }
    // These fixed nodes are not expanded from the category table.
    const bool special =
        code == kProductsWithoutCategory || code == kProductsInRootCategory || code == foundation::kRootCategory;
    if (!special)
        foundation::ExpandCategoryNode(tv_lb, tv_lb, code, kCategoryTable, 1);
    // Set before the load, so that further signals for the same node end at the test above.
    m_shownNode = node;
    // The last value says whether the node has subcategories. It is read after the expansion, so
    // child nodes added just now count.
    m_products.setCategory({code, node->text(0), node->childCount() > 0});
    // The page number belonged to the old category: page 7 there may not exist here.
    m_pager->state().pageNumber = 1;
    ShowGoodsInfo();
}

void TFormZL_SP::tv_lbClick(QTreeWidgetItem* node)
{
    const QString code = foundation::categoryCode(node);
    if (code == kAddCategoryNode) {
        if (confirm(QStringLiteral("您确信要新增类别吗?")))
            if (foundation::TFormMain* main = foundation::TFormMain::current())
                main->runCommand(QStringLiteral("ZL_SPLB"));
        return;
    }
    if (code == kRefreshTreeNode) {
        if (confirm(QStringLiteral("您确信要刷新列表吗?"))) {
            // Rebuilding the tree deletes its nodes, so the remembered pointer must go first;
            // otherwise it would be compared or selected after its node is gone.
            m_shownNode = nullptr;
            foundation::BuildCategoryTree(tv_lb, foundation::kCategoryRootCaption, 1, kCategoryTable);
            // Returns at once if the selection made during the rebuild has already loaded the
            // list.
            tv_lbChange();
        }
    }
}

bool TFormZL_SP::ShowGoodsInfo()
{
    // False means the reload did not take place: the rows could not be saved, or the load below
    // failed. The callers that have already settled the rows find nothing pending here.
    if (!settlePendingChanges(true, [this] { return tbSaveClick(); }))
        return false;
    if (!m_products.load(m_pager->state(), m_filter->item(), m_filter->text()))
        return false;
    // Comes after the load so that the pager shows the state the load left in `state()`.
    m_pager->showPager();
    setCurrentRow(0);
    // Called outright because no row change is signalled when row 0 was current already. With an
    // empty list it clears the boxes.
    showCurrentDetails();
    return true;
}

int TFormZL_SP::insertProduct()
{
    postEdit();
    const int row = m_products.appendProduct();
    // A negative row means that no product was added and the cursor stays. Otherwise it goes to
    // the name column, ready for typing.
    if (row >= 0)
        DBGridEh1->setCurrentRow(row, std::max(0, DBGridEh1->columnOfField(QStringLiteral("MC"))));
    return row;
}

void TFormZL_SP::deleteProduct()
{
    postEdit();
    m_products.deleteProduct(currentRow());
}

// The result tells the grid model who stores the text: true means a rule here has dealt with it,
// false lets the model store it as typed.
bool TFormZL_SP::setCell(int row, const QString& field, const QString& text)
{
    // Each rule stores what it accepts and says itself what it refuses.
    if (isField(field, "BM"))
        m_products.setCode(row, text);
    else if (isField(field, "TM"))
        m_products.setBarcode(row, text);
    else if (isField(field, "MC"))
        m_products.setName(row, text);
    else if (isField(field, "SX02") || isField(field, "SX03") || isField(field, "JLDW")) {
        // An emptied cell starts no lookup and still counts as dealt with, so the stored value
        // stays.
        if (!text.isEmpty())
            m_products.lookUp(row, field, text);
    } else if (foundation::productMoneyFields().contains(field.toUpper()))
        m_products.CheckNumeric(row, field, text);
    else
        return false;
    return true;
}

bool TFormZL_SP::tbSaveClick()
{
    postEdit();
    if (m_products.save())
        return true;
    // When a missing value stopped the save, the cursor goes to that row so it can be filled in.
    // Other failures leave the cursor alone.
    if (m_products.rowMissingValue() >= 0)
        setCurrentRow(m_products.rowMissingValue());
    return false;
}

std::unique_ptr<foundation::TFormImportData> TFormZL_SP::makeImport()
{
    postEdit();
    // The import form works on the window's own product list, so the form must not outlive this
    // window.
    auto form = std::make_unique<foundation::TFormImportData>(QStringLiteral("ZL_SP"), m_products.products(),
                                                              Products::excelColumns(), this);
    // Gives the import the product list's row check.
    form->rowCheck = m_products.importRowCheck();
    return form;
}

void TFormZL_SP::tbImportClick()
{
    const auto form = makeImport();
    if (form->opened())
        form->exec();
}

void TFormZL_SP::tbExportClick()
{
    // The export takes the loaded rows with their unsaved changes, including the cell just typed.
    postEdit();
    foundation::ExportToExcel(m_products.products(), Products::excelColumns(), windowTitle(), QStringLiteral("黑体"),
                              18);
}

void TFormZL_SP::tbPrintClick()
{
    postEdit();
    // Paper size code 8 is A3.
    foundation::PrintDataSetTable(windowTitle(), {}, {}, 0, 0, true, 8, m_products.products(), this,
                                  foundation::shownPrintColumns(Products::excelColumns()));
}

void TFormZL_SP::tbJPClick()
{
    postEdit();
    if (foundation::LacksOtherRight(this, QStringLiteral("SPTZ")))
        return;
    foundation::RebuildPinyin(QStringLiteral("MC"), QStringLiteral("JP"), m_products.products());
}

QString TFormZL_SP::currentCode() const
{
    const int row = currentRow();
    // Empty both without a current row and for a new row that has no code yet. The callers take
    // empty as "no product" and stop.
    return row >= 0 ? m_products.products().value(row, QStringLiteral("BM")).toString() : QString();
}

void TFormZL_SP::tbSplitClick()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    if (auto form = inventory::TFormSPSplit::CreateForProduct(this, code))
        form->exec();
}

void TFormZL_SP::tbAssembleClick()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    if (auto form = inventory::TFormSPAssemble::CreateForProduct(this, code))
        form->exec();
}

void TFormZL_SP::rbJCClick()
{
    foundation::TFormCheckError form(this);
    form.exec();
}

void TFormZL_SP::tbBLClick()
{
    // The same object name as in `FormCreate`, so the setup changes the style that is applied
    // there.
    foundation::ShowColumnSetup(DBGridEh1, objectName());
}

void TFormZL_SP::sbCopyClick()
{
    // Posted first so that the copy includes the value still being typed.
    postEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    m_products.copyRow(row);
    m_paste->setEnabled(m_products.hasCopy());
}

void TFormZL_SP::sbPasteClick()
{
    postEdit();
    m_products.pasteRow(currentRow());
}

void TFormZL_SP::spGHSClick()
{
    const int row = currentRow();
    const QString code = currentCode();
    // This also covers a missing current row, so the name is not read from row -1 below.
    if (code.isEmpty())
        return;
    auto form =
        TFormCX_GHS::CreateForProduct(this, m_products.products().value(row, QStringLiteral("MC")).toString(), code);
    if (form && form->opened())
        form->exec();
}

void TFormZL_SP::settingsClick(int which)
{
    postEdit();
    const int row = currentRow();
    const DataSet& rows = m_products.products();
    // The first three windows get the whole list and the row, the picture window just the code.
    // Any number other than 1 to 3 leads to the picture.
    switch (which) {
    case 1:
        // The form lives to the end of the `if` statement, so it is still there while `exec` runs.
        // A form that was not made or did not open is passed over.
        if (auto form = TFormZL_InputPrice::CreateForProduct(this, rows, row); form && form->opened())
            form->exec();
        break;
    case 2:
        if (auto form = TFormZL_InputHWBH::CreateForProduct(this, rows, row); form && form->opened())
            form->exec();
        break;
    case 3:
        if (auto form = TFormZL_InputSPBM::CreateForProduct(this, rows, row); form && form->opened())
            form->exec();
        break;
    default:
        if (const QString code = currentCode(); !code.isEmpty())
            foundation::ShowProductPicture(code, {}, this);
        break;
    }
}

void TFormZL_SP::CheckBox1Click()
{
    PC->setVisible(CheckBox1->isChecked());
}

void TFormZL_SP::CheckBox2Click()
{
    // The new choice is set before the reload, so the rows that are loaded follow it.
    m_products.setHideDisabled(CheckBox2->isChecked());
    ShowGoodsInfo();
}

void TFormZL_SP::showCurrentDetails()
{
    const int row = currentRow();
    const DataSet& rows = m_products.products();
    // Without a current row each box is cleared, so no value of an earlier product stays on
    // screen.
    auto value = [&](const char* field) {
        return row >= 0 ? rows.value(row, QLatin1String(field)).toString() : QString();
    };
    const char* fields[] = {"TCL_LR", "TCL_JE", "TCL_SL"};
    for (int i = 0; i < 3; ++i)
        m_commission[i]->setText(value(fields[i]));
    DBEdit_GHS->setText(value("GHSBM"));
    DBEdit_GHS->setModified(false);
    m_supplierName->setText(value("GHSMC"));
}

void TFormZL_SP::btGHSClick()
{
    if (m_products.chooseSupplier(currentRow()))
        showCurrentDetails();
}

// ---------------------------------------------------------------------------------------------

TFormZL_WLDW::TFormZL_WLDW(QWidget* parent)
    : PagedMasterWindow(QStringLiteral("FormZL_WLDW"), QStringLiteral("往来单位"), parent)
{
    FormCreate();
}

TFormZL_WLDW::~TFormZL_WLDW() = default;

// Opens the partners and the employees before the detail pages are made, since one page offers the
// employees as choices. The last step selects a partner kind, which loads the first page and needs
// everything before it.
void TFormZL_WLDW::FormCreate()
{
    connect(addToolButton("tbSave", QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            &TFormZL_WLDW::tbSaveClick);
    const struct
    {
        const char* name;
        const char* caption;
        void (TFormZL_WLDW::*handler)();
    } tools[] = {{"tbImport", "导入[&I]", &TFormZL_WLDW::tbImportClick},
                 {"tbExport", "导出[&O]", &TFormZL_WLDW::tbExportClick},
                 {"tbPrint", "打印[&P]", &TFormZL_WLDW::tbPrintClick},
                 {"tbJP", "简拼[&J]", &TFormZL_WLDW::tbJPClick},
                 {"tbBL", "表栏[&B]", &TFormZL_WLDW::tbBLClick}};
    for (const auto& t : tools)
        connect(addToolButton(t.name, QString::fromUtf8(t.caption)), &QToolButton::clicked, this, t.handler);
    connect(addFilterButton("nbInsert", QStringLiteral("新增")), &QToolButton::clicked, this,
            &TFormZL_WLDW::insertPartner);
    connect(addFilterButton("nbDelete", QStringLiteral("删除")), &QToolButton::clicked, this,
            &TFormZL_WLDW::deletePartner);
    const char* kindCaptions[] = {"供货商", "VIP会员", "普通客户"};
    for (int i = 0; i < 3; ++i) {
        m_kinds[i] = new QRadioButton(QString::fromUtf8(kindCaptions[i]), this);
        m_kinds[i]->setObjectName(QStringLiteral("RB%1").arg(i + 1));
        // Button i stands for kind i + 1, passed as text: the second one sends "2". `clicked` is
        // used because `RB1Click` checks a button itself, which would call it again through
        // `toggled`.
        connect(m_kinds[i], &QRadioButton::clicked, this, [this, i] { RB1Click(QString::number(i + 1)); });
    }
    // The radio buttons stand in the filter row after the filter box.
    auto* kinds = new QWidget(this);
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton* b : m_kinds)
        kindRow->addWidget(b);
    addFilterWidget(kinds);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    setDetailWidget(PC);
    CheckBox1 = addCheckBox("CheckBox1", QStringLiteral("显示合计"), false);
    CheckBox2 = addCheckBox("CheckBox2", QStringLiteral("显示更多属性"), true);

    // The employees are not opened when the partners fail. Either failure leaves the window
    // without a model.
    m_opened = m_partners.start() && m_partners.openEmployees(m_employees);
    if (!m_opened)
        return;
    DataSet& rows = m_partners.partners();
    DBGridEh1->setModel(new MasterGridModel(
        &rows, {QStringLiteral("QY_FLAG")},
        [this](int row, const QString& field, const QString& text) {
            // Only code and name have rules; false lets the model store the other fields as typed.
            if (isField(field, "BM"))
                m_partners.setCode(row, text);
            else if (isField(field, "MC"))
                m_partners.setName(row, text);
            else
                return false;
            return true;
        },
        DBGridEh1));
    DataSetModel* fields = DBGridEh1->dataModel();
    QStringList shown;
    const bool balances = Partners::balancesEditable();
    for (const PartnerColumn& c : Partners::columns()) {
        const bool balance = Partners::balanceFields().contains(c.field);
        // Only the part after the last "|" becomes the caption: "A|B" gives "B", and a caption
        // without "|" stays whole. A balance column is read-only unless `balancesEditable` allows
        // changes; the other columns are never locked here.
        setUpColumn(fields, c.field, c.caption.section(u'|', -1), c.number, c.visible, balance && !balances);
        shown << c.field;
    }
    hideOtherFields(fields, shown);
    foundation::ApplyGridStyle(DBGridEh1, objectName());

    // The detail pages edit the current row's further fields.
    const struct
    {
        int page;
        const char* field;
        const char* caption;
    } details[] = {{0, "NSBH", "税号"},     {0, "LXR", "该企业联系人"}, {0, "KHYH", "开户银行"},
                   {0, "YHZH", "银行帐号"}, {0, "WEBSITE", "网址"},     {0, "LLR", "本单位联络人"},
                   {0, "ZYYW", "经营范围"}, {1, "DWZY", "单位职业"},    {1, "XQAH", "兴趣爱好"},
                   {1, "XB", "性别"},       {1, "SR", "生日"},          {1, "SFZ", "身份证号"},
                   {2, "BZ", "备注"}};
    QWidget* pages[3];
    QVBoxLayout* pageRows[3];
    const char* pageCaptions[] = {"企业详细信息", "VIP会员详细信息", "备注信息"};
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget(PC);
        pageRows[i] = new QVBoxLayout(pages[i]);
        PC->addTab(pages[i], QString::fromUtf8(pageCaptions[i]));
    }
    for (const auto& d : details) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QString::fromUtf8(d.caption), pages[d.page]));
        const QString field = QLatin1String(d.field);
        // The row is looked up when the value is stored, not when the box is made. An equal value
        // is not written, so leaving a box untouched does not by itself make the row a pending
        // change.
        auto store = [this, field](const QVariant& value) {
            const int row = currentRow();
            if (row >= 0 && m_partners.partners().value(row, field) != value)
                m_partners.partners().setValue(row, field, value);
        };
        if (field == u"LLR" || field == u"XB") {
            // 联络人 is one of the enabled employees, shown by name; 性别 is 男 or 女.
            auto* choice = new QComboBox(pages[d.page]);
            choice->setObjectName(field);
            // The blank entry clears the field, and as index 0 it also stands for codes that are
            // not in the list.
            choice->addItem(QString(), QVariant());
            if (field == u"XB") {
                // The sex is stored as the shown word itself, whereas an employee is shown by name
                // and stored by code.
                for (const QString& sex : {QStringLiteral("男"), QStringLiteral("女")})
                    choice->addItem(sex, sex);
            } else {
                for (int e = 0; e < m_employees.rowCount(); ++e)
                    choice->addItem(m_employees.value(e, QStringLiteral("MC")).toString(),
                                    m_employees.value(e, QStringLiteral("BM")));
            }
            line->addWidget(choice, 1);
            // `activated` comes only from the user's choice. The handler below, which follows the
            // current row, can therefore set the index without writing back to the list.
            connect(choice, &QComboBox::activated, this, [choice, store] { store(choice->currentData()); });
            connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, choice,
                    [this, choice, field](const QModelIndex& at) {
                        const QVariant code = at.row() >= 0 ? m_partners.partners().value(at.row(), field) : QVariant();
                        // `findData` returns -1 for a code that is not found, and 0 then selects
                        // the blank entry.
                        choice->setCurrentIndex(std::max(0, choice->findData(code.toString())));
                    });
        } else {
            auto* edit = new QLineEdit(pages[d.page]);
            edit->setObjectName(field);
            line->addWidget(edit, 1);
            if (field == u"SR")
                line->addWidget(
                    new QLabel(QStringLiteral("(生日格式：月月日日=>阴历；月月-日日=>阳历)"), pages[d.page]));
            // `setText` does not raise `editingFinished`, so filling the box on a row change
            // writes nothing back.
            connect(edit, &QLineEdit::editingFinished, this, [edit, store] { store(edit->text()); });
            connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, edit,
                    [this, edit, field](const QModelIndex& at) {
                        edit->setText(at.row() >= 0 ? m_partners.partners().value(at.row(), field).toString()
                                                    : QString());
                    });
        }
        pageRows[d.page]->addLayout(line);
    }

    foundation::IniFile& ini = foundation::defaultIni();
    CheckBox1->setChecked(ini.readBool(objectName(), QStringLiteral("ShowSum"), false));
    CheckBox2->setChecked(ini.readBool(objectName(), QStringLiteral("MoreProperty"), true));
    // Done by hand because `setChecked` does not raise the `clicked` signal connected below.
    PC->setVisible(CheckBox2->isChecked());
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { showFooter(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { PC->setVisible(CheckBox2->isChecked()); });
    m_pager->loadPageSize(partnersPageSetting());
    foundation::FillPartnerFilterItems(ComboBox_FilterItems, 0);
    m_filter = new foundation::FilterBox(ComboBox_FilterItems, Edit_FilterContent, m_pager, DBGridEh1, this);
    connect(m_pager, &foundation::PagerBar::reloadRequested, this, &TFormZL_WLDW::ShowWldwInfo);

    const foundation::PartnerKindRights rights = foundation::partnerKindRights();
    m_kinds[0]->setEnabled(rights.suppliers);
    m_kinds[1]->setEnabled(rights.members);
    // Starts with the first kind the operator may see: with the right to members but not to
    // suppliers it is the members. Ordinary customers need no right here. The call also performs
    // the first load.
    RB1Click(rights.suppliers ? foundation::kSupplierKind
             : rights.members ? foundation::kMemberKind
                              : foundation::kCustomerKind);
}

void TFormZL_WLDW::FormClose()
{
    m_pager->savePageSize();
    foundation::IniFile& ini = foundation::defaultIni();
    // Read back in `FormCreate` under the same keys. Clicking the boxes alone does not store them.
    ini.writeBool(objectName(), QStringLiteral("ShowSum"), CheckBox1->isChecked());
    ini.writeBool(objectName(), QStringLiteral("MoreProperty"), CheckBox2->isChecked());
    ini.save();
}

QAbstractButton* TFormZL_WLDW::kindButton(int kind) const
{
    // Kinds count from 1 and the array from 0; a number outside 1 to 3 gives null.
    return kind >= 1 && kind <= 3 ? m_kinds[kind - 1] : nullptr;
}

QString TFormZL_WLDW::kindCaption() const
{
    // A kind that is not a number converts to 0 and gives an empty caption.
    const int kind = m_partners.kind().toInt();
    return kind >= 1 && kind <= 3 ? m_kinds[kind - 1]->text() : QString();
}

void TFormZL_WLDW::RB1Click(const QString& kind)
{
    // "2" gives index 1. Text that is not a number converts to 0, so the index is -1 and the call
    // ends.
    const int index = kind.toInt() - 1;
    if (index < 0 || index > 2)
        return;
    // Settled before `setKind`, so that the rows are saved under the kind they were loaded for. If
    // no question is due, `ShowWldwInfo` drops the changes without asking.
    if (m_partners.asksBeforeReload() && !settlePendingChanges(true, [this] { return tbSaveClick(); }))
        return;
    // Needed for the call from `FormCreate`, where no click has checked the button.
    m_kinds[index]->setChecked(true);
    m_partners.setKind(kind);
    // Suppliers show the company page, members and customers the personal one.
    const int page = kind == foundation::kSupplierKind ? 0 : 1;
    // Only the first two pages alternate; the remarks page stays visible for every kind.
    for (int i = 0; i < 2; ++i)
        PC->setTabVisible(i, i == page);
    // The caption follows the kind, so the personal page reads "VIP会员详细信息" or "普通客户详细信息".
    PC->setTabText(page, m_kinds[index]->text() + QStringLiteral("详细信息"));
    PC->setCurrentIndex(page);
    m_pager->state().pageNumber = 1;
    ShowWldwInfo();
}

bool TFormZL_WLDW::ShowWldwInfo()
{
    // When `asksBeforeReload` is false, pending changes are dropped without a question. A failed
    // save stops the reload and keeps the rows.
    if (!settlePendingChanges(m_partners.asksBeforeReload(), [this] { return tbSaveClick(); }))
        return false;
    if (!m_partners.load(m_pager->state(), m_filter->item(), m_filter->text()))
        return false;
    m_pager->showPager();
    setCurrentRow(0);
    // The count and the sums belong to the loaded rows, so they are set again after each load.
    showFooter();
    return true;
}

void TFormZL_WLDW::showFooter()
{
    // The record count stands under 名称, the sums under the balance columns.
    if (CheckBox1->isChecked())
        DBGridEh1->setFooter(QStringLiteral("MC"), QString::number(m_partners.partners().rowCount()),
                             Partners::balanceFields().join(u','));
    else
        DBGridEh1->clearFooter();
}

int TFormZL_WLDW::insertPartner()
{
    postEdit();
    const int row = m_partners.appendPartner();
    DBGridEh1->setCurrentRow(row, std::max(0, DBGridEh1->columnOfField(QStringLiteral("MC"))));
    return row;
}

void TFormZL_WLDW::deletePartner()
{
    postEdit();
    m_partners.deletePartner(currentRow());
    // The footer's record count is a fixed text, so it has to be set again after a deletion.
    showFooter();
}

bool TFormZL_WLDW::tbSaveClick()
{
    postEdit();
    if (m_partners.save(Partners::Report::Shown))
        return true;
    // When a missing code stopped the save, the cursor goes to that row.
    if (m_partners.rowWithoutCode() >= 0)
        setCurrentRow(m_partners.rowWithoutCode());
    return false;
}

std::unique_ptr<foundation::TFormImportData> TFormZL_WLDW::makeImport()
{
    postEdit();
    // The form works on the window's own partner list, so it must not outlive this window.
    auto form = std::make_unique<foundation::TFormImportData>(QStringLiteral("WLDW"), m_partners.partners(),
                                                              Partners::excelColumns(), this);
    form->rowCheck = m_partners.importRowCheck();
    return form;
}

void TFormZL_WLDW::tbImportClick()
{
    const auto form = makeImport();
    if (form->opened())
        form->exec();
}

void TFormZL_WLDW::tbExportClick()
{
    postEdit();
    // The title carries the kind, for example "往来单位-供货商", because the list holds one kind at a
    // time.
    foundation::ExportToExcel(m_partners.partners(), Partners::excelColumns(),
                              windowTitle() + QStringLiteral("-") + kindCaption(), QStringLiteral("黑体"), 18);
}

void TFormZL_WLDW::tbPrintClick()
{
    postEdit();
    // Paper size code 9 is A4.
    foundation::PrintDataSetTable(windowTitle() + QStringLiteral("-") + kindCaption(), {}, {}, 0, 0, true, 9,
                                  m_partners.partners(), this, foundation::shownPrintColumns(Partners::excelColumns()));
}

void TFormZL_WLDW::tbJPClick()
{
    postEdit();
    // Only the members need the other right `HY_BJ`. For the remaining kinds the first test fails
    // and no right is asked for.
    if (m_partners.kind() == foundation::kMemberKind && foundation::LacksOtherRight(this, QStringLiteral("HY_BJ")))
        return;
    foundation::RebuildPinyin(QStringLiteral("MC"), QStringLiteral("JP"), m_partners.partners());
}

void TFormZL_WLDW::tbBLClick()
{
    foundation::ShowColumnSetup(DBGridEh1, objectName());
}

} // namespace administration
