// Balance and member postings to a partner row on both engines: the net balance after every move,
// re-grading across a level band and back, the card refusal that leaves the database unchanged, and
// the row locks of the posting and of an approval's up-front step.

#include "administration/account_set_creation.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/db_error.h"
#include "foundation/session/data_module.h"
#include "posting/partner_posting.h"
#include "posting/row_locks.h"
#include "tests/support/test_folder.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using foundation::Database;
using foundation::DataSet;
using foundation::DbError;
using foundation::DbKind;
using foundation::Transaction;
using posting::MemberPosting;
using posting::PartnerQuery;
using posting::UpdateMemberAccount;
using posting::UpdatePartnerBalance;
using testing_support::TestDatabase;

namespace {

// A PartnerQuery holds one partner's row in memory; the posting functions change that copy, and
// the table changes when the pending edits are written inside a transaction. UpdatePartnerBalance
// moves one balance field and works out the net balance WLYE again. UpdateMemberAccount adds a
// sale's amount and points or takes them back, grades the member by the new points and, for a card
// payment, moves the card and the advance too. The tests compare the row in memory with the stored
// one to tell a posting from a write, and use a second connection to see the row locks.
const QString kMember = QStringLiteral("20001");
const QString kCustomer = QStringLiteral("30001");
const QString kSupplier = QStringLiteral("10001");
const QDate kWorkingDate(2024, 3, 15);

class PartnerPostingTest : public ::testing::TestWithParam<DbKind>
{
protected:
    void SetUp() override
    {
        // Comes first, because db() dereferences a connection that has to exist.
        REQUIRE_ENGINE(m_test);
        const auto catalogue = foundation::Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
        // Just the two tables the postings need are created, with the columns of the catalogue, so
        // the tests follow its definitions and the dialect of the engine.
        for (const QString& name : {QStringLiteral("BM_WLDW"), QStringLiteral("BM_HYJB")}) {
            const foundation::CatalogueTable* table = catalogue->table(name);
            ASSERT_NE(table, nullptr) << name.toStdString();
            db().exec(administration::createTableStatement(name, table->columns, db().dialect()));
        }
        // Two bands meeting at 1000 points, and a level whose limits add up to 0, which never matches.
        addLevel(QStringLiteral("01"), 0, 1000, QStringLiteral("零售价"), 100);
        // An upper limit of 0 leaves the band open at the top: 1030 points fall into it.
        addLevel(QStringLiteral("02"), 1000, 0, QStringLiteral("会员价"), 90);
        addLevel(QStringLiteral("09"), 0, 0, QStringLiteral("批发价"), 80);
        // The starting figures agree with one another: 950 points gained less 100 used leave 850,
        // the card's 30 is also the advance received, and the net balance is therefore -30. The
        // expected values below are counted from these.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX,YINSYE,YUSYE,YINFYE,YUFYE,WLYE,LJXF,LJJF,DXJF,SYJF,"
                                 "HYJB,SYJG,SYZK,CARD_CZ,CARD_XF,CARD_YE) values (:bm,'张小梅',2,0,30,0,0,-30,5000,950,"
                                 "100,850,'01','零售价',100,30,0,30)"),
                  {{"bm", kMember}});
        // This customer also has 30 on a card, so the partner kind, 3 instead of 2, is what keeps
        // a member posting away from the row.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX,YINSYE,YUSYE,YINFYE,YUFYE,WLYE,LJXF,LJJF,DXJF,SYJF,"
                                 "CARD_XF,CARD_YE) values (:bm,'零散客户',3,0,30,0,0,-30,0,0,0,0,0,30)"),
                  {{"bm", kCustomer}});
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX,YINSYE,YUSYE,YINFYE,YUFYE,WLYE) values "
                                 "(:bm,'华丰食品有限公司',1,0,0,0,0,0)"),
                  {{"bm", kSupplier}});
        m_module.context().workingDate = kWorkingDate;
        // The postings take the working date from the global data module. TearDown resets the
        // pointer because m_module is destroyed with the fixture.
        foundation::setDataModule(&m_module);
    }
    void TearDown() override { foundation::setDataModule(nullptr); }

    Database& db() { return *m_test.db(); }

    void addLevel(const QString& code, double low, double high, const QString& priceColumn, double discount)
    {
        db().exec(
            QStringLiteral("insert into BM_HYJB (BM,MC,SX,XX,JG,ZK,QY_FLAG) values (:bm,:mc,:sx,:xx,:jg,:zk,'T')"),
            {{"bm", code},
             {"mc", QStringLiteral("级别") + code},
             {"sx", low},
             {"xx", high},
             {"jg", priceColumn},
             {"zk", discount}});
    }

    /// The document master of a sale, as a document window holds it.
    static void makeSale(DataSet& master, double amount, double points, const QString& method, double paidNow)
    {
        // The fields are declared before the row is appended, so that the values below have
        // columns to go to. Method "1" is cash and "2" is the member's card.
        master.setFields(
            {QStringLiteral("YJS"), QStringLiteral("BCJF"), QStringLiteral("JSFSLX"), QStringLiteral("XJS")});
        const int row = master.append();
        master.setValue(row, QStringLiteral("YJS"), amount);
        master.setValue(row, QStringLiteral("BCJF"), points);
        master.setValue(row, QStringLiteral("JSFSLX"), method);
        master.setValue(row, QStringLiteral("XJS"), paidNow);
    }

    /// How an approval writes the partner row: inside its transaction, kept after the commit.
    void write(PartnerQuery& partner)
    {
        Transaction tx(db());
        partner.dataSet().writeChanges(db());
        tx.commit();
        // Done after the commit, so the edits still count as pending if the commit throws.
        partner.dataSet().commitChanges();
    }

    // A column name cannot be bound as a parameter, so it is put into the text; the callers pass
    // literals.
    QVariant stored(const QString& code, const QString& field)
    {
        return db().scalar(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(field), {{"bm", code}});
    }

    /// Every column of a stored partner row as text, to show that nothing moved.
    QStringList storedRow(const QString& code)
    {
        // Gives an empty list when the partner has no row.
        QSqlQuery q = db().exec(QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", code}});
        QStringList values;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
        return values;
    }

    testing_support::TempProgramFolder m_folder;
    TestDatabase m_test{GetParam()};
    foundation::DataModule m_module;
};

