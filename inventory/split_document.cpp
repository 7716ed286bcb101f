/*
 * Breaks a whole product into parts by a stored definition and shares its cost among them.
 * Choosing the product sets quantity, cost price and amount on the master, then FillValue builds
 * the lines from `SP_SPLIT`; a later quantity change goes through SQL_ZBSLChange, and both end in
 * Calculate, which moves the rounding remainder onto the current line. `m_filling` marks the
 * model's own writes: it opens appendLine and silences the master's change handler.
 * CounterSplitModel runs the same steps from a sale line, and the definition models edit the rows
 * the split reads.
 */
#include "inventory/split_document.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/display/hot_keys.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

#include <cmath>

using documents::LookUpMode;
using foundation::DataSet;
using foundation::DbError;

namespace inventory {

namespace {

const QString kSL = QStringLiteral("SL");
const QString kDJ = QStringLiteral("DJ");
const QString kJE = QStringLiteral("JE");
const QString kSPBM = QStringLiteral("SPBM");
const QString kSPMC = QStringLiteral("SPMC");
// `CBBL` is a part's share of the whole's amount in percent, `SPLIT_NUM` the quantity of the part
// that one whole yields.
const QString kShare = QStringLiteral("CBBL");
const QString kPerWhole = QStringLiteral("SPLIT_NUM");
// The fields a definition row copies from the product of its part and stores beside its code.
constexpr const char* kAttributes[] = {"SX01", "SX02", "SX03", "SX04", "JLDW"};
// Amounts are kept to the 4 decimals of their columns; only the balancing computes past them.
constexpr int kStoredDecimals = 4;

} // namespace

// ------------------------------------------------------------------------------------------------
// The split

SplitDocumentModel::SplitDocumentModel(QObject* parent) : SplitDocumentModel(splitKind(), false, parent) {}

SplitDocumentModel::SplitDocumentModel(documents::DocumentKind kind, bool counter, QObject* parent)
    : WholeProductDocumentModel(std::move(kind), posting::StockEffect::SplitMaster, posting::StockEffect::SplitLine,
                                QStringLiteral("拆零数量"), parent),
      m_counter(counter)
{
    // Catches quantity changes that reach the master without passing through SQL_ZBSLSetText.
    connect(&master(), &DataSet::valueChanged, this, &SplitDocumentModel::onMasterValueChanged);
}

documents::DocumentKind SplitDocumentModel::splitKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("CLD");
    kind.caption = QStringLiteral("拆零单");
    kind.hasPartner = false;
    kind.hasSettlement = false;
    kind.costColumns = QStringLiteral("[DJ][JE]");
    return kind;
}

int SplitDocumentModel::appendLine()
{
    // Lines come from the definition, so outside a fill this answers -1 and adds nothing; a caller
    // must be ready for that. FillValue calls the base method directly.
    return m_filling ? documents::ProductDocumentModel::appendLine() : -1;
}

bool SplitDocumentModel::deleteLine(int)
{
    // Single lines cannot go, because together they carry the whole's amount. A new fill clears
    // them all through removeLines.
    return false;
}

bool SplitDocumentModel::FillSP(const QString&, LookUpMode)
{
    // Products are not looked up into lines here; the one product the clerk chooses goes to the
    // master through enterWholeProduct.
    return false;
}

bool SplitDocumentModel::setMasterText(const QString& field, const QString& text)
{
    // Upper-cased so that the case of the field name does not matter. Product and quantity have
    // handlers of their own because a change to either rebuilds or recomputes the lines.
    const QString name = field.toUpper();
    if (name == kSPBM) {
        SQL_ZBSPBMSetText(text);
        // True means the text was dealt with, not that a product was found: an empty text or a
        // look-up without a match returns true as well.
        return true;
    }
    if (name == kSL)
        return SQL_ZBSLSetText(text);
    return WholeProductDocumentModel::setMasterText(field, text);
}

void SplitDocumentModel::SQL_ZBSPBMSetText(const QString& text)
{
    if (!text.isEmpty())
        enterWholeProduct(text, LookUpMode::Typed);
}

