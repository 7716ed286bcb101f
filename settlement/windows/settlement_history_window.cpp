#include "settlement/windows/settlement_history_window.h"

#include "documents/windows/document_window.h"
#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "settlement/settlement_history.h"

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
    {"RQ", "单据日期", 10}, {"LX", "单据类型", 10},  {"ID", "单据编号", 16},
    {"JE", "金额", 10},     {"JBRMC", "经办人", 10}, {"BZ", "备注", 30},
};

} // namespace

std::unique_ptr<TFormCX_JSLC> TFormCX_JSLC::CreateForDocument(QWidget* owner, const foundation::DataSet& master,
                                                              const QString& typeCode)
{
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
    foundation::DataSetModel* fields = DBGridEh1->dataModel();
    fields->setReadOnly(true);
    for (const QString& field : m_list.fieldNames()) {
        foundation::FieldInfo info = fields->fieldInfo(field);
        info.visible = false;
        for (const HistoryColumn& column : kColumns) {
            if (field != QLatin1String(column.field))
                continue;
            info.visible = true;
            info.caption = QString::fromUtf8(column.caption);
            info.displayWidth = column.width;
        }
        if (field == u"JE") {
            info.kind = foundation::FieldKind::Number;
            info.decimals = 2;
            info.displayFormat = QStringLiteral("0.00");
        } else if (field == u"RQ") {
            info.kind = foundation::FieldKind::Date;
            info.displayFormat = QStringLiteral("YYYY-MM-DD");
        }
        fields->setFieldInfo(field, info);
    }
    foundation::ApplyGridStyle(DBGridEh1);
}

void registerSettlementHistory()
{
    foundation::windowRegistry().registerService(std::make_shared<documents::SettlementHistoryDialog>(
        [](const foundation::DataSet& master, const QString& typeCode, QWidget* parent) {
            const std::unique_ptr<TFormCX_JSLC> form = TFormCX_JSLC::CreateForDocument(parent, master, typeCode);
            if (form)
                form->exec();
        }));
}

} // namespace settlement
