/*
 * Shows the members in a paged, editable grid and opens the windows that work on one member.
 * `FormCreate` builds the widgets, starts the member list, sets up the columns and then loads the
 * first page through `tbHZClick`, which also serves the pager and both check boxes. Typed cells
 * travel from the grid model through `setCell` to the rules of `m_members`, and the grid's open
 * edit is posted before the list is saved, reloaded or handed on. Closing passes through
 * `mayClose`, whose consent `m_closeAgreed` carries over to `closeEvent`.
 */
#include "members_counter/windows/member_window.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/import_window.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/report_print.h"
#include "members_counter/windows/card_list_window.h"
#include "reporting/windows/condition_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace members_counter {
namespace {

const QString kTip = QStringLiteral("提示");
const QString kTitle = QStringLiteral("会员清单");

bool isField(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

/// The member grid: typed cells go through the window's rules before they reach the list.
class MemberGridModel final : public foundation::DataSetModel
{
public:
    // The window is passed as parent as well as rule holder, so the model lives as a child of the
    // window and not of the grid.
    MemberGridModel(foundation::DataSet* set, TFormHY* window) : DataSetModel(set, window), m_window(window) {}

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        // True means that a rule took the column over, not that it accepted the text. The whole
        // row is then announced as changed, because a rule may alter other cells than the one
        // typed; a column without a rule falls through to the plain store below.
        if (m_window->setCell(index.row(), fieldName(index.column()), value.toString())) {
            emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
            return true;
        }
        return DataSetModel::setData(index, value, role);
    }

private:
    TFormHY* m_window;
};

} // namespace

// Opens a registered window on a member code. An unknown name, or a registration without an
// opener, gives false before any right is checked, and an empty `right` skips the check. True says
// that the opener was called, not what the user did in the window.
bool openForMember(const QString& name, const QString& right, const QString& memberCode, QWidget* owner)
{
    const foundation::WindowRegistration* window = foundation::windowRegistry().find(name);
    if (!window || !window->openNumber)
        return false;
    if (!right.isEmpty() && foundation::LacksOtherRight(owner, right))
        return false;
    window->openNumber(owner, memberCode);
    return true;
}

TFormHY::TFormHY(QWidget* parent, const QString& componentName) : QWidget(parent)
{
    // Must precede `FormCreate`, which uses the object name as the key of the grid style and of
    // the page size setting.
    setObjectName(componentName);
    setWindowTitle(QStringLiteral("VIP会员管理"));
    FormCreate();
}

TFormHY::~TFormHY()
{
    // The grid's model reads the window's list, which goes before the child widgets would.
    delete DBGridEh1;
}