TEST_P(PartnerPostingTest, NetBalanceFollowsEveryBalanceMove)
{
    struct Step
    {
        const char* field;
        bool add;
        double amount;
        double fieldAfter;
        double netAfter;
    };
    // The net balance is YINSYE - YUSYE - YINFYE + YUFYE. After the fifth step that is 0 - 30 - 50
    // + 15 = -65, and the last one brings YUSYE to 30 - 45.5 = -15.5, so the net is 0 + 15.5 - 50
    // + 15 = -19.5. A field may go below zero.
    const Step steps[] = {
        {"YINSYE", true, 100, 100, 100}, {"YUSYE", true, 30, 30, 70},    {"YINFYE", true, 50, 50, 20},
        {"YUFYE", true, 15, 15, 35},     {"YINSYE", false, 100, 0, -65}, {"YUSYE", false, 45.5, -15.5, -19.5},
    };
    PartnerQuery partner(db(), kSupplier);
    partner.reopen();
    for (const Step& s : steps) {
        const QString field = QString::fromLatin1(s.field);
        // The last argument keeps the row open, so the steps build on each other in memory without
        // a write between them.
        UpdatePartnerBalance(partner, field, s.add, s.amount, true);
        EXPECT_DOUBLE_EQ(partner.value(field).toDouble(), s.fieldAfter) << s.field;
        EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("WLYE")).toDouble(), s.netAfter) << s.field;
    }
    write(partner);
    EXPECT_DOUBLE_EQ(stored(kSupplier, QStringLiteral("WLYE")).toDouble(), -19.5);
    EXPECT_DOUBLE_EQ(stored(kSupplier, QStringLiteral("YUSYE")).toDouble(), -15.5);
    EXPECT_DOUBLE_EQ(stored(kSupplier, QStringLiteral("YINFYE")).toDouble(), 50);

    // Without keep-open the row is read afresh, so a second posting starts from the stored balances.
    db().execute(QStringLiteral("update BM_WLDW set YINSYE=200,WLYE=200 where BM=:bm"), {{"bm", kSupplier}});
    // 200 is read from the table and 100 added. The net balance is worked out from the four
    // fields, giving 280.5; adding 100 to the stored 200 would have given 300.
    UpdatePartnerBalance(partner, QStringLiteral("YINSYE"), true, 100, false);
    EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("YINSYE")).toDouble(), 300);
    EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("WLYE")).toDouble(), 300 + 15 + 15.5 - 50);
}

