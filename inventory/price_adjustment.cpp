/*
 * Builds lines of products with their old and new sale prices and sets the new ones from the
 * product, from a whole category or as a percentage on the last purchase price. Both the single
 * look-up and the category fill go through fillLine, so their lines look alike. The validity days
 * live in the model while the clerk edits: onDocumentLoaded takes them from a stored document once
 * per opening, and CheckZB writes them to the master. The bulk fill relies on three lists that
 * match by position: items, columns and labels.
 */
#include "inventory/price_adjustment.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/print/print_values.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/rights.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/sales_pricing.h"

using documents::LookUpMode;
using foundation::DataSet;
using foundation::DbError;

namespace inventory {

namespace {

const QString kFrom = QStringLiteral("SSSJ1");
const QString kTo = QStringLiteral("SSSJ2");
const QString kOld = QStringLiteral("_OLD");

/// The labels the bulk fill's range message names, in the order of the price columns.
const QStringList& bulkFillLabels()
{
    // Must stay aligned with bulkFillItems and priceColumns: bulkFill uses one index for all
    // three, so an entry added or moved in one needs the same change in the others.
    static const QStringList labels = {
        QStringLiteral("批发价"),     QStringLiteral("零售价"),     QStringLiteral("会员价"),
        QStringLiteral("参考售价一"), QStringLiteral("参考售价二"), QStringLiteral("参考售价三"),
        QStringLiteral("参考售价四"), QStringLiteral("参考售价五"),
    };
    return labels;
}

} // namespace

PriceAdjustmentModel::PriceAdjustmentModel(QObject* parent) : documents::ProductDocumentModel(adjustmentKind(), parent)
{
    // The signal also comes from this model's own fills, not just from opening a document, which
    // is why the handler compares document numbers.
    connect(this, &documents::DocumentModel::documentLoaded, this, &PriceAdjustmentModel::onDocumentLoaded);
}

documents::DocumentKind PriceAdjustmentModel::adjustmentKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("TJD");
    kind.caption = QStringLiteral("调价(促销)单");
    kind.hasPartner = false;
    kind.hasSettlement = false;
    kind.costColumns = QStringLiteral("[JJ]");
    return kind;
}

const QStringList& PriceAdjustmentModel::priceColumns()
{
    return purchasing_sales::salePriceColumns();
}

const QStringList& PriceAdjustmentModel::bulkFillItems()
{
    static const QStringList items = {
        QStringLiteral("批发价生成幅度"), QStringLiteral("零售价生成幅度"), QStringLiteral("会员价生成幅度"),
        QStringLiteral("售价一生成幅度"), QStringLiteral("售价二生成幅度"), QStringLiteral("售价三生成幅度"),
        QStringLiteral("售价四生成幅度"), QStringLiteral("售价五生成幅度"),
    };
    return items;
}

QString PriceAdjustmentModel::defaultBulkFillItem()
{
    return bulkFillItems().at(1);
}

void PriceAdjustmentModel::FormCreate()
{
    documents::ProductDocumentModel::FormCreate();
    foundation::LoadWarehouseList(warehouses(), QStringLiteral("ALL"));
    foundation::IndentCodeList(m_categories,
                               QStringLiteral("select * from BM_SPLB where QY_FLAG=:flag order by BM") +
                                   db().dialect().textOrder(),
                               QStringLiteral("ALL"), {{"flag", QStringLiteral("T")}});
    const QDate today = context().workingDateOrToday();
    setDate(today);
    m_validFrom = today;
    m_validTo = today.addDays(30);
}

void PriceAdjustmentModel::onDocumentLoaded()
{
    if (!isOpen()) {
        // Forgetting the number makes the same document read its stored days again when it is
        // reopened.
        m_pickersOf.clear();
        return;
    }
    // Only a document just opened sets the pickers; later refreshes keep what the clerk chose.
    if (currentNumber() == m_pickersOf)
        return;
    // Recorded before the test for a new document, so a later refresh under the same number leaves
    // the clerk's days alone even when the document is no longer new.
    m_pickersOf = currentNumber();
    if (isNew())
        return;
    const QDateTime from = foundation::toDateTime(master().value(0, kFrom));
    const QDateTime to = foundation::toDateTime(master().value(0, kTo));
    // A missing or invalid stored day leaves that picker as it was; the two ends are taken
    // independently.
    if (from.isValid())
        m_validFrom = from.date();
    if (to.isValid())
        m_validTo = to.date();
}

void PriceAdjustmentModel::setAdjustmentWarehouse(const QString& code)
{
    if (!editable() || code.isEmpty())
        return;
    setMaster(QStringLiteral("CKBM"), code);
    const int row = warehouses().locate(QStringLiteral("BM"), code);
    // The loaded list gives the name if it has the code; otherwise the name is read from `BM_CK`.
    // Both are trimmed so that no indentation reaches the document.
    setMaster(QStringLiteral("CKMC"), row >= 0 ? warehouses().value(row, QStringLiteral("MC")).toString().trimmed()
                                               : foundation::GetNameByCode(QStringLiteral("BM_CK"), code).trimmed());
}

bool PriceAdjustmentModel::CheckZB()
{
    if (!isOpen())
        return false;
    // Written only when they differ, so that an unchanged document stays unchanged.
    const auto put = [this](const QString& field, const QDate& day) {
        // Days are stored as midnight, so a stored value with another time of day counts as
        // different and is rewritten.
        const QDateTime value(day, QTime(0, 0));
        if (foundation::toDateTime(master().value(0, field)) != value)
            setMaster(field, value);
    };
    put(kFrom, m_validFrom);
    put(kTo, m_validTo);
    return documents::ProductDocumentModel::CheckZB();
}