void TFormHY::FormCreate()
{
    auto* tools = new QHBoxLayout;
    const struct
    {
        const char* name;
        const char* caption;
        void (TFormHY::*handler)();
    } buttons[] = {{"tbImport", "导入[&I]", &TFormHY::tbImportClick}, {"tbExcel", "导出[&O]", &TFormHY::tbExcelClick},
                   {"tbPrint", "打印[&P]", &TFormHY::tbPrintClick},   {"tbBL", "表栏[&B]", &TFormHY::tbBLClick},
                   {"tbTJ", "条件[&T]", &TFormHY::tbTJClick},         {"tbExit", "退出[&E]", &TFormHY::tbExitClick}};
    // Save and the total button stand outside the table because their handlers return bool, while
    // the table's pointer type takes void methods.
    auto* save = foundation::textToolButton("tbSave", QStringLiteral("保存[&S]"), this);
    connect(save, &QToolButton::clicked, this, &TFormHY::tbSaveClick);
    tools->addWidget(save);
    for (const auto& b : buttons) {
        auto* tool = foundation::textToolButton(b.name, QString::fromUtf8(b.caption), this);
        connect(tool, &QToolButton::clicked, this, b.handler);
        tools->addWidget(tool);
        // Inserted while the loop runs, so that the button lands between the condition and exit
        // buttons.
        if (QLatin1String(b.name) == QLatin1String("tbTJ")) {
            auto* sum = foundation::textToolButton("tbHZ", QStringLiteral("汇总[&H]"), this);
            connect(sum, &QToolButton::clicked, this, &TFormHY::tbHZClick);
            tools->addWidget(sum);
        }
    }
    tools->addStretch(1);

    // The second bar opens the member's other windows; each is there only once its subsystem
    // registered it.
    auto* memberTools = new QHBoxLayout;
    const struct
    {
        const char* name;
        const char* caption;
        const QString& window;
        void (TFormHY::*handler)();
    } memberButtons[] = {{"tbCard_Sale", "发卡[&F]", kCardIssueWindow, &TFormHY::tbCard_SaleClick},
                         {"tbCZ", "充值[&C]", kTopUpWindow, &TFormHY::tbCZClick},
                         {"tbDF", "兑分[&D]", kRedemptionWindow, &TFormHY::tbDFClick}};
    for (const auto& b : memberButtons) {
        auto* tool = foundation::textToolButton(b.name, QString::fromUtf8(b.caption), this);
        // Read once while the window is built: a window registered later leaves its button
        // disabled here until the member window is created again.
        tool->setEnabled(foundation::windowRegistry().isRegistered(b.window));
        connect(tool, &QToolButton::clicked, this, b.handler);
        memberTools->addWidget(tool);
    }
    auto* cardList = foundation::textToolButton("tbCard_List", QStringLiteral("清单[&L]"), this);
    connect(cardList, &QToolButton::clicked, this, &TFormHY::tbCard_ListClick);
    memberTools->addWidget(cardList);
    auto* insert = foundation::textToolButton("nbInsert", QStringLiteral("新增"), this);
    connect(insert, &QToolButton::clicked, this, &TFormHY::nbInsertClick);
    auto* remove = foundation::textToolButton("nbDelete", QStringLiteral("删除"), this);
    connect(remove, &QToolButton::clicked, this, &TFormHY::nbDeleteClick);
    memberTools->addWidget(insert);
    memberTools->addWidget(remove);
    memberTools->addStretch(1);

    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("过滤："), this));
    filterRow->addWidget(ComboBox_FilterItems);
    filterRow->addWidget(Edit_FilterContent, 1);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setToolTip(QStringLiteral("双击－查询客户消费记录"));
    pager = new foundation::PagerBar(this);
    CheckBox_SR = new QCheckBox(QStringLiteral("过生日的会员(提前"), this);
    CheckBox_SR->setObjectName(QStringLiteral("CheckBox_SR"));
    Edit_Days = new QLineEdit(this);
    Edit_Days->setObjectName(QStringLiteral("Edit_Days"));
    CheckBox_HJ = new QCheckBox(QStringLiteral("显示合计"), this);
    CheckBox_HJ->setObjectName(QStringLiteral("CheckBox_HJ"));
    auto* footer = new QHBoxLayout;
    footer->addWidget(pager, 1);
    footer->addWidget(CheckBox_SR);
    footer->addWidget(Edit_Days);
    footer->addWidget(new QLabel(QStringLiteral("天)"), this));
    footer->addWidget(CheckBox_HJ);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(memberTools);
    layout->addLayout(filterRow);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(footer);
    resize(960, 600);

    // The list must be started before the model is attached and its fields are described. On
    // failure the window stays without model and filter, and `m_opened` keeps `closeEvent` from
    // storing settings that were never loaded.
    m_opened = m_members.start();
    if (!m_opened)
        return;
    DBGridEh1->setModel(new MemberGridModel(&m_members.partners(), this));
    foundation::DataSetModel* fields = DBGridEh1->dataModel();
    QStringList shown;
    const bool accountEditable = MemberList::accountEditable();
    for (const MemberColumn& c : MemberList::columns()) {
        // The existing description is fetched, altered and put back, so attributes not named here
        // keep their values.
        foundation::FieldInfo info = fields->fieldInfo(c.field);
        info.caption = c.caption;
        info.visible = true;
        // Three columns are locked for everyone; the account columns are locked only when
        // `accountEditable` says no. `setData` turns down cells whose flags lack the editable bit.
        info.readOnly = isField(c.field, "YUSYE") || isField(c.field, "YINSYE") || isField(c.field, "ZJXFRQ") ||
                        (MemberList::accountFields().contains(c.field) && !accountEditable);
        if (c.number) {
            info.kind = foundation::FieldKind::Number;
            info.displayFormat = QStringLiteral("0.00");
        }
        fields->setFieldInfo(c.field, info);
        shown << c.field;
    }
    // Hides the loaded fields that the column list does not name. The loaded name is upper-cased
    // and then compared exactly, so `MemberList::columns` has to give its names in upper case: a
    // listed "Bm" would not match "BM" and the column would vanish.
    for (int column = 0; column < fields->columnCount(); ++column) {
        const QString field = fields->fieldName(column);
        if (!shown.contains(field.toUpper())) {
            foundation::FieldInfo info = fields->fieldInfo(field);
            info.visible = false;
            fields->setFieldInfo(field, info);
        }
    }
    // Applied after the column defaults above, under the same key that `tbBLClick` hands to the
    // column setup.
    foundation::ApplyGridStyle(DBGridEh1, objectName());

    foundation::IniFile& ini = foundation::defaultIni();
    Edit_Days->setText(
        ini.readString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"), QStringLiteral("0")));
    // The page size has to be in place before the first load, which takes it from the pager's
    // state.
    pager->loadPageSize(memberListPageSetting(objectName()));
    foundation::FillPartnerFilterItems(ComboBox_FilterItems, 2);
    // Created before the first `tbHZClick`, which reads the filter item and text from it.
    m_filter = new foundation::FilterBox(ComboBox_FilterItems, Edit_FilterContent, pager, DBGridEh1, this);
    connect(pager, &foundation::PagerBar::reloadRequested, this, &TFormHY::tbHZClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormHY::DBGridEh1DblClick);
    // `clicked` fires on the user's action and not on `setChecked`, so setting a box from code
    // starts no reload.
    connect(CheckBox_SR, &QCheckBox::clicked, this, &TFormHY::tbHZClick);
    connect(CheckBox_HJ, &QCheckBox::clicked, this, &TFormHY::tbHZClick);
    pager->state().pageNumber = 1;
    tbHZClick();
}

