/*
 * Keeps the lines of a product document consistent while they are typed, looked up, imported or
 * copied. A changed cell raises `valueChanged`, which leads to `runLineArithmetic` and from there
 * to `Calculate`, which stores the totals in the master and the footer texts. Bulk edits turn the
 * shared recalculation flag off, write their cells, turn it on again and sum once. Typed edits add
 * two flags by which the arithmetic can refuse a value and have the line restored. For approvals,
 * stock steps are queued line by line and posted together.
 */
#include "documents/product_document.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_lookup.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/operator_context.h"

#include <cmath>

using foundation::DataSet;
using foundation::DbError;
using foundation::prompter;
using posting::StockDirection;

namespace documents {

namespace {

const QString kNotice = QStringLiteral("提示：");

/// The summed line fields with their master totals and the labels their rounding names.
struct TotalField
{
    // The names are plain ASCII and read with `fromLatin1`; the label is Chinese and has to be
    // read with `fromUtf8`.
    const char* line;
    const char* master;
    const char* label;
};
// The position in this table is the index of the figure in `m_lineFigures` and in the sums of
// `Calculate`. The constructor sizes the cache from it, so a new entry needs no other count
// changed.
constexpr TotalField kTotals[] = {
    {"SL", "ZSL", "总数量"}, {"JS", "ZJS", "总件数"}, {"SS", "ZSS", "总散数"},   {"JE", "ZJE", "总金额"},
    {"SE", "ZSE", "总税额"}, {"HJ", "ZHJ", "总合计"}, {"ZKJE", "ZZK", "总折扣"},
};

// Null never equals a number, not even 0, so a total that was never stored is still written when
// its sum is 0. The tolerance keeps floating-point noise from counting as a change.
bool same(const QVariant& a, double b)
{
    return !a.isNull() && std::abs(a.toDouble() - b) < 1e-9;
}

} // namespace

// The line set belongs to the base class and so exists before `m_lineFigures` is built on it.
ProductDocumentModel::ProductDocumentModel(DocumentKind kind, QObject* parent)
    : DocumentModel(std::move(kind), parent), m_lineFigures(lines(), static_cast<int>(std::size(kTotals)))
{
    connect(&lines(), &DataSet::valueChanged, this, &ProductDocumentModel::runLineArithmetic);
}

ProductDocumentModel::~ProductDocumentModel() = default;

int ProductDocumentModel::lineFieldTag(const QString& field) const
{
    // `JS` keeps a check of its own; the sale prices are told apart by their tag.
    if (field.compare(u"JS", Qt::CaseInsensitive) == 0)
        return 9;
    return isSalePriceField(field) ? 1 : 0;
}

// A stored document keeps its own `ZDZK`, while a new one starts at 100, which is also what
// `AskWholeDiscount` falls back to. Both paths set `m_wholeDiscount`, so nothing is left from a
// document opened before in the same model.
void ProductDocumentModel::documentOpened()
{
    if (!isNew()) {
        m_wholeDiscount = masterNumber(QStringLiteral("ZDZK"));
        return;
    }
    m_wholeDiscount = 100;
    setMaster(QStringLiteral("ZDZK"), 100.0);
}

void ProductDocumentModel::documentClosed()
{
    // Cleared here because the model can open another document, which must not start with the edit
    // mark or footers of this one.
    m_salePriceEdited = false;
    m_footers.clear();
}

void ProductDocumentModel::afterMasterChange(const QString& field)
{
    // The comparison is exact, so the name has to arrive in upper case; `setMasterText`
    // upper-cases it for that reason. The number is read back from the master, so the lines get
    // the value as stored.
    if (field == u"ZDZK") {
        m_wholeDiscount = masterNumber(QStringLiteral("ZDZK"));
        applyWholeDiscountToLines();
    }
}

bool ProductDocumentModel::setMasterText(const QString& field, const QString& text)
{
    if (!editable())
        return false;
    if (field.compare(u"ZDZK", Qt::CaseInsensitive) != 0)
        return DocumentModel::setMasterText(field, text);
    foundation::NumericField numeric;
    numeric.name = field.toUpper();
    numeric.decimals = 2;
    numeric.label = QStringLiteral("整单折扣");
    if (foundation::IsInvalidNumericText(numeric, text))
        return false;
    // Emptied text is stored as null, not as 0.
    setMaster(numeric.name, text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
    return true;
}

void ProductDocumentModel::setLineText(int row, const QString& field, const QString& text)
{
    if (!editable() || row < 0 || row >= lines().rowCount())
        return;
    const QString name = field.toUpper();
    // A product code takes its own way: `FillSP` rewrites the whole line, so neither the snapshot
    // nor the refusal below applies. Emptied text is ignored and the line keeps its product.
    if (name == u"SPBM") {
        setCurrentLine(row);
        if (!text.isEmpty())
            FillSP(text, LookUpMode::Typed);
        return;
    }
    // A typed value whose line arithmetic or totals do not fit is refused: the line goes back as it was,
    // so that no line keeps a typed value beside amounts that were not computed.
    QVariantList before;
    // Every column is kept, not just the typed one, because the line arithmetic may already have
    // rewritten other amounts by the time a later step refuses.
    before.reserve(lines().fieldCount());
    for (int column = 0; column < lines().fieldCount(); ++column)
        before << lines().value(row, column);
    m_editRefused = false;
    // While this is set, `lineArithmetic` stops the totals after a failure and `fittedMoney` shows
    // no second message. It has to be off again before the restore, whose closing `Calculate` is
    // an ordinary sum.
    m_editing = true;
    applyLineText(row, name, text);
    m_editing = false;
    if (!m_editRefused)
        return;
    // Each restored cell raises `valueChanged` again. With recalculation off, `runLineArithmetic`
    // neither splits boxes nor sums while the line is half old and half new.
    setRecalculating(false);
    for (int column = 0; column < lines().fieldCount(); ++column)
        lines().setValue(row, column, before.at(column));
    setRecalculating(true);
    Calculate();
}

void ProductDocumentModel::applyLineText(int row, const QString& name, const QString& text)
{
    if (name == u"JS") {
        setCurrentLine(row);
        const foundation::NumericField* check = lineField(name);
        if (!check || foundation::IsInvalidNumericText(*check, text))
            return;
        // The typed number is stored only when the line has a positive `MJSL`; without one it is
        // dropped and the cell keeps its old value.
        if (lineNumber(row, QStringLiteral("MJSL")) > 0)
            setLine(row, name, text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
        return;
    }
    // The mark is set for the whole document, not per line, and stays until `documentClosed`.
    if (isSalePriceField(name))
        m_salePriceEdited = true;
    DocumentModel::setLineText(row, name, text);
}

bool ProductDocumentModel::lineArithmetic(const QString& name, int row)
{
    // The shared guard is handed over, so the computation sees whether recalculation is on. A
    // false result means that a figure did not fit.
    if (foundation::RecalcDetailRow(name, lines(), row, recalculationGuard(), kind().side))
        return true;
    m_editRefused = true;
    // Outside a typed edit there is no line to go back to: the totals follow what the line holds.
    return !m_editing;
}

// A total or line figure that does not fit shows the range message and is 0; during a typed edit the
// edit is refused, so that the totals stay the sum of the lines.
double ProductDocumentModel::fittedMoney(const QString& label, double value)
{
    // One message per refused edit: the line is restored and summed again afterwards.
    if (m_editing && m_editRefused)
        return foundation::roundToDecimals(2, value);
    const double result = foundation::RoundMoney(label, value);
    // `RoundMoney` gives 0 both for a true zero and for a value out of range; the plain rounding
    // tells them apart. 0.004 rounds to 0 either way and is accepted, while a huge amount gives 0
    // here but not there and marks the edit refused.
    if (result == 0 && foundation::roundToDecimals(2, value) != 0)
        m_editRefused = true;
    return result;
}

bool ProductDocumentModel::runHotKeyAction(int code)
{
    // For 409 the result is true even on a document that cannot be edited: the key counts as
    // handled and is not passed on to the base.
    if (code != 409)
        return DocumentModel::runHotKeyAction(code);
    if (editable())
        AskWholeDiscount();
    return true;
}

bool ProductDocumentModel::isSalePriceField(const QString& field)
{
    return field.compare(u"PFJ", Qt::CaseInsensitive) == 0 || field.compare(u"LSJ", Qt::CaseInsensitive) == 0 ||
           field.compare(u"HYJ", Qt::CaseInsensitive) == 0;
}

posting::StockPostingOptions ProductDocumentModel::stockOptions() const
{
    return posting::StockPostingOptions::fromContext(context());
}

void ProductDocumentModel::AskWholeDiscount()
{
    if (!editable())
        return;
    const std::optional<QString> typed =
        prompter().input(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："),
                         QString::number(masterNumber(QStringLiteral("ZDZK"))), false);
    // Cancelling leaves the discount alone, whereas text that is not a number resets it to 100.
    if (!typed)
        return;
    const double value = foundation::IsNumber(*typed)
                             ? foundation::RoundMoney(QStringLiteral("整单折扣"), typed->trimmed().toDouble())
                             : 100.0;
    // Only the master value is written here; the lines follow through `afterMasterChange`.
    setMaster(QStringLiteral("ZDZK"), value);
}

void ProductDocumentModel::applyWholeDiscountToLines()
{
    if (lines().rowCount() == 0)
        return;
    // With recalculation off, setting `ZK` on a line does not sum the document, so ten lines cost
    // one `Calculate` at the end and not ten. The discount arithmetic is therefore called directly
    // for each line.
    setRecalculating(false);
    for (int row = 0; row < lines().rowCount(); ++row) {
        setLine(row, QStringLiteral("ZK"), m_wholeDiscount);
        foundation::ApplyDiscountAndTax(QStringLiteral("ZK"), lines(), row, 0, m_wholeDiscount, 0);
    }
    setRecalculating(true);
    Calculate();
}

void ProductDocumentModel::assignLine(int row, const QString& field, const QVariant& value)
{
    // A row off the lines or a field the line set lacks is ignored without a message, so callers
    // may assign fields that only some kinds have.
    if (row < 0 || row >= lines().rowCount() || !lines().hasField(field))
        return;
    const QVariant before = lines().value(row, field);
    lines().setValue(row, field, value);
    // Setting the value it already had raises no change; the handler runs all the same.
    if (lines().value(row, field) == before)
        runLineArithmetic(row, lines().fieldIndex(field));
}

// Fields outside the three groups do nothing here. `ZKJE` is one of them, which is why `Calculate`
// can write it to a line without starting itself again.
void ProductDocumentModel::runLineArithmetic(int row, int field)
{
    if (loading() || !kind().lineArithmetic)
        return;
    const QString name = lines().fieldNames().value(field).toUpper();
    if (name == u"SL") {
        // The amounts are worked out before the boxes are split and the totals summed, and a
        // refused quantity stops both later steps.
        if (!lineArithmetic(name, row))
            return;
        if (recalculating()) {
            foundation::SplitBoxQuantity(name, lines(), row);
            Calculate();
        }
    } else if (name == u"JS" || name == u"SS") {
        // These two only split the boxes; this branch computes no amounts and does no sum of its
        // own.
        if (recalculating())
            foundation::SplitBoxQuantity(name, lines(), row);
    } else if (name == u"YJ" || name == u"YJ_HS" || name == u"ZK" || name == u"DJ" || name == u"DJ_HS" ||
               name == u"RT" || name == u"JE" || name == u"SE" || name == u"HJ") {
        if (!lineArithmetic(name, row))
            return;
        if (recalculating())
            Calculate();
    }
}

void ProductDocumentModel::recalcLine(int row, const QString& field)
{
    // A local flag stands in for the document's guard, so the line is computed even in the middle
    // of a bulk edit and the document's own flag keeps its state. The totals are left to the
    // caller.
    bool on = true;
    foundation::RecalcDetailRow(field, lines(), row, on, kind().side);
}

void ProductDocumentModel::chooseProducts()
{
    if (!editable())
        return;
    foundation::ProductPickerOptions options;
    options.supplier = masterText(QStringLiteral("DWBM"));
    const std::optional<QStringList> chosen = foundation::pickers().ChooseProducts(options);
    if (chosen)
        fillChosenProducts(*chosen);
}

void ProductDocumentModel::fillChosenProducts(const QStringList& products)
{
    // `FillSP` works on the current line, so a line is appended before each code but the first:
    // three codes append two lines. An empty list changes nothing.
    for (int i = 0; i < products.size(); ++i) {
        if (i > 0)
            appendLine();
        FillSP(products.at(i), LookUpMode::ByCode);
    }
}

void ProductDocumentModel::copySourceLines(
    const QString& lineTable, const QString& number, CopyTarget target, std::initializer_list<const char*> fields,
    const std::function<void(int row, const foundation::DataSet& source, int sourceRow)>& copyMore)
{
    // Held off for the whole copy, so that amounts taken from the source are not recomputed and
    // the totals are summed once.
    setRecalculating(false);
    try {
        DataSet source;
        source.open(db(), QStringLiteral("select * from ") + lineTable + QStringLiteral(" where ID=:id order by XH"),
                    {{"id", number}});
        for (int i = 0; i < source.rowCount(); ++i) {
            // For `BlankCurrentLine` the first source line lands on the blank current line. Once
            // that line has its `SPBM`, the test fails for the next source line, which gets a new
            // one. The row count is tested before the cell is read, since there may be no current
            // line at all.
            int row = currentLine();
            if (target == CopyTarget::NewLine || lines().rowCount() == 0 ||
                !lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
                row = appendLine();
            for (const char* field : fields)
                setLine(row, QString::fromLatin1(field), source.value(i, QString::fromLatin1(field)));
            // Runs after the plain fields, so it can read or overwrite what they put into the
            // line.
            if (copyMore)
                copyMore(row, source, i);
        }
    } catch (const DbError& e) {
        warn(e.message());
    }
    // Reached after a database error too: the lines copied before it stay, and they are summed.
    setCurrentLine(0);
    setRecalculating(true);
    Calculate();
    emit documentLoaded();
}

QString ProductDocumentModel::currentProduct() const
{
    const int row = currentLine();
    return isOpen() && row >= 0 && row < lines().rowCount() ? lines().value(row, QStringLiteral("SPBM")).toString()
                                                            : QString();
}

void ProductDocumentModel::completeImportedLines(
    int linesBefore, const std::function<void(int row, const foundation::DataSet& product)>& completeLine)
{
    // Recalculation is switched on even when there is nothing to complete, so a caller that turned
    // it off for its import is not left with it off.
    if (linesBefore < 0 || lines().rowCount() == linesBefore || !editable()) {
        setRecalculating(true);
        return;
    }
    foundation::BusyCursor busy(prompter());
    setRecalculating(false);
    try {
        // The walk covers all lines, including those present before the import, which is why each
        // step below fills only what is empty or zero.
        for (int row = 0; row < lines().rowCount(); ++row) {
            const QString code = lines().value(row, QStringLiteral("SPBM")).toString();
            if (code.isEmpty())
                continue;
            DataSet product;
            product.open(db(), QStringLiteral("select * from BM_SP where BM=:bm"), {{"bm", code}});
            if (product.rowCount() > 0)
                for (const char* field : {"SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL"}) {
                    const QString name = QString::fromLatin1(field);
                    // Imported text wins over the product's own data. `SPMC` is the one field with
                    // another name in the product row, `MC`.
                    if (lines().value(row, name).toString().isEmpty())
                        setLine(row, name, product.value(0, name == u"SPMC" ? QStringLiteral("MC") : name));
                }
            const double quantity = lineNumber(row, QStringLiteral("SL"));
            const double parts = lineNumber(row, QStringLiteral("JS")) + lineNumber(row, QStringLiteral("SS"));
            // Whichever side is missing is derived from the other. `SL` 30 with no `JS` or `SS`
            // splits from `SL`; `SL` 0 with `JS` 2 and `SS` 6 works from the parts. When both are
            // filled, the imported figures are left as they are.
            if (quantity > 0 && parts == 0)
                foundation::SplitBoxQuantity(QStringLiteral("SL"), lines(), row);
            else if (quantity == 0 && parts > 0)
                foundation::SplitBoxQuantity(QStringLiteral("SS"), lines(), row);
            // `product` has no rows when the code is not in `BM_SP`, so the callback has to check
            // before reading from it.
            if (completeLine)
                completeLine(row, product);
        }
    } catch (const DbError& e) {
        warn(e.message());
    }
    setRecalculating(true);
    Calculate();
    emit documentLoaded();
}

QHash<QString, QString> ProductDocumentModel::sumOrderTotals(std::span<const OrderTotal> totals)
{
    // One sum per entry of `totals`, at the same index; the rounding comes after the adding, not
    // line by line.
    QList<double> sums(totals.size(), 0.0);
    for (int row = 0; row < lines().rowCount(); ++row)
        for (size_t i = 0; i < totals.size(); ++i)
            sums[i] += lineNumber(row, QString::fromLatin1(totals[i].line));
    QHash<QString, QString> footers;
    for (size_t i = 0; i < totals.size(); ++i) {
        const OrderTotal& total = totals[i];
        // An entry without a master field gets only its footer.
        if (total.master) {
            const QString field = QString::fromLatin1(total.master);
            const double value = foundation::RoundMoney(QString::fromUtf8(total.label), sums[i]);
            const QVariant stored = master().value(0, field);
            // An unchanged total is not written again, so summing does not by itself touch the
            // master. Null counts as changed, so a sum of 0 is stored the first time.
            if (stored.isNull() || std::abs(stored.toDouble() - value) > 1e-9)
                setMaster(field, value);
        }
        footers.insert(QString::fromLatin1(total.line),
                       foundation::FormatAmount(12, total.quantity ? context().quantityDecimals : 2, false, sums[i]));
    }
    return footers;
}

void ProductDocumentModel::copyPrepaymentToSettlement()
{
    // Without a settlement line, or without its `JSJE` field, nothing is carried over.
    if (settlement().rowCount() > 0 && settlement().hasField(QStringLiteral("JSJE")))
        settlement().setValue(0, QStringLiteral("JSJE"), masterNumber(QStringLiteral("YJS")));
}

void ProductDocumentModel::openProductQuery(DataSet& products, const QString& text, LookUpMode mode)
{
    foundation::openProductLookUp(products, db(), {.text = text, .codeOnly = mode == LookUpMode::ByCode});
}

void ProductDocumentModel::openAvailableProductQuery(DataSet& products, const QString& warehouse, const QString& text,
                                                     LookUpMode mode)
{
    foundation::openProductLookUp(products, db(),
                                  {.text = text,
                                   .codeOnly = mode == LookUpMode::ByCode,
                                   .stock = foundation::ProductStock::Available,
                                   .warehouse = warehouse,
                                   .inStockOnly = !context().allowNegativeStock});
}

void ProductDocumentModel::noProductFound(const QString&, LookUpMode mode)
{
    // After Yes the added product comes back through `FillSP` by its code, onto the current line.
    // Only a No to a typed look-up returns the focus to the product cell; leaving the picker
    // empty-handed does nothing.
    if (prompter().ask(kNotice, QStringLiteral("无符合条件的商品,您打算现在添加吗?"), foundation::Buttons::YesNo,
                       foundation::Answer::No) == foundation::Answer::Yes) {
        foundation::ProductPickerOptions options;
        options.addMode = true;
        options.singleChoice = true;
        const std::optional<QStringList> added = foundation::pickers().ChooseProducts(options);
        if (added && !added->isEmpty())
            FillSP(added->first(), LookUpMode::ByCode);
        return;
    }
    if (mode == LookUpMode::Typed)
        emit backToProductCell();
}

std::optional<int> ProductDocumentModel::lookUpProduct(DataSet& products, const QString& text, LookUpMode mode,
                                                       const QString& listPrices, bool backOnCancel)
{
    try {
        openProductQuery(products, text, mode);
    } catch (const DbError& e) {
        warn(e.message());
        return std::nullopt;
    }
    if (products.rowCount() == 0) {
        noProductFound(text, mode);
        return std::nullopt;
    }
    // A single match is taken without asking; the list appears only from two matches on.
    if (products.rowCount() == 1)
        return 0;
    const std::optional<int> picked = foundation::pickers().ChooseProductFromList(products, listPrices);
    // An index outside the result is treated like a cancelled list, so callers can use the
    // returned row without checking it.
    if (!picked || *picked < 0 || *picked >= products.rowCount()) {
        if (backOnCancel && mode == LookUpMode::Typed)
            emit backToProductCell();
        return std::nullopt;
    }
    return picked;
}

bool ProductDocumentModel::FillSP(const QString& text, LookUpMode mode)
{
    if (!editable())
        return false;
    DataSet products;
    const std::optional<int> picked = lookUpProduct(products, text, mode, productListPrices(), true);
    if (!picked)
        return false;
    const int chosen = *picked;
    // Only the chosen product stays in the set the price part reads.
    for (int row = products.rowCount() - 1; row >= 0; --row)
        if (row != chosen)
            products.remove(row);

    // A barcode never overwrites a line that holds a product, so each scan gets its own line. A
    // typed or picked code replaces the product of the current line.
    int row = currentLine();
    if (lines().rowCount() == 0 || row < 0 || row >= lines().rowCount())
        row = appendLine();
    else if (mode == LookUpMode::Barcode && !lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
        row = appendLine();
    setCurrentLine(row);
    bool filled = true;
    // `fillProductFields` goes first, as the price part expects a filled line and recalculation
    // already off.
    try {
        fillProductFields(row, products);
        fillLinePrices(row, products);
    } catch (const DbError& e) {
        // The line keeps the product; its prices stay as far as they came.
        warn(e.message());
        filled = false;
    }
    // Placed after the catch so that recalculation comes back on when the price query failed as
    // well.
    setRecalculating(true);
    emit totalsChanged();
    return filled;
}

bool ProductDocumentModel::enterBarcodeText(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (!editable())
        return true;
    // The order of the tests decides what a text means: "+5" sets `SL` to 5, "3.50" sets `DJ`,
    // then a settlement short code is tried, and only the rest is looked up as a product. A short
    // code thus hides a product with the same code.
    if (foundation::IsPlusNumber(text)) {
        // With no line to receive it the number is dropped, yet the text still counts as handled.
        if (lines().rowCount() > 0)
            setLine(currentLine(), QStringLiteral("SL"), text.mid(1).toDouble());
    } else if (foundation::IsDecimalText(text)) {
        if (lines().rowCount() > 0)
            setLine(currentLine(), QStringLiteral("DJ"), text.toDouble());
    } else if (const std::optional<int> method = foundation::LocateShortCode(text, settlementMethods())) {
        setSettlementMethod(settlementMethods().value(*method, QStringLiteral("BM")).toString());
        emit documentLoaded();
    } else {
        FillSP(text, LookUpMode::Barcode);
    }
    return true;
}

void ProductDocumentModel::fillProductFields(int row, const DataSet& product)
{
    // Recalculation is still off on return; the caller turns it on again once the prices are in,
    // as `FillSP` does.
    setRecalculating(false);
    for (const char* field : {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL"}) {
        const QString name = QString::fromLatin1(field);
        const QString source = name == u"SPBM" ? QStringLiteral("BM") : name == u"SPMC" ? QStringLiteral("MC") : name;
        setLine(row, name, product.value(0, source));
    }
    // The box split does not run while recalculation is off, so `SS` is set by hand to match the
    // quantity of 1.
    setLine(row, QStringLiteral("SL"), 1.0);
    setLine(row, QStringLiteral("SS"), 1.0);
    // Without a default rate the line keeps the `RT` it has.
    if (context().defaultTaxRate > 0)
        setLine(row, QStringLiteral("RT"), context().defaultTaxRate);
    // Cleared so that a replaced product does not leave its list prices on the line for the new
    // one.
    setLine(row, QStringLiteral("YJ"), QVariant());
    setLine(row, QStringLiteral("YJ_HS"), QVariant());
}

void ProductDocumentModel::Calculate()
{
    if (!isOpen())
        return;
    // Only the lines changed since the last sum are worked out again; the sums then add their kept
    // figures in line order, as a walk through every line would.
    for (int row = 0; row < lines().rowCount(); ++row) {
        // Assumes the line's figures were kept by `store` below and its fields have not changed
        // since.
        if (!m_lineFigures.isStale(row))
            continue;
        const double listAmount = fittedMoney(QStringLiteral("折扣额"), lineNumber(row, QStringLiteral("YJ")) *
                                                                            lineNumber(row, QStringLiteral("SL")));
        // The discount is the list amount less the line amount: `YJ` 10, `SL` 3 and `JE` 27 give
        // 30 - 27 = 3. A result of 0 or below, as with `JE` 33, is stored as null, so a surcharge
        // never lowers the discount total.
        const double discount = foundation::roundToDecimals(2, listAmount - lineNumber(row, QStringLiteral("JE")));
        const QVariant stored = discount > 0 ? QVariant(discount) : QVariant();
        const QVariant current = lines().value(row, QStringLiteral("ZKJE"));
        // Written only on a difference, with null matching null alone.
        if (stored.isNull() ? !current.isNull() : !same(current, discount))
            setLine(row, QStringLiteral("ZKJE"), stored);
        // Read after `ZKJE` is stored, because that field is itself one of the summed figures.
        double figures[std::size(kTotals)];
        for (size_t i = 0; i < std::size(kTotals); ++i)
            figures[i] = lineNumber(row, QString::fromLatin1(kTotals[i].line));
        m_lineFigures.store(row, figures);
    }
    double sums[std::size(kTotals)] = {};
    for (int row = 0; row < lines().rowCount(); ++row)
        for (size_t i = 0; i < std::size(kTotals); ++i)
            sums[i] += m_lineFigures.figure(row, static_cast<int>(i));
    m_footers.clear();
    for (size_t i = 0; i < std::size(kTotals); ++i) {
        const QString total = QString::fromLatin1(kTotals[i].master);
        const double value = fittedMoney(QString::fromUtf8(kTotals[i].label), sums[i]);
        // A kind whose master lacks a total field skips the store but still gets the footer.
        if (master().hasField(total) && !same(master().value(0, total), value))
            setMaster(total, value);
        const QString line = QString::fromLatin1(kTotals[i].line);
        // The footer is formatted from the unrounded sum, so a quantity can show more decimals
        // than its total, which is rounded to money.
        m_footers.insert(line,
                         foundation::FormatAmount(12, line == u"SL" ? context().quantityDecimals : 2, false, sums[i]));
    }
    emit totalsChanged();
}

bool ProductDocumentModel::CheckMX()
{
    return checkLines(
        QStringLiteral("SPBM"), QStringLiteral("SPMC"),
        [this](int row) {
            // True marks the line as failing. With `positiveQuantityOnly` a quantity of -2 fails;
            // without it only 0 does, so returns can be entered as negative lines.
            const double quantity = lineNumber(row, QStringLiteral("SL"));
            return kind().positiveQuantityOnly ? quantity <= 0 : quantity == 0;
        },
        kind().quantityLabel, QStringLiteral("还没有填写商品明细呢！"));
}

bool ProductDocumentModel::orderMayBeUnapproved(const std::function<QString()>& referrer,
                                                const QString& referrerCaption)
{
    if (!masterText(QStringLiteral("PZH")).isEmpty()) {
        warn(QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
        return false;
    }
    // The two amounts agree while only the prepayment has been settled: 500 against 500 passes,
    // 800 against 500 is refused.
    if (std::abs(masterNumber(QStringLiteral("WJS")) - masterNumber(QStringLiteral("YJS"))) > 1e-9) {
        warn(QStringLiteral("该单已有其它相关结算记录，不能取消审核！"));
        return false;
    }
    QString referring;
    try {
        // The database is asked last, after the checks on the loaded document, and a failed query
        // counts as a refusal.
        referring = referrer();
    } catch (const DbError& e) {
        warn(e.message());
        return false;
    }
    if (!referring.isEmpty()) {
        warn(QStringLiteral("该单已被") + referrerCaption + QStringLiteral("(") + referring +
             QStringLiteral(")引用，不能取消审核！"));
        return false;
    }
    return true;
}

void ProductDocumentModel::recheckOrderUnapproval(const std::function<QString()>& referrer,
                                                  const QString& referrerCaption)
{
    // Inside the un-approval a refusal has to be an exception, not a warning, so that the running
    // work is abandoned. Errors from `referrer` pass through to the caller for the same reason.
    recheckStoredSettlement(QStringLiteral("WJS,YJS"));
    const QString referring = referrer();
    if (!referring.isEmpty())
        throw DbError(QStringLiteral("该单已被") + referrerCaption + QStringLiteral("(") + referring +
                      QStringLiteral(")引用，不能取消审核！"));
}

QSet<QString> ProductDocumentModel::lineProducts() const
{
    QSet<QString> products;
    // A product on several lines appears once, and a line without a product adds the empty code.
    for (int row = 0; row < lines().rowCount(); ++row)
        products.insert(lines().value(row, QStringLiteral("SPBM")).toString());
    return products;
}

posting::StockRowKeys ProductDocumentModel::stockRowsToLock() const
{
    return {{masterText(QStringLiteral("CKBM")), lineProducts()}};
}

posting::StockLineValues ProductDocumentModel::stockValues(int row, bool withUserFields) const
{
    posting::StockLineValues values;
    values.quantity = lineNumber(row, QStringLiteral("SL"));
    values.amount = lineNumber(row, QStringLiteral("JE"));
    // Without `withUserFields` the values keep their defaults. Index 0 holds `DEF1` and index 4
    // `DEF5`, with null for a field the line set lacks.
    if (withUserFields)
        for (int i = 0; i < 5; ++i) {
            const QString field = QStringLiteral("DEF%1").arg(i + 1);
            values.userFields[static_cast<size_t>(i)] =
                lines().hasField(field) ? lines().value(row, field) : QVariant();
        }
    return values;
}

std::optional<QString> ProductDocumentModel::postStock(posting::StockEffect effect, StockDirection direction, int row,
                                                       bool withUserFields)
{
    std::optional<QString> notice = posting::PostStockEffect(
        db(), effect, direction, masterText(QStringLiteral("CKBM")),
        lines().value(row, QStringLiteral("SPBM")).toString(), stockValues(row, withUserFields), stockOptions());
    // Kept for display after the approval, besides being returned to the caller.
    if (notice)
        m_postingNotices << *notice;
    return notice;
}

void ProductDocumentModel::queueStock(posting::StockEffect effect, StockDirection direction, const QString& product,
                                      const posting::StockLineValues& values,
                                      std::function<void(const posting::StockRowLevels&)> check)
{
    // `postQueuedStock` builds a single request for the whole queue, so mixed effects or
    // directions could not be told apart there.
    Q_ASSERT(!m_queuedEffect || *m_queuedEffect == std::make_pair(effect, direction));
    m_queuedEffect = std::make_pair(effect, direction);
    m_queuedStock.push_back({product, posting::stockChange(effect, direction, values)});
    // An empty check is queued too, so that the index of a check stays that of its line in
    // `m_queuedStock`.
    m_queuedChecks.push_back(std::move(check));
}

void ProductDocumentModel::postQueuedStock()
{
    if (!m_queuedEffect) {
        clearQueuedStock();
        return;
    }
    // Copied out of the optional, so both values outlive the `clearQueuedStock` call below.
    const auto [effect, direction] = *m_queuedEffect;
    const std::vector<posting::StockLinePosting> queued = std::move(m_queuedStock);
    const auto checks = std::move(m_queuedChecks);
    // The queue is emptied before posting starts, so a `DbError` from a check or the database
    // leaves nothing behind for the next approval.
    clearQueuedStock();
    posting::StockPostingRequest request = posting::StockPostingRequest::of(
        posting::stockEffect(effect), direction, masterText(QStringLiteral("CKBM")), stockOptions());
    if (direction == StockDirection::Approve && !kind().approvalWord.isEmpty())
        request.actionWord = kind().approvalWord;
    for (const QString& notice :
         posting::PostStockLines(db(), request, queued, [&checks](size_t line, const posting::StockRowLevels&before) {
             // `line` is the position in `queued`. An empty `std::function` must not be called,
             // hence the test.
             if (checks[line])
                 checks[line](before);
         }))
        m_postingNotices << notice;
}

void ProductDocumentModel::clearQueuedStock()
{
    // All three go together, since the steps and checks are matched by index and share the one
    // effect.
    m_queuedEffect.reset();
    m_queuedStock.clear();
    m_queuedChecks.clear();
}

} // namespace documents