void SplitDocumentModel::choosePartner()
{
    // The counter split skips the warehouse check, as its warehouse was handed over from the sale.
    if (!editable() || (!m_counter && needsStockWarehouse()))
        return;
    foundation::StockPickerOptions options;
    options.warehouse = stockWarehouse();
    options.singleChoice = true;
    const std::optional<QStringList> chosen = foundation::pickers().ChooseStockProducts(options);
    if (chosen && !chosen->isEmpty())
        enterWholeProduct(chosen->first(), LookUpMode::ByCode);
}

void SplitDocumentModel::enterWholeProduct(const QString& text, LookUpMode mode)
{
    if (!editable() || (!m_counter && needsStockWarehouse()))
        return;
    // The old lines go before the look-up, so a cancelled or failed one leaves no parts of the
    // former product behind. CheckMX then refuses the document until a product has been split.
    m_filling = true;
    removeLines();
    m_filling = false;
    setCurrentLine(0);
    emit documentLoaded();

    DataSet products;
    // At the counter the focus stays where it is when nothing matches.
    const std::optional<int> chosen = takeWholeProduct(products, text, mode, WholeSource::Stock, !m_counter);
    if (!chosen)
        return;
    const QString code = products.value(*chosen, QStringLiteral("BM")).toString();
    QVariant cost;
    try {
        // Available stock is what can be split, whatever the negative-stock setting lets the look-up list.
        cost = db().scalar(QStringLiteral("select CBJJ from KC_KCDTB where CKBM=:ck and SPBM=:sp and KYSL>0"),
                           {{"ck", stockWarehouse()}, {"sp", code}});
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    // No row with available stock, or a row without a cost price, ends the entry here, before
    // quantity, price or lines are set.
    if (!cost.isValid() || cost.isNull()) {
        emit documentLoaded();
        warn(QStringLiteral("该商品可用库存数量为零！"));
        requestFocus(kSPBM);
        return;
    }
    // Masks the quantity write, which would otherwise run SQL_ZBSLChange before price and amount
    // are in place. For one whole the amount equals the cost price, and FillValue needs that
    // amount, so it comes last.
    m_filling = true;
    setMaster(kSL, 1.0);
    setMaster(kDJ, cost.toDouble());
    setMaster(kJE, cost.toDouble());
    m_filling = false;
    FillValue();
}

void SplitDocumentModel::FillValue()
{
    if (!editable())
        return;
    // Recalculation is off while the lines are built because the amount comes first here and the
    // price is derived from it. The former setting is put back rather than simply switched on, as
    // a caller may have turned it off.
    const bool recalculation = recalculating();
    setRecalculating(false);
    m_filling = true;
    removeLines();
    DataSet parts;
    bool failed = false;
    try {
        parts.open(db(), QStringLiteral("select * from SP_SPLIT where SPBM=:bm"), {{"bm", masterText(kSPBM)}});
    } catch (const DbError& e) {
        warn(e.message());
        // Remembered so that the empty result is not reported a second time as a product without a
        // definition.
        failed = true;
    }
    const double wholeAmount = masterNumber(kJE);
    const int priceDecimals = context().priceDecimals;
    for (int i = 0; i < parts.rowCount(); ++i) {
        const int row = documents::ProductDocumentModel::appendLine();
        copyPart(row, parts, i, QStringLiteral("SPLIT_SPBM"));
        const double share = parts.value(i, kShare).toDouble();
        const double perWhole = parts.value(i, kPerWhole).toDouble();
        setLine(row, kShare, share);
        setLine(row, kPerWhole, perWhole);
        // Right for a master quantity of one, which enterWholeProduct sets before calling;
        // SQL_ZBSLChange scales it for other quantities.
        setLine(row, kSL, perWhole);
        // An amount of 10.00 with shares of 33.33, 33.33 and 33.34 gives 3.33 three times, 9.99 in
        // all; Calculate settles the missing 0.01.
        const double amount = foundation::RoundDecimals(2, QStringLiteral("金额"), share * wholeAmount / 100);
        setLine(row, kJE, amount);
        // A part with quantity 0 gets price 0 instead of a division by zero.
        setLine(row, kDJ,
                perWhole != 0 ? foundation::RoundDecimals(priceDecimals, QStringLiteral("单价"), amount / perWhole)
                              : 0.0);
    }
    m_filling = false;
    setRecalculating(recalculation);
    setCurrentLine(0);
    if (parts.rowCount() == 0) {
        // Sent before the warning so that the views already show the empty list while the message
        // is up. Calculate still runs on this path to reset the footers.
        emit documentLoaded();
        if (!failed)
            warn(QStringLiteral("该商品无拆零信息！"));
        requestFocus(kSPBM);
        Calculate();
        return;
    }
    // The rounding remainder goes to the first line, the current one.
    Calculate();
    emit documentLoaded();
}

bool SplitDocumentModel::SQL_ZBSLSetText(const QString& text)
{
    if (!editable())
        return false;
    foundation::NumericField field;
    field.name = kSL;
    field.decimals = 2;
    field.label = QStringLiteral("拆零数量");
    if (foundation::IsInvalidNumericText(field, text))
        return false;
    const double quantity = text.trimmed().toDouble();
    // Written as a negated comparison so that a value that is not a number is refused together
    // with zero and negatives.
    if (!(quantity > 0)) {
        warn(QStringLiteral("拆零数量必须大于零！"));
        return false;
    }
    // The mask keeps the change handler out, so the direct call below recomputes once, and also
    // when the same quantity is entered again.
    m_filling = true;
    setMaster(kSL, quantity);
    m_filling = false;
    SQL_ZBSLChange();
    return true;
}

void SplitDocumentModel::onMasterValueChanged(int, int field)
{
    // Without this test the model's own writes during a fill would start a recomputation in the
    // middle of it.
    if (m_filling || !editable())
        return;
    if (master().fieldNames().value(field).compare(kSL, Qt::CaseInsensitive) == 0)
        SQL_ZBSLChange();
}

void SplitDocumentModel::SQL_ZBSLChange()
{
    if (!editable())
        return;
    const double quantity = masterNumber(kSL);
    const foundation::OperatorContext& c = context();
    const bool recalculation = recalculating();
    setRecalculating(false);
    m_filling = true;
    // The whole's amount is rounded first and the shares are taken from the rounded figure, the
    // one Calculate balances against. With cost price 10.00, quantity 3, share 25 and `SPLIT_NUM`
    // 12, the whole is 30.00 and the line gets quantity 36 and amount 7.50; at two price decimals
    // its price is 0.21.
    const double wholeAmount = foundation::RoundDecimals(2, QStringLiteral("拆零金额"), masterNumber(kDJ) * quantity);
    setMaster(kJE, wholeAmount);
    for (int row = lines().rowCount() - 1; row >= 0; --row) {
        const double lineQuantity = foundation::RoundDecimals(c.quantityDecimals, QStringLiteral("数量"),
                                                              quantity * lineNumber(row, kPerWhole));
        const double amount =
            foundation::RoundDecimals(2, QStringLiteral("金额"), lineNumber(row, kShare) * wholeAmount / 100);
        setLine(row, kSL, lineQuantity);
        setLine(row, kJE, amount);
        // Rounding can bring a small quantity down to 0, in which case the price is 0 rather than
        // a division by zero.
        setLine(row, kDJ,
                lineQuantity != 0
                    ? foundation::RoundDecimals(c.priceDecimals, QStringLiteral("单价"), amount / lineQuantity)
                    : 0.0);
    }
    m_filling = false;
    setRecalculating(recalculation);
    // Calculate corrects the current line, so the first line has to be selected before it runs.
    setCurrentLine(0);
    Calculate();
    emit documentLoaded();
}

void SplitDocumentModel::Calculate()
{
    if (!isOpen())
        return;
    double quantity = 0;
    double amount = 0;
    for (int row = 0; row < lines().rowCount(); ++row) {
        quantity += lineNumber(row, kSL);
        amount += lineNumber(row, kJE);
    }
    const double wholeAmount = masterNumber(kJE);
    const int row = currentLine();
    const double difference = amount - wholeAmount;
    // Differences up to 1e-9 are floating-point noise and are left alone. Lines of 3.33, 3.33 and
    // 3.33 against 10.00 differ by -0.01, so the current line becomes 3.34. A document that is not
    // editable keeps its lines and just gets its footers.
    if (editable() && row >= 0 && row < lines().rowCount() && std::abs(difference) > 1e-9) {
        const bool recalculation = recalculating();
        setRecalculating(false);
        // Just the amount moves, with recalculation off; the line's price keeps the value derived
        // before the correction.
        setLine(row, kJE, foundation::roundToDecimals(kStoredDecimals, lineNumber(row, kJE) - difference));
        setRecalculating(recalculation);
    }
    // The quantity footer is the sum of the lines, while the amount footer shows the master's
    // amount, the figure the lines are balanced to.
    setFooters({{kSL, foundation::FormatAmount(12, context().quantityDecimals, false, quantity)},
                {kJE, foundation::FormatAmount(12, 2, false, wholeAmount)}});
}

bool SplitDocumentModel::CheckZB()
{
    if (!checkWholeMaster(QStringLiteral("还没有填写[拆零商品]呢！"), QStringLiteral("[拆零数量]不正确！")))
        return false;
    // The summary names the whole product, not the first part, and is written only after the
    // master has passed its check.
    foundation::SetDefaultSummary(kind().code, master(), masterText(kSPMC));
    return true;
}

bool SplitDocumentModel::CheckMX()
{
    // Also stops a product without a definition, for which FillValue leaves no lines.
    if (lines().rowCount() > 0)
        return true;
    warn(QStringLiteral("还没有填写拆零商品明细呢！"));
    return false;
}

// ------------------------------------------------------------------------------------------------
// The counter split

namespace {

documents::DocumentKind counterKind()
{
    documents::DocumentKind kind = SplitDocumentModel::splitKind();
    // The warehouse is the sale's, with no box of its own.
    kind.hasWarehouse = false;
    return kind;
}

} // namespace

CounterSplitModel::CounterSplitModel(const DataSet& saleLines, int saleLine, const DataSet& saleMaster, QObject* parent)
    : SplitDocumentModel(counterKind(), true, parent), m_saleLines(saleLines), m_saleLine(saleLine)
{
    // Read once at construction; without a master row the warehouse code and name stay empty.
    if (saleMaster.rowCount() > 0) {
        m_saleWarehouse = saleMaster.value(0, QStringLiteral("CKBM")).toString();
        m_saleWarehouseName = saleMaster.value(0, QStringLiteral("CKMC")).toString();
    }
    connect(this, &documents::DocumentModel::documentLoaded, this, &CounterSplitModel::onDocumentLoaded);
}

void CounterSplitModel::FormCreate()
{
    SplitDocumentModel::FormCreate();
    foundation::OpenHotKeys(QStringLiteral("CLD_POS"), hotKeys());
    // The window starts on a new document at once. The sale's warehouse was stored by the
    // constructor, so it is there for newDocumentDefaults.
    newDocument();
}

void CounterSplitModel::newDocumentDefaults()
{
    setMaster(QStringLiteral("CKBM"), m_saleWarehouse);
    setMaster(QStringLiteral("CKMC"), m_saleWarehouseName);
    // Sets the handler's code only; the name follows in onDocumentLoaded.
    setMaster(QStringLiteral("JBRBM"), context().operatorCode);
}

// Compares before writing, so the repeated load signals of a fill do not write the name again.
void CounterSplitModel::onDocumentLoaded()
{
    // The handler is the operator by name, not the employee row of the operator's code.
    if (isNew() && editable() && masterText(QStringLiteral("JBRMC")) != context().operatorName)
        setMaster(QStringLiteral("JBRMC"), context().operatorName);
}

// Starts the split with the product of the sale line, without any typing. If no new document is
// open, the line index is out of range or the line has no product, nothing happens and the clerk
// can enter a product.
void CounterSplitModel::FormActivate()
{
    if (!isOpen() || !isNew() || m_saleLine < 0 || m_saleLine >= m_saleLines.rowCount())
        return;
    const QString product = m_saleLines.value(m_saleLine, QStringLiteral("SPBM")).toString();
    if (product.isEmpty())
        return;
    // The focus is set before the look-up because enterWholeProduct moves it to the product field
    // when there is no available stock; the other order would undo that.
    requestFocus(kFocusApprove);
    enterWholeProduct(product, LookUpMode::ByCode);
}

void CounterSplitModel::takeResults()
{
    // Both codes are stored before the close request so that a listener can read them. The part is
    // taken from the first line and is empty when there are no lines.
    m_wholeProduct = masterText(QStringLiteral("SPBM"));
    m_partProduct = lines().rowCount() > 0 ? lines().value(0, QStringLiteral("SPBM")).toString() : QString();
    emit closeRequested();
}

void CounterSplitModel::approve()
{
    if (!isOpen() || isApproved())
        return;
    SplitDocumentModel::approve();
    // The base call returns nothing and may end without approving, so the state is tested
    // afterwards; the window stays open if nothing changed.
    if (isApproved())
        takeResults();
}

void CounterSplitModel::unapprove()
{
    if (!isApproved())
        return;
    SplitDocumentModel::unapprove();
    // A closed document is not approved either, so it must still be open for the un-approval to
    // count as done.
    if (isOpen() && !isApproved())
        takeResults();
}

// ------------------------------------------------------------------------------------------------
// The definition dialogs

ProductDefinitionModel::ProductDefinitionModel(QString table, QString partField, QString numberField, QString title,
                                               QObject* parent)
    : QObject(parent), m_table(std::move(table)), m_partField(std::move(partField)),
      m_numberField(std::move(numberField)), m_title(std::move(title))
{
}

foundation::Database& ProductDefinitionModel::db() const
{
    return foundation::dm().accountSet();
}

bool ProductDefinitionModel::CreateForProduct(const QString& product)
{
    return foundation::reportFailure(QStringLiteral("提示："), [&] { readProduct(product); }).ok();
}

void ProductDefinitionModel::readProduct(const QString& product)
{
    // Kept for later: checkRow writes this code into each row and save uses it to replace and
    // re-read them.
    m_product = product;
    m_productRow.setUpdateTable(QStringLiteral("BM_SP"), {QStringLiteral("BM")});
    m_productRow.open(db(), QStringLiteral("select BM,MC,JLDW,FY from BM_SP where BM=:bm"), {{"bm", product}});
    // A table name cannot be a bound parameter, so it is joined into the text; it comes from the
    // constructor, as `SP_SPLIT` does for the split. The product code is bound.
    m_rows.open(db(), QStringLiteral("select * from ") + m_table + QStringLiteral(" where SPBM=:bm"),
                {{"bm", product}});
}

QString ProductDefinitionModel::caption() const
{
    const bool found = m_productRow.rowCount() > 0;
    return m_title + QStringLiteral(" － 品名：") +
           (found ? m_productRow.value(0, QStringLiteral("MC")).toString() : QString()) + QStringLiteral(" 单位：") +
           (found ? m_productRow.value(0, QStringLiteral("JLDW")).toString() : QString());
}

int ProductDefinitionModel::appendRow()
{
    return m_rows.append();
}

void ProductDefinitionModel::deleteRow(int row)
{
    if (row >= 0 && row < m_rows.rowCount())
        m_rows.remove(row);
}

double ProductDefinitionModel::rowNumber(int row, const QString& field) const
{
    return m_rows.value(row, field).toDouble();
}

void ProductDefinitionModel::setRowText(int row, const QString& field, const QString& text)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    if (field.compare(m_partField, Qt::CaseInsensitive) == 0) {
        // A part is not stored as typed but looked up, and the match fills the row. Empty text
        // keeps the present part.
        if (!text.isEmpty())
            partLookUp(row, text, true);
        return;
    }
    foundation::NumericField numeric;
    numeric.name = field;
    numeric.decimals = 2;
    if (field.compare(m_numberField, Qt::CaseInsensitive) == 0)
        numeric.label = QStringLiteral("数量");
    else if (field.compare(kShare, Qt::CaseInsensitive) == 0)
        numeric.label = QStringLiteral("分摊成本比例(%)");
    else
        return;
    foundation::CheckNumericText(m_rows, row, numeric, text);
}

