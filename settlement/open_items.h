#pragma once
// Open items: approved documents and opening partner items with an amount still outstanding, which
// receipts and payments settle. What a receipt differs in from a payment is one table of rules; the
// loader lists a partner's open items from the year floor on, and the settling routine moves one
// item's settled and outstanding amounts inside the approval's transaction.

#include "posting/stock_posting.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace foundation {
class Database;
} // namespace foundation

namespace settlement {

/// Money in (收款单, `SKD`) or money out (付款单, `FKD`).
enum class MoneySide { Receipt, Payment };

/// One kind of open item a receipt or payment settles, in loading order.
struct OpenItemSource
{
    QString kind;        ///< the line's `DJLX`: "XSD", "FKD", "QCWLD-YS" …
    QString masterTable; ///< the source's master table; empty for opening items
    QString openingKind; ///< the item kind `KXLX` of an opening item ("应收账款"); empty for documents
    bool advancesOnly;   ///< only the advances (`BJ` "T") of the master table
    bool dueFromTotal;   ///< the due amount is the source's `ZJE` (advances, income and expenses), else `YJS`
    bool secondPart;     ///< feeds the second part: a receipt's prepaid part, a payment's advance-received part
};

/// What tells a receipt from a payment.
struct MoneySideRules
{
    MoneySide side;
    QString code;            ///< "SKD"
    QString caption;         ///< "收款单"
    QString amountLabel;     ///< "实收金额": `ZJE`
    QString totalLabel;      ///< "收款合计": the sum of the line amounts
    QString lineAmountLabel; ///< "本次收款": the line's `XJS`
    QString advanceCaption;  ///< "本款是预收款(&Y)"
    QString partnerPicker;   ///< "KH" or "GHS"
    QString firstPartField;  ///< the master field of the first part: receipt `YSE`, payment `YFE`
    QString secondPartField; ///< receipt `YFE`, payment `YSE`
    QString firstPartLabel;  ///< "应收额"
    QString secondPartLabel; ///< "预付额"
    QString firstBalance;    ///< the partner balance the first part lowers: `YINSYE`, `YINFYE`
    QString secondBalance;   ///< the one the second part lowers: `YUFYE`, `YUSYE`
    QString advanceBalance;  ///< the one an advance raises: `YUSYE`, `YUFYE`
    QString advanceExtra;    ///< the summary's extra text of an advance: "预收："
    QString settleExtra;     ///< of a settlement of open items: "收款："
    QString advanceSummary;  ///< the summary the advance box sets: "预收货款"
    QString settleSummary;   ///< and clearing it: "收货款"
    int amountHotKey;        ///< the focus key of the amount box: 331, 332
    QList<OpenItemSource> sources;

    static const MoneySideRules& of(MoneySide side);
    /// The source of a line's `DJLX`; null for a kind the side does not know.
    const OpenItemSource* source(const QString& kind) const;
    /// The summary of an opening item of `source`: "期初往来余额-应收账款", then "-" and its own.
    QString openingSummary(const OpenItemSource& source, const QString& own) const;
};

/// One open item as the loader found it: what a receipt or payment line copies.
struct OpenItem
{
    QString kind; ///< `DJLX`
    QString number;
    QVariant date;
    QString summary;
    double due = 0;
    double settled = 0;
    double outstanding = 0;
    QString handler;
    QString maker;
    QString approver;
    QString remark;
};

/// The summary of an opening item of the kind `openingKind`: "期初往来余额-应收账款", then "-" and its own
/// summary when it has one.
QString OpeningItemSummary(const QString& openingKind, const QString& own);

/// The earliest source date offered on a document dated `date`: January 1 of its year when an approved
/// opening partner document is dated in that year, else 1899-01-01. Throws DbError.
QDate YearFloor(foundation::Database& db, const QDate& date);

/// The open items of `partner` dated from `floor` on, kind by kind in the rules' order, each kind by
/// date and number. Throws DbError.
QList<OpenItem> LoadOpenItems(foundation::Database& db, const MoneySideRules& rules, const QString& partner,
                              const QDate& floor);

/// Which open items a loader lists by the sign of their outstanding amount.
enum class ItemSign { Positive, Negative };

/// The open items of `partner` from `sources`, dated from `floor` on, with an outstanding amount of
/// `sign`: source by source in the given order, each by date and number. Throws DbError.
QList<OpenItem> LoadOpenItems(foundation::Database& db, const QList<OpenItemSource>& sources, const QString& partner,
                              const QDate& floor, ItemSign sign);

/// Settles `amount` of one open item (approval) or takes it back (un-approval), inside the caller's
/// transaction: the item is read again and locked, and its `EJS` raised and `WJS` lowered (or back).
/// An opening item is the partner's item of the kind the line's `DJLX` means on this side, the one of
/// the highest opening document. On approval, an item no longer stored or no longer outstanding by the
/// amount refuses; on un-approval a missing item is passed over. An unknown kind always refuses.
/// Throws DbError.
void SettleOpenItem(foundation::Database& db, const MoneySideRules& rules, const QString& partner, const QString& kind,
                    const QString& number, double amount, posting::StockDirection direction);

/// The approval's test of one item as stored now: its outstanding amount in, a DbError out to refuse.
using OutstandingCheck = std::function<void(double outstanding)>;

/// `SettleOpenItem` for an item of a known `source`: read again and locked (an opening item being the
/// partner's item of `source.openingKind` of the highest opening document), `approvalCheck` run on its
/// outstanding amount on approval, then `amount` added to `EJS` and taken from `WJS` (or back). A
/// missing item refuses the approval and is passed over by the un-approval. Throws DbError.
void SettleItemOf(foundation::Database& db, const OpenItemSource& source, const QString& partner, const QString& number,
                  double amount, posting::StockDirection direction, const OutstandingCheck& approvalCheck);

} // namespace settlement
