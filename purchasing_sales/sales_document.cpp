/*
 * Gives sales documents their shared behaviour: customer prices, sale type, member card,
 * settlement method, header checks, customer posting and print values. A customer change runs
 * through PartnerStep, which reads the customer, loads the price rules into m_pricing and reprices
 * the lines; products enter through FillSP. Both switch recalculation off while they write lines
 * and call Calculate after switching it on again, since onSalesFlagChanged would otherwise react
 * to each write. Master changes go to the virtual masterFieldChanged, unless defaults are being
 * set or the document is not editable.
 */
#include "purchasing_sales/sales_document.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/member_service.h"

#include <QSqlQuery>

#include <cmath>

using foundation::DataSet;
using foundation::DbError;
using posting::StockDirection;

namespace purchasing_sales {

namespace {

// Used when no sale type is stored, and forced on operators who may not choose one.
const QString kRetail = QStringLiteral("零售");
// The name under which the lines are handed to the print job; the row callback compares against it
// to tell lines from master.
const QString kLinesSource = QStringLiteral("SQL_MX");

} // namespace

SalesDocumentModel::SalesDocumentModel(documents::DocumentKind kind, SalesKind salesKind, QObject* parent)
    : documents::ProductDocumentModel(std::move(kind), parent), m_pricing(salesKind, master(), lines())
{
    // Both handlers also see writes made by the program itself, so they rely on m_settingDefaults
    // and recalculating() to tell those from the clerk's edits.
    connect(&master(), &DataSet::valueChanged, this, &SalesDocumentModel::onMasterFieldChanged);
    connect(&lines(), &DataSet::valueChanged, this, &SalesDocumentModel::onSalesFlagChanged);
    // A document loaded from the database gets its customer's prices once; a new one gets them from
    // its customer step.
    connect(this, &documents::DocumentModel::documentLoaded, this, [this] {
        // Once the document is closed, its card, footers and priced number must not carry over to
        // the next one.
        if (!isOpen()) {
            m_pricedNumber.clear();
            m_salesFooters.clear();
            m_cardNumber.clear();
            return;
        }
        // PartnerStep emits documentLoaded too, after setting m_pricedNumber itself. This test
        // keeps the price rules from being read a second time then.
        if (isNew() || currentNumber() == m_pricedNumber)
            return;
        m_pricedNumber = currentNumber();
        // A stored sale keeps its own whole-document discount; it is set before GetJG, in the same
        // order as in PartnerStep.
        m_pricing.setWorkingDiscount(masterNumber(QStringLiteral("ZDZK")));
        m_pricing.GetJG(partner(), masterText(QStringLiteral("LX")));
    });
}

void SalesDocumentModel::FormCreate()
{
    documents::ProductDocumentModel::FormCreate();
    // Only enabled methods are offered. The code order matters beyond display: searches for the
    // first card or cash-type method take the lowest code.
    settlementMethods().open(db(), QStringLiteral("select * from BM_JSFS where QY_FLAG='T' order by BM") +
                                       db().dialect().textOrder());
    // The sales windows date their documents by the server's clock.
    if (datedByServer()) {
        try {
            // An unreachable server clock does not keep the window from opening.
            foundation::dm().GetServerDate();
        } catch (const DbError&) {
        }
    }
    const QString section = kind().code;
    foundation::IniFile& ini = foundation::defaultIni();
    // The three rights are asked once, here, and kept for the life of the window.
    m_lacksLowPrice = foundation::LacksOtherRight(nullptr, QStringLiteral("CanLowPrice"));
    m_saleTypeFixed = foundation::LacksOtherRight(nullptr, QStringLiteral("CanUsePFJ"));
    // Without the right the stored sale type is ignored and retail applies.
    m_saleType = m_saleTypeFixed ? kRetail : ini.readString(section, QStringLiteral("LX"), kRetail);
    m_lastPriceBoxShown = !foundation::LacksOtherRight(nullptr, QStringLiteral("SJTZ"));
    // The stored setting counts only for operators who are shown the box; for others the last
    // price stays off whatever the file says.
    m_pricing.setUseLastPrice(m_lastPriceBoxShown && ini.readBool(section, QStringLiteral("DJ"), false));
    m_pricing.setPriceColumn(QStringLiteral("LSJ"));

    foundation::NumericField discount;
    discount.name = QStringLiteral("ZK");
    discount.decimals = 4;
    discount.label = QStringLiteral("折扣(%)");
    // A typed line discount goes through the pricing rules and not straight into the field, so
    // that they can work out what follows from it.
    lineHooks().attach(discount, [this](DataSet&, int row, const foundation::NumericField& field, const QString& text) {
        m_pricing.SQL_MXZKSetText(row, text, field);
    });
}

void SalesDocumentModel::FormClose()
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeString(kind().code, QStringLiteral("LX"), m_saleType);
    if (m_pricing.switches().lastPrice)
        ini.writeBool(kind().code, QStringLiteral("DJ"), m_pricing.useLastPrice());
    ini.save();
}

