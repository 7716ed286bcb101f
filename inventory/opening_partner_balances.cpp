/*
 * Fills, checks and posts opening balances per partner. Choosing a partner sets a line's name,
 * item kind, due date and contact, and changed amounts lead to the remaining amount and its
 * footer. Approval depends on the lines being stored first, because both the duplicate test and
 * the posting read QCWLD_MX and not the lines in memory. Posting then adds the stored amounts to
 * the partner rows or takes them off again, and derives each partner's net balance.
 */
#include "inventory/opening_partner_balances.h"

#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/operator_context.h"
#include "posting/partner_posting.h"

#include <QDateTime>
#include <QSqlQuery>

using foundation::DataSet;
using foundation::DbError;

namespace inventory {

namespace {

const QString kReceivable = QStringLiteral("应收账款");
const QString kPayable = QStringLiteral("应付账款");

/// What approving one item adds to the partner row: the row's field and the line's amount column.
struct ItemMove
{
    const char* partnerField;
    const char* lineField;
};

// Maps an item kind to the partner fields it moves. A 会员充值 line with YJS 500, EJS 120 and WJS 380
// adds 500 to CARD_CZ, 120 to CARD_XF, and 380 to both CARD_YE and YUSYE.
QList<ItemMove> itemMoves(const QString& kind)
{
    if (kind == kReceivable)
        return {{"YINSYE", "WJS"}};
    if (kind == kPayable)
        return {{"YINFYE", "WJS"}};
    if (kind == u"预收账款")
        return {{"YUSYE", "WJS"}};
    if (kind == u"预付账款")
        return {{"YUFYE", "WJS"}};
    if (kind == u"会员充值")
        return {{"CARD_CZ", "YJS"}, {"CARD_XF", "EJS"}, {"CARD_YE", "WJS"}, {"YUSYE", "WJS"}};
    if (kind == u"会员积分")
        return {{"LJJF", "YJS"}, {"DXJF", "EJS"}, {"SYJF", "WJS"}};
    if (kind == u"累计消费")
        return {{"LJXF", "WJS"}};
    // An unknown or empty kind moves no field; postDocument then only derives WLYE anew for that
    // partner.
    return {};
}

double number(const QVariant& value)
{
    return value.toDouble(); // null reads as 0
}

} // namespace

OpeningPartnerBalancesModel::OpeningPartnerBalancesModel(QObject* parent)
    : OpeningDocumentModel(openingPartnerKind(), QStringLiteral("RQ,ID"), true, parent)
{
    // Derived values hang on this signal, so they follow a change whether it was typed or set by
    // code such as fillPartner.
    connect(&lines(), &DataSet::valueChanged, this, &OpeningPartnerBalancesModel::onLineChanged);
}

documents::DocumentKind OpeningPartnerBalancesModel::openingPartnerKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("QCWLD");
    kind.caption = QStringLiteral("期初往来余额单");
    kind.hasPartner = false;
    kind.hasWarehouse = false;
    kind.hasSettlement = false;
    kind.startsWithDefaultPartner = false;
    kind.createsDefaultPartner = false;
    return kind;
}

const QStringList& OpeningPartnerBalancesModel::itemKinds()
{
    static const QStringList kinds = {kReceivable,
                                      kPayable,
                                      QStringLiteral("预收账款"),
                                      QStringLiteral("预付账款"),
                                      QStringLiteral("会员充值"),
                                      QStringLiteral("会员积分"),
                                      QStringLiteral("累计消费")};
    return kinds;
}

QDateTime OpeningPartnerBalancesModel::workingDay() const
{
    return QDateTime(context().workingDate, QTime(0, 0));
}

int OpeningPartnerBalancesModel::appendLine()
{
    // A negative row means that no line was added, so it is handed back before any field is set.
    const int row = OpeningDocumentModel::appendLine();
    if (row < 0)
        return row;
    setLine(row, QStringLiteral("DJLX"), ownLineKind());
    setLine(row, QStringLiteral("DJID"), currentNumber());
    setLine(row, QStringLiteral("DJRQ"), workingDay());
    return row;
}

