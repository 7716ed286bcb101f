/*
 * Keeps the count of one warehouse: a line sets the book quantity (ZMSL) beside the counted one
 * (SPSL) and carries the difference (SL) and its value (JE), which approval posts to stock. Lines
 * come from a product look-up, from the preparation sheet or from the warehouse's stock. While
 * code writes lines it holds m_filling, so that onLineChanged ignores those writes, and Calculate
 * then sums once. Only lines whose FLAG is "T" enter the totals and survive approval. m_purpose
 * tells CheckMX how strict a save is, and at approval beginPosting drops the unselected lines and
 * posts the rest as one batch, with endPosting closing the step.
 */
#include "inventory/stock_count.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_lookup.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/sales_pricing.h"

#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

using documents::LookUpMode;
using foundation::DataSet;
using foundation::DbError;

namespace inventory {

namespace {

// Also serves as a marker: this column is read from the warehouse's stock row (KC_KCDTB), while
// the other price columns are read from the product (BM_SP). Each place that fetches a price
// compares with it to pick the source.
const QString kCostColumn = QStringLiteral("CBJJ");
// Selection is an exact match with this value, so "F" and an empty FLAG both count as unselected.
const QString kSelected = QStringLiteral("T");
const QString kAmountLabel = QStringLiteral("盈亏金额");

// Quantities are stored with 4 decimals; book and counted quantities are compared as stored.
double stored(double value)
{
    // Rounding both sides alike makes a plain == or != usable on doubles: 0.1 + 0.2 and 0.3 differ
    // in their last bits but are equal after it.
    return foundation::roundToDecimals(4, value);
}

// For messages: no exponent and no trailing zeros, so 12.5 stays "12.5" and 3 gives "3" instead of
// "3.0000".
QString plainQuantity(double value)
{
    return QString::number(stored(value), 'f', QLocale::FloatingPointShortest);
}

/// One product of the preparation sheet: its first row and the quantity of all its rows.
struct SheetProduct
{
    // This row supplies the name, unit, shelf, price and book quantity of the product; later rows
    // add only to the counted quantity.
    int firstRow;
    double counted;
};

} // namespace

StockCountModel::StockCountModel(QObject* parent) : StockDocumentModel(countKind(), LineFlow::In, parent)
{
    // The signal also fires for values the model writes itself, and the slot runs at once within
    // the write. That is why code that fills lines raises m_filling first.
    connect(&lines(), &DataSet::valueChanged, this, &StockCountModel::onLineChanged);
    // The totals are stored members, so replacing the rows has to recompute them.
    connect(&lines(), &DataSet::resetDone, this, &StockCountModel::Calculate);
    connect(&master(), &DataSet::valueChanged, this, &StockCountModel::onWarehouseChanged);
}

// Static, so that the constructor can pass the kind to the base class before this object's own
// members exist.
documents::DocumentKind StockCountModel::countKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("PDD");
    kind.caption = QStringLiteral("盘点单");
    kind.hasPartner = false;
    kind.hasSettlement = false;
    kind.startsWithDefaultPartner = false;
    kind.createsDefaultPartner = false;
    kind.costColumns = QStringLiteral("[DJ][JE]");
    // A count line has its own arithmetic: the difference follows the counted quantity.
    kind.lineArithmetic = false;
    return kind;
}

// The order is a contract with priceBasisColumn, which pairs names and columns by position. No
// name may contain a comma, because commas are counted to find that position.
const QStringList& StockCountModel::priceBasisNames()
{
    static const QStringList names = {
        QStringLiteral("成本价"), QStringLiteral("批发价"), QStringLiteral("零售价"),
        QStringLiteral("会员价"), QStringLiteral("售价一"), QStringLiteral("售价二"),
        QStringLiteral("售价三"), QStringLiteral("售价四"), QStringLiteral("售价五"),
    };
    return names;
}

