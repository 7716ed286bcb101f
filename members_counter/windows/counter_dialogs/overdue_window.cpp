/*
 * Loads the overdue documents of one customer while the dialog is constructed and turns the
 * cashier's answer into a yes or no for the sale. `ConfirmOverdueCustomer` builds the form through
 * `CreateForPartner` and runs it only when the load worked and gave rows. The rows live in the
 * form and the grid reads them there, so the grid has to be destroyed first.
 */
#include "members_counter/windows/counter_dialogs/overdue_window.h"

#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "members_counter/counter_dialogs/overdue_documents.h"
#include "members_counter/windows/counter_dialogs/dialog_grid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace members_counter {
namespace {

// The grid's columns. The three amounts YJS, EJS and WJS give 2 as their fourth value; the date
// columns RQ and JSQZ give -1 there and set the last flag.
const QList<DialogColumn> kColumns = {
    {"RQ", "单据日期", 10, -1, true}, {"LX", "单据类型", 14},
    {"ID", "单据编号", 16},           {"ZY", "摘要", 24},
    {"YJS", "应结算", 10, 2},         {"EJS", "已结算", 10, 2},
    {"WJS", "未结算", 10, 2},         {"JSQZ", "结算期至", 10, -1, true},
    {"JBRMC", "经办人", 8},           {"BZ", "备注", 24},
};

} // namespace

bool TFormCX_CQWFKJL::ConfirmOverdueCustomer(QWidget* owner, const QString& partnerCode, const QString& partnerName)
{
    const std::unique_ptr<TFormCX_CQWFKJL> form = CreateForPartner(owner, partnerCode, partnerName);
    if (!form->opened() || !form->hasRows())
        return true;
    // Esc and the window's close button end `exec` with Rejected, so they stop the sale just as
    // `btCancel` does.
    return form->exec() == QDialog::Accepted;
}

std::unique_ptr<TFormCX_CQWFKJL> TFormCX_CQWFKJL::CreateForPartner(QWidget* owner, const QString& partnerCode,
                                                                   const QString& partnerName)
{
    // The constructor is private, which rules out `std::make_unique` here.
    return std::unique_ptr<TFormCX_CQWFKJL>(new TFormCX_CQWFKJL(owner, partnerCode, partnerName));
}

TFormCX_CQWFKJL::TFormCX_CQWFKJL(QWidget* owner, const QString& partnerCode, const QString& partnerName)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCX_CQWFKJL"));
    setWindowTitle(overdueCaption(partnerName));
    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    btOK = new QPushButton(QStringLiteral("继续销售(&O)"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = new QPushButton(QStringLiteral("停止销售(&C)"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    resize(860, 360);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_opened = LoadOverdueDocuments(foundation::dm().accountSet(), partnerCode,
                                    foundation::dm().context().workingDateOrToday(), m_rows);
    // Without rows the rest is skipped: `btOK` keeps its default visibility and the grid gets no
    // data. Callers must therefore check `opened()` and `hasRows()` before showing the form.
    if (!m_opened || !hasRows())
        return;
    btOK->setVisible(MaySellDespiteOverdue());
    // Stopping is what Enter does; going on is a choice.
    btCancel->setDefault(true);
    DBGridEh1->setDataSet(&m_rows);
    showDialogColumns(DBGridEh1, kColumns);
    foundation::ApplyGridStyle(DBGridEh1);
    foundation::SetGridFooterTotals(DBGridEh1, QStringLiteral("ID"), QStringLiteral("YJS,EJS,WJS"));
    DBGridEh1->setCurrentRow(0);
}

TFormCX_CQWFKJL::~TFormCX_CQWFKJL()
{
    // The grid's model reads the rows, which go before the child widgets would.
    delete DBGridEh1;
}

} // namespace members_counter
