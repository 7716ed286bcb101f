/*
 * Takes a delivery from customer and product entry through settlement to approval and printing.
 * Changes to master fields arrive in masterFieldChanged: an amount in SK runs receivedStep, which
 * splits it into paid, outstanding and change, and changeStep then books the change on a cash-type
 * settlement line. The flags m_settling and m_bookingChange keep these steps from running twice
 * through their own change signals. Approval saves, checks the card, asks about lines below cost
 * and then posts. During posting beginPosting, postLine, postDocument and endPosting share
 * m_orderLines and the queued stock, so nothing may be written before postDocument.
 */
#include "purchasing_sales/sales_delivery.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/counter_dialog_hooks.h"
#include "purchasing_sales/member_service.h"

#include <QSqlQuery>

#include <cmath>

using foundation::DataSet;
using foundation::DbError;
using posting::StockDirection;

namespace purchasing_sales {

namespace {

// Flags are stored as the text T, so null, an empty text and a lower-case t all read as false.
bool isTrue(const QVariant& value)
{
    return value.toString().trimmed() == u"T";
}

/// Prices are stored to four decimals; guards compare what is stored.
double stored(double value)
{
    // Rounding both sides first keeps tiny differences out of the guards: a cost of 3.00004
    // against a price of 3 compares as equal, not as below cost.
    return foundation::roundToDecimals(4, value);
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The delivery

SalesDeliveryModel::SalesDeliveryModel(QObject* parent)
    : SalesDocumentModel(deliveryKind(), SalesKind::Delivery, parent)
{
}

SalesDeliveryModel::SalesDeliveryModel(documents::DocumentKind kind, SalesKind salesKind, QObject* parent)
    : SalesDocumentModel(std::move(kind), salesKind, parent)
{
}

documents::DocumentKind SalesDeliveryModel::deliveryKind()
{
    documents::DocumentKind kind;
    // The code is more than a label: approve() asks for the right under it, and FormCreate and
    // FormClose use it as the section of the settings file.
    kind.code = QStringLiteral("XSD");
    kind.caption = QStringLiteral("销售出库单");
    kind.partnerLabel = QStringLiteral("客户");
    kind.partnerPicker = QStringLiteral("KH");
    kind.supplierSide = false;
    // CheckZB reads a number of days from the term field, adds it to the document date and writes
    // the result to the due field.
    kind.termField = QStringLiteral("SKQX");
    kind.dueField = QStringLiteral("SKQZ");
    // CheckZB builds its refusal from the two labels, here "[本次现收]不能大于[应收]！".
    kind.dueLabel = QStringLiteral("应收");
    kind.paidNowLabel = QStringLiteral("本次现收");
    kind.createsDefaultPartner = false;
    kind.side = foundation::LineSide::Sales;
    return kind;
}

void SalesDeliveryModel::newDocumentDefaults()
{
    SalesDocumentModel::newDocumentDefaults();
    // A new sale starts as not printed; markPrinted turns the flag to T.
    setMaster(QStringLiteral("DY"), QStringLiteral("F"));
}

// PartnerStep calls this when a search that was not typed by the clerk finds nobody. On true,
// found holds at least one row that can be taken as the customer.
bool SalesDeliveryModel::fallbackCustomer(DataSet& found)
{
    const foundation::Dialect& d = db().dialect();
    // One row is enough: the first customer of type 3 in code order becomes the default.
    found.open(db(), QStringLiteral("select * from BM_WLDW where DWLX=3 order by BM") + d.textOrder() + d.limit(1));
    if (found.rowCount() > 0)
        return true;
    // A set without ordinary customers gets the walk-in one, so that counter-style sales can start.
    try {
        db().execute(
            QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG) values (:bm,:mc,:jp,3,'T')"),
            {{"bm", QStringLiteral("30001")}, {"mc", QStringLiteral("零散客户")}, {"jp", QStringLiteral("LSKH")}});
    } catch (const DbError&) {
        // A refused insert is reported only through the result, and PartnerStep then leaves the
        // document without a customer.
        return false;
    }
    // The new row is read back instead of being built by hand, so that found has the table's full
    // set of columns, among them the XYTS that partnerTerm reads.
    found.open(db(), QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", QStringLiteral("30001")}});
    return found.rowCount() > 0;
}

// PartnerStep calls this after refreshPartner, because the balance tested here must belong to the
// customer just taken.
void SalesDeliveryModel::afterBalances()
{
    // A member with money on the card pays with it unless the clerk chooses otherwise.
    if (!isMember() || partner().value(0, QStringLiteral("YUSYE")).toDouble() == 0 || isApproved())
        return;
    DataSet& methods = settlementMethods();
    // The methods were opened in code order, so the first one of type 2 wins when several exist.
    // Without one the settlement method stays as it is.
    for (int row = 0; row < methods.rowCount(); ++row)
        if (methods.value(row, QStringLiteral("LX")).toInt() == 2) {
            setSettlementMethod(methods.value(row, QStringLiteral("BM")).toString());
            return;
        }
}

QString SalesDeliveryModel::cardMethodRefusal() const
{
    return QStringLiteral("普通客户不能使用[充值卡]结算方式！");
}

void SalesDeliveryModel::chooseProducts()
{
    if (!editable())
        return;
    // Stock and price column both depend on the warehouse, so the clerk is sent to that field
    // before the picker can open.
    if (pricing().warnIfNoWarehouse()) {
        requestFocus(QStringLiteral("CKBM"));
        return;
    }
    foundation::StockPickerOptions options;
    options.warehouse = masterText(QStringLiteral("CKBM"));
    options.priceColumn = pricing().priceColumn();
    // An absent choice leaves the lines untouched.
    const std::optional<QStringList> chosen = foundation::pickers().ChooseStockProducts(options);
    if (chosen)
        fillChosenProducts(*chosen);
}

void SalesDeliveryModel::copyFrom(DeliverySource source)
{
    if (!editable() || needsWarehouse())
        return;
    const bool fromOrder = source == DeliverySource::SalesOrder;
    DataSet documents;
    const std::optional<QString> chosen = foundation::pickers().ChooseSourceDocument(
        foundation::SourcePickerMode::Full, documents, fromOrder ? QStringLiteral("销售订货单") : kind().caption,
        fromOrder ? QStringLiteral("XDD_ZB") : QStringLiteral("XSD_ZB"), masterText(QStringLiteral("DWBM")));
    const QString number = chosen.value_or(QString());
    // The order number steers the posting: with it postLine uses the effect that releases a
    // reservation, without it the plain delivery effect. Copying from an earlier delivery
    // therefore clears it, so that a link to an order chosen before does not stay behind.
    setMaster(QStringLiteral("ID_DHD"), fromOrder ? number : QString());
    if (number.isEmpty())
        return;
    const QString warehouse = masterText(QStringLiteral("CKBM"));
    copySourceLines(
        fromOrder ? QStringLiteral("XDD_MX") : QStringLiteral("XSD_MX"), number, CopyTarget::BlankCurrentLine,
        {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL", "JFGZ"},
        [&](int row, const DataSet& copied, int i) {
            // An order gives only what is still outstanding: a line whose WFSL is 4 arrives with a
            // quantity of 4, whatever was ordered at first. A delivery gives its full SL.
            setLine(row, QStringLiteral("SL"),
                    copied.value(i, fromOrder ? QStringLiteral("WFSL") : QStringLiteral("SL")).toDouble());
            // Orders and deliveries need not have the same columns, so a field the source lacks is
            // passed over and the new line keeps its own value.
            for (const char* field : {"YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "DJ_LSJ", "DJ_ZDJ", "ZP", "DZ", "JF", "DEF1",
                                      "DEF2", "DEF3", "DEF4", "DEF5"})
                if (copied.hasField(QString::fromLatin1(field)))
                    setLine(row, QString::fromLatin1(field), copied.value(i, QString::fromLatin1(field)));
            // Quantity and prices must both be on the line by now, since the recalculation below
            // starts from SL and works with the prices just copied.
            foundation::SplitBoxQuantity(QStringLiteral("SL"), lines(), row);
            recalcLine(row, QStringLiteral("SL"));
            const QString product = lines().value(row, QStringLiteral("SPBM")).toString();
            // The shelf known to the pricing rules comes first; the one in the product record is
            // read only when that is empty.
            QString shelf = pricing().GetHWBH(product);
            if (shelf.isEmpty())
                shelf =
                    db().scalar(QStringLiteral("select HWBH from BM_SP where BM=:bm"), {{"bm", product}}).toString();
            setLine(row, QStringLiteral("HWBH"), shelf);
            double cost = db().scalar(QStringLiteral("select CBJJ from KC_KCDTB where CKBM=:ck and SPBM=:sp"),
                                      {{"ck", warehouse}, {"sp", product}})
                              .toDouble();
            if (cost == 0)
                cost = db().scalar(QStringLiteral("select JJ from BM_SP where BM=:bm"), {{"bm", product}}).toDouble();
            setLine(row, QStringLiteral("CBJJ"), cost);
        });
}

void SalesDeliveryModel::setRemark(const QString& item)
{
    if (!isOpen())
        return;
    // Menu texts may end in an accelerator such as "(&A)". Everything from "(&" on is cut, so
    // "送货(&A)" becomes the remark "送货。", while a text without one is kept whole.
    const qsizetype accelerator = item.indexOf(QStringLiteral("(&"));
    setMaster(QStringLiteral("BZ"), (accelerator >= 0 ? item.left(accelerator) : item) + QStringLiteral("。"));
}

QString SalesDeliveryModel::lastReplenishmentRequest()
{
    return foundation::defaultIni().readString(QStringLiteral("XSD"), QStringLiteral("ID_BHD"));
}

void SalesDeliveryModel::setLastReplenishmentRequest(const QString& number)
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeString(QStringLiteral("XSD"), QStringLiteral("ID_BHD"), number);
    ini.save();
}

void SalesDeliveryModel::openReplenishmentRequest(const ShowReplenishmentRequest& show)
{
    // The remembered number is read before the window opens, and the number it returns is written
    // back straight away. Without a callback the settings file is not touched.
    if (show)
        setLastReplenishmentRequest(show(lastReplenishmentRequest(), QString()));
}

bool SalesDeliveryModel::mayOpenCounterSplit()
{
    return editable() && !needsWarehouse();
}

bool SalesDeliveryModel::takeCounterSplit(const QString& wholeProduct, const QString& part)
{
    if (!editable() || part.isEmpty())
        return false;
    // A missing or out-of-range current line leads to a new line. Otherwise the line is reused if
    // it holds the whole product or no product, and a line with some other product is left alone.
    int row = currentLine();
    if (lines().rowCount() == 0 || row < 0 || row >= lines().rowCount()) {
        row = appendLine();
    } else {
        const QString product = lines().value(row, QStringLiteral("SPBM")).toString();
        if (product != wholeProduct && !product.isEmpty())
            row = appendLine();
    }
    // A negative row means that no line could be added, and the part is then refused.
    if (row < 0)
        return false;
    // FillSP writes to the current line, so the line must be selected first. In ByCode mode it
    // does not move on from a filled line, which is how the part replaces the whole product there.
    setCurrentLine(row);
    return FillSP(part, documents::LookUpMode::ByCode);
}

// --- the settlement panel --------------------------------------------------------------------------

void SalesDeliveryModel::setSettlementMethod(const QString& code)
{
    // An empty or unknown code gives -1 and changes nothing, neither on the master nor on the
    // settlement lines.
    const int method = methodRow(code);
    if (!editable() || method < 0)
        return;
    DataSet& methods = settlementMethods();
    setMaster(QStringLiteral("JSFSBM"), methods.value(method, QStringLiteral("BM")));
    setMaster(QStringLiteral("JSFSMC"), methods.value(method, QStringLiteral("MC")));
    setMaster(QStringLiteral("JSFSLX"), methods.value(method, QStringLiteral("LX")));
    DataSet& js = settlement();
    // A settlement set without fields has not been opened. The method then stands on the master
    // alone.
    if (js.fieldCount() == 0)
        return;
    while (js.rowCount() > 0)
        js.remove(js.rowCount() - 1);
    // The amount received goes on the new line in full and the change is taken off afterwards.
    // With 100 received and 20 change a cash method ends as one line of 80, while another method
    // keeps 100 and gets a cash line of -20 beside it.
    const int line = js.append();
    putMethod(line, 1, method);
    js.setValue(line, QStringLiteral("JSJE"), masterNumber(QStringLiteral("SK")));
    changeStep();
}

void SalesDeliveryModel::setSettlementField(const QString& field, const QVariant& value)
{
    // The earlier state is put back instead of plain true, because callers may already have
    // switched recalculation off. The master's change signal still goes out, so a write to ZL
    // reaches masterFieldChanged all the same, and m_bookingChange decides there what happens.
    const bool recalc = recalculating();
    setRecalculating(false);
    setMaster(field, value);
    setRecalculating(recalc);
}

bool SalesDeliveryModel::setMasterText(const QString& field, const QString& text)
{
    if (field.compare(u"SK", Qt::CaseInsensitive) != 0)
        return SalesDocumentModel::setMasterText(field, text);
    if (!editable())
        return false;
    foundation::NumericField received;
    received.name = QStringLiteral("SK");
    received.label = QStringLiteral("收款");
    // The text is checked before anything is written, so a refused entry leaves the old amount in
    // place.
    if (foundation::IsInvalidNumericText(received, text))
        return false;
    // A cleared box is stored as null and not as 0. Writing SK also starts the settlement through
    // masterFieldChanged.
    setMaster(QStringLiteral("SK"), text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
    return true;
}

void SalesDeliveryModel::settlementRule()
{
    // The writes below change master fields and can lead back here; the flag ends that loop. A
    // document that is not editable keeps its stored settlement.
    if (m_settling || !editable())
        return;
    m_settling = true;
    // The amount due is ZHJ less TJE, to two decimals: 100.00 less 0.50 gives 99.50.
    const double due =
        foundation::roundToDecimals(2, masterNumber(QStringLiteral("ZHJ")) - masterNumber(QStringLiteral("TJE")));
    setSettlementField(QStringLiteral("YJS"), due);
    // With an amount received the split is left to receivedStep. Without one nothing is paid and
    // the whole amount due stays outstanding.
    if (masterNumber(QStringLiteral("SK")) != 0) {
        receivedStep();
    } else {
        setSettlementField(QStringLiteral("XJS"), 0.0);
        setSettlementField(QStringLiteral("EJS"), 0.0);
        setSettlementField(QStringLiteral("WJS"), due);
    }
    m_settling = false;
    emit totalsChanged();
}

void SalesDeliveryModel::receivedStep()
{
    // settlementRule calls this with the flag already set, so the old value is restored at the
    // end; clearing it would open the guard too early.
    const bool settling = m_settling;
    m_settling = true;
    const double received = masterNumber(QStringLiteral("SK"));
    DataSet& js = settlement();
    // Read before the first setSettlementField, which switches recalculation off for the length of
    // its write. When it is off already, the settlement lines are left as they are.
    const bool linesReset = recalculating() && js.hasField(QStringLiteral("JSJE"));
    if (linesReset) {
        // All amounts are emptied before the first line takes the full sum. A negative change line
        // from an earlier amount would otherwise still count.
        for (int row = js.rowCount() - 1; row >= 0; --row)
            js.setValue(row, QStringLiteral("JSJE"), QVariant());
        if (js.rowCount() > 0)
            js.setValue(0, QStringLiteral("JSJE"), received);
    }
    // The lines now hold the whole amount received, so the change is booked here whether or not
    // ZL moves: an equal change raises no signal, and the signal must not book it a second time.
    const bool bookingChange = m_bookingChange;
    m_bookingChange = linesReset;
    const double due = masterNumber(QStringLiteral("YJS"));
    // With 80 due and 50 received, 50 is paid and 30 stays outstanding. With 100 received, 80 is
    // paid and 20 is change. The field that does not apply is set to null, so outstanding and
    // change never both hold an amount.
    if (due >= received) {
        setSettlementField(QStringLiteral("XJS"), received);
        setSettlementField(QStringLiteral("EJS"), received);
        setSettlementField(QStringLiteral("WJS"), foundation::roundToDecimals(2, due - received));
        setSettlementField(QStringLiteral("ZL"), QVariant());
    } else {
        setSettlementField(QStringLiteral("XJS"), due);
        setSettlementField(QStringLiteral("EJS"), due);
        setSettlementField(QStringLiteral("ZL"), foundation::roundToDecimals(2, received - due));
        setSettlementField(QStringLiteral("WJS"), QVariant());
    }
    // Restored before changeStep runs, so the flag covers only the writes above and later edits of
    // ZL book normally again.
    m_bookingChange = bookingChange;
    if (linesReset)
        changeStep();
    m_settling = settling;
    emit totalsChanged();
}

void SalesDeliveryModel::changeStep()
{
    const double change = masterNumber(QStringLiteral("ZL"));
    if (change == 0)
        return;
    DataSet& methods = settlementMethods();
    // Change is handed out in cash, so a method of type 0 is looked for in three steps: the
    // document's own method, the operator's default, then the first one in code order. With none
    // found the change is not booked.
    const auto cashType = [&](int row) { return row >= 0 && methods.value(row, QStringLiteral("LX")).toInt() == 0; };
    int method = methodRow(masterText(QStringLiteral("JSFSBM")));
    if (!cashType(method)) {
        method = methodRow(context().defaultSettlement);
        if (!cashType(method)) {
            method = -1;
            for (int row = 0; row < methods.rowCount() && method < 0; ++row)
                if (cashType(row))
                    method = row;
        }
    }
    DataSet& js = settlement();
    if (method < 0 || js.fieldCount() == 0)
        return;
    const int line = js.locate(QStringLiteral("BM"), methods.value(method, QStringLiteral("BM")));
    if (line >= 0) {
        // The line of that method is reduced by the change: 100 received less 20 change leaves 80,
        // the amount due.
        js.setValue(line, QStringLiteral("JSJE"),
                    foundation::roundToDecimals(2, js.value(line, QStringLiteral("JSJE")).toDouble() - change));
        return;
    }
    // Without such a line the change gets one of its own, numbered 2 after the line of the amount
    // received. A card line of 100 and this one of -20 still add up to 80.
    const int added = js.append();
    putMethod(added, 2, method);
    js.setValue(added, QStringLiteral("JSJE"), -change);
}

// onMasterFieldChanged passes names in upper case, so exact comparison is enough. SK is ignored
// while a settlement step is running, and fields other than SK and ZL belong to the base.
void SalesDeliveryModel::masterFieldChanged(const QString& field)
{
    if (field == u"SK" && !m_settling)
        receivedStep();
    else if (field == u"ZL") {
        if (!m_bookingChange)
            changeStep();
    } else
        SalesDocumentModel::masterFieldChanged(field);
}

// --- approval --------------------------------------------------------------------------------------

QHash<QString, double> SalesDeliveryModel::stockCosts()
{
    // The approval saved the lines just before: the products whose cost may lie above a line's price
    // are found with the stored lines in one statement, and only they are read. The margin is far
    // above the rounding of both figures to four decimals, so no line below its cost is missed.
    QHash<QString, double> costs;
    // The query casts a slightly wider net than needed: for a price of 10 it also returns a cost
    // of 9.995, which confirmBelowCost then drops by comparing the rounded figures. A missing
    // stock row or price counts as 0.
    QSqlQuery candidates =
        db().exec(QStringLiteral("select distinct L.SPBM,coalesce(S.CBJJ,0) from ") + table(QStringLiteral("_MX")) +
                      QStringLiteral(" L left join KC_KCDTB S on S.CKBM=:ck and S.SPBM=L.SPBM where L.ID=:id and "
                                     "coalesce(S.CBJJ,0)>coalesce(L.DJ,0)-0.01"),
                  {{"ck", masterText(QStringLiteral("CKBM"))}, {"id", currentNumber()}});
    while (candidates.next())
        costs.insert(candidates.value(0).toString(), candidates.value(1).toDouble());
    return costs;
}

// An operator without the low-price right is not asked here, because postLine refuses a line below
// cost for him anyway. True means that approval may go on, not that every line is above its cost.
bool SalesDeliveryModel::confirmBelowCost(const QString& question)
{
    // The question cannot wait inside the transaction: each line below the cost read now is asked
    // about in the order the posting walks the lines; inside it only the hard guards apply.
    if (lacksLowPriceRight() || !context().confirmBelowCost)
        return true;
    try {
        const QHash<QString, double> costs = stockCosts();
        for (int row = lines().rowCount() - 1; row >= 0; --row) {
            // Gift lines are exempt here and in postLine; the two must stay alike.
            if (isTrue(lines().value(row, QStringLiteral("ZP"))))
                continue;
            const double price = stored(lineNumber(row, QStringLiteral("DJ")));
            // The posting stops at a line below its minimum price before any later line is asked.
            if (stored(lineNumber(row, QStringLiteral("DJ_ZDJ"))) > price)
                return true;
            // A product missing from the result is not below its cost and needs no question.
            const auto cost = costs.constFind(lines().value(row, QStringLiteral("SPBM")).toString());
            if (cost == costs.constEnd() || stored(*cost) <= price)
                continue;
            // The question speaks of the current line, so that line has to be selected before it
            // is shown.
            setCurrentLine(row);
            if (foundation::prompter().ask(QStringLiteral("提示"), question, foundation::Buttons::YesNo,
                                           foundation::Answer::No) != foundation::Answer::Yes)
                return false;
        }
    } catch (const DbError& e) {
        // A failed read counts as a No, and approval stops before anything is posted.
        warn(e.message());
        return false;
    }
    return true;
}

void SalesDeliveryModel::approve()
{
    if (!isOpen() || foundation::LacksDocumentRight(kind().code, QStringLiteral("OK")))
        return;
    // The save comes first because stockCosts compares the lines as stored in the database, not as
    // shown on the screen.
    if (!saveForApproval())
        return;
    // Change cannot be paid out of a card: 100 received for 80 due by card is refused here.
    if (paysByCard() && masterNumber(QStringLiteral("ZL")) > 0) {
        warn(QStringLiteral("使用[充值卡]结算方式时,[收款]金额不能大于[应收]金额！"));
        return;
    }
    if (!cardCheckPasses() || !confirmBelowCost(QStringLiteral("当前行商品的售价低于成本均价，您确信要销售吗？")))
        return;
    // Membership and card number are taken before the posting, so that the notice does not depend
    // on the state WriteKC leaves behind. It is sent only after WriteKC has reported success.
    const bool member = isMember();
    const QString card = memberCardNumber();
    if (WriteKC(StockDirection::Approve) && member)
        spendNotifier().SendSpendSMS(partner(), card, masterNumber(QStringLiteral("ZJE")),
                                     masterNumber(QStringLiteral("BCJF")));
}

void SalesDeliveryModel::beginPosting(StockDirection)
{
    // The order's lines stay in memory until endPosting, so that each postLine sees what the lines
    // before it have used up.
    m_orderLines.open(db(), masterText(QStringLiteral("ID_DHD")));
}

void SalesDeliveryModel::postLine(int row, StockDirection direction)
{
    const bool approve = direction == StockDirection::Approve;
    const double quantity = lineNumber(row, QStringLiteral("SL"));
    const QString product = lines().value(row, QStringLiteral("SPBM")).toString();

    // r: the part of the line that the source order's reservation covered.
    double released = 0;
    // A product that is not on the order gives a negative index, releases nothing and moves
    // nothing.
    const int orderLine = m_orderLines.locate(product);
    if (orderLine >= 0) {
        const double pending = m_orderLines.pending(orderLine);
        // Approving 10 with 6 pending releases 6. Undoing it must give back the same share: if the
        // order then stands at -4, -4 + 10 is again 6. When the pending quantity is not negative,
        // the whole line had been covered.
        if (approve)
            released = pending >= quantity ? quantity : pending;
        else
            released = pending >= 0 ? quantity : pending + quantity;
    }

    // The line's own checks run as its stock step is applied, on the stock row as the lines walked
    // before left it.
    std::function<void(const posting::StockRowLevels&)> check;
    // Gifts and reversals get no price check.
    if (approve && !isTrue(lines().value(row, QStringLiteral("ZP")))) {
        const double price = stored(lineNumber(row, QStringLiteral("DJ")));
        const double minimum = stored(lineNumber(row, QStringLiteral("DJ_ZDJ")));
        const bool costMatters = lacksLowPriceRight();
        // The figures are captured by value, because the check runs later, when postDocument
        // applies the queue and this call has long ended. A DbError thrown from it stops the
        // posting.
        check = [price, minimum, costMatters](const posting::StockRowLevels& before) {
            if (minimum > price)
                throw DbError(QStringLiteral("当前行商品的售价低于最低售价(") + QString::number(minimum, 'g', 15) +
                              QStringLiteral(")！"));
            if (costMatters && stored(before.cost) > price)
                throw DbError(QStringLiteral("当前行商品的售价低于成本均价！"));
        };
    }

    posting::StockLineValues values;
    values.quantity = quantity;
    values.amount = lineNumber(row, QStringLiteral("XSCB"));
    // An order already delivered beyond its quantity has a negative pending amount, such as -3,
    // which must not turn into a negative release.
    values.released = released > 0 ? released : 0;
    const posting::StockEffect effect = masterText(QStringLiteral("ID_DHD")).isEmpty()
                                            ? posting::StockEffect::SalesDelivery
                                            : posting::StockEffect::SalesDeliveryFromOrder;
    // Only queued here; the stock is written by postDocument once the lines have been walked.
    queueStock(effect, direction, product, values, std::move(check));

    if (orderLine < 0)
        return;
    // Moved after the pending quantity was read. A second line with the same product then finds
    // only what this one left, and a reversal moves the quantity back with the opposite sign.
    m_orderLines.move(orderLine, approve ? quantity : -quantity);
}

void SalesDeliveryModel::postDocument(StockDirection direction)
{
    // The stock goes first because the line checks run with it: a refused price throws before the
    // customer's balance or the order is touched.
    postQueuedStock();
    postCustomer(QStringLiteral("YINSYE"), direction,
                 direction == StockDirection::Approve ? posting::MemberPosting::Post
                                                      : posting::MemberPosting::TakeBack);
    m_orderLines.write(db());
}

QStringList SalesDeliveryModel::postedLineColumns() const
{
    // These are the line fields postLine reads. A field newly read there belongs in this list too.
    return {QStringLiteral("SPBM"), QStringLiteral("SL"), QStringLiteral("XSCB"),
            QStringLiteral("ZP"),   QStringLiteral("DJ"), QStringLiteral("DJ_ZDJ")};
}

void SalesDeliveryModel::endPosting(bool)
{
    // Cleared whether or not the posting was committed, so that pending quantities and queued
    // steps from a failed attempt cannot leak into the next one.
    m_orderLines.clear();
    clearQueuedStock();
}

// --- print -----------------------------------------------------------------------------------------

void SalesDeliveryModel::preparePrintJob(foundation::PrintJob& job, const foundation::ResolvedFormat& format)
{
    // Kept in the model because printVariable and pageSubtotal need it while printing. The
    // fallback of 7 also keeps pageSubtotal from dividing by zero.
    m_rowsPerPage = format.allRows > 0 ? format.allRows : 7;
    SalesDocumentModel::preparePrintJob(job, format);
    // Set after the base call, which writes a copy count of 1 itself.
    job.copies = format.allCopies > 0 ? format.allCopies : 1;
    job.rowsPerPage = m_rowsPerPage;
}

std::optional<QString> SalesDeliveryModel::printVariable(const QString& variable, int lineRow)
{
    if (variable.compare(u"AllRows", Qt::CaseInsensitive) == 0)
        return QString::number(m_rowsPerPage);
    if (variable.compare(u"CurrentXJ", Qt::CaseInsensitive) == 0)
        return QString::number(pageSubtotal(lineRow), 'g', 15);
    return SalesDocumentModel::printVariable(variable, lineRow);
}

double SalesDeliveryModel::pageSubtotal(int lineRow) const
{
    const int count = const_cast<SalesDeliveryModel*>(this)->lines().rowCount();
    if (count == 0 || lineRow < 0)
        return 0;
    // With 7 rows a page and 10 lines, rows 0 to 5 complete no page and give 0, rows 6 to 8 give
    // the sum of the first seven lines, and row 9 gives the sum of the last three. A row beyond
    // the end counts as the last line.
    const int reached = std::min(lineRow, count - 1) + 1;
    // The last page completed by the record reached: a full page, or the rest at the last record.
    const int end = reached == count ? count : reached / m_rowsPerPage * m_rowsPerPage;
    if (end == 0)
        return 0;
    // Subtracting 1 keeps a full page on its own start: an end of 7 gives 0, and an end of 10
    // gives 7.
    const int start = (end - 1) / m_rowsPerPage * m_rowsPerPage;
    double sum = 0;
    for (int row = start; row < end; ++row)
        sum += lineNumber(row, QStringLiteral("HJ"));
    return foundation::roundToDecimals(2, sum);
}

void SalesDeliveryModel::markPrinted()
{
    if (!isOpen())
        return;
    // Printing saved the document first, so this save writes the flag alone.
    setMaster(QStringLiteral("DY"), QStringLiteral("T"));
    if (Save(true))
        inform(QStringLiteral("打印完成！"));
}

bool SalesDeliveryModel::signDiscount()
{
    // The dialog works on the stored sale and is given only its number, so unsaved edits have to
    // be written before it opens.
    if (!editable() || !hasSignedDiscountDialog() || !Save(true))
        return false;
    const QString number = currentNumber();
    const bool signedByManager = showSignedDiscount(number);
    // The dialog wrote the lines' prices and the stamp: the sale is read again as stored, and its totals,
    // summed from the new prices, are stored with them so that the sale never keeps the old ones.
    numberTextChanged(number);
    leaveNumberBox();
    // Needs the lines as read again above; the totals summed before the dialog belong to the old
    // prices.
    Calculate();
    if (signedByManager)
        Save(true);
    return signedByManager;
}

bool SalesDeliveryModel::mayTakePartner(const DataSet& found, int row)
{
    // A missing or unreadable type converts to 0 and therefore goes through the overdue check.
    if (found.value(row, QStringLiteral("DWLX")).toInt() >= 3)
        return true;
    return confirmOverdueCustomer(found.value(row, QStringLiteral("BM")).toString(),
                                  found.value(row, QStringLiteral("MC")).toString());
}

} // namespace purchasing_sales