// Turns the name of a price basis into its column; an empty or unknown name falls back to the cost
// price.
QString StockCountModel::priceBasisColumn(const QString& basisText)
{
    static const QStringList columns = {kCostColumn,           QStringLiteral("PFJ"), QStringLiteral("LSJ"),
                                        QStringLiteral("HYJ"), QStringLiteral("P1"),  QStringLiteral("P2"),
                                        QStringLiteral("P3"),  QStringLiteral("P4"),  QStringLiteral("P5")};
    if (basisText.isEmpty())
        return kCostColumn;
    // The text is searched in the list of names, so a name that holds it selects that name.
    const QString list = priceBasisNames().join(u',');
    const int at = list.indexOf(basisText);
    if (at < 0)
        return kCostColumn;
    // The number of commas before the match is the index of the name: "零售价" follows two commas,
    // giving LSJ, and "售价一" follows four, giving P1. A shortened "售价" is first met inside "零售价"
    // and so also gives LSJ.
    return columns.value(static_cast<int>(list.left(at).count(u',')), kCostColumn);
}

void StockCountModel::FormCreate()
{
    StockDocumentModel::FormCreate();
    // Read once here and then used by FillSP and both generators, so a changed setting takes
    // effect at the next FormCreate. An empty setting means the cost price.
    m_priceColumn = priceBasisColumn(db().scalar(QStringLiteral("select DJ_PDD from GG_XTBL")).toString().trimmed());
    includeNegativeStock = foundation::defaultIni().readBool(kind().code, QStringLiteral("Show_FKC"), false);
    foundation::IndentCodeList(m_categories, QStringLiteral("select * from BM_SPLB where QY_FLAG='T' order by BM"),
                               QStringLiteral("ALL"));
}

// Stores the negative stock choice under the key FormCreate reads it from. The shelf and category
// filters are not written here.
void StockCountModel::FormClose()
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeBool(kind().code, QStringLiteral("Show_FKC"), includeNegativeStock);
    ini.save();
}

bool StockCountModel::isSelected(int row)
{
    return lines().value(row, QStringLiteral("FLAG")).toString() == kSelected;
}

// ------------------------------------------------------------------------------------------------
// Lines

void StockCountModel::onLineChanged(int row, int field)
{
    if (m_filling || !editable())
        return;
    // An index outside the field list yields an empty name, which matches none of the branches
    // below.
    const QString name = lines().fieldNames().value(field).toUpper();
    if (name == u"SPSL") {
        // Typing a counted quantity selects the line.
        m_filling = true;
        setLine(row, QStringLiteral("FLAG"), kSelected);
        // With 10 on the books, 8 counted and a price of 5, SL becomes -2 and JE -10; a shortage
        // is negative, a surplus positive.
        setLine(row, QStringLiteral("SL"),
                lineNumber(row, QStringLiteral("SPSL")) - lineNumber(row, QStringLiteral("ZMSL")));
        // Must follow the write of SL, because the amount is computed from the SL now on the line.
        recalcAmount(row);
        m_filling = false;
        Calculate();
    } else if (name == u"DJ") {
        m_filling = true;
        recalcAmount(row);
        m_filling = false;
        Calculate();
    } else if (name == u"JE" || name == u"FLAG") {
        // An amount typed by hand stays as typed and only the totals follow; the next change of
        // SPSL or DJ computes it anew. A changed FLAG takes the line into the totals or out of
        // them.
        Calculate();
    }
}

// Writes JE from price times difference. The write raises the change signal again, so callers hold
// m_filling and refresh the totals themselves afterwards.
void StockCountModel::recalcAmount(int row)
{
    setLine(row, QStringLiteral("JE"),
            foundation::RoundMoney(kAmountLabel,
                                   lineNumber(row, QStringLiteral("DJ")) * lineNumber(row, QStringLiteral("SL"))));
}

void StockCountModel::onWarehouseChanged(int, int field)
{
    // Book quantities belong to one warehouse: another warehouse starts the count afresh.
    if (!editable() || master().fieldNames().value(field).compare(u"CKBM", Qt::CaseInsensitive) != 0)
        return;
    if (lines().rowCount() == 0)
        return;
    // Runs for the warehouse field only, and only while the document can be edited, so other
    // master fields leave the lines alone.
    removeAllLines();
    Calculate();
    emit documentLoaded();
}

