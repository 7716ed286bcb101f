/*
 * Builds the dialog that lists member cards and wires its buttons to a `MemberCardList`, which
 * does the loading, saving and deleting. Each reload takes the same path: the pager's state and
 * the filter's item and text go into `m_list.load`, and the grid's model shows the set that was
 * loaded. Writing, exporting and printing work on that same set, so they see the rows loaded at
 * that moment. The model points into the window's own list, which ties the grid's lifetime to the
 * window's.
 */
#include "members_counter/windows/card_list_window.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/report_print.h"
#include "members_counter/member_card_entry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace members_counter {

TFormHY_Card_List::TFormHY_Card_List(const foundation::SqlClause& memberCondition, QWidget* parent)
    : QDialog(parent), m_list(memberCondition)
{
    setObjectName(QStringLiteral("FormHY_Card_List"));
    setWindowTitle(QStringLiteral("会员卡清单"));

    auto* tools = new QHBoxLayout;
    // Only handlers that return nothing fit this table's pointer type. `tbSaveClick` returns bool,
    // so its button is made separately, ahead of the loop, which also puts it first in the row.
    const struct
    {
        const char* name;
        const char* caption;
        void (TFormHY_Card_List::*handler)();
    } buttons[] = {{"tbWrite", "写卡[&W]", &TFormHY_Card_List::tbWriteClick},
                   {"tbExcel", "导出[&O]", &TFormHY_Card_List::tbExcelClick},
                   {"tbPrint", "打印[&P]", &TFormHY_Card_List::tbPrintClick},
                   {"tbBL", "表栏[&B]", &TFormHY_Card_List::tbBLClick}};
    auto* save = foundation::textToolButton("tbSave", QStringLiteral("保存[&S]"), this);
    connect(save, &QToolButton::clicked, this, &TFormHY_Card_List::tbSaveClick);
    tools->addWidget(save);
    for (const auto& b : buttons) {
        auto* tool = foundation::textToolButton(b.name, QString::fromUtf8(b.caption), this);
        connect(tool, &QToolButton::clicked, this, b.handler);
        tools->addWidget(tool);
        // The write button is the one kept, because whether it is enabled depends on the card
        // reader. Renaming it in the table alone would leave `tbWrite` null for the `setEnabled`
        // call further down.
        if (QLatin1String(b.name) == QLatin1String("tbWrite"))
            tbWrite = tool;
    }
    auto* exit = foundation::textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    connect(exit, &QToolButton::clicked, this, &QDialog::reject);
    tools->addWidget(exit);
    tools->addStretch(1);

    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    auto* remove = foundation::textToolButton("nbDelete", QStringLiteral("删除"), this);
    connect(remove, &QToolButton::clicked, this, &TFormHY_Card_List::nbDeleteClick);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("过滤："), this));
    filterRow->addWidget(ComboBox_FilterItems);
    filterRow->addWidget(Edit_FilterContent, 1);
    filterRow->addWidget(remove);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    pager = new foundation::PagerBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(filterRow);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(pager);
    resize(960, 560);

    tbWrite->setEnabled(memberCardReader() != nullptr);
    // The page size has to be in place before the first `refresh`, which passes the pager's state
    // to the load.
    pager->loadPageSize(cardListPageSetting());
    foundation::FillPartnerFilterItems(ComboBox_FilterItems, 1);
    // Needs the combo, the edit, the pager and the grid to exist already, and must itself exist
    // before `refresh` runs, since that reads the filter's item and text.
    m_filter = new foundation::FilterBox(ComboBox_FilterItems, Edit_FilterContent, pager, DBGridEh1, this);
    connect(pager, &foundation::PagerBar::reloadRequested, this, &TFormHY_Card_List::refresh);
    // The first load comes before the model is attached, so the column setup below finds the set's
    // fields. When it fails the constructor stops here: the grid stays without a model and
    // `opened()` tells the caller.
    m_opened = refresh();
    if (!m_opened)
        return;
    auto* model = new foundation::DataSetModel(&m_list.cards(), DBGridEh1);
    model->setReadOnly(true);
    DBGridEh1->setModel(model);
    // The same column list drives the grid, the Excel export and the print, so a change to it
    // shows in all three. Each field's existing info is read first and only caption and visibility
    // are replaced.
    for (const foundation::ExcelColumn& c : MemberCardList::columns()) {
        foundation::FieldInfo info = model->fieldInfo(c.field);
        info.caption = c.caption;
        info.visible = c.visible;
        model->setFieldInfo(c.field, info);
    }
    // The object name is the key handed over for the grid's style; `tbBLClick` passes the same one
    // to the column setup, so the two must stay equal.
    foundation::ApplyGridStyle(DBGridEh1, objectName());
}

TFormHY_Card_List::~TFormHY_Card_List()
{
    // The grid's model reads the window's list, which goes before the child widgets would.
    delete DBGridEh1;
}

bool TFormHY_Card_List::refresh()
{
    // On a failed load the pager is not redrawn. `showPager` comes after the load so that it shows
    // the state the load leaves behind.
    if (!m_list.load(pager->state(), m_filter->item(), m_filter->text()))
        return false;
    pager->showPager();
    return true;
}

bool TFormHY_Card_List::tbSaveClick()
{
    return m_list.save();
}

void TFormHY_Card_List::tbWriteClick()
{
    // The reader is asked for again at the click, not taken from the button's enabled state,
    // because the method is public and can be called directly.
    MemberCardReader* reader = memberCardReader();
    const int row = DBGridEh1->currentRow();
    // The grid's row serves directly as index into the cards. With 3 cards, rows 0 to 2 pass and 3
    // is refused; -1, no current row, is refused as well.
    if (!reader || row < 0 || row >= m_list.cards().rowCount())
        return;
    reader->WriteMemberCard(m_list.cards().value(row, QStringLiteral("CARD")).toString(),
                            m_list.cards().value(row, QStringLiteral("KHBM")).toString());
}

void TFormHY_Card_List::tbExcelClick()
{
    foundation::ExportToExcel(m_list.cards(), MemberCardList::columns(), windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormHY_Card_List::tbPrintClick()
{
    // Portrait, paper size code 8 (A3); the working date stands before the page number.
    const QString footer = QStringLiteral("制表日期：") +
                           foundation::dm().context().workingDateOrToday().toString(QStringLiteral("yyyy-MM-dd")) +
                           QStringLiteral("  第[PAGE#]页");
    foundation::PrintDataSetTable(windowTitle(), {}, footer, 0, 0, false, 8, m_list.cards(), this,
                                  foundation::shownPrintColumns(MemberCardList::columns()));
}

void TFormHY_Card_List::tbBLClick()
{
    foundation::ShowColumnSetup(DBGridEh1, objectName());
}

void TFormHY_Card_List::nbDeleteClick()
{
    m_list.deleteCard(DBGridEh1->currentRow());
}

void TFormHY_Card_List::done(int result)
{
    // Accepting, rejecting and closing the dialog all end in `done`, so the page size is saved on
    // each of these ways out.
    pager->savePageSize();
    QDialog::done(result);
}

} // namespace members_counter
