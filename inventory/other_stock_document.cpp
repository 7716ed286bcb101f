/*
 * Sets up one of two stock documents, a receipt or an issue, and lets the master field `LX` say
 * which of its two kinds it is. Receipt or issue is fixed at construction; the kind starts as "0",
 * follows setKindIndex while the document is editable, and is normalised by CheckZB before the
 * shared master check. The summary, the print variable and postLine all read that one field, so
 * text and stock effect agree.
 */
#include "inventory/other_stock_document.h"

#include "foundation/rules/form_routines.h"

namespace inventory {

namespace {

const QString kKind = QStringLiteral("LX");

} // namespace

OtherStockDocumentModel::OtherStockDocumentModel(OtherStock which, QObject* parent)
    : StockDocumentModel(documentKind(which), which == OtherStock::Issue ? LineFlow::Out : LineFlow::In, parent),
      m_which(which)
{
}

documents::DocumentKind OtherStockDocumentModel::documentKind(OtherStock which)
{
    documents::DocumentKind kind;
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
    if (editable() && !text.isEmpty())
        plainPartnerStep(text, typed, true);
}

bool OtherStockDocumentModel::CheckZB()
{
    if (!isOpen())
        return false;
    // Whatever was stored, the radio group's item is what is saved.
    const QString kind = kindIndex() == 0 ? QStringLiteral("0") : QStringLiteral("1");
    // Written only when it differs, so a document already holding "0" or "1" is not touched; an
    // empty `LX` becomes "1".
    if (masterText(kKind) != kind)
        setMaster(kKind, kind);
    return documents::ProductDocumentModel::CheckZB();
}

bool OtherStockDocumentModel::CheckMX()
{
    if (!documents::ProductDocumentModel::CheckMX())
        return false;
    // Needs a first line that has passed the shared check, hence the order. A borrowing receipt
    // gets "借入商品：" followed by the name of its first product.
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

void OtherStockDocumentModel::postLine(int row, posting::StockDirection direction)
{
    // The same test as in kindIndex, so a value other than "0" posts as the second kind, just as
    // it is shown. A receipt with "1" posts OtherReceiptLentReturned.
    const bool firstKind = masterText(kKind) == u"0";
    posting::StockEffect effect;
    if (m_which == OtherStock::Receipt)
        effect =
            firstKind ? posting::StockEffect::OtherReceiptBorrowing : posting::StockEffect::OtherReceiptLentReturned;
    else
        effect = firstKind ? posting::StockEffect::OtherIssueLending : posting::StockEffect::OtherIssueBorrowedReturn;
    // The effect depends on document and kind alone; `direction` is passed through, so both
    // directions work on the same effect.
    postStock(effect, direction, row, false);
}

} // namespace inventory
