/*
 * Lets the user choose a partner, either from an editable, paged list or from a short list of
 * look-up matches. In TFormChoiceWldw the widgets only relay: kind buttons, filter and pager end
 * in ShowWldwInfo, which settles pending edits and then has `m_picker` load the rows. Cell edits
 * go from PartnerGridModel to the window's handlers and on to `m_picker`, which applies them. A
 * choice is kept in `m_chosen` until showPartnerPicker returns it. TFormShowWLDW shows a copy of
 * the matches, and showPartnerList carries the chosen code back to the original set.
 */
#include "foundation/windows/partner_picker_window.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/rules/pinyin.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/paging_widgets.h"

#include <QAbstractItemDelegate>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace foundation {
namespace {

const QString kCaption = QStringLiteral("<<往来单位>>选择");
// Names this grid for its style, its column setup and `wireFilter`, so the three must go on
// sharing it.
const QString kGridName = QStringLiteral("FormChoiceWldw");

/// How the picker shows one of its fields: caption, width in characters, kind and visibility.
struct PickerColumn
{
    const char* field;
    const char* caption;
    // 0 means no width is given: it is stored as the field's size as it stands, and displayWidthOf
    // puts 10 in its place.
    int width;
    FieldKind kind;
    bool visible;
    const char* format;
};

// Visibility here is only the starting point: XB and SR are listed as visible, but
// showPersonColumns hides them when the picker's kind has no use for them.
constexpr PickerColumn kPickerColumns[] = {
    {"BM", "编码", 15, FieldKind::Text, true, ""},
    {"MC", "名称", 50, FieldKind::Text, true, ""},
    {"XB", "性别", 2, FieldKind::Text, true, ""},
    {"SR", "生日", 10, FieldKind::Text, true, ""},
    {"DH", "电话", 50, FieldKind::Text, true, ""},
    {"SJ", "手机", 50, FieldKind::Text, true, ""},
    {"CZ", "传真", 50, FieldKind::Text, true, ""},
    {"DZ", "地址", 100, FieldKind::Text, true, ""},
    {"EMAIL", "邮箱", 50, FieldKind::Text, true, ""},
    {"XYTS", "信用天数", 0, FieldKind::Integer, true, ""},
    {"XYJE", "信用金额", 0, FieldKind::Number, true, "0.00"},
    {"DWLX", "单位类型", 0, FieldKind::Integer, false, ""},
    {"HYJB", "会员级别", 2, FieldKind::Text, false, ""},
    {"SYJG", "适用价格", 10, FieldKind::Text, false, ""},
    {"SYZK", "适用折扣", 0, FieldKind::Number, true, ""},
    {"DJRQ", "登记日期", 0, FieldKind::DateTime, false, ""},
    {"JP", "简拼", 10, FieldKind::Text, true, ""},
    {"QY_FLAG", "启用", 1, FieldKind::Text, true, ""},
};

/// Display widths in characters: wide texts are cut down so the list fits a window.
int displayWidthOf(const PickerColumn& column)
{
    // Keeps 15 as it is, raises 2 to 6, cuts 100 to 24 and turns 0 into 10.
    return column.width > 0 ? std::clamp(column.width, 6, 24) : 10;
}

/// The picker's rows as its grid shows them: a typed code and name go through the window's events,
/// the enabled flag is a check box and the registration date reads "YYYY/MM/DD".
class PartnerGridModel final : public DataSetModel
{
public:
    PartnerGridModel(DataSet* set, TFormChoiceWldw* window, QObject* parent)
        : DataSetModel(set, parent), m_window(window)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QString field = fieldName(index.column());
        if (field.compare(QLatin1String("QY_FLAG"), Qt::CaseInsensitive) == 0) {
            // For a role flagCellData has no answer to, the cell falls through to the general
            // handling below.
            if (const auto cell = flagCellData(dataSet()->value(index.row(), index.column()).toString(), role))
                return *cell;
        }
        // Only the displayed text is reformatted, for example to "2024/03/05"; other roles get the
        // base model's value, and a null date shows as an empty cell.
        if (role == Qt::DisplayRole && field.compare(QLatin1String("DJRQ"), Qt::CaseInsensitive) == 0) {
            const QVariant value = dataSet()->value(index.row(), index.column());
            return value.isNull() ? QVariant() : QVariant(toDateTime(value).toString(QStringLiteral("yyyy/MM/dd")));
        }
        return DataSetModel::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Checks the flags itself because `setData` can be called directly, without a view that
        // has already tested them.
        if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return false;
        const QString field = fieldName(index.column());
        // Must come before the role test below: ticking a check box writes with the check state
        // role, which that test turns away.
        if (field.compare(QLatin1String("QY_FLAG"), Qt::CaseInsensitive) == 0)
            return setFlagCell(dataSet(), index, value, role);
        if (role != Qt::EditRole)
            return false;
        // The code can be refused, and the refusal is the return value. The name below has no such
        // answer, so its edit always counts as done.
        if (field.compare(QLatin1String("BM"), Qt::CaseInsensitive) == 0)
            return m_window->SQL_BM_WLDWBMSetText(index.row(), value.toString());
        if (field.compare(QLatin1String("MC"), Qt::CaseInsensitive) == 0) {
            m_window->SQL_BM_WLDWMCChange(index.row(), value.toString());
            return true;
        }
        return DataSetModel::setData(index, value, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags f = DataSetModel::flags(index);
        return fieldName(index.column()).compare(QLatin1String("QY_FLAG"), Qt::CaseInsensitive) == 0 ? tickableFlags(f)
                                                                                                     : f;
    }

private:
    TFormChoiceWldw* m_window;
};

/// The pick list of the partner grid: `XB`.
const QStringList* partnerPickList(const QString& field)
{
    // Static because the caller gets a pointer to the list, which has to outlive this call.
    static const QStringList sexes{QStringLiteral("男"), QStringLiteral("女")};
    return field.compare(QLatin1String("XB"), Qt::CaseInsensitive) == 0 ? &sexes : nullptr;
}

} // namespace

