/*
 * Shows the settlement history of one document in a modal, read-only grid, and registers that
 * dialog as a service for the document windows. The constructor loads the list into `m_list` and
 * records the outcome in `m_opened`; `CreateForDocument()` turns a failed load into null, so a
 * half-built dialog never reaches its caller. The grid reads `m_list` directly, which ties the
 * grid's lifetime to the list.
 */
#include "settlement/windows/settlement_history_window.h"

#include "documents/windows/document_window.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "settlement/settlement_history.h"
#include "settlement/windows/history_columns.h"

#include <QVBoxLayout>

namespace settlement {

namespace {

constexpr HistoryColumn kColumns[] = {
    {"RQ", "单据日期", 10}, {"LX", "单据类型", 10},  {"ID", "单据编号", 16},
    {"JE", "金额", 10},     {"JBRMC", "经办人", 10}, {"BZ", "备注", 30},
};

} // namespace

std::unique_ptr<TFormCX_JSLC> TFormCX_JSLC::CreateForDocument(QWidget* owner, const foundation::DataSet& master,
                                                              const QString& typeCode)
{
    // `std::make_unique` cannot reach the private constructor, so the object is made with `new`
    // and owned at once.
    std::unique_ptr<TFormCX_JSLC> form(new TFormCX_JSLC(owner, master, typeCode));
    if (!form->m_opened)
        form.reset();
    return form;
}

TFormCX_JSLC::TFormCX_JSLC(QWidget* owner, const foundation::DataSet& master, const QString& typeCode) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCX_JSLC"));
    setWindowTitle(QStringLiteral("结算历程"));
    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    resize(640, 320);

    // After a failed load the grid gets neither data nor columns; the object is then good for
    // nothing but being discarded by `CreateForDocument()`.
    m_opened = LoadSettlementHistory(foundation::dm().accountSet(), typeCode, master, m_list);
    if (!m_opened)
        return;
    DBGridEh1->setDataSet(&m_list);
    setUpColumns();
    DBGridEh1->setCurrentRow(0);
}

TFormCX_JSLC::~TFormCX_JSLC()
{
    // The grid's model reads the list, which goes before the child widgets would.
    delete DBGridEh1;
}

void TFormCX_JSLC::setUpColumns()
{
    setUpHistoryColumns(DBGridEh1, m_list, kColumns, QStringLiteral("JE"), QStringLiteral("YYYY-MM-DD"));
}

void registerSettlementHistory()
{
    foundation::windowRegistry().registerService(std::make_shared<documents::SettlementHistoryDialog>(
        [](const foundation::DataSet& master, const QString& typeCode, QWidget* parent) {
            // `exec()` blocks until the dialog closes, and the pointer frees it when the call
            // returns. A null form means that nothing is opened.
            const std::unique_ptr<TFormCX_JSLC> form = TFormCX_JSLC::CreateForDocument(parent, master, typeCode);
            if (form)
                form->exec();
        }));
}

} // namespace settlement