bool PriceAdjustmentModel::CheckMX()
{
    return checkLines(
        QStringLiteral("SPBM"), QStringLiteral("SPMC"), [](int) { return false; }, QString(),
        QStringLiteral("还没有填写商品明细呢！"));
}

void PriceAdjustmentModel::approve()
{
    saveAndApprove();
}

bool PriceAdjustmentModel::enterBarcodeText(const QString& text)
{
    FillSP(text, LookUpMode::Barcode);
    return true;
}

void PriceAdjustmentModel::noProductFound(const QString&, LookUpMode mode)
{
    warn(QStringLiteral("无符合条件的商品！"));
    if (mode == LookUpMode::Typed)
        emit backToProductCell();
}

void PriceAdjustmentModel::fillLinePrices(int row, const DataSet& product)
{
    // Reads row 0 of `product` and writes code, name and attributes again along with the prices,
    // so this line gets the same fields as one from the category fill.
    fillLine(row, product, 0);
}

void PriceAdjustmentModel::fillLine(int row, const DataSet& products, int productRow)
{
    setLine(row, QStringLiteral("SPBM"), products.value(productRow, QStringLiteral("BM")));
    setLine(row, QStringLiteral("SPMC"), products.value(productRow, QStringLiteral("MC")));
    for (const char* field : {"SX01", "SX02", "SX03", "SX04", "JLDW", "JJ"})
        setLine(row, QString::fromLatin1(field), products.value(productRow, QString::fromLatin1(field)));
    for (const QString& column : priceColumns()) {
        const QVariant price = products.value(productRow, column);
        // Old and new price start equal. A product at 12.00 gets 12.00 in both columns; a later
        // change to 11.50 touches just the new one, and the "_OLD" column keeps what the price was
        // when the line was filled.
        setLine(row, column + kOld, price);
        setLine(row, column, price);
    }
}

void PriceAdjustmentModel::addCategoryProducts(const QString& category)
{
    if (!editable())
        return;
    if (needsWarehouse())
        return;
    // Asked after the checks, so the question appears only when lines can be added; the default
    // answer is No.
    if (foundation::prompter().ask(QStringLiteral("提示："), QStringLiteral("您确信要提取选中类别中的全部商品吗?"),
                                   foundation::Buttons::YesNo, foundation::Answer::No) != foundation::Answer::Yes)
        return;
    const foundation::Dialect& d = db().dialect();
    QString sql = QStringLiteral("select * from BM_SP where QY_FLAG=:qy and DZ_FLAG=:dz");
    foundation::Params params = {{"qy", QStringLiteral("T")}, {"dz", QStringLiteral("T")}};
    if (!category.isEmpty() && category != u"%") {
        // Sub-categories are found by code prefix: "01" also takes "0102". Escaping keeps a "%" or
        // "_" inside a code from acting as a wildcard.
        sql += QStringLiteral(" and ") + d.like(QStringLiteral("LB"), QStringLiteral(":lb"));
        params << foundation::Param("lb", foundation::Dialect::escapeLike(category) + QStringLiteral("%"));
    }
    sql += QStringLiteral(" order by LB") + d.textOrder() + QStringLiteral(",BM") + d.textOrder();
    DataSet products;
    // The products are read completely before the first line is touched, so a failed query leaves
    // the document as it was.
    try {
        products.open(db(), sql, params);
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    for (int i = 0; i < products.rowCount(); ++i) {
        int row = currentLine();
        // An empty current line is reused, otherwise a line is appended. With one blank line and
        // three products, the first fills the blank and the other two are appended, because each
        // filled line is made current before the next product looks at it.
        if (lines().rowCount() == 0 || row < 0 || row >= lines().rowCount() ||
            !lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
            row = appendLine();
        setCurrentLine(row);
        fillLine(row, products, i);
    }
    setCurrentLine(0);
    // Tells the views about the new lines. onDocumentLoaded ignores it, since the document number
    // has not changed, and the chosen validity days survive.
    emit documentLoaded();
}

void PriceAdjustmentModel::bulkFill(const QString& percentText, const QString& item)
{
    if (!editable())
        return;
    // The item is matched by its exact text, and its position picks the price column and the
    // label.
    const qsizetype which = bulkFillItems().indexOf(item);
    Q_ASSERT(which >= 0);
    if (which < 0)
        return;
    if (!foundation::IsNumber(percentText)) {
        warn(QStringLiteral("执行失败！原因：[折扣]在转换成数值时出错。"));
        return;
    }
    // With `JJ` 10.00, "20" gives the factor 1.2 and a price of 12.00, and "-15" gives 8.50. The
    // "_OLD" columns are not touched, and running the fill twice gives the same result as once.
    const double percent = percentText.toDouble();
    const QString column = priceColumns().at(which);
    const QString label = bulkFillLabels().at(which);
    // Always from the last purchase price, never from the price the column holds now.
    for (int row = lines().rowCount() - 1; row >= 0; --row)
        setLine(row, column,
                foundation::RoundDecimals(context().priceDecimals, label,
                                          lineNumber(row, QStringLiteral("JJ")) * (1 + percent / 100)));
    emit documentLoaded();
}

QString PriceAdjustmentModel::frReport1GetValue(const QString& variable, int row)
{
    return foundation::GetPrintValue(&master(), &lines(), row, variable, printTitle(), 0);
}

} // namespace inventory