TFormChoiceWldw::TFormChoiceWldw(const QString& kindText, QWidget* parent)
    : PickerDialog(parent), m_rb1(new QRadioButton(QStringLiteral("供货商"), this)),
      m_rb2(new QRadioButton(QStringLiteral("VIP会员"), this)),
      m_rb3(new QRadioButton(QStringLiteral("普通客户"), this))
{
    // Created in tab order.
    m_filterItems = new QComboBox(this);
    m_filterText = new QLineEdit(this);
    m_doubleClick = new QCheckBox(QStringLiteral("双击选中"), this);
    m_insert = textToolButton("nbInsert", QStringLiteral("新增"), this);
    m_delete = textToolButton("nbDelete", QStringLiteral("删除"), this);
    m_grid = new DataGrid(this);
    m_pager = new PagerBar(this);
    buildLayout();

    // The list exists with its fields before the grid style applies to its columns.
    m_opened = m_picker.start();
    // The grid has no model at this point, so the dialog must not be run; showPartnerPicker asks
    // `opened()` first.
    if (!m_opened)
        return;
    m_grid->setModel(new PartnerGridModel(&m_picker.partners(), this, m_grid));
    // A view does not take ownership of its delegate, so the grid is given as its parent to have
    // it deleted.
    m_grid->setItemDelegate(new PickListCellEditor(partnerPickList, m_grid));
    // Double click is left out of the edit triggers because it is used to choose a row.
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    setupColumns();
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormChoiceWldw::DBGridEh1DblClick);

    FillPartnerFilterItems(m_filterItems, 0);
    wireFilter({kGridName, kPartnerPickerCap});
    connect(m_pager, &PagerBar::reloadRequested, this, &TFormChoiceWldw::ShowWldwInfo);

    // The filter text's Enter belongs to the filter box, the grid's to the grid.
    watchKeys({m_filterText, m_grid, nullptr, {m_filterText, m_grid}});

    const PartnerKindRights rights = partnerKindRights();
    m_rb1->setEnabled(rights.suppliers);
    m_rb2->setEnabled(rights.members);
    const QString kind = initialPartnerKind(kindText, rights);
    // With no kind to start from, nothing is loaded and rows can be neither added nor deleted
    // until a kind button is clicked.
    m_insert->setEnabled(!kind.isEmpty());
    m_delete->setEnabled(!kind.isEmpty());
    if (!kind.isEmpty()) {
        selectKindButton(kind);
        // Checking a button from code does not emit `clicked`, so the first load has to be started
        // by hand.
        RB1Click();
    }
}

