/*
 * Builds the quotation window on the shared product document window, with a read-only price
 * history grid under the lines. The constructor gives the base a new model and a column layout,
 * then adds its own buttons, tab and connections, and calls initialise() last. Button clicks and
 * leaving the product column are passed on to the model. In return the model's priceHistoryChanged
 * signal leads to showPriceHistory, which styles the history columns once.
 */
#include "purchasing_sales/windows/peer_quotation_window.h"

#include "foundation/db/data_set_model.h"
#include "foundation/windows/data_grid.h"
#include "purchasing_sales/windows/replenishment_request_window.h"

#include <QBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

namespace purchasing_sales {
namespace {

const QString kProductField = QStringLiteral("SPBM");

documents::ProductWindowLayout quotationLayout()
{
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    layout.voucherButton = false;
    layout.editableColumns = QStringLiteral("SPBM,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,BZ");
    layout.shownColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,JLDW,SL,ZK,DJ,JE,BZ");
    layout.summedColumns = QStringLiteral("SL,JE,SE,HJ");
    layout.columns << documents::LineColumnCaption{QStringLiteral("BZ"), QStringLiteral("备注"), 16};
    layout.printAmountField = QStringLiteral("ZHJ");
    return layout;
}

} // namespace

// The static_cast needs no check, because the base has just been given this very
// PeerQuotationModel.
TFormCG_BJD::TFormCG_BJD(QWidget* parent)
    : documents::ProductDocumentWindow(new PeerQuotationModel, quotationLayout(), parent),
      m_quotation(static_cast<PeerQuotationModel*>(&model()))
{
    setObjectName(QStringLiteral("FormCG_BJD"));
    tbCK = new QToolButton(this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    tbBH = new QToolButton(this);
    tbBH->setObjectName(QStringLiteral("tbBH"));
    tbBH->setText(QStringLiteral("补货[&H]"));
    // ShowReplenishmentRequestWindow only builds a callback here; the window opens when that
    // callback is called with a request and an order.
    connect(tbBH, &QToolButton::clicked, this,
            [this] { m_quotation->openReplenishmentRequest(ShowReplenishmentRequestWindow(this)); });
    addGridButton(tbCK);
    addGridButton(tbBH);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGridEh2 = new foundation::DataGrid(PageControl1);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setDataSet(&m_quotation->priceHistory());
    DBGridEh2->dataModel()->setReadOnly(true);
    foundation::DataSetModel* fields = DBGridEh2->dataModel();
    const QList<std::pair<const char*, QString>> captions = {
        {"RQ", QStringLiteral("日期")},     {"ID", QStringLiteral("单号")}, {"SL", QStringLiteral("数量")},
        {"DJ", QStringLiteral("单价")},     {"JE", QStringLiteral("金额")}, {"SE", QStringLiteral("税额")},
        {"HJ", QStringLiteral("价税合计")}, {"BZ", QStringLiteral("备注")}};
    for (const auto& [field, caption] : captions) {
        // The field info is read, changed and written back whole, so that its other settings
        // survive the new caption.
        foundation::FieldInfo info = fields->fieldInfo(QLatin1String(field));
        info.caption = caption;
        fields->setFieldInfo(QLatin1String(field), info);
    }
    PageControl1->addTab(DBGridEh2, QStringLiteral("同行报价记录-同行报价单"));

    // The history stands under the lines.
    placeBesideLines(PageControl1, Qt::Vertical, QStringLiteral("Splitter_BJJL"));

    connect(tbCK, &QToolButton::clicked, this, &TFormCG_BJD::tbCKClick);
    connect(m_quotation, &PeerQuotationModel::priceHistoryChanged, this, &TFormCG_BJD::showPriceHistory);
    // Stands in for a column exit event. Going from SPBM to SL within row 2 calls
    // DBGridEh1ColExit; going down from row 2 to row 3 does not, nor does the first cell ever
    // entered, which has no valid previous index.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (showing() || !previous.isValid() || current.row() != previous.row() ||
                    current.column() == previous.column())
                    return;
                if (DBGridEh1->fieldName(previous.column()).compare(kProductField, Qt::CaseInsensitive) == 0)
                    DBGridEh1ColExit();
            });

    initialise();
}

void TFormCG_BJD::tbCKClick()
{
    // A cell still being edited is posted first, so that the model works on the lines as typed.
    DBGridEh1->postEdit();
    m_quotation->copyFromQuotation();
}

void TFormCG_BJD::DBGridEh1ColExit()
{
    m_quotation->leaveProductColumn();
}

void TFormCG_BJD::showPriceHistory()
{
    foundation::DataSetModel* fields = DBGridEh2->dataModel();
    // With no columns there is nothing to style yet; the flag then stays false and the next
    // priceHistoryChanged tries again.
    if (m_historyStyled || fields->columnCount() == 0)
        return;
    m_historyStyled = true;
    foundation::ApplyGridStyle(DBGridEh2);
    foundation::FieldInfo date = fields->fieldInfo(QStringLiteral("RQ"));
    date.displayFormat = QStringLiteral("YYYY-MM-DD");
    fields->setFieldInfo(QStringLiteral("RQ"), date);
}

} // namespace purchasing_sales
