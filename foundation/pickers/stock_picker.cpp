/*
 * Builds and pages the product list of one warehouse, keeps the codes ticked in it, and walks a
 * document's lines looking for a product. For the list, the options and filter become a query in
 * GetCmd, which StockPicker::load opens page by page while the ticks live apart from the rows. For
 * the search, the box text is set first, a lookup may resolve it to a product, and search() then
 * moves the shared current row of DocumentLines. In a stock count the quantity calls read and
 * write that same row.
 */
#include "foundation/pickers/stock_picker.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/data_module.h"

#include <algorithm>

namespace foundation {
namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kRetailPrice = QStringLiteral("LSJ");
const QStringList kSalePrices{QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ"),
                              QStringLiteral("P1"),  QStringLiteral("P2"),  QStringLiteral("P3"),
                              QStringLiteral("P4"),  QStringLiteral("P5")};

/// How a field of the list is selected: the check mark is computed, the quantity comes from the stock.
QString selectedField(const QString& field)
{
    // XZ is selected as a constant because the ticks are held in memory, not in the database.
    // Other fields take the product alias, so BM becomes "S.BM".
    if (field == u"XZ")
        return QStringLiteral("'F' as XZ");
    if (field == u"SL")
        return QStringLiteral("K.SL");
    return QStringLiteral("S.") + field;
}

} // namespace

StockPickerOptions StockPickerOptions::fromList(const QStringList& list)
{
    StockPickerOptions options;
    // QStringList::value gives an empty string past the end, so a short or empty list yields empty
    // options instead of failing.
    options.warehouse = list.value(0);
    options.priceColumn = list.value(1).trimmed();
    // The average cost is never offered as a sale price; the retail price stands in for it.
    if (options.priceColumn.compare(QLatin1String("CBJJ"), Qt::CaseInsensitive) == 0)
        options.priceColumn = kRetailPrice;
    options.kind = list.value(2).trimmed();
    options.singleChoice = list.size() > 3 && list.at(3) == u"0";
    return options;
}

QString stockPickerExtraCostFields(const StockPickerOptions& options, bool seesCounterStock)
{
    QString extra;
    if (options.kind == kCounterSaleKind && !seesCounterStock)
        extra += QStringLiteral("[SL]");
    // With price column PFJ this adds [LSJ][HYJ][P1][P2][P3][P4][P5]. With no price column no sale
    // price is added.
    if (!options.priceColumn.isEmpty()) {
        for (const QString& price : kSalePrices)
            if (price.compare(options.priceColumn, Qt::CaseInsensitive) != 0)
                extra += QLatin1Char('[') + price + QLatin1Char(']');
    }
    return extra;
}

QString stockPickerShownPrices(const StockPickerOptions& options)
{
    return options.priceColumn + QLatin1Char(',') + kRetailPrice;
}

// GetCmd builds its select list from these names and the StockPicker constructor hands them to its
// data set, so a change here reaches both.
const QStringList& stockPickerFields()
{
    static const QStringList fields{
        QStringLiteral("XZ"),      QStringLiteral("BM"),      QStringLiteral("TM"),      QStringLiteral("MC"),
        QStringLiteral("SX01"),    QStringLiteral("SX02"),    QStringLiteral("SX03"),    QStringLiteral("SX04"),
        QStringLiteral("JLDW"),    QStringLiteral("SL"),      QStringLiteral("MJSL"),    QStringLiteral("JJ"),
        QStringLiteral("PFJ"),     QStringLiteral("LSJ"),     QStringLiteral("HYJ"),     QStringLiteral("P1"),
        QStringLiteral("P2"),      QStringLiteral("P3"),      QStringLiteral("P4"),      QStringLiteral("P5"),
        QStringLiteral("ZP_FLAG"), QStringLiteral("DZ_FLAG"), QStringLiteral("JF_FLAG"), QStringLiteral("HWBH"),
        QStringLiteral("JP")};
    return fields;
}