void ProductDefinitionModel::pickPart(int row)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    foundation::ProductPickerOptions options;
    options.singleChoice = true;
    const std::optional<QStringList> chosen = foundation::pickers().ChooseProducts(options);
    if (chosen && !chosen->isEmpty())
        partLookUp(row, chosen->first(), false);
}

// Finds products by exact code or by text anywhere in `JP`, enabled ones only. A single match is
// taken at once, several are offered for choice, and without a match or a choice the row stays as
// it was.
void ProductDefinitionModel::partLookUp(int row, const QString& text, bool typed)
{
    const foundation::Dialect& d = db().dialect();
    DataSet products;
    try {
        products.open(
            db(),
            QStringLiteral("select BM,MC,SX01,SX02,SX03,SX04,JLDW,PFJ,LSJ,HYJ from BM_SP where (BM=:SPBM or ") +
                d.like(QStringLiteral("JP"), QStringLiteral(":JP")) +
                QStringLiteral(") and QY_FLAG='T' order by LB,BM") + d.textOrder(),
            {{"SPBM", text},
             {"JP", QStringLiteral("%") + foundation::Dialect::escapeLike(text) + QStringLiteral("%")}});
    } catch (const DbError& e) {
        foundation::prompter().message(QStringLiteral("提示："), e.message(), foundation::MessageIcon::Warning);
        return;
    }
    if (products.rowCount() == 0) {
        foundation::prompter().message(QStringLiteral("提示："), QStringLiteral("无符合条件的商品！"),
                                       foundation::MessageIcon::Warning);
        // The focus goes back to the cell only for typed text; a part from the picker was not
        // entered there.
        if (typed)
            emit backToPartCell();
        return;
    }
    int chosen = 0;
    if (products.rowCount() > 1) {
        const std::optional<int> picked = foundation::pickers().ChooseProductFromList(products, QString());
        if (!picked || *picked < 0 || *picked >= products.rowCount())
            return;
        chosen = *picked;
    }
    m_rows.setValue(row, m_partField, products.value(chosen, QStringLiteral("BM")));
    m_rows.setValue(row, kSPMC, products.value(chosen, QStringLiteral("MC")));
    for (const char* field : kAttributes)
        m_rows.setValue(row, QString::fromLatin1(field), products.value(chosen, QString::fromLatin1(field)));
    // Replacing a part resets its quantity to 1, whatever stood there before. A share already
    // entered is kept.
    m_rows.setValue(row, m_numberField, 1.0);
}

