/*
 * Handles the whole product that a split or an assembly names in its master. takeWholeProduct
 * looks the product up and writes it into the master, and copyPart then fills lines from the rows
 * of a definition. For posting, stockRowsToLock adds the master product to the rows of the lines,
 * beginPosting posts the whole and postLine posts one part. The two StockEffect values given to
 * the constructor decide how the whole and its parts move stock. m_filling is shared with the
 * derived models and is up while the master is being written here.
 */
#include "inventory/whole_product_document.h"

#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/operator_context.h"

#include <QLocale>

using documents::LookUpMode;
using foundation::DataSet;
using foundation::DbError;

namespace inventory {

namespace {

const QString kSL = QStringLiteral("SL");
const QString kJE = QStringLiteral("JE");
const QString kSPBM = QStringLiteral("SPBM");
const QString kSPMC = QStringLiteral("SPMC");
// The fields a whole product or a part carries beside its code and name.
constexpr const char* kAttributes[] = {"SX01", "SX02", "SX03", "SX04", "JLDW"};

} // namespace

WholeProductDocumentModel::WholeProductDocumentModel(documents::DocumentKind kind, posting::StockEffect masterEffect,
                                                     posting::StockEffect lineEffect, QString quantityCaption,
                                                     QObject* parent)
    : StockDocumentModel(std::move(kind), LineFlow::Out, parent), m_masterEffect(masterEffect),
      m_lineEffect(lineEffect), m_quantityCaption(std::move(quantityCaption))
{
}

// The master is written only once a row has been settled. A database error, an empty result and a
// cancelled list each return nullopt with the old master values untouched. The returned index
// refers to products, so the caller can read further fields of the same row.
std::optional<int> WholeProductDocumentModel::takeWholeProduct(DataSet& products, const QString& text, LookUpMode mode,
                                                               WholeSource source, bool focusWhenNone)
{
    try {
        // The qualified call goes straight to the look-up of ProductDocumentModel, while the
        // unqualified one uses the look-up this stock document resolves to.
        if (source == WholeSource::AnyProduct)
            documents::ProductDocumentModel::openProductQuery(products, text, mode);
        else
            openProductQuery(products, text, mode);
    } catch (const DbError& e) {
        warn(e.message());
        return std::nullopt;
    }
    if (products.rowCount() == 0) {
        warn(QStringLiteral("无符合条件的商品！"));
        if (focusWhenNone)
            requestFocus(kSPBM);
        return std::nullopt;
    }
    // A single match is taken without asking, as row 0. With three matches the list must give back
    // 0, 1 or 2, and anything else counts as no choice.
    int chosen = 0;
    if (products.rowCount() > 1) {
        const std::optional<int> picked = foundation::pickers().ChooseProductFromList(products, QString());
        if (!picked || *picked < 0 || *picked >= products.rowCount()) {
            requestFocus(kSPBM);
            return std::nullopt;
        }
        chosen = *picked;
    }
    // Raised around the setMaster calls so that change handlers testing it do not take these
    // writes for the user's own typing.
    m_filling = true;
    setMaster(kSPBM, products.value(chosen, QStringLiteral("BM")));
    setMaster(kSPMC, products.value(chosen, QStringLiteral("MC")));
    for (const char* field : kAttributes)
        setMaster(QString::fromLatin1(field), products.value(chosen, QString::fromLatin1(field)));
    m_filling = false;
    return chosen;
}

// The part's code comes from the column named by partField, but the name and attributes use the
// same field names on both sides. m_filling is not touched here, so a caller that wants its change
// handlers quiet raises it around the call.
void WholeProductDocumentModel::copyPart(int row, const DataSet& definition, int definitionRow,
                                         const QString& partField)
{
    setLine(row, kSPBM, definition.value(definitionRow, partField));
    setLine(row, kSPMC, definition.value(definitionRow, kSPMC));
    for (const char* field : kAttributes)
        setLine(row, QString::fromLatin1(field), definition.value(definitionRow, QString::fromLatin1(field)));
}

void WholeProductDocumentModel::removeLines()
{
    // Runs from the last row to the first, because removing a row shifts those after it. With
    // three lines it removes 2, 1, 0, and no lines means no pass.
    for (int row = lines().rowCount() - 1; row >= 0; --row)
        lines().remove(row);
}

bool WholeProductDocumentModel::checkWholeMaster(const QString& productRefusal, const QString& quantityRefusal)
{
    // The product and quantity are looked at only after the base check has passed, so a failure
    // there ends the check.
    return StockDocumentModel::CheckZB() && wholeProductFilled(productRefusal, quantityRefusal);
}

void WholeProductDocumentModel::setFooters(QHash<QString, QString> footers)
{
    // Stored before the signal, so that a listener calling footers() already gets the new sums.
    m_footers = std::move(footers);
    emit totalsChanged();
}

QString WholeProductDocumentModel::definitionProduct() const
{
    return isOpen() ? masterText(kSPBM) : QString();
}

posting::StockRowKeys WholeProductDocumentModel::stockRowsToLock() const
{
    posting::StockRowKeys rows = StockDocumentModel::stockRowsToLock();
    // beginPosting changes the stock of the master product, which need not appear on a line, so
    // its row has to be added here. The index operator creates the warehouse's entry if the lines
    // gave none.
    rows[stockWarehouse()].insert(masterText(kSPBM));
    return rows;
}

void WholeProductDocumentModel::beginPosting(posting::StockDirection direction)
{
    // The base goes first, then the whole is posted with the quantity and amount of the master.
    // The same direction is passed on to the lines in postLine. A notice from the posting is
    // collected and does not stop it.
    StockDocumentModel::beginPosting(direction);
    posting::StockLineValues whole;
    whole.quantity = masterNumber(kSL);
    whole.amount = masterNumber(kJE);
    if (const std::optional<QString> notice = posting::PostStockEffect(
            db(), m_masterEffect, direction, stockWarehouse(), masterText(kSPBM), whole, stockOptions()))
        m_postingNotices << *notice;
}

void WholeProductDocumentModel::postLine(int row, posting::StockDirection direction)
{
    postStock(m_lineEffect, direction, row, false);
}

std::optional<QString> WholeProductDocumentModel::frReport1GetValue(const QString& variable) const
{
    // The name is matched without regard to case, so "sp" works too. nullopt leaves other
    // variables to the caller.
    if (variable.compare(u"SP", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const auto& captions = context().attributeCaptions;
    return QStringLiteral("商品编码：") + masterText(kSPBM) + QStringLiteral("；商品名称：") + masterText(kSPMC) +
           QStringLiteral("；") + captions[0] + QStringLiteral("：") + masterText(QStringLiteral("SX01")) +
           QStringLiteral("；") + captions[1] + QStringLiteral("：") + masterText(QStringLiteral("SX02")) +
           QStringLiteral("；") + m_quantityCaption + QStringLiteral("：") +
           QString::number(masterNumber(kSL), 'f', QLocale::FloatingPointShortest);
}

} // namespace inventory