TFormChoiceWldw::~TFormChoiceWldw()
{
    // The grid's model reads the picker's list, which goes before the child widgets would.
    delete m_grid;
}

void TFormChoiceWldw::buildLayout()
{
    setWindowTitle(kCaption);
    m_rb1->setObjectName(QStringLiteral("RB1"));
    m_rb2->setObjectName(QStringLiteral("RB2"));
    m_rb3->setObjectName(QStringLiteral("RB3"));
    m_filterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    m_filterText->setObjectName(QStringLiteral("Edit_FilterContent"));
    m_doubleClick->setObjectName(QStringLiteral("CheckBox_DblClick"));
    m_doubleClick->setChecked(true);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    auto* kinds = new QButtonGroup(this);
    for (QRadioButton* button : {m_rb1, m_rb2, m_rb3}) {
        kinds->addButton(button);
        // `clicked` comes once per choice by the user, whereas `toggled` would also fire for the
        // button that loses its mark. Clicking the button already checked reloads its kind from
        // page 1.
        connect(button, &QRadioButton::clicked, this, &TFormChoiceWldw::RB1Click);
    }

    auto* choice = textToolButton("tbChoice", QStringLiteral("选中[&O]"), this);
    auto* save = textToolButton("tbSave", QStringLiteral("保存[&S]"), this);
    auto* pinyin = textToolButton("tbJP", QStringLiteral("简拼[&J]"), this);
    auto* columns = textToolButton("tbBL", QStringLiteral("表栏[&B]"), this);
    auto* hotKeys = textToolButton("tbHotKey", QStringLiteral("热键[&H]"), this);
    auto* exitButton = textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    connect(choice, &QToolButton::clicked, this, &TFormChoiceWldw::tbChoiceClick);
    connect(save, &QToolButton::clicked, this, &TFormChoiceWldw::tbSaveClick);
    connect(pinyin, &QToolButton::clicked, this, &TFormChoiceWldw::tbJPClick);
    connect(columns, &QToolButton::clicked, this, &TFormChoiceWldw::tbBLClick);
    connect(hotKeys, &QToolButton::clicked, this, &TFormChoiceWldw::tbHotKeyClick);
    connect(exitButton, &QToolButton::clicked, this, &TFormChoiceWldw::tbExitClick);
    connect(m_insert, &QToolButton::clicked, this, &TFormChoiceWldw::insertPartner);
    connect(m_delete, &QToolButton::clicked, this, &TFormChoiceWldw::deletePartner);

    layOutList({choice, save, pinyin, columns, hotKeys, exitButton},
               {m_insert, m_delete, m_rb1, m_rb2, m_rb3, m_doubleClick});
    resize(800, 500);
}

void TFormChoiceWldw::setupColumns()
{
    DataSetModel* fields = m_grid->dataModel();
    for (const PickerColumn& column : kPickerColumns) {
        const QString field = QString::fromLatin1(column.field);
        // Reads the field's present info and changes only what the table gives, so its other
        // properties survive.
        FieldInfo info = fields->fieldInfo(field);
        info.caption = QString::fromUtf8(column.caption);
        info.kind = column.kind;
        info.size = column.width;
        info.displayWidth = displayWidthOf(column);
        info.visible = column.visible;
        info.displayFormat = QString::fromLatin1(column.format);
        if (info.displayFormat == u"0.00")
            info.decimals = 2;
        fields->setFieldInfo(field, info);
    }
    // The style comes after the field info it works on, and showPersonColumns last, so that a
    // style cannot bring the person columns back for a kind without them.
    ApplyGridStyle(m_grid, kGridName);
    showPersonColumns();
}

void TFormChoiceWldw::showPersonColumns()
{
    for (const char* field : {"XB", "SR"}) {
        const int column = m_grid->columnOfField(QString::fromLatin1(field));
        // Depends on the picker's current kind, so this runs again after each load and each column
        // setup. A field that has no column is skipped.
        if (column >= 0)
            m_grid->setColumnVisible(column, m_picker.showsPersonColumns());
    }
}

