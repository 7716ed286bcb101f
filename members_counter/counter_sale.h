#pragma once
// The counter sale (`XSD_POS`, "前台销售"): a sales delivery made at the shop counter and laid out for
// speed. A number is drawn as the window opens and after every sale, products are scanned into the
// barcode box, the cashier types the amount received, and "落单" saves and posts the sale in one
// step, then opens the drawer, prints the receipt and starts the next sale. A sale can be parked
// ("挂单") and taken up again ("提单"). It writes the delivery's tables and prices, settles and posts
// as the delivery does; this model adds the counter's settings, rights, checks and steps.

#include "foundation/devices/customer_display.h"
#include "foundation/print/print_formats.h"
#include "purchasing_sales/sales_delivery.h"

#include <functional>

namespace foundation {
struct PrintJob;
}

namespace members_counter {

/// The counter's settings of `Default.ini`, read when the model is created.
struct CounterOptions
{
    bool drawNumber = true;          ///< [POS] DH: a new number on opening and after each sale
    bool openDrawer = false;         ///< [POS] QX: the cash drawer after each sale
    bool printReceipt = false;       ///< [POS] DY: the receipt after each sale
    bool addToLine = false;          ///< [POS] LJ: a product scanned again adds 1 to its line
    bool salespersonPerSale = false; ///< [POS] BX: new sales get no salesperson
    bool speak = true;               ///< [XSD_POS] Sound: spoken amounts
};

/// The amounts of the sale posted last, for the boxes 前单应收, 前单收款, 前单找零.
struct PreviousSale
{
    double due = 0;
    double received = 0;
    double change = 0;
};

/// The title panel's banner and announcement (`GG_XTBL`).
struct CounterBanner
{
    QString text; ///< " - " and `Adv_Word`, the company's full name when that is empty
    QString fontName;
    int fontSize = 0;
    QString color; ///< a colour name or number
    QString message;
};

/// The window's focus targets of the counter besides the master fields.
inline const QString kFocusReceived = QStringLiteral("SK");
inline const QString kFocusSalesperson = QStringLiteral("JBRBM");
inline const QString kFocusPost = QStringLiteral("@post");

class CounterSaleModel : public purchasing_sales::SalesDeliveryModel
{
    Q_OBJECT
public:
    explicit CounterSaleModel(QObject* parent = nullptr);

    /// The delivery's tables and numbers under the window code `XSD_POS`, posted by "落单".
    static documents::DocumentKind counterKind();

    /// The delivery's creation, then the counter's settings and rights and its print format.
    void FormCreate() override;
    /// Writes the sale type, the last-price box and the spoken-amounts box back to `Default.ini`.
    void FormClose();

    const CounterOptions& options() const { return m_options; }
    /// The spoken-amounts box "语音报价".
    void setSpeak(bool on) { m_options.speak = on; }
    /// `HY_SG`: the customer code box takes typing.
    bool customerTyping() const { return m_customerTyping; }
    /// `POS_ChangeYYY`: the salesperson box may be changed.
    bool salespersonEditable() const { return m_salespersonEditable; }
    /// `JETJ`: the adjustment box takes typing.
    bool adjustmentEditable() const { return m_adjustmentEditable; }
    /// `SJTZ`: the price columns, the last-price box and the whole-bill discount.
    bool pricesEditable() const { return lastPriceBoxShown(); }
    const PreviousSale& previousSale() const { return m_previous; }
    /// The banner of the title panel; empty when it cannot be read.
    CounterBanner readBanner() const;

    // --- the sale ---------------------------------------------------------------------------------
    /// `FormShow` without a sender (`GetNewID`): with [POS] DH a new number is drawn and opened and the
    /// focus goes to the barcode box; without it the number box is emptied for the cashier to type.
    void startNextSale();
    /// The customer step; the salesperson stays the one the sale has (a customer's contact is not it).
    void PartnerStep(const QString& text, bool typed) override;
    /// A chosen warehouse also becomes the default warehouse of the operator context.
    void chooseWarehouse(const QString& code);
    /// `CheckZB`: the server's time as the date, the due date, then customer, warehouse, salesperson,
    /// settlement method and the stored-value card for members only.
    bool CheckZB() override;
    /// Without `POS_DeleteSP` a line holding a product stays (silently).
    bool deleteLine(int row) override;
    /// `Edit_TXMKeyPress`: an empty box moves on to the salesperson ([POS] BX) or received box; "+n",
    /// a price (only while prices may be changed), a settlement method code (then the focus moves on
    /// as for an empty box), else a product (mode 3).
    bool enterBarcodeText(const QString& text) override;
    /// Hot key 409 with `SJTZ`: the whole-bill discount.
    void askWholeDiscount();

