/*
 * Drives a sale at the counter from the first scan to posting, on top of the delivery model that
 * does the saving, settling and posting. Scanned or typed text is sorted into quantity, price,
 * settlement method or product; the received box then fills `SK`, and btLDClick checks, posts,
 * prints and starts the next sale. Options and most rights are read once in FormCreate, which must
 * run before the model is used. Display and speech are requested by signals, so the window decides
 * how to carry them out.
 */
#include "members_counter/counter_sale.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/devices/cash_drawer.h"
#include "foundation/print/receipt_format.h"
#include "foundation/print/report_engine.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/member_service.h"

#include <QSqlQuery>

#include <cmath>

using foundation::DbError;
using foundation::DisplayMode;
using foundation::prompter;

namespace members_counter {

namespace {

const QString kWindowCode = QStringLiteral("XSD_POS");
const QString kPos = QStringLiteral("POS");

} // namespace

// counterKind() is static because the base class needs its result before this object is
// constructed.
CounterSaleModel::CounterSaleModel(QObject* parent)
    : purchasing_sales::SalesDeliveryModel(counterKind(), purchasing_sales::SalesKind::Counter, parent)
{
}

documents::DocumentKind CounterSaleModel::counterKind()
{
    // Starts from a copy of the delivery's kind, so what is not set below stays the delivery's.
    // That includes `code`, under which the OK and Print rights are checked.
    documents::DocumentKind kind = deliveryKind();
    kind.windowCode = kWindowCode;
    kind.approvalWord = QStringLiteral("落单");
    // The next sale starting is the cashier's sign that the posting went through.
    kind.reportsApproval = false;
    return kind;
}

void CounterSaleModel::FormCreate()
{
    purchasing_sales::SalesDeliveryModel::FormCreate();
    readSettings();
    GetPrintFormat();
}

// The rules answer whether a right is lacking, hence the negations. Because the answers are kept,
// a right changed during the session takes effect at the next FormCreate; `POS_PrePrint` is the
// exception and is asked at each print.
void CounterSaleModel::readSettings()
{
    const foundation::IniFile& ini = foundation::defaultIni();
    m_options.drawNumber = ini.readBool(kPos, QStringLiteral("DH"), true);
    m_options.openDrawer = ini.readBool(kPos, QStringLiteral("QX"), false);
    m_options.printReceipt = ini.readBool(kPos, QStringLiteral("DY"), false);
    m_options.addToLine = ini.readBool(kPos, QStringLiteral("LJ"), false);
    m_options.salespersonPerSale = ini.readBool(kPos, QStringLiteral("BX"), false);
    m_options.speak = ini.readBool(kWindowCode, QStringLiteral("Sound"), true);
    m_customerTyping = !foundation::LacksOtherRight(nullptr, QStringLiteral("HY_SG"));
    m_mayDeleteProducts = !foundation::LacksOtherRight(nullptr, QStringLiteral("POS_DeleteSP"));
    m_mayRepeatPrint = !foundation::LacksOtherRight(nullptr, QStringLiteral("POS_RepeatPrint"));
    m_mayOwe = !foundation::LacksOtherRight(nullptr, QStringLiteral("POS_AllowArrears"));
    m_salespersonEditable = !foundation::LacksOtherRight(nullptr, QStringLiteral("POS_ChangeYYY"));
    m_adjustmentEditable = !foundation::LacksOtherRight(nullptr, QStringLiteral("JETJ"));
}

void CounterSaleModel::FormClose()
{
    purchasing_sales::SalesDeliveryModel::FormClose();
    foundation::IniFile& ini = foundation::defaultIni();
    // The spoken-amounts box is the one option here with a setter, so it is the one written back.
    ini.writeBool(kWindowCode, QStringLiteral("Sound"), m_options.speak);
    ini.save();
}

CounterBanner CounterSaleModel::readBanner() const
{
    CounterBanner banner;
    try {
        QSqlQuery q =
            db().exec(QStringLiteral("select Adv_Word,Adv_FontName,Adv_FontSize,Adv_FontColor,MSG from GG_XTBL") +
                      db().dialect().limit(1));
        // No row gives an empty banner, without even the " - " that otherwise comes before the
        // text.
        if (!q.next())
            return banner;
        const QString word = q.value(0).toString();
        banner.text = QStringLiteral(" - ") + (word.isEmpty() ? context().companyName : word);
        banner.fontName = q.value(1).toString();
        banner.fontSize = q.value(2).toInt();
        banner.color = q.value(3).toString();
        banner.message = q.value(4).toString();
    } catch (const DbError&) {
        // Returns a fresh banner, so a failure halfway through leaves no partly filled one. No
        // message is shown.
        return {};
    }
    return banner;
}

// ------------------------------------------------------------------------------------------------
// The sale

void CounterSaleModel::newDocumentDefaults()
{
    // The delivery's defaults come first, so that the values set below replace them.
    purchasing_sales::SalesDeliveryModel::newDocumentDefaults();
    setMaster(QStringLiteral("ZDZK"), 100.0);
    if (m_options.salespersonPerSale) {
        setMaster(QStringLiteral("JBRBM"), QVariant());
        setMaster(QStringLiteral("JBRMC"), QVariant());
    } else {
        setMaster(QStringLiteral("JBRBM"), context().operatorCode);
        setMaster(QStringLiteral("JBRMC"), context().operatorName);
    }
}

void CounterSaleModel::startNextSale()
{
    if (m_options.drawNumber) {
        newDocument();
        // newDocument() can end without an open sale; the focus then stays where it is.
        if (isOpen())
            requestFocus(documents::kFocusBarcode);
        return;
    }
    numberTextChanged(QString());
    emit documentLoaded();
    requestFocus(documents::kFocusNumber);
}

void CounterSaleModel::PartnerStep(const QString& text, bool typed)
{
    // Both values are taken before the base step, which may replace them with the customer's
    // contact. Afterwards they are put back only where they differ, so an unchanged salesperson
    // causes no extra write.
    const QVariant code = master().rowCount() > 0 ? master().value(0, QStringLiteral("JBRBM")) : QVariant();
    const QVariant name = master().rowCount() > 0 ? master().value(0, QStringLiteral("JBRMC")) : QVariant();
    purchasing_sales::SalesDeliveryModel::PartnerStep(text, typed);
    if (!isOpen())
        return;
    if (master().value(0, QStringLiteral("JBRBM")) != code)
        setMaster(QStringLiteral("JBRBM"), code);
    if (master().value(0, QStringLiteral("JBRMC")) != name)
        setMaster(QStringLiteral("JBRMC"), name);
}

void CounterSaleModel::chooseWarehouse(const QString& code)
{
    // Tested before both assignments, so a choice on a sale that cannot be edited does not change
    // the operator's default warehouse either.
    if (!editable())
        return;
    setWarehouse(code);
    context().defaultWarehouse = code;
}

QString CounterSaleModel::cardMethodRefusal() const
{
    return QStringLiteral("普通客户不能使用[储值卡]结算方式！");
}

// Dates the sale before it looks at the fields, and stops at the first one missing. The window is
// thus sent to one field at a time, in the order customer, warehouse, salesperson, settlement
// method.
bool CounterSaleModel::CheckZB()
{
    if (!isOpen())
        return false;
    try {
        // The server's clock dates the sale to the second and refreshes the working date.
        const QDateTime now = foundation::dm().GetServerDate();
        setDate(now.date());
        setMaster(QStringLiteral("RQ"), now);
    } catch (const DbError& e) {
        warn(e.message());
        return false;
    }
    const QDate working = context().workingDateOrToday();
    // Due at midnight, `SKQX` days after the working date; a term of 30 lands on the thirtieth day
    // after it. This must follow GetServerDate(), which refreshes that date. A fraction of a day
    // is dropped.
    setMaster(QStringLiteral("SKQZ"),
              QDateTime(working.addDays(static_cast<int>(masterNumber(QStringLiteral("SKQX")))), QTime(0, 0)));
    if (masterText(QStringLiteral("DWBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[客户]呢！"), QStringLiteral("DWBM"));
    if (masterText(QStringLiteral("CKBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[仓库]呢！"), QStringLiteral("CKBM"));
    if (masterText(QStringLiteral("JBRBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[营业员]呢！"), kFocusSalesperson);
    if (masterText(QStringLiteral("JSFSBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[结算方式]呢！"), QStringLiteral("JSFSBM"));
    if (!isMember() && paysByCard())
        return refuse(cardMethodRefusal(), QStringLiteral("JSFSBM"));
    return true;
}

bool CounterSaleModel::deleteLine(int row)
{
    // Lines without a product code can be deleted without the right. Row numbers out of range are
    // left to the base class.
    if (!m_mayDeleteProducts && row >= 0 && row < lines().rowCount() &&
        !lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
        return false;
    return purchasing_sales::SalesDeliveryModel::deleteLine(row);
}

// Tries the meanings of the text in a fixed order, and the first that fits wins. The result is
// false just for an empty text on an open sale; text typed while the sale is closed or locked is
// dropped and still returns true.
bool CounterSaleModel::enterBarcodeText(const QString& text)
{
    if (!isOpen())
        return true;
    const QString moveOn = m_options.salespersonPerSale ? kFocusSalesperson : kFocusReceived;
    if (text.isEmpty()) {
        requestFocus(moveOn);
        return false;
    }
    if (!editable())
        return true;
    // Text of more than 12 characters goes straight to the product search. A 13-digit barcode is
    // therefore not taken for a price, although it consists of digits.
    const bool longText = text.size() > 12;
    if (!longText && foundation::IsPlusNumber(text))
        return purchasing_sales::SalesDeliveryModel::enterBarcodeText(text);
    // A price only while the price column may be changed; otherwise the text is a product's.
    if (!longText && foundation::IsDecimalText(text) && pricesEditable())
        return purchasing_sales::SalesDeliveryModel::enterBarcodeText(text);
    // Comes after the price test, so a number such as 12 is a price while prices may be changed
    // and can be a settlement code only when they may not.
    if (text.size() <= 2 && foundation::LocateShortCode(text, settlementMethods())) {
        purchasing_sales::SalesDeliveryModel::enterBarcodeText(text);
        requestFocus(moveOn);
        return true;
    }
    FillSP(text, documents::LookUpMode::Barcode);
    return true;
}

// True means the scan is used up by a line that is already there: a quantity of 2 becomes 3 and no
// line is added. An empty sale is ruled out first, since the step to the last line would otherwise
// ask for row -1.
bool CounterSaleModel::takenByExistingLine(const QString& product, documents::LookUpMode mode)
{
    if (mode != documents::LookUpMode::Barcode || !m_options.addToLine || lines().rowCount() == 0)
        return false;
    const int found = lines().locate(QStringLiteral("SPBM"), product);
    if (found >= 0) {
        setCurrentLine(found);
        setLineValue(found, QStringLiteral("SL"), lineNumber(found, QStringLiteral("SL")) + 1);
        return true;
    }
    setCurrentLine(lines().rowCount() - 1);
    return false;
}

void CounterSaleModel::askWholeDiscount()
{
    // Adds the price right to the base class's AskWholeDiscount, whose name differs only in its
    // first letter.
    if (pricesEditable())
        AskWholeDiscount();
}

void CounterSaleModel::settlementRule()
{
    // The base rule runs first, so that `YJS` is up to date when it is compared with the total
    // shown last. The tolerance keeps rounding noise from sending the same total again.
    purchasing_sales::SalesDeliveryModel::settlementRule();
    // The display shows the total as it changes; a new sale's empty total leaves it cleared.
    const double due = masterNumber(QStringLiteral("YJS"));
    if (editable() && std::abs(due - m_shownTotal) > 1e-9) {
        m_shownTotal = due;
        emit displayRequested(DisplayMode::Total, due);
    }
}

// ------------------------------------------------------------------------------------------------
// The received box

void CounterSaleModel::enterReceivedBox()
{
    if (!editable())
        return;
    // Only a zero is replaced. An amount of 100 typed earlier survives when the cashier comes back
    // to the box.
    if (masterNumber(QStringLiteral("SK")) == 0)
        setMasterValue(QStringLiteral("SK"), masterNumber(QStringLiteral("YJS")));
    if (m_options.speak)
        emit speakRequested(QStringLiteral("总计"), masterNumber(QStringLiteral("YJS")));
}

void CounterSaleModel::receivedTyped(const QString& text)
{
    if (!editable())
        return;
    bool ok = true;
    const double amount = text.trimmed().isEmpty() ? 0.0 : text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return;
    // An unchanged amount is not written again, but the display still gets it.
    if (std::abs(masterNumber(QStringLiteral("SK")) - amount) > 1e-9)
        setMasterValue(QStringLiteral("SK"), amount);
    emit displayRequested(DisplayMode::Received, amount);
}

void CounterSaleModel::leaveReceivedBox(const QString& text)
{
    if (!editable())
        return;
    // Stored before `ZL` is read, so that the change belongs to the amount just typed. The display
    // gets 0 when that change is negative.
    setMasterText(QStringLiteral("SK"), text);
    const double change = masterNumber(QStringLiteral("ZL"));
    emit displayRequested(DisplayMode::Change, change > 0 ? change : 0.0);
    if (m_options.speak) {
        emit speakRequested(QStringLiteral("收款"), masterNumber(QStringLiteral("SK")));
        emit speakRequested(QStringLiteral("找零"), change);
    }
}

// ------------------------------------------------------------------------------------------------
// Commands

bool CounterSaleModel::btLDClick()
{
    // Saves first and asks afterwards. A sale turned down by one of the later questions stays
    // saved and unapproved, and can be corrected and posted again.
    if (!isOpen() || isApproved() || foundation::LacksDocumentRight(kind().code, QStringLiteral("OK")))
        return false;
    if (!saveForApproval())
        return false;
    // Without the right to owe, the sale ends here. With it the cashier is asked, and No is the
    // default, so a hasty key press does not post a debt.
    if (masterNumber(QStringLiteral("WJS")) > 0) {
        if (!m_mayOwe) {
            warn(QStringLiteral("有欠款，不能销售！"));
            return false;
        }
        if (prompter().ask(QStringLiteral("提示"), QStringLiteral("有欠款，您确信要落单吗？"),
                           foundation::Buttons::YesNo, foundation::Answer::No) != foundation::Answer::Yes)
            return false;
    }
    // Change on a stored-value card would pay out card money in cash: 100 received for 80 due is
    // refused.
    if (paysByCard() && masterNumber(QStringLiteral("ZL")) > 0) {
        warn(QStringLiteral("使用[储值卡]结算方式时,[收款]金额不能大于[应收]金额！"));
        return false;
    }
    if (!cardCheckPasses() || !confirmBelowCost(QStringLiteral("当前行商品的售价低于成本均价，您确信要落单吗？")))
        return false;
    // Read before the posting, so that the spend notice does not depend on what WriteKC leaves in
    // the model.
    const bool member = isMember();
    const QString card = memberCardNumber();
    if (!WriteKC(posting::StockDirection::Approve))
        return false;
    if (member)
        purchasing_sales::spendNotifier().SendSpendSMS(partner(), card, masterNumber(QStringLiteral("ZJE")),
                                                       masterNumber(QStringLiteral("BCJF")));
    // Devices and the receipt come after the commit: their failures are shown and undo nothing.
    if (m_options.openDrawer)
        foundation::OpenCashDrawer();
    if (m_options.printReceipt)
        PrintDJ();
    // Must be filled before salePosted, whose listeners read previousSale(), and before the next
    // sale replaces the master's amounts.
    m_previous = {masterNumber(QStringLiteral("YJS")), masterNumber(QStringLiteral("SK")),
                  masterNumber(QStringLiteral("ZL"))};
    emit salePosted();
    // Set back together with the cleared display. The next sale's total of 0 then equals the shown
    // total, so settlementRule sends nothing and the display stays clear.
    m_shownTotal = 0;
    emit displayRequested(DisplayMode::Clear, 0);
    startNextSale();
    return true;
}

bool CounterSaleModel::payExactly()
{
    if (!editable())
        return false;
    // Stays in place if the posting is refused, so the received amount then equals the amount due.
    setMasterValue(QStringLiteral("SK"), masterNumber(QStringLiteral("YJS")));
    return btLDClick();
}

bool CounterSaleModel::btGDClick()
{
    if (!editable() || !Save(true))
        return false;
    startNextSale();
    return true;
}

void CounterSaleModel::retrieveHeldBill(const QString& number)
{
    if (number.isEmpty())
        return;
    // Goes through the number box as if the cashier had typed the number and left it, so a held
    // bill opens in the same way as a typed one.
    numberTextChanged(number);
    leaveNumberBox();
    // A bill already made by this operator is not touched, and a posted one keeps its maker.
    if (isOpen() && !isApproved() && masterText(QStringLiteral("ZDR")) != context().operatorName)
        setMasterValue(QStringLiteral("ZDR"), context().operatorName);
}

// ------------------------------------------------------------------------------------------------
// Printing

void CounterSaleModel::GetPrintFormat()
{
    // Cleared before loading, so that a failure leaves an empty path, which PrintDJ takes as
    // nothing to print, and not the format loaded before.
    m_format = {};
    try {
        m_format = foundation::LoadDocumentFormat(kWindowCode);
    } catch (const DbError& e) {
        warn(e.message());
    }
}

void CounterSaleModel::btPrintClick()
{
    if (!isOpen() || foundation::LacksDocumentRight(kind().code, QStringLiteral("Print")))
        return;
    // The right is tested before the save, so a refused operator saves nothing. Saving first also
    // gives PrintDJ a stored row to mark.
    if (!isApproved() && (foundation::LacksOtherRight(this, QStringLiteral("POS_PrePrint")) || !Save(true)))
        return;
    if (PrintDJ())
        inform(QStringLiteral("打印完成！"));
}

bool CounterSaleModel::PrintDJ()
{
    // A missing format returns false without a message.
    if (!isOpen() || m_format.path.isEmpty())
        return false;
    if (masterText(QStringLiteral("DY")) == u"T" && !m_mayRepeatPrint) {
        warn(QStringLiteral("该销售单已经打印过,您无权重复打印！"));
        return false;
    }
    foundation::PrintJob job;
    preparePrintJob(job, m_format);
    if (m_format.engine() == foundation::FormatEngine::Receipt) {
        // The receipt format file is itself an ini file. It is loaded once and used for all
        // copies; the first copy that fails ends the loop, so the same error is not shown again
        // for the rest.
        foundation::IniFile settings;
        settings.load(m_format.path);
        for (int copy = 0; copy < job.copies; ++copy) {
            const foundation::Result<void> printed = foundation::PrintReceipt(&master(), &lines(), settings);
            if (!printed) {
                warn(QStringLiteral("打印失败！原因：") + printed.message());
                break;
            }
        }
    } else if (m_reportPrinter) {
        m_reportPrinter(job, m_format.preview);
    }
    // The flag alone is written, on a posted sale as on a held one.
    try {
        db().execute(QStringLiteral("update XSD_ZB set DY='T' where ID=:id"), {{"id", currentNumber()}});
        master().setValue(0, QStringLiteral("DY"), QStringLiteral("T"));
        // The flag is already in the database, so it is committed in memory too and does not
        // remain as a pending change of the sale.
        master().commitChanges();
    } catch (const DbError& e) {
        warn(e.message());
    }
    return true;
}

std::optional<QString> CounterSaleModel::printVariable(const QString& variable, int lineRow)
{
    // Up to 15 significant digits without trailing zeros, so 12.50 prints as 12.5.
    if (variable.compare(u"CurrentXJ", Qt::CaseInsensitive) == 0)
        return QString::number(pageAmount(lineRow), 'g', 15);
    return purchasing_sales::SalesDeliveryModel::printVariable(variable, lineRow);
}

// Rows count from 0. With 10 lines and 7 per page, row 3 gives 0 because no page is full yet, rows
// 6 to 8 give the sum of rows 0 to 6, and row 9 gives the sum of rows 7 to 9.
double CounterSaleModel::pageAmount(int lineRow) const
{
    const int count = lines().rowCount();
    // Seven lines per page when the format sets no positive number; this also rules out a division
    // by zero below.
    const int perPage = rowsPerPage() > 0 ? rowsPerPage() : 7;
    if (count == 0 || lineRow < 0)
        return 0;
    const int reached = std::min(lineRow, count - 1) + 1;
    // Integer division rounds down to the last full page: 9 lines reached give 7. At the last line
    // the end is the count itself, so a short final page is summed as well.
    const int end = reached == count ? count : reached / perPage * perPage;
    if (end == 0)
        return 0;
    // The - 1 keeps a full page together: an end of 7 starts at 0, where 7 / 7 * 7 would start at
    // 7 and sum nothing.
    const int start = (end - 1) / perPage * perPage;
    double sum = 0;
    for (int row = start; row < end; ++row)
        sum += lines().value(row, QStringLiteral("JE")).toDouble();
    return foundation::roundToDecimals(2, sum);
}

} // namespace members_counter
