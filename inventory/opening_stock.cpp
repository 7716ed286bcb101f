/*
 * Handles the opening stock of one warehouse. It adds totals for the JCSL and JRSL quantities to
 * the pattern's own footers and posts each line as an opening stock effect. The recalculating flag
 * decides whether a changed line refreshes the totals: filling a product's price turns it on,
 * starting an import turns it off.
 */
#include "inventory/opening_stock.h"

#include "foundation/db/data_set.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/operator_context.h"

using foundation::DataSet;

namespace inventory {

OpeningStockModel::OpeningStockModel(QObject* parent)
    : OpeningDocumentModel(openingStockKind(), QStringLiteral("ID"), false, parent)
{
    connect(&lines(), &DataSet::valueChanged, this, &OpeningStockModel::onLineChanged);
}

documents::DocumentKind OpeningStockModel::openingStockKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("QCKCD");
    kind.caption = QStringLiteral("期初商品库存单");
    kind.hasPartner = false;
    kind.hasSettlement = false;
    kind.startsWithDefaultPartner = false;
    kind.createsDefaultPartner = false;
    kind.costColumns = QStringLiteral("[DJ][JE]");
    return kind;
}

void OpeningStockModel::FormCreate()
{
    OpeningDocumentModel::FormCreate();
    // Text typed into the barcode box that is no quantity or price is always a product here.
    settlementMethods().clear();
}

bool OpeningStockModel::CheckZB()
{
    if (!isOpen())
        return false;
    writeDate();
    if (masterText(QStringLiteral("CKBM")).isEmpty()) {
        warn(QStringLiteral("还没有填写[仓库]呢！"));
        requestFocus(QStringLiteral("CKBM"));
        return false;
    }
    return true;
}

void OpeningStockModel::fillLinePrices(int row, const DataSet& product)
{
    // Must be on before later edits of the line, since onLineChanged ignores JCSL and JRSL while
    // it is off.
    setRecalculating(true);
    assignLine(row, QStringLiteral("DJ"), product.value(0, QStringLiteral("JJ")).toDouble());
}

void OpeningStockModel::onLineChanged(int, int field)
{
    const QString name = lines().fieldNames().value(field).toUpper();
    // Only these two columns are handled here, because their footers are this class's own
    // addition.
    if ((name == u"JCSL" || name == u"JRSL") && recalculating() && editable())
        Calculate();
}

void OpeningStockModel::Calculate()
{
    if (!isOpen())
        return;
    // Set before the pattern's totals announce the change.
    m_lentFooters.clear();
    for (const char* column : {"JCSL", "JRSL"}) {
        double sum = 0;
        for (int row = 0; row < lines().rowCount(); ++row)
            sum += lineNumber(row, QString::fromLatin1(column));
        m_lentFooters.insert(QString::fromLatin1(column),
                             foundation::FormatAmount(12, context().quantityDecimals, false, sum));
    }
    OpeningDocumentModel::Calculate();
}

QHash<QString, QString> OpeningStockModel::footers() const
{
    QHash<QString, QString> all = OpeningDocumentModel::footers();
    // Inserted last, so these two sums win if the pattern has entries under the same names.
    all.insert(m_lentFooters);
    return all;
}

// Returns the line count before the import, which afterImport needs to tell new lines from old
// ones; -1 means the document cannot be edited. With 5 lines present it returns 5, the index of
// the first imported line.
int OpeningStockModel::beginImport()
{
    if (!editable())
        return -1;
    // Keeps each imported JCSL or JRSL value from summing all lines again.
    setRecalculating(false);
    return lines().rowCount();
}

void OpeningStockModel::afterImport(int linesBefore)
{
    completeImportedLines(linesBefore);
}

void OpeningStockModel::postLine(int row, posting::StockDirection direction)
{
    posting::StockLineValues values;
    values.quantity = lineNumber(row, QStringLiteral("SL"));
    values.amount = lineNumber(row, QStringLiteral("JE"));
    values.lentOut = lineNumber(row, QStringLiteral("JCSL"));
    values.borrowedIn = lineNumber(row, QStringLiteral("JRSL"));
    // A notice does not stop the posting; it is collected and the next line follows.
    if (const std::optional<QString> notice = posting::PostStockEffect(
            db(), posting::StockEffect::OpeningStock, direction, masterText(QStringLiteral("CKBM")),
            lines().value(row, QStringLiteral("SPBM")).toString(), values, stockOptions()))
        m_postingNotices << *notice;
}

} // namespace inventory
