#include "purchasing_sales/peer_quotation.h"

#include "foundation/data_module.h"
#include "foundation/db/db_error.h"
#include "foundation/ini_file.h"
#include "foundation/operator_context.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/program_folder.h"
#include "foundation/rights.h"

using foundation::DataSet;
using foundation::DbError;

namespace purchasing_sales {

namespace {

const QString kSection = QStringLiteral("BJD");

} // namespace

PeerQuotationModel::PeerQuotationModel(QObject* parent) : DocumentModel(quotationKind(), parent)
{
    // Connected after the base: a typed rate has been applied to its line when this runs.
    connect(&lines(), &DataSet::valueChanged, this, &PeerQuotationModel::onLineFieldChanged);
    connect(this, &DocumentModel::currentLineChanged, this, &PeerQuotationModel::DBEdit_SPBMChange);
    connect(this, &DocumentModel::documentLoaded, this, &PeerQuotationModel::DBEdit_SPBMChange);
}

DocumentKind PeerQuotationModel::quotationKind()
{
    DocumentKind kind;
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
    DocumentModel::FormCreate();
    settlementMethods().clear();
    m_newLineTaxRate = context().defaultTaxRate;
}

void PeerQuotationModel::PartnerStep(const QString& text, bool typed)
{
    if (!isOpen() || text.isEmpty())
        return;
    QString sql = QStringLiteral("select * from BM_WLDW where BM=:bm");
    foundation::Params params = {{"bm", text}};
    if (typed) {
        sql += QStringLiteral(" or ") + db().dialect().like(QStringLiteral("JP"), QStringLiteral(":p"));
        params << foundation::Param("p",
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
        if (!typed)
            return;
        warn(QStringLiteral("无符合条件的客户！"));
        requestFocus(QStringLiteral("DWBM"));
        row = -1;
    } else if (found.rowCount() > 1) {
        const std::optional<int> chosen = foundation::pickers().ChoosePartnerFromList(found);
        if (chosen && *chosen >= 0 && *chosen < found.rowCount())
            row = *chosen;
        else if (typed)
            requestFocus(QStringLiteral("DWBM"));
    }
    setMaster(QStringLiteral("DWBM"), row >= 0 ? found.value(row, QStringLiteral("BM")) : QVariant(QString()));
    setMaster(QStringLiteral("DWMC"), row >= 0 ? found.value(row, QStringLiteral("MC")) : QVariant(QString()));
    const QString contact = row >= 0 ? found.value(row, QStringLiteral("LLR")).toString() : QString();
    setHandler(contact.isEmpty() ? context().operatorCode : contact);
    emit documentLoaded();
}

void PeerQuotationModel::noProductFound(const QString&, LookUpMode mode)
{
    warn(QStringLiteral("无符合条件的商品！"));
    if (mode == LookUpMode::Typed)
        emit backToProductCell();
}

void PeerQuotationModel::fillLinePrices(int row, const DataSet& product)
{
    setLine(row, QStringLiteral("RT"), m_newLineTaxRate > 0 ? QVariant(m_newLineTaxRate) : QVariant());
    setLine(row, QStringLiteral("ZK"), wholeDiscount());
    double price = product.value(0, QStringLiteral("GZJ")).toDouble();
    if (price == 0)
        price = product.value(0, QStringLiteral("JJ")).toDouble();
    setRecalculating(true);
    assignLine(row, enteredPriceColumn(), price);
    DBEdit_SPBMChange();
}

void PeerQuotationModel::onLineFieldChanged(int row, int field)
{
    // Fills and copies run with recalculation off; only what the clerk types counts.
    if (!recalculating() || !isOpen())
        return;
    const QString name = lines().fieldNames().value(field).toUpper();
    if (name == u"RT")
        m_newLineTaxRate = lineNumber(row, QStringLiteral("RT"));
    else if (name == u"SPBM" && row == currentLine())
        DBEdit_SPBMChange();
}

void PeerQuotationModel::DBEdit_SPBMChange()
{
    m_history.clear();
    const int row = currentLine();
    const QString peer = masterText(QStringLiteral("DWBM"));
    const QString product = isOpen() && row >= 0 && row < lines().rowCount()
                                ? lines().value(row, QStringLiteral("SPBM")).toString()
                                : QString();
    if (!peer.isEmpty() && !product.isEmpty()) {
        try {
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

void PeerQuotationModel::DBGridEh1ColExit()
{
    const int row = currentLine();
    if (editable() && row >= 0 && row < lines().rowCount() &&
        lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
        ProductButtonClick();
}

void PeerQuotationModel::tbCKClick()
{
    if (!editable())
        return;
    if (masterText(QStringLiteral("CKBM")).isEmpty()) {
        warn(QStringLiteral("请先填写[仓库]！"));
        requestFocus(QStringLiteral("CKBM"));
        return;
    }
    const std::optional<QString> chosen = chooseSourceDocument(kind().caption, QStringLiteral("BJD_ZB"));
    if (!chosen)
        return;
    try {
        DataSet source;
        source.open(db(), QStringLiteral("select * from BJD_MX where ID=:id order by XH"), {{"id", *chosen}});
        setRecalculating(false);
        // The quoted figures are kept exactly: copied, not recomputed.
        for (int i = 0; i < source.rowCount(); ++i) {
            const int row = appendLine();
            for (const char* field : {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "SL", "YJ", "YJ_HS", "ZK",
                                      "DJ", "DJ_HS", "JE", "RT", "SE", "HJ", "BZ"})
                setLine(row, QString::fromLatin1(field), source.value(i, QString::fromLatin1(field)));
        }
    } catch (const DbError& e) {
        warn(e.message());
    }
    setCurrentLine(0);
    setRecalculating(true);
    Calculate();
    emit documentLoaded();
}

void PeerQuotationModel::btOKClick()
{
    if (!isOpen() || isApproved() || !Save(true))
        return;
    if (foundation::LacksDocumentRight(kind().code, QStringLiteral("OK")))
        return;
    WriteKC(inventory::StockDirection::Approve);
}

void PeerQuotationModel::tbBHClick(const ShowReplenishmentRequest& show)
{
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