// Names the first missing entry, part before quantity, and refuses a quantity of zero or below. A
// row that passes also gets the product's code in `SPBM`, which the insert relies on.
bool ProductDefinitionModel::checkRow(int row)
{
    QString missing;
    if (m_rows.value(row, m_partField).toString().isEmpty())
        missing = QStringLiteral("商品编码");
    else if (!(rowNumber(row, m_numberField) > 0))
        missing = QStringLiteral("数量");
    if (missing.isEmpty()) {
        m_rows.setValue(row, kSPBM, m_product);
        return true;
    }
    foundation::prompter().message(QStringLiteral("提示："),
                                   QStringLiteral("当前行的[") + missing + QStringLiteral("]还没有填写呢！"),
                                   foundation::MessageIcon::Warning);
    return false;
}

bool ProductDefinitionModel::CheckMX()
{
    for (int row = 0; row < m_rows.rowCount(); ++row)
        if (!checkRow(row))
            return false;
    return true;
}

bool ProductDefinitionModel::save()
{
    // Has to run before the inserts, because the check also writes `SPBM` into the rows.
    if (!CheckMX())
        return false;
    QStringList columns = {kSPBM, m_partField, kSPMC};
    for (const char* field : kAttributes)
        columns << QString::fromLatin1(field);
    columns << m_numberField;
    // The share is saved only where the table has that column, so the same routine serves
    // definitions without one.
    if (m_rows.hasField(kShare))
        columns << kShare;
    QStringList placeholders;
    for (int i = 0; i < columns.size(); ++i)
        placeholders << QStringLiteral(":p%1").arg(i);
    try {
        // Delete, inserts and the product's own write share one transaction with the commit last,
        // so that the old parts are not given up unless all the new ones are stored.
        foundation::Transaction tx(db());
        // The stored rows are replaced as a whole: a part may have been renamed, removed or added.
        db().execute(QStringLiteral("delete from ") + m_table + QStringLiteral(" where SPBM=:bm"), {{"bm", m_product}});
        const QString insert = QStringLiteral("insert into ") + m_table + QStringLiteral(" (") + columns.join(u',') +
                               QStringLiteral(") values (") + placeholders.join(u',') + QStringLiteral(")");
        for (int row = 0; row < m_rows.rowCount(); ++row) {
            foundation::Params params;
            // The parameter name is the placeholder without its colon: ":p3" in the text is bound
            // as "p3".
            for (int i = 0; i < columns.size(); ++i)
                params << foundation::Param(placeholders.at(i).mid(1), m_rows.value(row, columns.at(i)));
            db().execute(insert, params);
        }
        writeProduct();
        tx.commit();
    } catch (const DbError& e) {
        foundation::prompter().message(QStringLiteral("提示："), QStringLiteral("保存失败！原因：") + e.message(),
                                       foundation::MessageIcon::Warning);
        return false;
    }
    // The data is already committed here, so a failed re-read must not be reported as a failed
    // save; the rows in memory are then accepted as stored.
    try {
        readProduct(m_product);
    } catch (const DbError&) {
        m_rows.commitChanges();
    }
    foundation::prompter().message(QStringLiteral("提示："), QStringLiteral("保存成功！"),
                                   foundation::MessageIcon::Information);
    return true;
}