// Removes from the end so that the remaining indexes stay valid. It leaves m_filling false, so a
// generator has to raise the flag after this call, not before it.
void StockCountModel::removeAllLines()
{
    m_filling = true;
    for (int row = lines().rowCount() - 1; row >= 0; --row)
        lines().remove(row);
    m_filling = false;
    setCurrentLine(0);
}

// Sums the selected lines only: a selected line of -2 and an unselected one of 3 give -2. A
// document that is not open gives 0, and the signal is sent even when nothing changed.
void StockCountModel::Calculate()
{
    double quantity = 0;
    double amount = 0;
    if (isOpen())
        for (int row = 0; row < lines().rowCount(); ++row)
            if (isSelected(row)) {
                quantity += lineNumber(row, QStringLiteral("SL"));
                amount += lineNumber(row, QStringLiteral("JE"));
            }
    m_totalQuantity = quantity;
    m_totalAmount = amount;
    emit totalsChanged();
}

// Formats the sums of the last Calculate and does not read the lines. Quantities use the
// operator's number of decimals, amounts two.
QHash<QString, QString> StockCountModel::footers() const
{
    return {{QStringLiteral("SPBM"), QStringLiteral("合计")},
            {QStringLiteral("SL"), foundation::FormatAmount(12, context().quantityDecimals, false, m_totalQuantity)},
            {QStringLiteral("JE"), foundation::FormatAmount(12, 2, false, m_totalAmount)}};
}

void StockCountModel::Choice(const QString& flag)
{
    if (!editable())
        return;
    // Without the flag each FLAG written would run Calculate over all lines; this way they are
    // summed once at the end.
    m_filling = true;
    for (int row = 0; row < lines().rowCount(); ++row)
        setLine(row, QStringLiteral("FLAG"), flag);
    m_filling = false;
    Calculate();
}

// A shelf number recorded for this warehouse wins over the fallback, which FillSP takes from the
// product itself.
QString StockCountModel::GetHWBH(const QString& product, const QString& fallback) const
{
    const QString shelf = purchasing_sales::shelfNumber(db(), masterText(QStringLiteral("CKBM")), product);
    return shelf.isEmpty() ? fallback : shelf;
}

void StockCountModel::openProductQuery(DataSet& products, const QString& text, LookUpMode mode)
{
    foundation::openProductLookUp(products, db(),
                                  {.text = text,
                                   .codeOnly = mode == LookUpMode::ByCode,
                                   .stock = foundation::ProductStock::OnHand,
                                   .warehouse = masterText(QStringLiteral("CKBM"))});
}

// Puts one looked-up product on the current line, replacing what is there, and appends a line only
// when there is no valid current one. Returns false when the document is not editable, the
// warehouse is not settled, nothing was picked or the database failed.
bool StockCountModel::FillSP(const QString& text, LookUpMode mode)
{
    if (!editable() || needsStockWarehouse())
        return false;
    DataSet products;
    // The cost price is no column of the product, so no list price is requested for it;
    // fillStockAndPrice takes it from the stock row.
    const QString listPrice = m_priceColumn == kCostColumn ? QString() : m_priceColumn;
    const std::optional<int> picked = lookUpProduct(products, text, mode, listPrice, false);
    if (!picked)
        return false;
    const int chosen = *picked;
    int row = currentLine();
    if (lines().rowCount() == 0 || row < 0 || row >= lines().rowCount())
        row = appendLine();
    setCurrentLine(row);
    const QString code = products.value(chosen, QStringLiteral("BM")).toString();
    try {
        m_filling = true;
        setLine(row, QStringLiteral("SPBM"), code);
        setLine(row, QStringLiteral("SPMC"), products.value(chosen, QStringLiteral("MC")));
        for (const char* field : {"SX01", "SX02", "SX03", "SX04", "JLDW"})
            setLine(row, QString::fromLatin1(field), products.value(chosen, QString::fromLatin1(field)));
        setLine(row, QStringLiteral("HWBH"), GetHWBH(code, products.value(chosen, QStringLiteral("HWBH")).toString()));
        setLine(row, QStringLiteral("FLAG"), kSelected);
        // Needs SPBM already on the line, since the stock row is looked up by the code stored
        // there.
        fillStockAndPrice(row, products, chosen);
        m_filling = false;
    } catch (const DbError& e) {
        // The flag has to come down on the failure path too, or later typing would be ignored by
        // onLineChanged.
        m_filling = false;
        warn(e.message());
        return false;
    }
    Calculate();
    return true;
}