bool SalesDocumentModel::isMember() const
{
    DataSet& customer = const_cast<SalesDocumentModel*>(this)->partner();
    // No customer yet means no member. The type is read from the loaded customer record and so
    // changes only after refreshPartner.
    return customer.rowCount() > 0 && customer.value(0, QStringLiteral("DWLX")).toInt() == 2;
}

void SalesDocumentModel::setUseLastPrice(bool checked)
{
    m_pricing.setUseLastPrice(checked);
    // The present customer is taken again, as that is the path that reloads the price rules and
    // reprices the lines.
    if (editable())
        PartnerStep(masterText(QStringLiteral("DWBM")), false);
}

void SalesDocumentModel::applyMemberCard(const QString& memberCode, const QString& cardNumber)
{
    if (!editable() || memberCode.isEmpty())
        return;
    // The order matters: PartnerStep clears the card number, so the new one can be stored only
    // after it.
    PartnerStep(memberCode, false);
    m_cardNumber = cardNumber;
}

void SalesDocumentModel::inputMemberCard()
{
    if (!editable())
        return;
    if (const std::optional<foundation::MemberCardChoice> card = foundation::pickers().InputMemberCard())
        applyMemberCard(card->memberCode, card->cardNumber);
}

void SalesDocumentModel::newDocumentDefaults()
{
    // While set, onMasterFieldChanged ignores the writes below. Without it, setting LX would start
    // a customer step on a document that is still being filled.
    m_settingDefaults = true;
    if (datedByServer()) {
        try {
            const QDate today = foundation::dm().GetServerDate().date();
            setDate(today);
            // The date goes both to the document and to RQ, the latter at midnight, which is the
            // form CheckZB compares with. If the server cannot be asked, the date stays as it was.
            setMaster(QStringLiteral("RQ"), QDateTime(today, QTime(0, 0)));
        } catch (const DbError&) {
        }
    }
    m_pricing.setWorkingDiscount(100);
    m_cardNumber.clear();
    setMaster(QStringLiteral("JQH"), context().computerName);
    setMaster(QStringLiteral("LX"), m_saleType);
    m_settingDefaults = false;
}

int SalesDocumentModel::partnerTerm(const DataSet& partners, int row) const
{
    // A negative row means that no customer was chosen and gives a term of 0 days.
    return row >= 0 ? partners.value(row, QStringLiteral("XYTS")).toInt() : 0;
}

bool SalesDocumentModel::fallbackCustomer(DataSet&)
{
    return false;
}