bool ProductDefinitionModel::FormCloseQuery(bool rowInEdit) const
{
    // The question is asked only while a row is being edited.
    if (!rowInEdit)
        return true;
    return foundation::ConfirmLeaveUnsaved();
}

SplitDefinitionModel::SplitDefinitionModel(QObject* parent)
    : ProductDefinitionModel(QStringLiteral("SP_SPLIT"), QStringLiteral("SPLIT_SPBM"), kPerWhole,
                             QStringLiteral("商品拆零定义"), parent)
{
}

bool SplitDefinitionModel::CheckMX()
{
    const int count = rows().rowCount();
    // Three empty shares become 33.33, 33.33 and 33.34, the last being 100 less 66.66. With 50
    // entered first and two empty ones the result is 50, 33.33 and 16.67. With 80 first, the
    // second gets 33.33, the total passes 100, the last stays empty and the check fails.
    const double average = count > 0 ? foundation::RoundDecimals(2, std::nullopt, 100.0 / count) : 0.0;
    double total = 0;
    for (int row = 0; row < count; ++row) {
        if (!checkRow(row))
            return false;
        // An empty share is the average; the last one takes what the others left.
        if (rowNumber(row, kShare) == 0 && total < 100)
            rows().setValue(row, kShare, row < count - 1 ? average : foundation::roundToDecimals(2, 100.0 - total));
        // Rounded at each step so that binary fractions do not pile up and spoil the comparison
        // with 100.
        total = foundation::roundToDecimals(2, total + rowNumber(row, kShare));
    }
    // Shares filled in above stay in the rows when the total is refused, ready to be corrected. A
    // definition without rows passes, so saving one removes the stored parts.
    if (count > 0 && std::abs(total - 100) > 1e-9) {
        foundation::prompter().message(QStringLiteral("提示："), QStringLiteral("[分摊成本比例]的合计不等于100！"),
                                       foundation::MessageIcon::Warning);
        return false;
    }
    return true;
}

} // namespace inventory
