#pragma once
// The write-off (核销单, `HXD`): open items of one partner settled against each other without money —
// advances against receivables or payables, receivables against payables, or positive against
// negative items of one kind. The clerk chooses the kind; the upper side (POS 1) lists the items of
// its first group, the lower side (POS 2) those of its second; the amounts written off on the two
// sides must balance. Approval settles every marked item and lowers the two balances the kind joins.

#include "settlement/open_items.h"
#include "settlement/settlement_document.h"

namespace settlement {

/// One kind of write-off, by its `LX`.
struct WriteOffKind
{
    QString caption;                ///< "预收冲应收"
    QList<OpenItemSource> sources1; ///< the groups of the upper side, in loading order
    QList<OpenItemSource> sources2; ///< of the lower side
    ItemSign sign2;                 ///< the lower side's items: positive, or the negative ones of kinds 3 and 4
    bool sumsToZero;                ///< the sides balance by adding up to zero, not by being equal
    QString balance1;               ///< the partner balances the upper side's total lowers; empty for none
    QString balance2;

    /// The kinds "0" to "4" in `ComboBox1`'s order; `of` is null for any other `LX`.
    static const QList<WriteOffKind>& all();
    static const WriteOffKind* of(int lx);
    /// The sources of a side (1 or 2).
    const QList<OpenItemSource>& sources(int side) const { return side == 1 ? sources1 : sources2; }
    /// The source of a line's `DJLX` on a side; null for a kind the side does not list.
    const OpenItemSource* source(int side, const QString& kind) const;
};

/// The focus name of the lower grid after a refusal; the upper one is `documents::kFocusGrid`.
inline const QString kFocusSecondGrid = QStringLiteral("@grid2");

class WriteOffModel : public SettlementDocumentModel
{
    Q_OBJECT
public:
    explicit WriteOffModel(QObject* parent = nullptr);

    /// The kind box's position: the open document's `LX`, or the kind a new document takes.
    int writeOffKind() const;
    /// `ComboBox1Change`: on an open, unapproved document the kind changes and both sides are
    /// listed afresh (empty without a partner); otherwise the next new document takes it.
    void ComboBox1Change(int kind);

    /// The rows of `lines()` on a side (1 upper, 2 lower), in their order.
    QList<int> sideRows(int side) const;
    /// The sum of `XJS` over a side's lines, and as its footer shows it (blank when zero).
    double sideTotal(int side) const { return side == 1 ? m_total1 : m_total2; }
    QString sideTotalText(int side) const;

    /// `GetDJ1`, `GetDJ2`: the side's items of the partner for the kind, dropping what was marked.
    /// A database error is shown.
    void GetDJ1() { loadSideShowingErrors(1); }
    void GetDJ2() { loadSideShowingErrors(2); }
    /// "刷新": one side again, on an open, unapproved document.
    void tbRefresh1Click();
    void tbRefresh2Click();
    /// "自动分配": the side against the other side's total, then the other side against it when that
    /// had nothing yet.
    void tbAuto1Click() { autoClick(1); }
    void tbAuto2Click() { autoClick(2); }
    /// `AutoAsign`: walks the side from its first line, giving each its outstanding amount until
    /// `otherTotal` is used up (every line in full when it is zero).
    void AutoAsign(int side, double otherTotal);

    void Calculate() override;
    /// The footer of the shared grid: the upper side's total.
    QHash<QString, QString> footers() const override { return {{QStringLiteral("XJS"), sideTotalText(1)}}; }
    bool CheckZB() override;
    bool CheckMX() override;
    /// Lines are the items listed: none is added by hand.
    int appendLine() override { return -1; }
    /// Only the amount `XJS` is typed; when the other side has exactly one line, it takes the same
    /// amount (negated where the sides add up to zero).
    void setLineText(int row, const QString& field, const QString& text) override;
    /// The approval checks, then the approval frame.
    void approve() override;

protected:
    QString summaryExtra() const override;
    void afterPartnerStep() override;
    void documentOpened() override;
    void documentClosed() override;
    void newDocumentDefaults() override;
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection direction) override;

private:
    int lineSide(int row) const;
    void loadSide(int side);
    void loadSideShowingErrors(int side);
    void autoClick(int side);
    /// The year floor of the document date, worked out when the partner or the kind changes.
    QDate yearFloor();
    /// Algorithm 5's line walk of one side: lines without an amount go, the others are numbered; false
    /// after the refusal of a line.
    bool checkSideLines(int side);
    void onLineChanged(int row, int field);

    int m_chosenKind = 0;
    double m_total1 = 0;
    double m_total2 = 0;
    QDate m_floor; ///< invalid until worked out
};

} // namespace settlement