// Takes a customer found by text. The typed flag separates a search by the clerk from one made by
// the program, and only the latter may fall back to a default customer.
void SalesDocumentModel::PartnerStep(const QString& text, bool typed)
{
    if (!editable() || text.isEmpty())
        return;
    // Discount and card belong to the previous customer, so both are reset before the search; 100
    // is the full price in percent.
    m_pricing.setWorkingDiscount(100);
    m_cardNumber.clear();
    DataSet found;
    try {
        openPartnerSearch(found, text, typed);
        if (found.rowCount() == 0 && !typed && !fallbackCustomer(found))
            return;
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    const int row = chooseFoundPartner(found, typed);
    // Customers other than ordinary ones would be checked for overdue documents here; the window
    // that lists them comes with the settlement queries, and until then every customer is taken.
    const QString code = takePartner(found, row);
    setMaster(kind().termField, partnerTerm(found, row));
    try {
        refreshPartner(code);
    } catch (const DbError& e) {
        // A failed refresh is reported, but the step goes on, because the customer has already
        // been written to the document.
        warn(e.message());
    }
    // Membership has to be known to the pricing before repriceAfterCustomer, and the number is
    // marked as priced before documentLoaded goes out, so that its handler does not load the same
    // prices again.
    m_pricing.setMember(isMember());
    m_pricedNumber = currentNumber();
    emit balancesChanged();
    afterBalances();
    emit documentLoaded();
    repriceAfterCustomer();
}

void SalesDocumentModel::repriceAfterCustomer()
{
    // Loaded even when there are no lines yet, since products entered later are priced by the same
    // rules.
    m_pricing.GetJG(partner(), masterText(QStringLiteral("LX")));
    if (lines().rowCount() == 0)
        return;
    // Repricing may move the current line, so it is remembered here and put back afterwards, held
    // to the last line that exists.
    const int line = currentLine();
    setRecalculating(false);
    try {
        m_pricing.repriceLines(date());
    } catch (const DbError& e) {
        warn(e.message());
    }
    setCurrentLine(std::min(line, lines().rowCount() - 1));
    setRecalculating(true);
    Calculate();
}

int SalesDocumentModel::methodRow(const QString& code) const
{
    DataSet& methods = const_cast<SalesDocumentModel*>(this)->settlementMethods();
    // An empty code never reaches the search. Callers treat any negative result as no such method.
    return code.isEmpty() ? -1 : methods.locate(QStringLiteral("BM"), code, Qt::CaseInsensitive);
}

void SalesDocumentModel::putMethod(int line, int xh, int method)
{
    DataSet& js = settlement();
    DataSet& methods = settlementMethods();
    // Columns the settlement set lacks are passed over. The amount JSJE is not set here; the
    // caller writes it.
    const auto put = [&](const QString& field, const QVariant& value) {
        if (js.hasField(field))
            js.setValue(line, field, value);
    };
    put(QStringLiteral("ID"), currentNumber());
    put(QStringLiteral("XH"), xh);
    for (const char* field : {"BM", "MC", "KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC", "LX"})
        put(QString::fromLatin1(field), methods.value(method, QString::fromLatin1(field)));
}

void SalesDocumentModel::setSettlementMethod(const QString& code)
{
    const int method = methodRow(code);
    if (!editable() || method < 0)
        return;
    documents::ProductDocumentModel::setSettlementMethod(code);
    // The type is kept beside the code because paysByCard looks only at JSFSLX. The first
    // settlement line is brought in line with it.
    setMaster(QStringLiteral("JSFSLX"), settlementMethods().value(method, QStringLiteral("LX")));
    if (settlement().rowCount() > 0 && settlement().hasField(QStringLiteral("LX")))
        settlement().setValue(0, QStringLiteral("LX"), settlementMethods().value(method, QStringLiteral("LX")));
}

bool SalesDocumentModel::paysByCard() const
{
    return masterText(QStringLiteral("JSFSLX")).trimmed() == u"2";
}

void SalesDocumentModel::onMasterFieldChanged(int, int field)
{
    if (m_settingDefaults || !editable())
        return;
    masterFieldChanged(master().fieldNames().value(field).toUpper());
}

void SalesDocumentModel::masterFieldChanged(const QString& field)
{
    // `SQL_ZBLXChange`: the sale type decides the price column of ordinary customers.
    if (field == u"LX") {
        // Remembered for the next new document and written to the settings file on closing. The
        // customer is then taken again to get the prices of the new type.
        m_saleType = masterText(QStringLiteral("LX"));
        PartnerStep(masterText(QStringLiteral("DWBM")), false);
    }
}

void SalesDocumentModel::onSalesFlagChanged(int row, int field)
{
    // Recalculation is off while the program fills lines; those steps call Calculate themselves at
    // the end.
    if (!recalculating())
        return;
    const QString name = lines().fieldNames().value(field).toUpper();
    if (name == u"ZP") {
        // A gift line is recomputed as for a changed quantity.
        bool guard = true;
        // Recomputing the row writes other line fields, so recalculation is off until it is done.
        // Calculate then sums the finished row once.
        setRecalculating(false);
        foundation::RecalcDetailRow(QStringLiteral("SL"), lines(), row, guard, foundation::LineSide::Sales);
        setRecalculating(true);
        foundation::SplitBoxQuantity(QStringLiteral("SL"), lines(), row);
        Calculate();
    } else if (name == u"JF") {
        Calculate();
    }
}

bool SalesDocumentModel::FillSP(const QString& text, documents::LookUpMode mode)
{
    if (!editable())
        return false;
    if (m_pricing.warnIfNoWarehouse()) {
        requestFocus(QStringLiteral("CKBM"));
        return false;
    }
    DataSet products;
    try {
        m_pricing.openProductQuery(products, text, mode);
    } catch (const DbError& e) {
        warn(e.message());
        return false;
    }
    if (products.rowCount() == 0) {
        warn(QStringLiteral("无符合条件的商品！"));
        if (mode == documents::LookUpMode::Typed)
            emit backToProductCell();
        return false;
    }
    int chosen = 0;
    // A single hit is taken without asking. With several the list decides, and a missing or
    // out-of-range pick leaves the lines unchanged.
    if (products.rowCount() > 1) {
        const std::optional<int> picked =
            foundation::pickers().ChooseProductFromList(products, m_pricing.priceColumn());
        if (!picked || *picked < 0 || *picked >= products.rowCount()) {
            if (mode == documents::LookUpMode::Typed)
                emit backToProductCell();
            return false;
        }
        chosen = *picked;
    }
    int row = currentLine();
    // A scan onto a filled line starts a new one, so scanning goods one after another adds lines.
    // The other modes replace the product on the current line.
    if (lines().rowCount() == 0 || row < 0 || row >= lines().rowCount())
        row = appendLine();
    else if (mode == documents::LookUpMode::Barcode && !lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
        row = appendLine();
    setCurrentLine(row);
    setRecalculating(false);
    try {
        m_pricing.fillLine(row, products, chosen, date());
    } catch (const DbError& e) {
        warn(e.message());
    }
    setRecalculating(true);
    Calculate();
    return true;
}

void SalesDocumentModel::fillLinePrices(int row, const DataSet& product)
{
    m_pricing.fillLine(row, product, 0, date());
}

void SalesDocumentModel::applyWholeDiscountToLines()
{
    // Each line written would otherwise set off its own recalculation; switched off, the totals
    // are summed once at the end.
    setRecalculating(false);
    m_pricing.applyWholeDiscount(masterNumber(QStringLiteral("ZDZK")));
    setRecalculating(true);
    Calculate();
}

void SalesDocumentModel::Calculate()
{
    if (!isOpen())
        return;
    // Refreshed on each run, because the sums must follow the customer loaded at this moment.
    m_pricing.setMember(isMember());
    m_salesFooters = m_pricing.Calculate();
    emit totalsChanged();
}

bool SalesDocumentModel::refuse(const QString& text, const QString& focus)
{
    // Always returns false, so that a check can warn, move the focus and fail in one statement.
    warn(text);
    requestFocus(focus);
    return false;
}

bool SalesDocumentModel::salesHeaderFilled()
{
    // The fields are tested in a fixed order and the first empty one ends the check, so the clerk
    // sees one message at a time.
    if (masterText(QStringLiteral("DWBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[客户]呢！"), QStringLiteral("DWBM"));
    if (masterText(QStringLiteral("CKBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[仓库]呢！"), QStringLiteral("CKBM"));
    if (masterText(QStringLiteral("JBRBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[经办人]呢！"), QStringLiteral("JBRBM"));
    if (masterText(QStringLiteral("JSFSBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[结算方式]呢！"), QStringLiteral("JSFSBM"));
    return true;
}

bool SalesDocumentModel::CheckZB()
{
    if (!isOpen())
        return false;
    const QDateTime day(date(), QTime(0, 0));
    // Written only when it differs, so that checking an unchanged document does not mark its
    // fields as changed.
    if (foundation::toDateTime(master().value(0, QStringLiteral("RQ"))) != day)
        setMaster(QStringLiteral("RQ"), day);
    // A term of 30 puts the due day 30 days after the document date. It follows a changed date,
    // since it is derived again on every check.
    const QDateTime due = day.addDays(static_cast<int>(masterNumber(kind().termField)));
    if (foundation::toDateTime(master().value(0, kind().dueField)) != due)
        setMaster(kind().dueField, due);

    if (!salesHeaderFilled())
        return false;
    if (!isMember() && paysByCard())
        return refuse(cardMethodRefusal(), QStringLiteral("JSFSBM"));
    // WJS is what remains outstanding; below 0 the amount paid now is greater than the amount due.
    if (checksPaidNow() && masterNumber(QStringLiteral("WJS")) < 0)
        return refuse(QStringLiteral("[") + kind().paidNowLabel + QStringLiteral("]不能大于[") + kind().dueLabel +
                          QStringLiteral("]！"),
                      QStringLiteral("XJS"));
    return true;
}

bool SalesDocumentModel::cardCheckPasses()
{
    // A card that was presented is checked even when the sale is paid in another way; only a sale
    // without any card passes unchecked.
    if (!paysByCard() && m_cardNumber.isEmpty())
        return true;
    return CheckSaleCard(m_cardNumber, masterText(QStringLiteral("DWBM")), context().workingDate);
}

void SalesDocumentModel::postCustomer(const QString& balanceField, StockDirection direction,
                                      posting::MemberPosting member)
{
    posting::PartnerQuery partner(db(), masterText(QStringLiteral("DWBM")));
    // Only the unpaid part moves the balance: of 80 due with 50 paid, 30 is added on approval and
    // taken off again on reversal.
    posting::UpdatePartnerBalance(partner, balanceField, direction == StockDirection::Approve,
                                  masterNumber(QStringLiteral("WJS")), false);
    posting::UpdateMemberAccount(partner, master(), member);
    // Balance and member account are changed in the same row set and written together, after both
    // updates.
    partner.dataSet().writeChanges(db());
}

void SalesDocumentModel::preparePrintJob(foundation::PrintJob& job, const foundation::ResolvedFormat& format)
{
    job.formatPath = format.path;
    job.sources = {{QStringLiteral("SQL_ZB"), &master()}, {kLinesSource, &lines()}};
    job.copies = 1;
    // The two callbacks outlive this call, so the row they exchange lives on the heap. Row changes
    // of the master are ignored, and line variables keep referring to the last line printed.
    auto row = std::make_shared<int>(0);
    job.rowChanged = [row](const QString& source, int changed) {
        if (source.compare(kLinesSource, Qt::CaseInsensitive) == 0)
            *row = changed;
    };
    job.variable = [this, row](const QString& variable) { return printVariable(variable, *row); };
}

std::optional<QString> SalesDocumentModel::printVariable(const QString& variable, int lineRow)
{
    // A card presented for this sale comes first; otherwise the member's first card is looked up.
    if (variable.compare(u"HYKH", Qt::CaseInsensitive) == 0)
        return m_cardNumber.isEmpty() ? FirstCardOfMember(db(), masterText(QStringLiteral("DWBM"))) : m_cardNumber;
    const QString value = foundation::GetPrintValue(&master(), &lines(), lineRow, variable, kind().caption,
                                                    masterNumber(QStringLiteral("YJS")));
    // No value tells the caller that the variable is unknown, which is different from a known
    // variable with an empty text.
    if (value == foundation::kUnknownPrintVariable)
        return std::nullopt;
    return value;
}

} // namespace purchasing_sales