TEST_P(PartnerPostingTest, ZeroAmountRereadsButDoesNotEdit)
{
    PartnerQuery partner(db(), kSupplier);
    partner.reopen();
    // Changes the table behind the open row, so that a reread shows as 7 and the copy in memory as
    // 0.
    db().execute(QStringLiteral("update BM_WLDW set YINSYE=7 where BM=:bm"), {{"bm", kSupplier}});

    UpdatePartnerBalance(partner, QStringLiteral("YINSYE"), true, 0, true);
    EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("YINSYE")).toDouble(), 0);
    // Without keep-open the row is read again even though there is nothing to post.
    UpdatePartnerBalance(partner, QStringLiteral("YINSYE"), true, 0, false);
    EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("YINSYE")).toDouble(), 7);
    // With YINSYE at 7 a recalculated net balance would be 7; the stored 0 shows that a zero
    // amount leaves before the calculation.
    EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("WLYE")).toDouble(), 0);
    EXPECT_FALSE(partner.dataSet().hasPendingChanges());

    // A partner code without a row posts nothing either.
    PartnerQuery missing(db(), QStringLiteral("99999"));
    // The reopening finds no row, and the posting then returns without an error.
    UpdatePartnerBalance(missing, QStringLiteral("YINSYE"), true, 100, false);
    EXPECT_FALSE(missing.hasRow());
}

TEST_P(PartnerPostingTest, MemberMovesUpABandAndBackWhenTheSaleIsTakenBack)
{
    DataSet sale;
    makeSale(sale, 200, 80, QStringLiteral("1"), 200);
    PartnerQuery partner(db(), kMember);
    partner.reopen();
    // 950 + 80 = 1030 points cross the limit of 1000, so the level becomes 02 and its price column
    // and discount are copied to the member. The points left rise by the same 80, from 850 to 930.
    UpdateMemberAccount(partner, sale, MemberPosting::Post);
    write(partner);

    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("LJXF")).toDouble(), 5200);
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("LJJF")).toDouble(), 1030);
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("SYJF")).toDouble(), 930);
    EXPECT_EQ(stored(kMember, QStringLiteral("HYJB")).toString(), QStringLiteral("02"));
    EXPECT_EQ(stored(kMember, QStringLiteral("SYJG")).toString(), QStringLiteral("会员价"));
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("SYZK")).toDouble(), 90);
    EXPECT_EQ(foundation::toDateTime(stored(kMember, QStringLiteral("ZJXFRQ"))).date(), kWorkingDate);
    // Paid in cash: the card and the advance received stay as they were.
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("CARD_YE")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("CARD_XF")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("YUSYE")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("WLYE")).toDouble(), -30);

    // Taken back on a later day: the level falls again, the last purchase date stays.
    m_module.context().workingDate = kWorkingDate.addDays(3);
    // Reads the stored row again, so taking the sale back starts from what the first posting
    // wrote.
    partner.reopen();
    UpdateMemberAccount(partner, sale, MemberPosting::TakeBack);
    write(partner);
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("LJXF")).toDouble(), 5000);
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("LJJF")).toDouble(), 950);
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("SYJF")).toDouble(), 850);
    EXPECT_EQ(stored(kMember, QStringLiteral("HYJB")).toString(), QStringLiteral("01"));
    EXPECT_EQ(stored(kMember, QStringLiteral("SYJG")).toString(), QStringLiteral("零售价"));
    EXPECT_DOUBLE_EQ(stored(kMember, QStringLiteral("SYZK")).toDouble(), 100);
    // Still the date of the sale, although the working date has moved on by three days: taking
    // back does not stamp a purchase date.
    EXPECT_EQ(foundation::toDateTime(stored(kMember, QStringLiteral("ZJXFRQ"))).date(), kWorkingDate);
}