// Only moves the mark and loads nothing, which lets RB1Click put the old kind back without calling
// itself.
void TFormChoiceWldw::selectKindButton(const QString& kind)
{
    m_rb1->setChecked(kind == kSupplierKind);
    m_rb2->setChecked(kind == kMemberKind);
    m_rb3->setChecked(kind == kCustomerKind);
}

void TFormChoiceWldw::setCurrentRow(int row)
{
    m_grid->setCurrentRow(row, 0);
}

void TFormChoiceWldw::RB1Click()
{
    const QString kind = m_rb1->isChecked()   ? kSupplierKind
                         : m_rb2->isChecked() ? kMemberKind
                         : m_rb3->isChecked() ? kCustomerKind
                                              : QString();
    // Pending changes belong to the old kind, so they are settled before `setKind`. If that fails,
    // the clicked button is already checked and the mark has to go back to the kind still loaded.
    if (!settlePendingChanges(m_picker.asksBeforeReload())) {
        selectKindButton(m_picker.kind());
        return;
    }
    m_picker.setKind(kind);
    m_insert->setEnabled(!kind.isEmpty());
    m_delete->setEnabled(!kind.isEmpty());
    // The page number was counted in the old kind's list, and the new one may not have that many
    // pages.
    m_pager->state().pageNumber = 1;
    ShowWldwInfo();
}

bool TFormChoiceWldw::ShowWldwInfo()
{
    // Needed here although RB1Click has settled already, because the pager's reload signal comes
    // straight to this method.
    if (!settlePendingChanges(m_picker.asksBeforeReload()))
        return false;
    // Having no kind yet is not a failure; there is just nothing to load.
    if (m_picker.kind().isEmpty())
        return true;
    // Page state and filter are read when the load runs, so it uses their values of that moment.
    if (!loadPage([this] { return m_picker.load(m_pager->state(), m_filter->item(), m_filter->text()); }))
        return false;
    showPersonColumns();
    setCurrentRow(0);
    return true;
}

bool TFormChoiceWldw::Save(PartnerPicker::Report report)
{
    // Puts an edit still open in the grid into the list first, so the save includes it.
    postEdit();
    if (m_picker.save(report))
        return true;
    // When a row without a code stopped the save, the cursor goes to that row's code cell, ready
    // for typing. If BM has no column, the first column is used instead of -1.
    if (m_picker.rowWithoutCode() >= 0) {
        m_grid->setCurrentIndex(m_grid->model()->index(m_picker.rowWithoutCode(),
                                                       std::max(0, m_grid->columnOfField(QStringLiteral("BM")))));
        m_grid->setFocus();
    }
    return false;
}

void TFormChoiceWldw::tbChoiceClick()
{
    postEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    // No result means the row was not accepted. If a missing code was the cause, the row concerned
    // is made current and the dialog stays open.
    const std::optional<PickedCode> picked = m_picker.choose(row);
    if (!picked) {
        if (m_picker.rowWithoutCode() >= 0)
            setCurrentRow(m_picker.rowWithoutCode());
        return;
    }
    // Stored before `accept()`, because closing can still be refused and closeRefused then has to
    // find it and drop it.
    m_chosen = picked;
    accept();
}

void TFormChoiceWldw::tbJPClick()
{
    // A name still being typed must be in the list before short codes are built from the names.
    postEdit();
    RebuildPinyin(QStringLiteral("MC"), QStringLiteral("JP"), m_picker.partners());
}

void TFormChoiceWldw::tbBLClick()
{
    ShowColumnSetup(m_grid, kGridName);
    // The column setup may have switched the person columns on, so the rule for the current kind
    // is applied again.
    showPersonColumns();
}

void TFormChoiceWldw::tbHotKeyClick()
{
    prompter().message(QStringLiteral("[热键]提示："), QStringLiteral("[F1过滤][F2明细]"));
}

void TFormChoiceWldw::DBGridEh1DblClick()
{
    if (m_doubleClick->isChecked())
        tbChoiceClick();
}

void TFormChoiceWldw::closeRefused(int /*result*/)
{
    // Forgets the choice made for a close that did not happen, so it cannot be taken for the
    // result of a later one.
    m_chosen.reset();
}