// Stores what `FormCreate` read from the settings: the page size and the birthday days, the latter
// as the text stands in the box.
void TFormHY::FormClose()
{
    pager->savePageSize();
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"), Edit_Days->text());
    ini.save();
}

QToolButton* TFormHY::button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

int TFormHY::currentRow() const
{
    return DBGridEh1->currentRow();
}

void TFormHY::setCurrentRow(int row)
{
    // A negative column number, as for a field not found, becomes column 0.
    DBGridEh1->setCurrentRow(row, std::max(0, DBGridEh1->columnOfField(QStringLiteral("BM"))));
}

QString TFormHY::currentCode() const
{
    const int row = currentRow();
    const foundation::DataSet& rows = m_members.partners();
    // Without a current row the code is empty. The tool buttons pass that on as it is, while the
    // double click stops there.
    return row >= 0 && row < rows.rowCount() ? rows.value(row, QStringLiteral("BM")).toString() : QString();
}

bool TFormHY::setCell(int row, const QString& field, const QString& text)
{
    if (isField(field, "BM"))
        m_members.setCode(row, text);
    else if (isField(field, "MC"))
        m_members.setName(row, text);
    else if (isField(field, "HYJB"))
        m_members.setLevel(row, text);
    else if (MemberList::accountFields().contains(field.toUpper()))
        m_members.setAccountField(row, field, text.toDouble());
    else
        return false;
    return true;
}

// Reloads the page under the present filter, birthday choice and condition. False means that the
// right is missing, or that the save or the load failed; pager, current row and footer are then
// left as they were.
bool TFormHY::tbHZClick()
{
    if (foundation::LacksOtherRight(this, QStringLiteral("HY_SEE")))
        return false;
    // Posted before the question, so that a cell still being typed counts as unsaved data.
    DBGridEh1->postEdit();
    if (m_members.asksBeforeReload()) {
        if (foundation::prompter().ask(kTip, QStringLiteral("数据没有保存，现在保存吗？"), foundation::Buttons::YesNo,
                                       foundation::Answer::Yes) == foundation::Answer::Yes) {
            // A failed save stops the reload, which keeps the rows on screen for correction.
            // Answering no goes on to the reload without saving.
            if (!tbSaveClick())
                return false;
        }
    }
    m_members.setBirthdayFilter(CheckBox_SR->isChecked(), Edit_Days->text());
    if (!m_members.refresh(pager->state(), m_filter->item(), m_filter->text()))
        return false;
    pager->showPager();
    setCurrentRow(0);
    showFooter();
    return true;
}

void TFormHY::showFooter()
{
    // The totals are set on request and do not follow the rows by themselves, so a reload and a
    // deletion both call this again.
    if (CheckBox_HJ->isChecked())
        foundation::SetGridFooterTotals(DBGridEh1, QStringLiteral("MC"), MemberList::totalFields().join(u','));
    else
        DBGridEh1->clearFooter();
}

bool TFormHY::tbSaveClick()
{
    DBGridEh1->postEdit();
    if (m_members.save(MemberList::Report::Shown))
        return true;
    // When the save failed and a row lacks its code, the cursor is moved there to show where to
    // type; a negative number means there is no such row.
    if (m_members.rowWithoutCode() >= 0)
        setCurrentRow(m_members.rowWithoutCode());
    return false;
}

void TFormHY::tbImportClick()
{
    DBGridEh1->postEdit();
    // Import, export and print share `excelColumns`, so a change to that list affects all three.
    // The row check comes from the member list, which keeps the rules for imported rows there.
    foundation::TFormImportData::CreateForGrid(QStringLiteral("WLDW"), m_members.partners(), MemberList::excelColumns(),
                                               this, m_members.importRowCheck());
}

void TFormHY::tbExcelClick()
{
    DBGridEh1->postEdit();
    if (foundation::LacksOtherRight(this, QStringLiteral("HY_DY_DC")))
        return;
    foundation::ExportToExcel(m_members.partners(), MemberList::excelColumns(), kTitle, QStringLiteral("黑体"), 18);
}