StockListQuery GetCmd(const Dialect& dialect, const StockPickerOptions& options, bool allowNegativeStock,
                      const QString& category, const Condition& filter)
{
    // A sales order without negative stock still gets the left join, so products lacking stock are
    // listed with a null SL, yet only positive rows are summed.
    const bool everyProduct = allowNegativeStock || options.kind == kSalesOrderKind;
    QString from = QStringLiteral("BM_SP S") +
                   (everyProduct ? QStringLiteral(" left join") : QStringLiteral(" inner join")) +
                   QStringLiteral(" (select SPBM,sum(KYSL) as SL from KC_KCDTB where CKBM=:ckbm");
    // With stock rows of 5 and -2 for one product, SL is 3 when negative stock is allowed and 5
    // when it is not.
    if (!allowNegativeStock)
        from += QStringLiteral(" and KYSL>0");
    // Grouping leaves at most one stock row per product, so the join cannot list a product twice.
    from += QStringLiteral(" group by SPBM) as K on S.BM=K.SPBM");

    QStringList fields;
    for (const QString& field : stockPickerFields())
        fields << selectedField(field);

    // The category is a code prefix; the root's "%" takes every categorised product.
    const Condition own{dialect.like(QStringLiteral("S.LB"), QStringLiteral(":lb")) +
                            QStringLiteral(" and S.QY_FLAG=:qy_flag"),
                        {{"lb", category + QLatin1Char('%')}, {"qy_flag", QStringLiteral("T")}}};
    StockListQuery query{{from, QStringLiteral("S.BM"), fields.join(QLatin1Char(','))}, joinConditions(own, filter)};
    // The warehouse placeholder stands in the from clause, ahead of those in the condition, so its
    // value goes to the front of the parameters.
    query.condition.params.prepend(Param("ckbm", options.warehouse));
    return query;
}

StockPicker::StockPicker(StockPickerOptions options) : m_options(std::move(options))
{
    m_products.setFields(stockPickerFields());
}

// The ticked codes are left alone, so a choice made on one page or category survives loading
// another.
bool StockPicker::load(PageState& state, const QString& category, const QString& filterItem, const QString& filterText)
{
    const auto outcome = reportFailure(kNotice, [&] {
        BusyCursor busy(prompter());
        Database& db = dm().accountSet();
        const StockListQuery query = GetCmd(db.dialect(), m_options, dm().context().allowNegativeStock, category,
                                            ProductFilterCondition(filterItem, filterText, QStringLiteral("S")));
        OpenPage(m_products, query.source, query.condition, state);
    });
    return outcome.ok();
}

// The empty result doubles as the "no such row" signal that the tick methods below test for.
QString StockPicker::code(int row) const
{
    if (row < 0 || row >= m_products.rowCount())
        return {};
    return m_products.value(row, QStringLiteral("BM")).toString();
}

QString StockPicker::SQL_BM_SPCalcFields(int row) const
{
    const QString rowCode = code(row);
    return !rowCode.isEmpty() && m_chosen.contains(rowCode) ? QStringLiteral("T") : QStringLiteral("F");
}

void StockPicker::toggle(int row)
{
    const QString rowCode = code(row);
    if (m_options.singleChoice || rowCode.isEmpty())
        return;
    // removeOne reports whether the code was there, so one call both tests and unticks. A code
    // ticked again moves to the end of the order.
    if (!m_chosen.removeOne(rowCode))
        m_chosen << rowCode;
}

void StockPicker::chooseAll()
{
    for (int row = 0; row < m_products.rowCount(); ++row) {
        const QString rowCode = code(row);
        // Skipping codes already chosen keeps their place in the order and keeps the list free of
        // duplicates.
        if (!rowCode.isEmpty() && !m_chosen.contains(rowCode))
            m_chosen << rowCode;
    }
}