TEST_P(PartnerPostingTest, MemberWithoutAMatchingBandKeepsItsLevel)
{
    // Left with the zero-sum level and the band from 1000 up, 950 + 10 points fall in no band.
    db().execute(QStringLiteral("delete from BM_HYJB where BM='01'"));
    DataSet sale;
    makeSale(sale, 50, 10, QStringLiteral("1"), 50);
    PartnerQuery partner(db(), kMember);
    partner.reopen();
    UpdateMemberAccount(partner, sale, MemberPosting::Post);
    // The points are added whether or not a band matches; level, price column and discount then
    // stay as they were. Nothing is written, so the checks read the row in memory.
    EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("LJJF")).toDouble(), 960);
    EXPECT_EQ(partner.value(QStringLiteral("HYJB")).toString(), QStringLiteral("01"));
    EXPECT_EQ(partner.value(QStringLiteral("SYJG")).toString(), QStringLiteral("零售价"));
    EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("SYZK")).toDouble(), 100);
}

TEST_P(PartnerPostingTest, CardPaymentsMoveCardAdvanceAndNetBalance)
{
    struct Case
    {
        const char* name;
        MemberPosting direction;
        double paid;
        double cardBalance;
        double cardSpend;
    };
    // The member's card holds 30 (also its advance received); nothing is receivable or payable.
    const Case cases[] = {
        {"whole balance", MemberPosting::Post, 30, 0, 30},
        {"beyond the balance without the check", MemberPosting::PostWithoutCheck, 50, -20, 50},
        {"taken back", MemberPosting::TakeBack, 50, 80, -50},
    };
    // No case is written to the table, so each one starts again from the stored 30.
    for (const Case& c : cases) {
        DataSet sale;
        makeSale(sale, c.paid, 5, QStringLiteral("2"), c.paid);
        PartnerQuery partner(db(), kMember);
        partner.reopen();
        UpdateMemberAccount(partner, sale, c.direction);
        EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("CARD_YE")).toDouble(), c.cardBalance) << c.name;
        EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("CARD_XF")).toDouble(), c.cardSpend) << c.name;
        EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("YUSYE")).toDouble(), c.cardBalance) << c.name;
        // The advance is the one balance that is not zero here, so the net balance is its
        // negative.
        EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("WLYE")).toDouble(), -c.cardBalance) << c.name;
    }
}

