/*
 * Adapts the general purchase document to price quotations for a peer, without settlement and with
 * quantities above zero only. The constructor hands quotationKind() to the base and connects the
 * signals that keep the price history in step with partner, product and current line. New lines
 * take their tax rate from a remembered value, which starts at the default and follows what the
 * clerk types. The number of the last replenishment request lives in the ini file, not in the
 * document.
 */
#include "purchasing_sales/peer_quotation.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/db_error.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

using foundation::DataSet;
using foundation::DbError;

namespace purchasing_sales {

namespace {

const QString kSection = QStringLiteral("BJD");

} // namespace

PeerQuotationModel::PeerQuotationModel(QObject* parent) : PurchaseDocumentModel(quotationKind(), parent)
{
    // Connected after the base: a typed rate has been applied to its line when this runs.
    connect(&lines(), &DataSet::valueChanged, this, &PeerQuotationModel::onLineFieldChanged);
    // Another line may mean another product, and a loaded document another partner, so both
    // signals reload the history.
    connect(this, &documents::DocumentModel::currentLineChanged, this, &PeerQuotationModel::refreshPriceHistory);
    connect(this, &documents::DocumentModel::documentLoaded, this, &PeerQuotationModel::refreshPriceHistory);
}

documents::DocumentKind PeerQuotationModel::quotationKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("BJD");
    kind.caption = QStringLiteral("同行报价单");
    kind.partnerLabel = QStringLiteral("客户");
    kind.partnerPicker = QStringLiteral("GHS");
    kind.hasSettlement = false;
    kind.quantityLabel = QStringLiteral("数量(必须大于零)");
    kind.positiveQuantityOnly = true;
    kind.createsDefaultPartner = false;
    return kind;
}

void PeerQuotationModel::FormCreate()
{
    PurchaseDocumentModel::FormCreate();
    // Done after the base has run, so that whatever it put into the list is gone.
    settlementMethods().clear();
    m_newLineTaxRate = context().defaultTaxRate;
}

void PeerQuotationModel::PartnerStep(const QString& text, bool typed)
{
    if (isOpen() && !text.isEmpty())
        plainPartnerStep(text, typed, false);
}

void PeerQuotationModel::noProductFound(const QString&, documents::LookUpMode mode)
{
    warn(QStringLiteral("无符合条件的商品！"));
    if (mode == documents::LookUpMode::Typed)
        emit backToProductCell();
}

void PeerQuotationModel::fillLinePrices(int row, const DataSet& product)
{
    // A rate of 0 or less is stored as null, leaving the cell blank instead of showing a zero.
    setLine(row, QStringLiteral("RT"), m_newLineTaxRate > 0 ? QVariant(m_newLineTaxRate) : QVariant());
    setLine(row, QStringLiteral("ZK"), wholeDiscount());
    // Rate and discount are in place before recalculation is switched on, so the price assigned
    // next is worked out with them.
    setRecalculating(true);
    assignLine(row, enteredPriceColumn(), purchasePrice(product));
    // Called directly, because onLineFieldChanged ignores a product code that is filled in while
    // recalculation is off.
    refreshPriceHistory();
}

void PeerQuotationModel::onLineFieldChanged(int row, int field)
{
    // Fills and copies run with recalculation off; only what the clerk types counts.
    if (!recalculating() || !isOpen())
        return;
    // An index out of range yields an empty name, which matches neither case.
    const QString name = lines().fieldNames().value(field).toUpper();
    // The typed rate carries over to products filled in later: after 13 is typed in one line, the
    // next product starts with 13.
    if (name == u"RT")
        m_newLineTaxRate = lineNumber(row, QStringLiteral("RT"));
    else if (name == u"SPBM" && row == currentLine())
        refreshPriceHistory();
}

void PeerQuotationModel::refreshPriceHistory()
{
    // Cleared before the tests, so a missing partner or product, or a failed query, leaves no rows
    // of the previous product. The signal at the end is sent in each of these cases, so that the
    // view follows.
    m_history.clear();
    const QString peer = masterText(QStringLiteral("DWBM"));
    const QString product = currentProduct();
    if (!peer.isEmpty() && !product.isEmpty()) {
        try {
            // Sorted by price, lowest first, and among equal prices by newest date.
            m_history.open(db(),
                           QStringLiteral("select Z.RQ,Z.ID,M.SL,M.DJ,M.JE,M.SE,M.HJ,M.BZ from BJD_ZB Z,BJD_MX M "
                                          "where Z.ID=M.ID and Z.DWBM=:DWBM and M.SPBM=:SPBM "
                                          "order by M.DJ,Z.RQ desc,M.ID desc"),
                           {{"DWBM", peer}, {"SPBM", product}});
        } catch (const DbError& e) {
            warn(e.message());
        }
    }
    emit priceHistoryChanged();
}

void PeerQuotationModel::leaveProductColumn()
{
    // The row is checked against the line count because there may be no current line; the picker
    // opens only while the product code is still empty.
    const int row = currentLine();
    if (editable() && row >= 0 && row < lines().rowCount() &&
        lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
        chooseProducts();
}

void PeerQuotationModel::copyFromQuotation()
{
    if (!editable() || needsWarehouse())
        return;
    // A cancelled choice leaves the quotation unchanged.
    const std::optional<QString> chosen = chooseSourceDocument(kind().caption, QStringLiteral("BJD_ZB"));
    if (!chosen)
        return;
    // The quoted figures are kept exactly: copied, not recomputed.
    copySourceLines(QStringLiteral("BJD_MX"), *chosen, CopyTarget::NewLine,
                    {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "SL", "YJ", "YJ_HS", "ZK", "DJ", "DJ_HS",
                     "JE", "RT", "SE", "HJ", "BZ"});
}

void PeerQuotationModel::approve()
{
    saveAndApprove();
}

void PeerQuotationModel::openReplenishmentRequest(const ShowReplenishmentRequest& show)
{
    // The stored number is passed in as the starting point, and the number the window returns
    // replaces it for next time. An empty function leaves the stored number alone.
    if (show)
        setLastReplenishmentRequest(show(lastReplenishmentRequest(), QString()));
}

QString PeerQuotationModel::lastReplenishmentRequest()
{
    return foundation::defaultIni().readString(kSection, QStringLiteral("ID_BHD"));
}

void PeerQuotationModel::setLastReplenishmentRequest(const QString& number)
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeString(kSection, QStringLiteral("ID_BHD"), number);
    ini.save();
}

} // namespace purchasing_sales