void StockPicker::removeAll()
{
    // Codes ticked on other pages stay chosen, because only the rows now loaded are walked.
    for (int row = 0; row < m_products.rowCount(); ++row)
        m_chosen.removeAll(code(row));
}

bool StockPicker::choose(int currentRow)
{
    // The current row counts only when nothing is ticked; otherwise the ticks alone decide. The
    // code taken here stays in the chosen list afterwards.
    if (m_chosen.isEmpty() && !code(currentRow).isEmpty())
        m_chosen << code(currentRow);
    return !m_chosen.isEmpty();
}

// In a stock count the quantity starts out bound to the document's current line, before any search
// has run.
ProductSearch::ProductSearch(DocumentLines& lines, int mode)
    : m_lines(lines), m_mode(mode), m_quantityBound(mode == kStockCountMode)
{
    Q_ASSERT(lines.lines);
}

QString ProductSearch::searchCaption() const
{
    return m_fromFirstLine ? QStringLiteral("从开始处搜索[&S]") : QStringLiteral("搜索下一处[&N]");
}

// Call this before productChosen: it clears the name that productChosen stores, and the search
// compares against the text set here.
void ProductSearch::setProductText(const QString& text)
{
    m_text = text;
    m_name.clear();
    m_fromFirstLine = true;
}

// The search state is not touched here; the caller passes the result on through setProductText and
// productChosen.
ProductSearch::LookUpResult ProductSearch::lookUp(const QString& text, bool codeOnly,
                                                  const ProductSearchPickers& pickers)
{
    DataSet matches;
    const auto read = reportFailure(kNotice, [&] {
        Database& db = dm().accountSet();
        const Dialect& d = db.dialect();
        QStringList lines{QStringLiteral("select * from BM_SP where BM=:bm")};
        Params params{{"bm", text}};
        if (!codeOnly) {
            // Typed "%" and "_" stay wildcards inside the pinyin pattern; only the escape itself is literal.
            QString typed = text;
            typed.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            lines << QStringLiteral("or TM =:tm")
                  << QStringLiteral("or ") + d.like(QStringLiteral("JP"), QStringLiteral(":jp"));
            // Code and barcode must match exactly, while the pinyin may match anywhere: "zg" is
            // looked for as "%zg%".
            params << Param("tm", text) << Param("jp", QLatin1Char('%') + typed + QLatin1Char('%'));
        }
        lines << QStringLiteral("order by LB") + d.textOrder() + QStringLiteral(",BM") + d.textOrder();
        matches.open(db, lines.join(QLatin1Char('\n')), params);
    });
    // The failure has already been reported to the user, so no second message follows.
    if (!read)
        return {LookUp::Cancelled, {}};
    if (matches.rowCount() == 0) {
        prompter().message(kNotice, QStringLiteral("无符合条件的商品！"), MessageIcon::Warning);
        return {LookUp::NoMatch, {}};
    }
    int row = 0;
    if (matches.rowCount() > 1) {
        // A missing chooser counts as a cancelled one, and the returned row is checked against the
        // matches before it is used.
        const std::optional<int> picked =
            pickers.chooseFromList ? pickers.chooseFromList(matches, QString()) : std::nullopt;
        if (!picked || *picked < 0 || *picked >= matches.rowCount())
            return {LookUp::Cancelled, {}};
        row = *picked;
    }
    return {LookUp::Chosen,
            {matches.value(row, QStringLiteral("BM")).toString(), matches.value(row, QStringLiteral("MC")).toString()}};
}

std::optional<ProductSearch::Search> ProductSearch::productChosen(const PickedCode& product)
{
    m_name = product.name;
    if (!countsStock())
        return std::nullopt;
    m_fromFirstLine = true;
    const Search outcome = search();
    // An outcome other than Found unbinds the quantity, so a count cannot be typed into the line
    // where a failed search left the cursor.
    m_quantityBound = outcome == Search::Found;
    return outcome;
}