TEST_P(PartnerPostingTest, CardPaymentBeyondTheBalanceRollsTheApprovalBack)
{
    const QStringList before = storedRow(kMember);
    // An empty snapshot would equal another empty one and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    DataSet sale;
    makeSale(sale, 50, 5, QStringLiteral("2"), 50);
    PartnerQuery partner(db(), kMember);
    QString refusal;
    try {
        // The approval: the receivable first, then the member account, all in one transaction.
        Transaction tx(db());
        // Reads the row afresh inside the transaction. This first move is written successfully
        // before the refusal, so the test shows that the rollback undoes it too.
        UpdatePartnerBalance(partner, QStringLiteral("YINSYE"), true, 50, false);
        partner.dataSet().writeChanges(db());
        UpdateMemberAccount(partner, sale, MemberPosting::Post);
        partner.dataSet().writeChanges(db());
        tx.commit();
        partner.dataSet().commitChanges();
    } catch (const DbError& e) {
        // When the exception leaves the block, the transaction is destroyed without a commit and
        // rolls back. Errors of the database itself arrive as the same type, so the exact message
        // is compared.
        refusal = e.message();
    }
    EXPECT_EQ(refusal, QStringLiteral("张小梅(20001)的卡中没有足够的金额支付！"));
    EXPECT_EQ(storedRow(kMember), before);
    // The refused posting itself left the row in memory as the balance move had made it.
    EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("CARD_YE")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("LJJF")).toDouble(), 950);
    // The rollback reaches the table, not the copy in memory: the receivable of 50 is still there,
    // and the row has to be reopened before it is used again.
    EXPECT_DOUBLE_EQ(partner.value(QStringLiteral("YINSYE")).toDouble(), 50);
}

TEST_P(PartnerPostingTest, PartnersThatAreNotMembersAreLeftAlone)
{
    DataSet sale;
    // A card payment of 50 would be refused for a member with 30 on the card, so an attempt to
    // post it would show as an exception.
    makeSale(sale, 50, 5, QStringLiteral("2"), 50);
    // The last code has no row, which must count as "not a member" rather than fail.
    for (const QString& code : {kCustomer, kSupplier, QStringLiteral("99999")}) {
        PartnerQuery partner(db(), code);
        partner.reopen();
        UpdateMemberAccount(partner, sale, MemberPosting::Post);
        EXPECT_FALSE(partner.dataSet().hasPendingChanges()) << code.toStdString();
    }
}

TEST_P(PartnerPostingTest, ReopenLocksTheRowForTheTransaction)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "SQLite's immediate transaction already holds the whole database";
    // A session is not blocked by its own locks, so a second connection has to try for the row.
    auto other = m_test.connectAgain();
    ASSERT_NE(other, nullptr);
    // With nowait a locked row raises an error at once; without it the test would wait for its own
    // transaction forever.
    const QString grab = QStringLiteral("select BM from BM_WLDW where BM=:bm for update nowait");
    PartnerQuery partner(db(), kMember);
    {
        Transaction tx(db());
        partner.reopen();
        EXPECT_THROW(other->exec(grab, {{"bm", kMember}}), DbError);
        // Another partner's row can still be taken, so the lock covers the row and not the table.
        EXPECT_NO_THROW(other->exec(grab, {{"bm", kCustomer}}));
        tx.commit();
    }
    // The commit released the lock.
    EXPECT_NO_THROW(other->exec(grab, {{"bm", kMember}}));
}

TEST_P(PartnerPostingTest, LockPartnersHoldsTheirRowsForTheTransaction)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "SQLite's immediate transaction already holds the whole database";
    auto other = m_test.connectAgain();
    ASSERT_NE(other, nullptr);
    const QString grab = QStringLiteral("select BM from BM_WLDW where BM=:bm for update nowait");
    {
        Transaction tx(db());
        // The empty code stands for a document without that partner: it is accepted and locks
        // nothing.
        posting::LockPartners(db(), {kMember, kSupplier, QString()});
        // Both named rows are tried, since a lock on the first one alone would not be enough.
        for (const QString& held : {kMember, kSupplier})
            EXPECT_THROW(other->exec(grab, {{"bm", held}}), DbError) << held.toStdString();
        EXPECT_NO_THROW(other->exec(grab, {{"bm", kCustomer}}));
    }
    EXPECT_NO_THROW(other->exec(grab, {{"bm", kMember}}));
}

INSTANTIATE_TEST_SUITE_P(Engines, PartnerPostingTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