void TFormChoiceWldw::SQL_BM_WLDWBeforeInsert()
{
    m_picker.rememberLastCode();
}

void TFormChoiceWldw::SQL_BM_SPAfterInsert(int row)
{
    m_picker.fillNewPartner(row);
}

bool TFormChoiceWldw::SQL_BM_WLDWBeforeDelete(int row)
{
    return m_picker.mayDelete(row);
}

bool TFormChoiceWldw::SQL_BM_WLDWBMSetText(int row, const QString& text)
{
    return m_picker.setCode(row, text);
}

void TFormChoiceWldw::SQL_BM_WLDWMCChange(int row, const QString& name)
{
    m_picker.setName(row, name);
}

void TFormChoiceWldw::insertPartner()
{
    if (m_picker.kind().isEmpty())
        return;
    // The last code is remembered in the first callback, before the new row is there; the second
    // gets the new row's number and fills it. The first has no ground to refuse, so it returns
    // true.
    insertRow(
        [this] {
            SQL_BM_WLDWBeforeInsert();
            return true;
        },
        [this](int row) { SQL_BM_SPAfterInsert(row); });
}

void TFormChoiceWldw::deletePartner()
{
    deleteCurrentRow([this](int row) { return SQL_BM_WLDWBeforeDelete(row); });
}

TFormShowWLDW::TFormShowWLDW(DataSet& list, QWidget* parent) : QuickListDialog(kCaption, list, parent)
{
    DataSetModel* fields = m_grid->dataModel();
    const struct
    {
        const char* field;
        const char* caption;
        int width;
    } shown[] = {{"BM", "编码", 0}, {"MC", "名称", 30}, {"DZ", "地址", 30}, {"DH", "电话", 20}, {"SJ", "手机", 20}};
    // Each field starts hidden, and only one named in `shown` is turned on with its caption and
    // width, so a field added to the look-up stays out of sight. Case is ignored: "dz" matches
    // "DZ".
    for (const QString& field : m_rows.fieldNames()) {
        FieldInfo info = fields->fieldInfo(field);
        info.visible = false;
        for (const auto& s : shown) {
            if (field.compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0) {
                info.visible = true;
                info.caption = QString::fromUtf8(s.caption);
                info.displayWidth = s.width;
            }
        }
        fields->setFieldInfo(field, info);
    }
    startAtFirstRow(0);
}

QString TFormShowWLDW::currentCode() const
{
    const int row = currentRow();
    // An empty code stands for no current row.
    return row < 0 ? QString() : m_rows.value(row, QStringLiteral("BM")).toString();
}

std::optional<PickedCode> showPartnerPicker(const QString& kindText, QWidget* parent)
{
    TFormChoiceWldw form(kindText, parent);
    // A form whose list did not open is not run, and gives the same empty result as a cancelled
    // one.
    if (form.opened() && form.exec() == QDialog::Accepted)
        return form.chosen();
    return std::nullopt;
}

std::optional<int> showPartnerList(DataSet& matches, QWidget* parent)
{
    // A single match is taken without asking, as row 0; no match gives no result.
    if (matches.rowCount() < 2)
        return matches.rowCount() == 1 ? std::optional<int>(0) : std::nullopt;
    // The list shows a copy: the look-up stays untouched until it is reopened below.
    DataSet list;
    // The copy is limited by the user's rights to partner kinds, so its row numbers may differ
    // from those of `matches`. That is why the choice travels back as a code, not as a row.
    copyVisiblePartners(matches, list, partnerKindRights());
    bool confirmed = false;
    QString code;
    {
        TFormShowWLDW form(list, parent);
        confirmed = form.exec() == QDialog::Accepted;
        // Read while the form still exists, and also after a cancel, because the reopening below
        // uses the code either way.
        code = form.currentCode();
    }
    // reopenOnPartner stands first in the condition so that it runs even when the user cancelled;
    // placed after `confirmed`, it would be skipped. The result is row 0 of the reopened set,
    // given only if that set has a row.
    if (reopenOnPartner(matches, code) && confirmed && matches.rowCount() > 0)
        return 0;
    return std::nullopt;
}

} // namespace foundation
