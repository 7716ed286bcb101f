/*
 * Puts a member, two top-up types and a default settlement method into a borrowed document
 * fixture, and reads the member's figures back after the tested code has changed them. Adding the
 * rows also registers a recorder in place of the real sender, so later top-up notices end up in
 * its list. The account set must exist before the rows are added, and the object must outlive its
 * registration.
 */
#include "tests/members_counter/member_fixture.h"

#include "foundation/db/data_set.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"

namespace testing_support {

void RecordingTopUpNotifier::SendTopUpSMS(const foundation::DataSet& member, double total)
{
    // Reads row 0 as it stands at the time of the call, so the last figure shows the balance the
    // caller passes along.
    notices << member.value(0, QStringLiteral("BM")).toString() + u' ' +
                   member.value(0, QStringLiteral("SJ")).toString() + u' ' + QString::number(total, 'f', 2) + u' ' +
                   QString::number(member.value(0, QStringLiteral("CARD_YE")).toDouble(), 'f', 2);
}

void MemberRows::addMemberRows(double points)
{
    // Accumulated and remaining points start equal, as nothing has been redeemed yet.
    m_fixture.insertRow(QStringLiteral("BM_WLDW"), {{"BM", kMember},
                                                    {"MC", QStringLiteral("张三")},
                                                    {"JP", QStringLiteral("ZS")},
                                                    {"DWLX", 2},
                                                    {"SJ", QStringLiteral("13800138000")},
                                                    {"QY_FLAG", QStringLiteral("T")},
                                                    {"LJJF", points},
                                                    {"SYJF", points}});
    m_fixture.insertRow(QStringLiteral("BM_CZLX"), {{"BM", QStringLiteral("01")},
                                                    {"MC", QStringLiteral("充500送50")},
                                                    {"CZJE", 500},
                                                    {"ZSJE", 50},
                                                    {"QY_FLAG", QStringLiteral("T")}});
    m_fixture.insertRow(QStringLiteral("BM_CZLX"), {{"BM", QStringLiteral("02")},
                                                    {"MC", QStringLiteral("自由充值")},
                                                    {"CZJE", 0},
                                                    {"ZSJE", 0},
                                                    {"QY_FLAG", QStringLiteral("T")}});
    m_fixture.module().context().defaultSettlement = QStringLiteral("1");
    // The notifier is a plain member of this object, so the shared pointer gets a deleter that
    // does nothing.
    foundation::windowRegistry().registerService<members_counter::TopUpNotifier>(
        std::shared_ptr<members_counter::TopUpNotifier>(&notifier, [](members_counter::TopUpNotifier*) {}));
}

void MemberRows::removeNotifier()
{
    foundation::windowRegistry().registerService<members_counter::TopUpNotifier>(nullptr);
}

double MemberRows::memberNumber(const char* field)
{
    // A column name cannot be bound as a parameter, so it is put into the statement text; pass
    // only literal column names.
    return m_fixture.number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(field)),
                            {{"bm", kMember}});
}

} // namespace testing_support