// Loads the book quantity, book amount and price of the line's product in this warehouse. Without
// a stock row the book fields stay empty and a cost price becomes 0, while a list price is still
// taken from the product.
void StockCountModel::fillStockAndPrice(int row, const DataSet& product, int productRow)
{
    QSqlQuery stock =
        db().exec(QStringLiteral("select KCSL,KCJE,CBJJ from KC_KCDTB where CKBM=:ck and SPBM=:sp"),
                  {{"ck", masterText(QStringLiteral("CKBM"))}, {"sp", lines().value(row, QStringLiteral("SPBM"))}});
    const bool found = stock.next();
    const QVariant book = found ? stock.value(0) : QVariant();
    setLine(row, QStringLiteral("ZMSL"), book);
    // The count starts out equal to the book quantity, and SL stays empty until a different
    // quantity is typed.
    setLine(row, QStringLiteral("SPSL"), book);
    setLine(row, QStringLiteral("KCJE"), found ? stock.value(1) : QVariant());
    setLine(row, QStringLiteral("SL"), QVariant());
    const double price = m_priceColumn == kCostColumn ? (found ? stock.value(2).toDouble() : 0.0)
                                                      : product.value(productRow, m_priceColumn).toDouble();
    setLine(row, QStringLiteral("DJ"), price);
    recalcAmount(row);
}

void StockCountModel::chooseProducts()
{
    if (!editable() || needsStockWarehouse())
        return;
    // An empty optional means the picker was left without a choice, and the lines then stay as
    // they are.
    const std::optional<QStringList> chosen = foundation::pickers().ChooseProducts(foundation::ProductPickerOptions());
    if (chosen)
        fillChosenProducts(*chosen);
}

// ------------------------------------------------------------------------------------------------
// Generation

bool StockCountModel::NotOK()
{
    // True means that generation must not start. Only an editable document goes on to the
    // warehouse check.
    if (!editable())
        return true;
    return needsStockWarehouse();
}

// Asks only when at least one line carries a product, with No as the preset answer, because both
// generators discard all present lines.
bool StockCountModel::confirmRegeneration()
{
    // The empty line a new count starts with is no count line to lose.
    bool counted = false;
    for (int row = 0; row < lines().rowCount() && !counted; ++row)
        counted = !lines().value(row, QStringLiteral("SPBM")).toString().isEmpty();
    if (!counted)
        return true;
    return foundation::prompter().ask(QStringLiteral("提示："), QStringLiteral("您确信要重新生成该盘点单明细吗?"),
                                      foundation::Buttons::YesNo, foundation::Answer::No) == foundation::Answer::Yes;
}

// Common end of both generators: typing is handled again, the cursor goes to the first line, and
// the totals are computed once for all the lines added.
void StockCountModel::finishGeneration()
{
    m_filling = false;
    setCurrentLine(0);
    Calculate();
    emit documentLoaded();
}