// Derives values from the changed field. With YJS 100 and EJS 30, WJS becomes 70; when that write
// signals in turn, the WJS branch refreshes the footer. The chain ends there, because Calculate
// writes no line field and no branch reacts to JSQZ.
void OpeningPartnerBalancesModel::onLineChanged(int row, int field)
{
    if (!editable())
        return;
    const QString name = lines().fieldNames().value(field).toUpper();
    if (name == u"KXLX") {
        applyDueDate(row);
    } else if (name == u"YJS" || name == u"EJS") {
        setLine(row, QStringLiteral("WJS"),
                lineNumber(row, QStringLiteral("YJS")) - lineNumber(row, QStringLiteral("EJS")));
    } else if (name == u"WJS") {
        Calculate();
    }
}

void OpeningPartnerBalancesModel::applyDueDate(int row)
{
    // Only receivables and payables fall due.
    const QString kind = lines().value(row, QStringLiteral("KXLX")).toString();
    // For the other kinds the null value clears a due date left over from an earlier kind.
    setLine(row, QStringLiteral("JSQZ"), kind == kReceivable || kind == kPayable ? QVariant(workingDay()) : QVariant());
}

void OpeningPartnerBalancesModel::Calculate()
{
    // The sum is taken over all lines each time, so deleted or replaced amounts need no
    // correction.
    double sum = 0;
    for (int row = 0; row < lines().rowCount(); ++row)
        sum += lineNumber(row, QStringLiteral("WJS"));
    m_footers.clear();
    m_footers.insert(QStringLiteral("WJS"), foundation::FormatAmount(12, 2, false, sum));
    emit totalsChanged();
}

// Copies one partner row into the line. A negative partnerRow makes every field read as null:
// code, name and contact become empty, and because DWLX then reads as 0 the kind becomes 应收账款.
// Only DWLX 1 gives 应付账款.
void OpeningPartnerBalancesModel::fillPartner(int row, const DataSet& partners, int partnerRow)
{
    const auto field = [&](const char* name) {
        return partnerRow >= 0 ? partners.value(partnerRow, QString::fromLatin1(name)) : QVariant();
    };
    setLine(row, QStringLiteral("DWBM"), field("BM").toString());
    setLine(row, QStringLiteral("DWMC"), field("MC").toString());
    setLine(row, QStringLiteral("KXLX"), field("DWLX").toInt() == 1 ? kPayable : kReceivable);
    // The due date follows the kind also when the kind stays the same.
    applyDueDate(row);
    const QString contact = field("LLR").toString();
    setLine(row, QStringLiteral("JBRMC"),
            contact.isEmpty() ? QString() : foundation::GetNameByCode(QStringLiteral("BM_YG"), contact));
}

