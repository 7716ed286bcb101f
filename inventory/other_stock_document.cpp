#include "inventory/other_stock_document.h"

#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/form_routines.h"
#include "foundation/operator_context.h"
#include "foundation/pickers/pickers.h"

using foundation::DataSet;
using foundation::DbError;

namespace inventory {

namespace {

const QString kKind = QStringLiteral("LX");
const QString kPartner = QStringLiteral("DWBM");

} // namespace

OtherStockDocumentModel::OtherStockDocumentModel(OtherStock which, QObject* parent)
    : StockDocumentModel(documentKind(which), which == OtherStock::Issue ? LineFlow::Out : LineFlow::In, parent),
      m_which(which)
{
}

purchasing_sales::DocumentKind OtherStockDocumentModel::documentKind(OtherStock which)
{
    purchasing_sales::DocumentKind kind;
    kind.code = which == OtherStock::Receipt ? QStringLiteral("ORD") : QStringLiteral("OCD");
    kind.caption = which == OtherStock::Receipt ? QStringLiteral("其它入库单") : QStringLiteral("其它出库单");
    kind.partnerLabel = QStringLiteral("往来单位");
    kind.partnerPicker = QStringLiteral("GHS");
    kind.hasSettlement = false;
    kind.createsDefaultPartner = false;
    // The partner is chosen by the clerk; the handler waits for it.
    kind.startsWithDefaultPartner = false;
    kind.quantityLabel = QStringLiteral("数量(必须大于零)");
    kind.positiveQuantityOnly = true;
    kind.costColumns = QStringLiteral("[DJ][JE]");
    return kind;
}

QString OtherStockDocumentModel::kindCaption() const
{
    return m_which == OtherStock::Receipt ? QStringLiteral("入库类型") : QStringLiteral("出库类型");
}

QStringList OtherStockDocumentModel::kindItems() const
{
    if (m_which == OtherStock::Receipt)
        return {QStringLiteral("借入商品"), QStringLiteral("收到借出商品")};
    return {QStringLiteral("借出商品"), QStringLiteral("归还借入商品")};
}

int OtherStockDocumentModel::kindIndex() const
{
    return masterText(kKind) == u"0" ? 0 : 1;
}

void OtherStockDocumentModel::setKindIndex(int index)
{
    if (editable())
        setMaster(kKind, index == 0 ? QStringLiteral("0") : QStringLiteral("1"));
}

void OtherStockDocumentModel::newDocumentDefaults()
{
    setMaster(kKind, QStringLiteral("0"));
}

void OtherStockDocumentModel::PartnerStep(const QString& text, bool typed)
{
    if (!editable() || text.isEmpty())
        return;
    QString sql = QStringLiteral("select * from BM_WLDW where BM=:bm");
    foundation::Params params = {{"bm", text}};
    if (typed) {
        sql += QStringLiteral(" or ") + db().dialect().like(QStringLiteral("JP"), QStringLiteral(":jp"));
        params << foundation::Param("jp",
                                    QStringLiteral("%") + foundation::Dialect::escapeLike(text) + QStringLiteral("%"));
    }
    sql += QStringLiteral(" order by BM") + db().dialect().textOrder();
    DataSet found;
    try {
        found.open(db(), sql, params);
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    int row = 0;
    if (found.rowCount() == 0) {
        warn(QStringLiteral("无符合条件的往来单位！"));
        requestFocus(kPartner);
        row = -1;
    } else if (found.rowCount() > 1) {
        const std::optional<int> chosen = foundation::pickers().ChoosePartnerFromList(found);
        if (chosen && *chosen >= 0 && *chosen < found.rowCount())
            row = *chosen;
        else if (typed)
            requestFocus(kPartner);
    }
    setMaster(kPartner, row >= 0 ? found.value(row, QStringLiteral("BM")) : QVariant(QString()));
    setMaster(QStringLiteral("DWMC"), row >= 0 ? found.value(row, QStringLiteral("MC")) : QVariant(QString()));
    const QString contact = row >= 0 ? found.value(row, QStringLiteral("LLR")).toString() : QString();
    setHandler(contact.isEmpty() ? context().operatorCode : contact);
    emit documentLoaded();
}

bool OtherStockDocumentModel::CheckZB()
{
    if (!isOpen())
        return false;
    // Whatever was stored, the radio group's item is what is saved.
    const QString kind = kindIndex() == 0 ? QStringLiteral("0") : QStringLiteral("1");
    if (masterText(kKind) != kind)
        setMaster(kKind, kind);
    return DocumentModel::CheckZB();
}

bool OtherStockDocumentModel::CheckMX()
{
    if (!DocumentModel::CheckMX())
        return false;
    foundation::SetDefaultSummary(
        kind().code, master(), kindText() + QStringLiteral("：") + lines().value(0, QStringLiteral("SPMC")).toString());
    return true;
}

std::optional<QString> OtherStockDocumentModel::frReport1GetValue(const QString& variable) const
{
    if (variable.compare(u"LX", Qt::CaseInsensitive) == 0)
        return kindText();
    return std::nullopt;
}

void OtherStockDocumentModel::postLine(int row, StockDirection direction)
{
    const bool firstKind = masterText(kKind) == u"0";
    StockEffect effect;
    if (m_which == OtherStock::Receipt)
        effect = firstKind ? StockEffect::OtherReceiptBorrowing : StockEffect::OtherReceiptLentReturned;
    else
        effect = firstKind ? StockEffect::OtherIssueLending : StockEffect::OtherIssueBorrowedReturn;
    postStock(effect, direction, row, false);
}

} // namespace inventory