// Builds lines only for products on the preparation sheet whose counted total differs from the
// book quantity; they arrive selected. The left joins keep a sheet row whose product has no stock
// row in this warehouse.
void StockCountModel::generateFromSheet()
{
    if (NotOK() || !confirmRegeneration())
        return;
    removeAllLines();
    const bool cost = m_priceColumn == kCostColumn;
    // The price column comes from the fixed list of bases, never from typed text.
    const QString price = cost ? QStringLiteral("K.CBJJ") : QStringLiteral("S.") + m_priceColumn;
    DataSet sheet;
    try {
        sheet.open(db(),
                   QStringLiteral("select F.SPBM,F.SPMC,F.SX01,F.SX02,F.SX03,F.SX04,F.JLDW,F.HWBH,F.SPSL,"
                                  "K.KCSL,K.KCJE,") +
                       price +
                       QStringLiteral(" as PRICE from PDD_FB F "
                                      "left join KC_KCDTB K on K.CKBM=F.CKBM and K.SPBM=F.SPBM "
                                      "left join BM_SP S on S.BM=F.SPBM where F.CKBM=:ck order by F.XH"),
                   {{"ck", masterText(QStringLiteral("CKBM"))}});
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    // Several rows of one product are one count of it: each compared with the whole book quantity
    // would post the whole difference once per row.
    std::vector<SheetProduct> products;
    // Maps a code to its index in the vector. The vector keeps the order of the sheet, which the
    // hash alone would lose.
    QHash<QString, size_t> byCode;
    for (int i = 0; i < sheet.rowCount(); ++i) {
        const QString code = sheet.value(i, QStringLiteral("SPBM")).toString();
        const double counted = sheet.value(i, QStringLiteral("SPSL")).toDouble();
        const auto it = byCode.constFind(code);
        if (it != byCode.cend()) {
            // With 10 on the books, rows of 4 and 6 add up to 10 and give no line; taken singly
            // they would post -6 and -4.
            products[*it].counted += counted;
            continue;
        }
        byCode.insert(code, products.size());
        products.push_back({i, counted});
    }
    // Without the flag, writing SPSL below would run onLineChanged on a line that is only half
    // filled.
    m_filling = true;
    for (const SheetProduct& p : products) {
        const int i = p.firstRow;
        // A product without a stock row reads as 0 here, so whatever was counted of it is surplus.
        const double book = sheet.value(i, QStringLiteral("KCSL")).toDouble();
        if (stored(book) == stored(p.counted))
            continue;
        const int row = appendLine();
        for (const char* field : {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "HWBH"})
            setLine(row, QString::fromLatin1(field), sheet.value(i, QString::fromLatin1(field)));
        setLine(row, QStringLiteral("FLAG"), kSelected);
        setLine(row, QStringLiteral("DJ"), sheet.value(i, QStringLiteral("PRICE")).toDouble());
        setLine(row, QStringLiteral("SPSL"), p.counted);
        // With nothing on the books, ZMSL and KCJE stay empty and the whole counted quantity is
        // the difference. Otherwise 8 counted against 10 gives -2.
        if (stored(book) != 0) {
            setLine(row, QStringLiteral("ZMSL"), book);
            setLine(row, QStringLiteral("SL"), p.counted - book);
            setLine(row, QStringLiteral("KCJE"), sheet.value(i, QStringLiteral("KCJE")));
        } else {
            setLine(row, QStringLiteral("SL"), p.counted);
        }
        recalcAmount(row);
    }
    finishGeneration();
    if (lines().rowCount() == 0)
        inform(QStringLiteral("盘点准备表中所有商品的实盘数量与帐面数量相同，恭喜你，盘点顺利完成！"));
}

// Builds a line for each stock row of the warehouse that passes the filters, with the counted
// quantity preset to the book quantity. Products without a stock row there do not appear, because
// of the inner join.
void StockCountModel::generateFromStock()
{
    if (NotOK() || !confirmRegeneration())
        return;
    removeAllLines();
    const foundation::Dialect& d = db().dialect();
    const QString warehouse = masterText(QStringLiteral("CKBM"));
    const QString price =
        m_priceColumn == kCostColumn ? QStringLiteral("K.CBJJ") : QStringLiteral("S.") + m_priceColumn;
    QString sql = QStringLiteral("select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,S.HWBH,K.KCSL,K.KCJE,") + price +
                  QStringLiteral(" as PRICE,H.HWBH as CKHWBH from BM_SP S inner join KC_KCDTB K on S.BM=K.SPBM "
                                 "left join SP_HWBH H on H.CKBM=K.CKBM and H.SPBM=S.BM where K.CKBM=:ck");
    foundation::Params params = {{"ck", warehouse}};
    // This leaves out zero stock as well as negative stock; with the option on, both are listed.
    if (!includeNegativeStock)
        sql += QStringLiteral(" and K.KCSL>0");
    // The two shelf conditions stand in brackets, since a bare "or" would let in rows of other
    // warehouses.
    if (!shelfNumber.isEmpty()) {
        // The product's own shelf number, or the one it has in this warehouse.
        sql += QStringLiteral(" and (") + d.like(QStringLiteral("S.HWBH"), QStringLiteral(":hw")) +
               QStringLiteral(" or S.BM in (select SPBM from SP_HWBH where CKBM=:ck2 and ") +
               d.like(QStringLiteral("HWBH"), QStringLiteral(":hw2")) + QStringLiteral("))");
        // A prefix search: "A1" finds A1, A10 and A1-3. Escaping keeps a typed % or _ an ordinary
        // character.
        const QString pattern = foundation::Dialect::escapeLike(shelfNumber) + QStringLiteral("%");
        params << foundation::Param("hw", pattern) << foundation::Param("ck2", warehouse)
               << foundation::Param("hw2", pattern);
    }
    // Both an empty category and "%" mean all categories.
    if (!category.isEmpty() && category != u"%") {
        // The category with its sub-categories.
        sql += QStringLiteral(" and ") + d.like(QStringLiteral("S.LB"), QStringLiteral(":lb"));
        // Works because the search is by prefix: category "01" also takes products filed under
        // "0102".
        params << foundation::Param("lb", foundation::Dialect::escapeLike(category) + QStringLiteral("%"));
    }
    sql += QStringLiteral(" order by S.LB") + d.textOrder() + QStringLiteral(",S.BM") + d.textOrder();
    DataSet stock;
    try {
        stock.open(db(), sql, params);
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    m_filling = true;
    for (int i = 0; i < stock.rowCount(); ++i) {
        const int row = appendLine();
        setLine(row, QStringLiteral("SPBM"), stock.value(i, QStringLiteral("BM")));
        setLine(row, QStringLiteral("SPMC"), stock.value(i, QStringLiteral("MC")));
        for (const char* field : {"SX01", "SX02", "SX03", "SX04", "JLDW"})
            setLine(row, QString::fromLatin1(field), stock.value(i, QString::fromLatin1(field)));
        setLine(row, QStringLiteral("DJ"), stock.value(i, QStringLiteral("PRICE")).toDouble());
        setLine(row, QStringLiteral("ZMSL"), stock.value(i, QStringLiteral("KCSL")));
        setLine(row, QStringLiteral("SPSL"), stock.value(i, QStringLiteral("KCSL")));
        setLine(row, QStringLiteral("KCJE"), stock.value(i, QStringLiteral("KCJE")));
        const QString shelf = stock.value(i, QStringLiteral("CKHWBH")).toString();
        // The same preference as in GetHWBH, but answered by the join, which spares a query for
        // each line.
        setLine(row, QStringLiteral("HWBH"), shelf.isEmpty() ? stock.value(i, QStringLiteral("HWBH")) : shelf);
        // Lines start unselected, so an untouched one is neither totalled nor approved; typing its
        // counted quantity selects it in onLineChanged.
        setLine(row, QStringLiteral("FLAG"), QStringLiteral("F"));
    }
    finishGeneration();
}

// Requires an open document that has already been saved; a new one gets a warning.
bool StockCountModel::mayOpenMissedProducts()
{
    if (!isOpen())
        return false;
    if (isNew()) {
        warn(QStringLiteral("该先保存盘点单！"));
        return false;
    }
    return true;
}

// ------------------------------------------------------------------------------------------------
// Save and approval

bool StockCountModel::CheckZB()
{
    if (!isOpen())
        return false;
    // Recomputes the sums before they are copied to the master, so the stored totals match the
    // lines as they are now.
    Calculate();
    const double quantity = foundation::RoundMoney(QStringLiteral("总数量"), m_totalQuantity);
    const double amount = foundation::RoundMoney(QStringLiteral("总金额"), m_totalAmount);
    // Writes only a real change, so an unchanged document gains no edit. The separate null test
    // makes sure that a total of 0 is still stored in an empty field.
    if (master().value(0, QStringLiteral("ZSL")).isNull() || masterNumber(QStringLiteral("ZSL")) != quantity)
        setMaster(QStringLiteral("ZSL"), quantity);
    if (master().value(0, QStringLiteral("ZJE")).isNull() || masterNumber(QStringLiteral("ZJE")) != amount)
        setMaster(QStringLiteral("ZJE"), amount);
    return StockDocumentModel::CheckZB();
}

// Puts the lines in order for a save and, unless the purpose is Keep, drops those without a
// product and insists on something to count. A plain save therefore keeps empty lines and may have
// no selected ones.
bool StockCountModel::CheckMX()
{
    if (m_purpose != SavePurpose::Keep) {
        for (int row = lines().rowCount() - 1; row >= 0; --row)
            if (lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
                lines().remove(row);
    }
    int firstSelected = -1;
    for (int row = 0; row < lines().rowCount(); ++row) {
        // Line numbers run from 1 without gaps; only a number that differs is written, which
        // leaves unchanged lines unmarked.
        if (lineNumber(row, QStringLiteral("XH")) != row + 1)
            setLine(row, QStringLiteral("XH"), row + 1);
        if (lines().value(row, QStringLiteral("ID")).toString() != currentNumber())
            setLine(row, QStringLiteral("ID"), currentNumber());
        if (firstSelected < 0 && isSelected(row))
            firstSelected = row;
    }
    // The removal above may have left the cursor past the end; with no lines left it goes to 0.
    if (currentLine() >= lines().rowCount())
        setCurrentLine(std::max(0, lines().rowCount() - 1));
    if (m_purpose == SavePurpose::Keep)
        return true;
    // Only the selected lines are posted; an uncounted count may still be printed.
    const bool empty = m_purpose == SavePurpose::Approval ? firstSelected < 0 : lines().rowCount() == 0;
    if (empty) {
        warn(QStringLiteral("还没有填写盘点商品明细呢！"));
        requestFocus(documents::kFocusGrid);
        return false;
    }
    // The summary names the first selected product, or the first line's product when none is
    // selected, which can happen for output but not for approval.
    const int first = firstSelected >= 0 ? firstSelected : 0;
    foundation::SetDefaultSummary(kind().code, master(), lines().value(first, QStringLiteral("SPMC")).toString());
    return true;
}

// Keep applies to this one save only. Resetting to Output makes a save started from elsewhere go
// through the full line check again.
void StockCountModel::saveDocument()
{
    m_purpose = SavePurpose::Keep;
    Save(false);
    m_purpose = SavePurpose::Output;
}

void StockCountModel::approve()
{
    // Makes CheckMX demand at least one selected line, as the unselected ones are deleted in
    // beginPosting.
    m_purpose = SavePurpose::Approval;
    StockDocumentModel::approve();
    m_purpose = SavePurpose::Output;
}

// Posts the whole count in one step. Un-approval skips the deletion and the book check and posts
// the stored lines with the opposite direction.
void StockCountModel::beginPosting(posting::StockDirection direction)
{
    StockDocumentModel::beginPosting(direction);
    const bool approve = direction == posting::StockDirection::Approve;
    if (approve) {
        // The save before the approval kept every line; only the selected ones are approved.
        m_filling = true;
        for (int row = lines().rowCount() - 1; row >= 0; --row)
            if (!isSelected(row))
                lines().remove(row);
        // Closes the gaps the removal left: numbers 1, 3, 4 become 1, 2, 3.
        for (int row = 0; row < lines().rowCount(); ++row)
            if (lineNumber(row, QStringLiteral("XH")) != row + 1)
                setLine(row, QStringLiteral("XH"), row + 1);
        m_filling = false;
        // Must come before readBookQuantities, which finds the products through the count's rows
        // in PDD_MX and would otherwise still meet the deleted ones.
        lines().writeChanges(db());
    }
    m_bookQuantities.clear();
    if (approve && verifyBookQuantity)
        readBookQuantities();
    // A count moves thousands of stock rows of one warehouse: they are posted as one batch, in the
    // order the frame walks the lines (last to first), instead of a stock step per line.
    std::vector<posting::StockLinePosting> postings;
    postings.reserve(static_cast<size_t>(lines().rowCount()));
    for (int row = lines().rowCount() - 1; row >= 0; --row) {
        const QString product = lines().value(row, QStringLiteral("SPBM")).toString();
        // Refuses the count when stock has moved since its lines were filled, because SL was
        // computed from the old book quantity.
        if (approve && verifyBookQuantity) {
            // The quantity as it stands now, after the lines of this count walked before.
            const double book = m_bookQuantities.value(product, 0.0);
            if (stored(book) != stored(lineNumber(row, QStringLiteral("ZMSL")))) {
                // The message speaks of the current line, so the cursor is moved to the offending
                // one first.
                setCurrentLine(row);
                // Thrown while the batch is still being collected, so none of these lines has
                // reached PostStockLines yet.
                throw DbError(QStringLiteral("当前行商品的[帐面数量]发生变化，其值(即当前库存数量)为") +
                              plainQuantity(book) +
                              QStringLiteral("。\n\n建议在该盘点单中取消选择该商品或重新生成盘点单。"));
            }
            // Carries the running stock forward for a product on several lines: after a line of -2
            // on 10, the next line walked must show 8 as its book quantity.
            m_bookQuantities.insert(product, stored(book + lineNumber(row, QStringLiteral("SL"))));
        }
        posting::StockLineValues values;
        // Stock moves by the difference, not by the counted quantity, so a shortage enters as a
        // negative number.
        values.quantity = lineNumber(row, QStringLiteral("SL"));
        values.amount = lineNumber(row, QStringLiteral("JE"));
        postings.push_back({product, stockChange(posting::StockEffect::StockCount, direction, values)});
    }
    const posting::StockEffectRow& effect = stockEffect(posting::StockEffect::StockCount);
    for (const QString& notice : posting::PostStockLines(
             db(),
             posting::StockPostingRequest::of(effect, direction, masterText(QStringLiteral("CKBM")), stockOptions()),
             postings))
        m_postingNotices << notice;
}

// Loads the present stock of the count's products. The distinct list gives one row per product
// however many lines it has, and the locking clause names only the stock table.
void StockCountModel::readBookQuantities()
{
    // A join the server matches by hash: "in (select …)" of rows written just now, before any
    // statistics, could be planned as a search of the count's lines for every stock row.
    QSqlQuery q = db().exec(QStringLiteral("select K.SPBM,K.KCSL from KC_KCDTB K join (select distinct SPBM from "
                                           "PDD_MX where ID=:id) M on K.SPBM=M.SPBM where K.CKBM=:ck") +
                                db().dialect().forUpdateOf(QStringLiteral("K")),
                            {{"ck", masterText(QStringLiteral("CKBM"))}, {"id", currentNumber()}});
    // Products without a stock row get no entry; beginPosting takes them as 0.
    while (q.next())
        m_bookQuantities.insert(q.value(0).toString(), q.value(1).toDouble());
}

void StockCountModel::postLine(int, posting::StockDirection)
{
    // Every line was posted with the others in beginPosting.
}

// After a failed posting the deletions and new numbers stay marked as pending, since the database
// did not keep them. The book quantities are dropped either way, as they hold for one posting
// only.
void StockCountModel::endPosting(bool committed)
{
    m_bookQuantities.clear();
    // The lines deleted and renumbered inside the approval are stored now.
    if (committed)
        lines().commitChanges();
}

} // namespace inventory