// Looks the text up and passes the chosen row to fillPartner. No match clears the line's partner
// after the warning, while a database error leaves the line as it was.
void OpeningPartnerBalancesModel::SQL_MXDWBMSetText(int row, const QString& text)
{
    if (!editable() || row < 0 || row >= lines().rowCount())
        return;
    setCurrentLine(row);
    DataSet found;
    try {
        // The code must match exactly, but JP may contain the text anywhere: "ab" is bound as
        // "%ab%". Escaping keeps a typed % or _ from acting as a wildcard.
        found.open(
            db(),
            QStringLiteral("select * from BM_WLDW where BM=:bm or ") +
                db().dialect().like(QStringLiteral("JP"), QStringLiteral(":jp")) + QStringLiteral(" order by BM") +
                db().dialect().textOrder(),
            {{"bm", text}, {"jp", QStringLiteral("%") + foundation::Dialect::escapeLike(text) + QStringLiteral("%")}});
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    // Row 0 serves a single match and also a list closed without a valid pick; -1 stands for no
    // match.
    int chosen = 0;
    if (found.rowCount() == 0) {
        warn(QStringLiteral("无符合条件的往来单位！"));
        requestFocus(QStringLiteral("DWBM"));
        chosen = -1;
    } else if (found.rowCount() > 1) {
        // The partner highlighted when the list closes is taken, also when it was cancelled.
        const std::optional<int> picked = foundation::pickers().ChoosePartnerFromList(found);
        if (picked && *picked >= 0 && *picked < found.rowCount())
            chosen = *picked;
    }
    fillPartner(row, found, chosen);
}

void OpeningPartnerBalancesModel::pickPartner()
{
    if (!editable() || lines().rowCount() == 0)
        return;
    const std::optional<foundation::PickedCode> picked = foundation::pickers().ChoosePartner(QStringLiteral("GHS"));
    if (!picked)
        return;
    // The picker's code is read again from BM_WLDW because fillPartner needs the whole row. If the
    // code is no longer there, the line stays unchanged.
    DataSet found;
    try {
        found.open(db(), QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", picked->code}});
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    if (found.rowCount() > 0)
        fillPartner(currentLine(), found, 0);
}

bool OpeningPartnerBalancesModel::CheckZB()
{
    if (!isOpen())
        return false;
    writeDate();
    return true;
}

bool OpeningPartnerBalancesModel::CheckMX()
{
    // The callback returns true for a line whose item kind is still empty, which is what the 款项类型
    // label refers to.
    return checkLines(
        QStringLiteral("DWBM"), QStringLiteral("DWMC"),
        [this](int row) { return lines().value(row, QStringLiteral("KXLX")).toString().isEmpty(); },
        QStringLiteral("款项类型"), QStringLiteral("还没有填写往来余额明细呢！"));
}

// Refuses approval when a partner name and kind occur more than once among the stored lines of
// this document's own DJLX. Lines with another DJLX are not counted. Only the first group found is
// reported, and a database error also refuses.
bool OpeningPartnerBalancesModel::approvalGuards()
{
    try {
        // Names, not codes: the bookkeeping keeps one item per partner name and kind.
        QSqlQuery q = db().exec(QStringLiteral("select DWMC,KXLX,count(*) as SL from QCWLD_MX where ID=:id and "
                                               "DJLX=:lx group by DWMC,KXLX having count(*)>1"),
                                {{"id", currentNumber()}, {"lx", ownLineKind()}});
        if (!q.next())
            return true;
        const QString count = QString::number(q.value(2).toInt());
        warn(QStringLiteral("[") + q.value(0).toString() + QStringLiteral("]的[") + q.value(1).toString() +
             QStringLiteral("]在本单中有[") + count +
             QStringLiteral("]条记录!\n\n为了方便会计核算，请将它们分开，用[") + count +
             QStringLiteral("]个[期初往来余额单]分别填写。"));
    } catch (const DbError& e) {
        warn(e.message());
    }
    return false;
}

void OpeningPartnerBalancesModel::postDocument(posting::StockDirection direction)
{
    // The stored lines, locked: settlements since the document was loaded have moved their amounts,
    // and what they settled stays with them.
    DataSet items;
    items.open(db(),
               QStringLiteral("select DWBM,KXLX,YJS,EJS,WJS from QCWLD_MX where ID=:id order by XH") +
                   db().dialect().forUpdate(),
               {{"id", currentNumber()}});
    // Approval adds and the other direction subtracts. If a line posted with WJS 100 now holds 40,
    // only 40 comes off again.
    const double sign = direction == posting::StockDirection::Approve ? 1.0 : -1.0;
    for (int row = items.rowCount() - 1; row >= 0; --row) {
        posting::PartnerQuery partner(db(), items.value(row, QStringLiteral("DWBM")).toString());
        // Several lines can name the same partner, so the row is read anew for each line and the
        // next one builds on the balances just written.
        partner.reopen();
        // A line whose partner has no row is skipped; none is created for it.
        if (!partner.hasRow())
            continue;
        for (const ItemMove& move : itemMoves(items.value(row, QStringLiteral("KXLX")).toString())) {
            const QString field = QString::fromLatin1(move.partnerField);
            partner.setValue(field, number(partner.value(field)) +
                                        sign * number(items.value(row, QString::fromLatin1(move.lineField))));
        }
        // The net balance is derived from the four balances, not moved by the line's amount.
        // YINSYE 100, YUSYE 20, YINFYE 50 and YUFYE 10 give 100 - 20 - 50 + 10 = 40. It must come
        // after the moves above, which change these fields.
        partner.setValue(QStringLiteral("WLYE"), number(partner.value(QStringLiteral("YINSYE"))) -
                                                     number(partner.value(QStringLiteral("YUSYE"))) -
                                                     number(partner.value(QStringLiteral("YINFYE"))) +
                                                     number(partner.value(QStringLiteral("YUFYE"))));
        // Written inside the loop, so that a later line of the same partner reads the new values.
        partner.dataSet().writeChanges(db());
    }
}

} // namespace inventory
