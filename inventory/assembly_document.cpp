#include "inventory/assembly_document.h"

#include "foundation/db/db_error.h"
#include "foundation/form_routines.h"
#include "foundation/numeric_input.h"
#include "foundation/operator_context.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/rounding.h"

#include <QLocale>

using foundation::DataSet;
using foundation::DbError;
using purchasing_sales::LookUpMode;

namespace inventory {

namespace {

const QString kSL = QStringLiteral("SL");
const QString kDJ = QStringLiteral("DJ");
const QString kJE = QStringLiteral("JE");
const QString kFee = QStringLiteral("FY");
const QString kFeePerKit = QStringLiteral("ASS_FY");
const QString kSPBM = QStringLiteral("SPBM");
const QString kSPMC = QStringLiteral("SPMC");
constexpr const char* kAttributes[] = {"SX01", "SX02", "SX03", "SX04", "JLDW"};

} // namespace

AssemblyDocumentModel::AssemblyDocumentModel(QObject* parent)
    : StockDocumentModel(assemblyKind(), LineFlow::Out, parent)
{
    connect(&master(), &DataSet::valueChanged, this, &AssemblyDocumentModel::onMasterValueChanged);
}

purchasing_sales::DocumentKind AssemblyDocumentModel::assemblyKind()
{
    purchasing_sales::DocumentKind kind;
    kind.code = QStringLiteral("ASS");
    kind.caption = QStringLiteral("组装单");
    kind.numberingCode = QStringLiteral("ZZD");
    kind.hasPartner = false;
    kind.hasSettlement = false;
    kind.quantityLabel = QStringLiteral("数量(必须大于零)");
    kind.positiveQuantityOnly = true;
    kind.costColumns = QStringLiteral("[DJ][JE]");
    return kind;
}

bool AssemblyDocumentModel::setMasterText(const QString& field, const QString& text)
{
    const QString name = field.toUpper();
    if (name == kSPBM) {
        SQL_ZBSPBMSetText(text);
        return true;
    }
    if (name != kSL && name != kFee)
        return StockDocumentModel::setMasterText(field, text);
    if (!editable())
        return false;
    foundation::NumericField numeric;
    numeric.name = name;
    numeric.decimals = 2;
    numeric.label = name == kSL ? QStringLiteral("组装数量") : QStringLiteral("组装费用");
    if (foundation::IsInvalidNumericText(numeric, text))
        return false;
    m_filling = true;
    setMaster(name, text.isEmpty() ? QVariant() : QVariant(text.trimmed().toDouble()));
    m_filling = false;
    // Typing counts as a change even when the value stays.
    if (name == kSL)
        SQL_ZBSLChange();
    else
        Calculate();
    return true;
}

void AssemblyDocumentModel::onMasterValueChanged(int, int field)
{
    if (m_filling || !editable())
        return;
    const QString name = master().fieldNames().value(field).toUpper();
    if (name == kSL)
        SQL_ZBSLChange();
    else if (name == kFee)
        Calculate();
}

void AssemblyDocumentModel::SQL_ZBSPBMSetText(const QString& text)
{
    if (!text.isEmpty())
        enterKit(text, LookUpMode::Typed);
}

void AssemblyDocumentModel::btTSClick()
{
    if (!editable())
        return;
    foundation::ProductPickerOptions options;
    options.singleChoice = true;
    const std::optional<QStringList> chosen = foundation::pickers().ChooseProducts(options);
    if (chosen && !chosen->isEmpty())
        enterKit(chosen->first(), LookUpMode::ByCode);
}

void AssemblyDocumentModel::enterKit(const QString& text, LookUpMode mode)
{
    if (!editable() || needsWarehouse())
        return;
    DataSet products;
    try {
        // Any enabled product can be a kit: it is assembled, not taken from stock.
        DocumentModel::openProductQuery(products, text, mode);
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    if (products.rowCount() == 0) {
        warn(QStringLiteral("无符合条件的商品！"));
        requestFocus(kSPBM);
        return;
    }
    int chosen = 0;
    if (products.rowCount() > 1) {
        const std::optional<int> picked = foundation::pickers().ChooseProductFromList(products, QString());
        if (!picked || *picked < 0 || *picked >= products.rowCount()) {
            requestFocus(kSPBM);
            return;
        }
        chosen = *picked;
    }
    m_filling = true;
    setMaster(kSPBM, products.value(chosen, QStringLiteral("BM")));
    setMaster(kSPMC, products.value(chosen, QStringLiteral("MC")));
    for (const char* field : kAttributes)
        setMaster(QString::fromLatin1(field), products.value(chosen, QString::fromLatin1(field)));
    setMaster(kFeePerKit, products.value(chosen, kFee).toDouble());
    setMaster(kSL, 1.0);
    m_filling = false;
    SQL_ZBSLChange();
}

void AssemblyDocumentModel::SQL_ZBSLChange()
{
    if (!editable())
        return;
    m_filling = true;
    setMaster(kFee,
              foundation::RoundDecimals(2, QStringLiteral("组装费用"), masterNumber(kSL) * masterNumber(kFeePerKit)));
    m_filling = false;
    FillValue();
}

void AssemblyDocumentModel::FillValue()
{
    if (!editable())
        return;
    const bool recalculation = recalculating();
    setRecalculating(false);
    m_filling = true;
    for (int row = lines().rowCount() - 1; row >= 0; --row)
        lines().remove(row);
    const double kits = masterNumber(kSL);
    int filled = 0;
    bool failed = false;
    try {
        DataSet components;
        components.open(db(), QStringLiteral("select * from SP_ASS where SPBM=:bm"), {{"bm", masterText(kSPBM)}});
        filled = components.rowCount();
        for (int i = 0; i < components.rowCount(); ++i) {
            const QString product = components.value(i, QStringLiteral("ASS_SPBM")).toString();
            // A component without stock row, or at cost 0, is costed at its purchase price.
            double cost = warehouseCost(stockWarehouse(), product);
            if (cost == 0)
                cost = db().scalar(QStringLiteral("select JJ from BM_SP where BM=:bm"), {{"bm", product}}).toDouble();
            const int row = appendLine();
            setLine(row, kSPBM, product);
            setLine(row, kSPMC, components.value(i, kSPMC));
            for (const char* field : kAttributes)
                setLine(row, QString::fromLatin1(field), components.value(i, QString::fromLatin1(field)));
            const double quantity = components.value(i, QStringLiteral("ASS_NUM")).toDouble() * kits;
            setLine(row, kSL, quantity);
            setLine(row, kDJ, cost);
            setLine(row, kJE, foundation::RoundDecimals(2, QStringLiteral("金额"), cost * quantity));
        }
    } catch (const DbError& e) {
        warn(e.message());
        failed = true;
    }
    m_filling = false;
    setRecalculating(recalculation);
    setCurrentLine(0);
    Calculate();
    emit documentLoaded();
    if (filled == 0 && !failed)
        warn(QStringLiteral("该商品无组装信息！"));
}

void AssemblyDocumentModel::Calculate()
{
    if (!isOpen())
        return;
    double components = 0;
    for (int row = 0; row < lines().rowCount(); ++row)
        components += lineNumber(row, kJE);
    if (editable()) {
        const double amount =
            foundation::RoundMoney(QStringLiteral("组装商品成本(组装费用+组装金额)"), masterNumber(kFee) + components);
        m_filling = true;
        setMaster(kJE, amount);
        const double kits = masterNumber(kSL);
        if (kits != 0)
            setMaster(kDJ,
                      foundation::RoundDecimals(context().priceDecimals, QStringLiteral("组装单价"), amount / kits));
        m_filling = false;
    }
    m_assemblyFooters.clear();
    m_assemblyFooters.insert(kJE, foundation::FormatAmount(12, 2, false, components));
    emit totalsChanged();
}

QString AssemblyDocumentModel::tbZZClick() const
{
    return isOpen() ? masterText(kSPBM) : QString();
}

bool AssemblyDocumentModel::CheckZB()
{
    if (!StockDocumentModel::CheckZB())
        return false;
    if (!wholeProductFilled(QStringLiteral("还没有填写[组装商品]呢！"), QStringLiteral("[组装数量]不正错！")))
        return false;
    return true;
}

bool AssemblyDocumentModel::CheckMX()
{
    for (int row = lines().rowCount() - 1; row >= 0; --row)
        if (lines().value(row, kSPBM).toString().isEmpty())
            lines().remove(row);
    if (lines().rowCount() == 0) {
        warn(QStringLiteral("还没有填写组装商品明细呢！"));
        requestFocus(purchasing_sales::kFocusGrid);
        return false;
    }
    return StockDocumentModel::CheckMX();
}

void AssemblyDocumentModel::beginPosting(StockDirection direction)
{
    StockDocumentModel::beginPosting(direction);
    StockLineValues kit;
    kit.quantity = masterNumber(kSL);
    kit.amount = masterNumber(kJE);
    if (const std::optional<QString> notice = PostStockEffect(db(), StockEffect::AssemblyMaster, direction,
                                                              stockWarehouse(), masterText(kSPBM), kit, stockOptions()))
        m_postingNotices << *notice;
}

void AssemblyDocumentModel::postLine(int row, StockDirection direction)
{
    postStock(StockEffect::AssemblyLine, direction, row, false);
}

std::optional<QString> AssemblyDocumentModel::frReport1GetValue(const QString& variable) const
{
    if (variable.compare(u"SP", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const auto& captions = context().attributeCaptions;
    return QStringLiteral("商品编码：") + masterText(kSPBM) + QStringLiteral("；商品名称：") + masterText(kSPMC) +
           QStringLiteral("；") + captions[0] + QStringLiteral("：") + masterText(QStringLiteral("SX01")) +
           QStringLiteral("；") + captions[1] + QStringLiteral("：") + masterText(QStringLiteral("SX02")) +
           QStringLiteral("；组装数量：") + QString::number(masterNumber(kSL), 'f', QLocale::FloatingPointShortest);
}

// ------------------------------------------------------------------------------------------------
// The definition dialog

AssemblyDefinitionModel::AssemblyDefinitionModel(QObject* parent)
    : ProductDefinitionModel(QStringLiteral("SP_ASS"), QStringLiteral("ASS_SPBM"), QStringLiteral("ASS_NUM"),
                             QStringLiteral("商品组装定义"), parent)
{
}

double AssemblyDefinitionModel::fee() const
{
    return productRow().rowCount() > 0 ? productRow().value(0, kFee).toDouble() : 0.0;
}

void AssemblyDefinitionModel::setFee(double fee)
{
    if (productRow().rowCount() > 0)
        productRow().setValue(0, kFee, fee);
}

void AssemblyDefinitionModel::writeProduct()
{
    db().execute(QStringLiteral("update BM_SP set FY=:fy where BM=:bm"),
                 {{"fy", foundation::roundToDecimals(2, fee())}, {"bm", product()}});
}

} // namespace inventory