void TFormHY::tbPrintClick()
{
    DBGridEh1->postEdit();
    if (foundation::LacksOtherRight(this, QStringLiteral("HY_DY_DC")))
        return;
    // Paper size code 9 is A4.
    foundation::PrintDataSetTable(kTitle, {}, QStringLiteral("第[PAGE#]页"), 0, 0, true, 9, m_members.partners(), this,
                                  foundation::shownPrintColumns(MemberList::excelColumns()));
}

void TFormHY::tbBLClick()
{
    foundation::ShowColumnSetup(DBGridEh1, objectName());
}

void TFormHY::tbTJClick()
{
    std::unique_ptr<reporting::TFormCX_TJ> dialog =
        reporting::TFormCX_TJ::CreateForReport(kMemberConditionKey, nullptr, this);
    // A cancelled dialog leaves the earlier condition in force. This method starts no reload
    // itself; that is the task of `tbHZClick`.
    if (dialog && dialog->exec() == QDialog::Accepted)
        m_members.setDialogCondition(dialog->fragment());
}

void TFormHY::tbExitClick()
{
    foundation::closeChildWindow(this);
}

void TFormHY::openMemberWindow(const QString& name, const QString& right)
{
    // Posting first lets a code just typed in the current row reach `currentCode` on the next
    // line.
    DBGridEh1->postEdit();
    openForMember(name, right, currentCode(), this);
}

void TFormHY::tbCard_SaleClick()
{
    openMemberWindow(kCardIssueWindow, QStringLiteral("HY_FK"));
}

void TFormHY::tbCZClick()
{
    openMemberWindow(kTopUpWindow, QStringLiteral("HY_CZ"));
}

void TFormHY::tbDFClick()
{
    openMemberWindow(kRedemptionWindow, QStringLiteral("HY_DXJF"));
}

void TFormHY::tbCard_ListClick()
{
    DBGridEh1->postEdit();
    if (foundation::LacksOtherRight(this, QStringLiteral("HY_FK")))
        return;
    // The card list is given the condition chosen in the dialog, not the filter box or the
    // birthday choice. It is a local object, so it ends with its modal showing.
    TFormHY_Card_List form(m_members.dialogCondition(), this);
    if (form.opened())
        form.exec();
}

void TFormHY::DBGridEh1DblClick()
{
    const QString code = currentCode();
    // The empty right means that no right is checked for the consumption record here.
    if (!code.isEmpty())
        openForMember(kConsumptionWindow, {}, code, this);
}

int TFormHY::nbInsertClick()
{
    DBGridEh1->postEdit();
    const int row = m_members.appendMember();
    // The cursor goes to the name column of the new row, ready for typing, and the row number is
    // returned to the caller.
    DBGridEh1->setCurrentRow(row, std::max(0, DBGridEh1->columnOfField(QStringLiteral("MC"))));
    return row;
}

void TFormHY::nbDeleteClick()
{
    DBGridEh1->postEdit();
    m_members.deleteMember(currentRow());
    // Recomputed because the totals shown would still include the deleted member.
    showFooter();
}

// Agrees at once when nothing is pending. Otherwise the user is asked, with no as the default
// answer; yes leaves without saving.
bool TFormHY::mayClose()
{
    DBGridEh1->postEdit();
    if (!m_members.partners().hasPendingChanges())
        return true;
    return foundation::prompter().ask(kTip, QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                      foundation::Buttons::YesNo, foundation::Answer::No) == foundation::Answer::Yes;
}

bool TFormHY::agreeToClose()
{
    // Remembered so that the `closeEvent` that follows does not put the same question a second
    // time.
    m_closeAgreed = mayClose();
    return m_closeAgreed;
}

void TFormHY::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same way as the exit button, so the question about unsaved data is still
    // asked. Other keys go to the base class unless the Enter helper has used them.
    if (event->key() == Qt::Key_Escape) {
        tbExitClick();
        return;
    }
    int key = event->key();
    if (!foundation::EnterToNextControl(window(), QApplication::focusWidget(), key, 0))
        QWidget::keyPressEvent(event);
}

void TFormHY::closeEvent(QCloseEvent* event)
{
    // `std::exchange` uses the consent up: it covers one close, and a later attempt asks again.
    if (!std::exchange(m_closeAgreed, false) && !mayClose()) {
        event->ignore();
        return;
    }
    // A window may receive more than one close event, and the settings are to be written once.
    // After a failed start they are not written at all, since the days box is still empty and
    // would overwrite the stored number.
    if (!m_closed) {
        m_closed = true;
        if (m_opened)
            FormClose();
    }
    QWidget::closeEvent(event);
}

} // namespace members_counter
