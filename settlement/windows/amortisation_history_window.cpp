#include "settlement/windows/amortisation_history_window.h"

#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "settlement/deferred_expense.h"

#include <QVBoxLayout>

namespace settlement {

namespace {

struct HistoryColumn
{
    const char* field;
    const char* caption;
    int width;
};

constexpr HistoryColumn kColumns[] = {
    {"RQ", "开单日期", 10},  {"ID", "单据编号", 16}, {"XTX", "本次摊销", 12},
    {"JBRMC", "经办人", 10}, {"BZ", "备注", 30},
};

} // namespace

std::unique_ptr<TFormCX_TXLC> TFormCX_TXLC::CreateForLine(QWidget* owner, const DeferredExpenseModel& document)
{
    std::unique_ptr<TFormCX_TXLC> form(new TFormCX_TXLC(owner, document));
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
    foundation::DataSetModel* fields = DBGridEh1->dataModel();
    fields->setReadOnly(true);
    for (const QString& field : m_list.fieldNames()) {
        const QString name = field.toUpper();
        foundation::FieldInfo info = fields->fieldInfo(field);
        info.visible = false;
        for (const HistoryColumn& column : kColumns) {
            if (name != QLatin1String(column.field))
                continue;
            info.visible = true;
            info.caption = QString::fromUtf8(column.caption);
            info.displayWidth = column.width;
        }
        if (name == u"XTX") {
            info.kind = foundation::FieldKind::Number;
            info.decimals = 2;
            info.displayFormat = QStringLiteral("0.00");
        } else if (name == u"RQ") {
            info.kind = foundation::FieldKind::Date;
            info.displayFormat = QStringLiteral("YYYY/MM/DD");
        }
        fields->setFieldInfo(field, info);
    }
    foundation::ApplyGridStyle(DBGridEh1);
}

} // namespace settlement