// Take five lines, the cursor on row 2 and a next search: rows 3 and 4 are tried, the cursor ends
// on row 4 and the question is asked. Yes restarts at row 0.
ProductSearch::Search ProductSearch::search()
{
    if (m_text.isEmpty()) {
        prompter().message(kNotice, QStringLiteral("请先选择商品！"));
        return Search::NoProduct;
    }
    const bool fromFirstLine = m_fromFirstLine;
    const int found = findLine(fromFirstLine ? 0 : m_lines.currentRow + 1);
    if (found >= 0) {
        moveTo(found);
        // Only a hit switches to searching onward; after NotFound the next search begins at the
        // top again.
        m_fromFirstLine = false;
        return Search::Found;
    }
    // The walk went through to the end.
    moveTo(m_lines.lines->rowCount() - 1);
    if (fromFirstLine) {
        prompter().message(kNotice, QStringLiteral("没有搜索到该商品！"));
        return Search::NotFound;
    }
    if (prompter().ask(kNotice, QStringLiteral("已到结尾，没有搜索到该商品。是否从开始处搜索？"), Buttons::YesNo,
                       Answer::No) != Answer::Yes)
        return Search::Stopped;
    m_fromFirstLine = true;
    // This recurses at most once, since a walk from the first line ends in Found or NotFound
    // without asking.
    return search();
}

// The comparison is exact and case-sensitive. A negative start is raised to 0.
int ProductSearch::findLine(int start) const
{
    const DataSet& lines = *m_lines.lines;
    for (int row = std::max(0, start); row < lines.rowCount(); ++row)
        if (lines.value(row, QStringLiteral("SPBM")).toString() == m_text)
            return row;
    return -1;
}

void ProductSearch::moveTo(int row)
{
    // A row of -1, which an empty document gives, is ignored. The callback is not run when the
    // cursor already stands on the row.
    if (row < 0 || row == m_lines.currentRow)
        return;
    // The shared row is updated before the callback, so code run by it sees the new position.
    m_lines.currentRow = row;
    if (m_lines.moved)
        m_lines.moved(row);
}

QVariant ProductSearch::countedQuantity() const
{
    const DataSet& lines = *m_lines.lines;
    const int row = m_lines.currentRow;
    if (!m_quantityBound || row < 0 || row >= lines.rowCount())
        return {};
    return lines.value(row, QStringLiteral("SPSL"));
}

bool ProductSearch::setCountedQuantity(const QString& text)
{
    DataSet& lines = *m_lines.lines;
    const int row = m_lines.currentRow;
    if (!m_quantityBound || row < 0 || row >= lines.rowCount())
        return false;
    const QString field = QStringLiteral("SPSL");
    // The document's hook goes first; when it accepts the text, the general quantity check below
    // is skipped.
    if (m_lines.hooks && m_lines.hooks->setText(row, field, text))
        return true;
    const NumericField quantity{field, dm().context().quantityDecimals, QStringLiteral("实盘数量")};
    // Refused text returns before CheckNumericText is given the line.
    if (IsInvalidNumericText(quantity, text))
        return false;
    CheckNumericText(lines, row, quantity, text);
    return true;
}

ProductSearchPickers servicePickersForSearch()
{
    ProductSearchPickers choosers;
    // The picker service is fetched when a chooser is called, not when this set is built.
    choosers.chooseFromList = [](DataSet& matches, const QString& priceColumns) {
        return pickers().ChooseProductFromList(matches, priceColumns);
    };
    choosers.chooseProduct = []() -> std::optional<QString> {
        ProductPickerOptions options;
        options.singleChoice = true;
        // An empty selection is treated like a cancelled one, so first() is not called on an empty
        // list.
        const std::optional<QStringList> codes = pickers().ChooseProducts(options);
        if (!codes || codes->isEmpty())
            return std::nullopt;
        return codes->first();
    };
    return choosers;
}

} // namespace foundation
