/*
 * Loads the amortisations of one deferred expense line into a list the dialog owns and shows them
 * in a read-only grid with a total. CreateForLine() is the way in: the private constructor loads
 * the list and binds the grid only on success, and the factory then hands the dialog out or drops
 * it.
 */
#include "settlement/windows/amortisation_history_window.h"

#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "settlement/deferred_expense.h"
#include "settlement/windows/history_columns.h"

#include <QVBoxLayout>

namespace settlement {

namespace {

constexpr HistoryColumn kColumns[] = {
    {"RQ", "开单日期", 10},  {"ID", "单据编号", 16}, {"XTX", "本次摊销", 12},
    {"JBRMC", "经办人", 10}, {"BZ", "备注", 30},
};

} // namespace

std::unique_ptr<TFormCX_TXLC> TFormCX_TXLC::CreateForLine(QWidget* owner, const DeferredExpenseModel& document)
{
    std::unique_ptr<TFormCX_TXLC> form(new TFormCX_TXLC(owner, document));
    // A constructor has no return value, so m_opened carries the outcome; a dialog without its
    // list never reaches the caller.
    if (!form->m_opened)
        form.reset();
    return form;
}

TFormCX_TXLC::TFormCX_TXLC(QWidget* owner, const DeferredExpenseModel& document) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCX_TXLC"));
    setWindowTitle(QStringLiteral("摊销历程"));
    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    resize(560, 300);

    const int line = document.currentLine();
    m_opened = LoadAmortisationHistory(foundation::dm().accountSet(), document.currentNumber(),
                                       document.lines().value(line, QStringLiteral("KMBM")).toString(), m_list);
    if (!m_opened)
        return;
    DBGridEh1->setDataSet(&m_list);
    // The list must be loaded and attached by now, as the set-up walks its fields and edits their
    // entries in the grid's model.
    setUpColumns();
    DBGridEh1->setFooter(QStringLiteral("RQ"), QStringLiteral("合 计"), QStringLiteral("XTX"));
    DBGridEh1->setCurrentRow(0);
}

TFormCX_TXLC::~TFormCX_TXLC()
{
    // The grid's model reads the list, which goes before the child widgets would.
    delete DBGridEh1;
}

void TFormCX_TXLC::setUpColumns()
{
    setUpHistoryColumns(DBGridEh1, m_list, kColumns, QStringLiteral("XTX"), QStringLiteral("YYYY/MM/DD"));
}

} // namespace settlement
