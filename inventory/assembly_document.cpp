/*
 * Turns the choice of a kit and a kit quantity into a complete assembly document. Picking the kit
 * stores its fee per kit and a quantity of 1; each quantity change then recomputes the fee,
 * rebuilds the component lines from SP_ASS and ends in the master totals. Master fields are both
 * the input and the output of these steps, so m_filling is raised around the model's own writes to
 * keep onMasterValueChanged from starting the chain again. The definition dialog's model at the
 * end edits the fee per kit that the documents read from the product.
 */
#include "inventory/assembly_document.h"

#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/operator_context.h"

using documents::LookUpMode;
using foundation::DataSet;
using foundation::DbError;

namespace inventory {

namespace {

const QString kSL = QStringLiteral("SL");
const QString kDJ = QStringLiteral("DJ");
const QString kJE = QStringLiteral("JE");
const QString kFee = QStringLiteral("FY");
const QString kFeePerKit = QStringLiteral("ASS_FY");
const QString kSPBM = QStringLiteral("SPBM");

} // namespace

AssemblyDocumentModel::AssemblyDocumentModel(QObject* parent)
    : WholeProductDocumentModel(assemblyKind(), posting::StockEffect::AssemblyMaster,
                                posting::StockEffect::AssemblyLine, QStringLiteral("组装数量"), parent)
{
    // Catches changes to the quantity or fee that reach the master without passing through
    // setMasterText.
    connect(&master(), &DataSet::valueChanged, this, &AssemblyDocumentModel::onMasterValueChanged);
}

documents::DocumentKind AssemblyDocumentModel::assemblyKind()
{
    documents::DocumentKind kind;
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

// Returns true for the kit code even when the look-up enters nothing; for quantity and fee, false
// means the document is not editable or the text was refused, and the master is unchanged.
bool AssemblyDocumentModel::setMasterText(const QString& field, const QString& text)
{
    const QString name = field.toUpper();
    if (name == kSPBM) {
        SQL_ZBSPBMSetText(text);
        return true;
    }
    if (name != kSL && name != kFee)
        return WholeProductDocumentModel::setMasterText(field, text);
    if (!editable())
        return false;
    foundation::NumericField numeric;
    numeric.name = name;
    numeric.decimals = 2;
    numeric.label = name == kSL ? QStringLiteral("组装数量") : QStringLiteral("组装费用");
    if (foundation::IsInvalidNumericText(numeric, text))
        return false;
    // Without the flag the write would also run onMasterValueChanged, and the lines would be
    // rebuilt twice for one entry.
    m_filling = true;
    // Empty text is stored as null, which is different from a typed 0.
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

void AssemblyDocumentModel::choosePartner()
{
    if (!editable())
        return;
    foundation::ProductPickerOptions options;
    options.singleChoice = true;
    const std::optional<QStringList> chosen = foundation::pickers().ChooseProducts(options);
    if (chosen && !chosen->isEmpty())
        enterKit(chosen->first(), LookUpMode::ByCode);
}

// Shared by typing and picking; only the look-up mode differs. It stops without touching the fee
// or quantity when the document is not editable, the stock warehouse is still needed, or no
// product was taken.
void AssemblyDocumentModel::enterKit(const QString& text, LookUpMode mode)
{
    if (!editable() || needsStockWarehouse())
        return;
    DataSet products;
    const std::optional<int> chosen = takeWholeProduct(products, text, mode, WholeSource::AnyProduct, true);
    if (!chosen)
        return;
    // Both writes are made under the flag so that the single call below rebuilds the lines once,
    // with the fee per kit and the quantity already in place.
    m_filling = true;
    setMaster(kFeePerKit, products.value(*chosen, kFee).toDouble());
    setMaster(kSL, 1.0);
    m_filling = false;
    SQL_ZBSLChange();
}

// A new quantity replaces both the fee and the lines, so a fee or components changed by hand are
// lost. With a fee of 12.50 per kit and 3 kits, the fee becomes 37.50. A change of the fee alone
// goes to Calculate and keeps the lines.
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
    // Recalculation is switched off while the lines are written one value at a time, and the
    // earlier setting is put back afterwards, since the caller may have had it off already.
    const bool recalculation = recalculating();
    setRecalculating(false);
    m_filling = true;
    removeLines();
    const double kits = masterNumber(kSL);
    // Counted apart from failures, so that the message about a missing definition does not follow
    // a database error that was already shown.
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
            copyPart(row, components, i, QStringLiteral("ASS_SPBM"));
            // The definition holds quantities per kit. With 2 per kit, 3 kits and a cost of 4.25,
            // the line gets quantity 6 and amount 25.50.
            const double quantity = components.value(i, QStringLiteral("ASS_NUM")).toDouble() * kits;
            setLine(row, kSL, quantity);
            setLine(row, kDJ, cost);
            setLine(row, kJE, foundation::RoundDecimals(2, QStringLiteral("金额"), cost * quantity));
        }
    } catch (const DbError& e) {
        warn(e.message());
        failed = true;
    }
    // Reached after a database error as well, so the flags are restored and the totals match
    // whatever lines were added before it.
    m_filling = false;
    setRecalculating(recalculation);
    setCurrentLine(0);
    Calculate();
    emit documentLoaded();
    if (filled == 0 && !failed)
        warn(QStringLiteral("该商品无组装信息！"));
}

// Component amounts of 25.50 and a fee of 37.50 give a kit amount of 63.00, and with 3 kits a unit
// cost of 21.00. A document that is open but not editable keeps its stored master totals, and only
// the footer is computed.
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
        // With a quantity of 0 there is nothing to divide by, and the unit cost keeps its previous
        // value.
        if (kits != 0)
            setMaster(kDJ,
                      foundation::RoundDecimals(context().priceDecimals, QStringLiteral("组装单价"), amount / kits));
        m_filling = false;
    }
    setFooters({{kJE, foundation::FormatAmount(12, 2, false, components)}});
}

bool AssemblyDocumentModel::CheckZB()
{
    return checkWholeMaster(QStringLiteral("还没有填写[组装商品]呢！"), QStringLiteral("[组装数量]不正错！"));
}

bool AssemblyDocumentModel::CheckMX()
{
    // Runs from the last row to the first, so removing a row does not shift those still to be
    // checked. The emptiness test comes after it, because a document made up of blank rows counts
    // as having no lines.
    for (int row = lines().rowCount() - 1; row >= 0; --row)
        if (lines().value(row, kSPBM).toString().isEmpty())
            lines().remove(row);
    if (lines().rowCount() == 0) {
        warn(QStringLiteral("还没有填写组装商品明细呢！"));
        requestFocus(documents::kFocusGrid);
        return false;
    }
    return WholeProductDocumentModel::CheckMX();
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

// The value is held in the product row as given; rounding to two decimals happens when
// writeProduct stores it.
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