    // --- the received box ------------------------------------------------------------------------
    /// `DBEdit_SKEnter`: an empty amount received takes the amount due; the total is spoken.
    void enterReceivedBox();
    /// `DBEdit_SKChange`: each keystroke's text (a number, or empty) becomes `SK` at once and is shown
    /// on the customer display; text that is not a number yet is left to the box's exit check.
    void receivedTyped(const QString& text);
    /// `DBEdit_SKExit`: the typed amount checked as "收款"; the change is shown and spoken.
    void leaveReceivedBox(const QString& text);

    // --- commands ---------------------------------------------------------------------------------
    /// `btLDClick` (落单): the OK right, the save, the arrears, overpayment, card and below-cost
    /// questions, then the posting in one transaction; after the commit the spend notice, drawer,
    /// receipt, previous-sale boxes, cleared display and the next sale. True when it posted.
    bool btLDClick();
    /// Hot key 600: the amount received := the amount due, then `btLDClick`.
    bool payExactly();
    /// `btGDClick` (挂单): the sale saved unapproved, then the next sale. False when the save failed.
    bool btGDClick();
    /// `btTDClick` (提单) with the number the held-bill picker chose: that sale replaces the window's
    /// (dropped unsaved) and the current operator becomes its maker.
    void retrieveHeldBill(const QString& number);

    // --- printing ---------------------------------------------------------------------------------
    /// `GetPrintFormat`: the format of `XSD_POS` (a database failure is shown; no format then).
    void GetPrintFormat();
    const foundation::ResolvedFormat& printFormat() const { return m_format; }
    /// Prints a report-engine format (preview or print) for the window; returns whether it printed.
    using ReportPrinter = std::function<bool(const foundation::PrintJob& job, bool preview)>;
    void setReportPrinter(ReportPrinter printer) { m_reportPrinter = std::move(printer); }
    /// `btPrintClick`: the Print right; an unapproved sale needs `POS_PrePrint` and a save; then
    /// `PrintDJ` and, unless it refused a repeat print, "打印完成！".
    void btPrintClick();
    /// `PrintDJ`: a printed sale again only with `POS_RepeatPrint`; a receipt format through
    /// `PrintReceipt` as many times as the copies, a report format through the window; `DY` := "T".
    /// False when refused.
    bool PrintDJ();
    std::optional<QString> printVariable(const QString& variable, int lineRow) override;
    /// "CurrentXJ" while line `lineRow` is printed: the sum of `JE` over the page of `AllRows` lines
    /// completed by then (a full page, or the rest at the last line); 0 before the first.
    double pageAmount(int lineRow) const;

signals:
    /// The customer display is to show `amount` in `mode`.
    void displayRequested(foundation::DisplayMode mode, double amount);
    /// An amount is to be spoken ("总计", "收款", "找零").
    void speakRequested(const QString& word, double amount);
    /// A sale was posted; the previous-sale boxes follow.
    void salePosted();

protected:
    void newDocumentDefaults() override;
    QString cardMethodRefusal() const override;
    void settlementRule() override;
    bool takenByExistingLine(const QString& product, documents::LookUpMode mode) override;

private:
    void readSettings();

    CounterOptions m_options;
    bool m_customerTyping = true;
    bool m_salespersonEditable = true;
    bool m_adjustmentEditable = true;
    bool m_mayDeleteProducts = true;
    bool m_mayOwe = false;
    bool m_mayRepeatPrint = false;
    PreviousSale m_previous;
    double m_shownTotal = 0; ///< the total the display shows
    foundation::ResolvedFormat m_format;
    ReportPrinter m_reportPrinter;
};

} // namespace members_counter
