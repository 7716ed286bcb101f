/*
 * Adjusts a partner's balances and a member's spending, points, level and card amounts on one row
 * held by `PartnerQuery`. `reopen` reads that row with the dialect's lock clause, and the two
 * posting functions then change it in memory through `setValue`. `UpdateMemberAccount` does not
 * read the row itself, so it has to be opened beforehand. Both functions derive the net balance
 * again from the four balance fields after changing one of them.
 */
#include "posting/partner_posting.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/session/data_module.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace posting {

using foundation::Database;
using foundation::DataSet;
using foundation::DbError;
using foundation::Dialect;
using foundation::dm;
using foundation::roundToDecimals;

namespace {

const QString kPartnerTable = QStringLiteral("BM_WLDW");
// Decimals of the balance columns; the card check compares what will be stored, not float noise.
constexpr int kBalanceDecimals = 4;

double number(const QVariant& value)
{
    return value.toDouble(); // null reads as 0, like an empty amount
}

// Amounts of 100, 30, 20 and 5, in the order read here, give 100 - 30 - 20 + 5 = 55. It reads the
// row as it stands, so changed fields must be set first.
double netBalance(const PartnerQuery& partner)
{
    return number(partner.value(QStringLiteral("YINSYE"))) - number(partner.value(QStringLiteral("YUSYE"))) -
           number(partner.value(QStringLiteral("YINFYE"))) + number(partner.value(QStringLiteral("YUFYE")));
}

struct Level
{
    QVariant code;
    QVariant priceColumn;
    QVariant discount;
};

// The band of `BM_HYJB` the total points fall in. Bands whose limits add up to 0 take part in none;
// where bands overlap, the one with the highest lower limit wins.
std::optional<Level> levelFor(Database& db, double points)
{
    const Dialect& d = db.dialect();
    // The lower limit is inclusive and the upper one exclusive, and an upper limit of 0 means
    // none. With bands 0 to 1000 and 1000 to 0, 999 points fall in the first and 1000 in the
    // second. Equal lower limits are decided by the code order, so the result is stable.
    QSqlQuery q = db.exec(QStringLiteral("select BM,JG,ZK from BM_HYJB where SX+XX>0 and SX<=:low and (XX>:high or "
                                         "XX=0) order by SX desc,BM") +
                              d.textOrder() + d.limit(1),
                          {{"low", points}, {"high", points}});
    if (!q.next())
        return std::nullopt;
    return Level{q.value(0), q.value(1), q.value(2)};
}

} // namespace

// Only stores the code and names the table and key for updates; the row itself is read by
// `reopen`.
PartnerQuery::PartnerQuery(Database& db, QString partnerCode) : m_db(db), m_code(std::move(partnerCode))
{
    m_set.setUpdateTable(kPartnerTable, {QStringLiteral("BM")});
}

void PartnerQuery::reopen()
{
    m_set.open(m_db, QStringLiteral("select * from %1 where BM=:bm").arg(kPartnerTable) + m_db.dialect().forUpdate(),
               {{"bm", m_code}});
}

// With `keepOpen` the change builds on the row already in memory, so several postings can follow
// one another. Without it the row is read again first, which also happens when the amount turns
// out to be 0.
void UpdatePartnerBalance(PartnerQuery& partner, const QString& field, bool add, double amount, bool keepOpen)
{
    static const QStringList balanceFields = {QStringLiteral("YINSYE"), QStringLiteral("YUSYE"),
                                              QStringLiteral("YINFYE"), QStringLiteral("YUFYE")};
    const bool known = balanceFields.contains(field, Qt::CaseInsensitive);
    Q_ASSERT_X(known, "UpdatePartnerBalance", "not a balance field");
    if (!known) {
        qWarning("UpdatePartnerBalance: %s is not a balance field; nothing posted", qUtf8Printable(field));
        return;
    }
    if (!keepOpen)
        partner.reopen();
    if (amount == 0.0 || !partner.hasRow())
        return;
    const double current = number(partner.value(field));
    partner.setValue(field, add ? current + amount : current - amount);
    // Has to follow the field's own change. Adding 20 to YUSYE, for example, lowers WLYE by 20.
    partner.setValue(QStringLiteral("WLYE"), netBalance(partner));
}

// Applies only to partners whose DWLX is 2; for others the row stays untouched. The document's
// amounts are taken from the first row of `master`.
void UpdateMemberAccount(PartnerQuery& partner, const DataSet& master, MemberPosting direction)
{
    if (!partner.hasRow() || partner.value(QStringLiteral("DWLX")).toInt() != 2)
        return;
    const double sale = number(master.value(0, QStringLiteral("YJS")));
    const double points = number(master.value(0, QStringLiteral("BCJF")));
    const double cardPaid = master.value(0, QStringLiteral("JSFSLX")).toString().trimmed() == u"2"
                                ? number(master.value(0, QStringLiteral("XJS")))
                                : 0.0;
    // Taking back reverses each amount: a sale of 100 lowers a total of 500 to 400 and returns
    // what the card paid.
    const double sign = direction == MemberPosting::TakeBack ? -1.0 : 1.0;

    // Everything is worked out before the row is touched, so a refusal or a failed level query
    // leaves the row as it was.
    const double totalSpend = number(partner.value(QStringLiteral("LJXF"))) + sign * sale;
    const double totalPoints = number(partner.value(QStringLiteral("LJJF"))) + sign * points;
    const double remainingPoints = totalPoints - number(partner.value(QStringLiteral("DXJF")));
    // Looked up with the new total, so taking points back can also lower the level.
    const std::optional<Level> level = levelFor(partner.database(), totalPoints);

    const bool cardMoves = cardPaid > 0;
    const double cardSpend = number(partner.value(QStringLiteral("CARD_XF"))) + sign * cardPaid;
    const double cardBalance = number(partner.value(QStringLiteral("CARD_YE"))) - sign * cardPaid;
    const double advanceReceived = number(partner.value(QStringLiteral("YUSYE"))) - sign * cardPaid;
    // Rounding to four decimals lets a remainder such as -0.00000001 count as 0, while -0.01 is
    // refused. Only `Post` can be refused here.
    if (cardMoves && direction == MemberPosting::Post && roundToDecimals(kBalanceDecimals, cardBalance) < 0)
        throw DbError(partner.value(QStringLiteral("MC")).toString() + u'(' +
                      partner.value(QStringLiteral("BM")).toString() + QStringLiteral(")的卡中没有足够的金额支付！"));

    partner.setValue(QStringLiteral("LJXF"), totalSpend);
    partner.setValue(QStringLiteral("LJJF"), totalPoints);
    // Taking back leaves the date as it is; any other direction sets it to the working date at
    // midnight.
    if (direction != MemberPosting::TakeBack)
        partner.setValue(QStringLiteral("ZJXFRQ"), QDateTime(dm().context().workingDate, QTime(0, 0)));
    partner.setValue(QStringLiteral("SYJF"), remainingPoints);
    // When no band matches, the member keeps the level, price column and discount already on the
    // row.
    if (level) {
        partner.setValue(QStringLiteral("HYJB"), level->code);
        partner.setValue(QStringLiteral("SYJG"), level->priceColumn);
        partner.setValue(QStringLiteral("SYZK"), level->discount);
    }
    // The card balance and YUSYE move by the same amount, so the two stay in step. WLYE comes last
    // because it is computed from the new YUSYE.
    if (cardMoves) {
        partner.setValue(QStringLiteral("CARD_XF"), cardSpend);
        partner.setValue(QStringLiteral("CARD_YE"), cardBalance);
        partner.setValue(QStringLiteral("YUSYE"), advanceReceived);
        partner.setValue(QStringLiteral("WLYE"), netBalance(partner));
    }
}

} // namespace posting
