// Member cards on both engines: the refusals of a card at a sale and in the card number dialog, the
// member a card shows, the magnetic-track image, a legacy plain password replaced by its hash,
// changing and clearing the password; issuing cards to a new member, with a number held by another
// member refused and one left by a deleted member taken over; the delivered card print; the card
// list's filter, member condition, pages and deletions.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/print/report_engine.h"
#include "foundation/security/password_hash.h"
#include "members_counter/member_card_entry.h"
#include "members_counter/member_card_issue.h"
#include "members_counter/member_card_list.h"
#include "purchasing_sales/member_service.h"
#include "tests/purchasing_sales/document_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/row_texts.h"

#include <QDir>

#include <gtest/gtest.h>

using foundation::DbKind;
using members_counter::MemberCardEntry;
using testing_support::DocumentFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kMember = QStringLiteral("20001");
const QString kCard = QStringLiteral("8800001");

// Each test runs once per database engine, on an account set that SetUp gives one member and no
// card. The cards are added by the tests themselves, since their state, end date and password are
// what is being tested.
class MemberCardTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // The insert below needs the account set, so nothing more is done when there is none.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // The dialog test reads these amounts back: CARD_YE, which is 300 less 120.5, must show as
        // 179.50, and the zero in DXJF as an empty text.
        insertRow(QStringLiteral("BM_WLDW"), {{"BM", kMember},
                                              {"MC", QStringLiteral("张小梅")},
                                              {"DWLX", 2},
                                              {"QY_FLAG", QStringLiteral("T")},
                                              {"CARD_CZ", 300},
                                              {"CARD_XF", 120.5},
                                              {"CARD_YE", 179.5},
                                              {"LJJF", 80},
                                              {"DXJF", 0},
                                              {"SYJF", 80}});
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    // The password goes into MM exactly as given, so the caller decides between a hash, a plain
    // legacy password and none. The member need not exist: a code without a row in BM_WLDW makes
    // an orphaned card.
    void addCard(const QString& number, const QDate& validUntil, const QString& state, const QString& password,
                 const QString& member = kMember)
    {
        insertRow(QStringLiteral("HY_CARD"), {{"CARD", number},
                                              {"KHBM", member},
                                              {"KHMC", QStringLiteral("张小梅")},
                                              {"YXQZ", QDateTime(validUntil, QTime(0, 0))},
                                              {"STATE", state},
                                              {"MM", password}});
    }
    // Reads from the database and not from the object under test, so it proves what was really
    // stored.
    QString storedPassword(const QString& number = kCard)
    {
        return text(QStringLiteral("select MM from HY_CARD where CARD=:card"), {{"card", number}});
    }
};

// Runs one card number through a table of states. A row fills in a password only if the question
// is to be asked, and a refusal only if the sale is to be turned down; the expected result follows
// from the refusal being empty.
TEST_P(MemberCardTest, SaleRefusesExpiredLostAndWrongPasswordCards)
{
    // The expected text for the expired card spells out the day before this one, so it holds only
    // while the fixture's working date stays fixed.
    const QDate today = workingDate();
    const struct
    {
        const char* name;
        QDate validUntil;
        QString state;
        QString password; ///< typed at the question; empty: no question
        QString caption;
        QString refusal; ///< empty: the card passes
    } cases[] = {
        {"valid through today", today, QStringLiteral("在用"), {}, {}, {}},
        {"expired yesterday",
         today.addDays(-1),
         QStringLiteral("在用"),
         {},
         kNotice,
         QStringLiteral("该会员卡号已过期！\n\n有效期至：2026-12-16")},
        {"lost", today.addDays(30), QStringLiteral("挂失"), {}, kNotice, QStringLiteral("该会员卡号已挂失！")},
        {"wrong password", today.addDays(30), QStringLiteral("在用"), QStringLiteral("9999"), QStringLiteral("提示"),
         QStringLiteral("密码错!")},
        {"right password", today.addDays(30), QStringLiteral("在用"), QStringLiteral("1234"), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row inserts the same card number, so the card of the row before has to go first.
        db().exec(QStringLiteral("delete from HY_CARD"));
        // The stored password is the hash of 1234 whenever a question is expected, so typing 9999
        // must fail and 1234 must pass. Without a typed password MM stays empty and no question
        // may come.
        addCard(kCard, c.validUntil, c.state,
                c.password.isEmpty() ? QString() : foundation::hashPassword(QStringLiteral("1234")));
        if (!c.password.isEmpty())
            prompter.expectInput(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："), c.password);
        if (!c.refusal.isEmpty())
            prompter.expectMessage(c.caption, c.refusal);
        EXPECT_EQ(purchasing_sales::CheckSaleCard(kCard, kMember, today), c.refusal.isEmpty());
        // Checked inside the loop, so that an expected question or message that never came is
        // reported under the name of its own case.
        prompter.verifyAllUsed();
    }
}

// The dialog looks the card up by number alone, so besides the state and the date it must also
// notice an unknown number and a card whose member is missing.
TEST_P(MemberCardTest, DialogTakesOnlyKnownValidCardsInUse)
{
    const QDate today = workingDate();
    addCard(QStringLiteral("C-EXPIRED"), today.addDays(-1), QStringLiteral("在用"), {});
    addCard(QStringLiteral("C-LOST"), today.addDays(30), QStringLiteral("挂失"), {});
    addCard(QStringLiteral("C-STOPPED"), today.addDays(30), QStringLiteral("停用"), {});
    // The end date is the working date itself: the last day still counts as valid.
    addCard(QStringLiteral("C-TODAY"), today, QStringLiteral("在用"), {});
    // No member 29999 is ever inserted, so the card is in use and in date but belongs to nobody.
    addCard(QStringLiteral("C-ORPHAN"), today, QStringLiteral("在用"), {}, QStringLiteral("29999"));
    const struct
    {
        QString typed;
        QString refusal; ///< empty: taken
        QString card;    ///< the number taken
    } cases[] = {
        {QStringLiteral("C-NONE"), QStringLiteral("该会员卡号不存在！"), {}},
        {QStringLiteral("C-EXPIRED"), QStringLiteral("该会员卡号已过期！\n\n有效期至：2026-12-16"), {}},
        {QStringLiteral("C-LOST"), QStringLiteral("该会员卡号已挂失！"), {}},
        {QStringLiteral("C-STOPPED"), QStringLiteral("该会员卡号已停用！"), {}},
        {QStringLiteral("C-ORPHAN"), QStringLiteral("该会员卡号对应的会员不存在！"), {}},
        {QStringLiteral("C-TODAY"), {}, QStringLiteral("C-TODAY")},
        {QStringLiteral(";C-TODAY?"), {}, QStringLiteral("C-TODAY")},
    };
    // The last row types the number between a semicolon and a question mark, as a magnetic track
    // delivers it; the dialog must drop both marks and take C-TODAY.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new entry for each row, so a card taken earlier cannot pass for the result of a
        // refused one.
        MemberCardEntry entry;
        if (!c.refusal.isEmpty())
            prompter.expectMessage(kNotice, c.refusal);
        EXPECT_EQ(entry.checkCard(c.typed), c.refusal.isEmpty());
        prompter.verifyAllUsed();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(entry.cardNumber(), c.card);
            ASSERT_TRUE(entry.result().has_value());
            EXPECT_EQ(entry.result()->memberCode, kMember);
            EXPECT_EQ(entry.result()->cardNumber, c.card);
            EXPECT_EQ(entry.memberName(), QStringLiteral("张小梅"));
            // Amounts are shown with two decimals, so the stored 179.5 gains a zero, while an
            // amount of zero is left blank.
            EXPECT_EQ(entry.amountText(QStringLiteral("CARD_YE")), QStringLiteral("179.50"));
            EXPECT_EQ(entry.amountText(QStringLiteral("DXJF")), QString());
        } else {
            // After a refusal the caller must find no member at all, not a partly filled one.
            EXPECT_FALSE(entry.result().has_value());
        }
    }
}

TEST_P(MemberCardTest, LegacyPlainPasswordIsReplacedByItsHashWhenTheDialogTakesTheCard)
{
    // The password is stored as plain text here, unlike in the sale test. No question is scripted,
    // because the dialog takes the card and converts the password without asking for it.
    addCard(kCard, workingDate().addDays(30), QStringLiteral("在用"), QStringLiteral("1234"));
    MemberCardEntry entry;
    ASSERT_TRUE(entry.checkCard(kCard));

    const QString stored = storedPassword();
    EXPECT_TRUE(foundation::isPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(foundation::checkPassword(stored, QStringLiteral("1234")).accepted);
    // A longer password that merely begins with the right one must fail too.
    EXPECT_FALSE(foundation::checkPassword(stored, QStringLiteral("12345")).accepted);
    // The sale's check still opens the card with the same password.
    prompter.expectInput(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："), QStringLiteral("1234"));
    EXPECT_TRUE(purchasing_sales::CheckSaleCard(kCard, kMember, workingDate()));
}

// The steps build on each other: each change leaves the password that the next one has to name as
// the old one, so their order matters.
TEST_P(MemberCardTest, PasswordIsChangedTwiceAndCleared)
{
    addCard(kCard, workingDate().addDays(30), QStringLiteral("在用"), {});
    MemberCardEntry entry;
    prompter.expectMessage(kNotice, QStringLiteral("[会员卡号]还没有填写！"));
    // The two new passwords agree, so the refusal can only come from the missing card: none has
    // been taken yet.
    EXPECT_FALSE(entry.changePassword({}, QStringLiteral("1111"), QStringLiteral("1111")));
    ASSERT_TRUE(entry.checkCard(kCard));

    prompter.expectMessage(kNotice, QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"));
    // The old password is rightly given as empty; only the mismatch of 1111 and 1112 stops the
    // change.
    EXPECT_FALSE(entry.changePassword({}, QStringLiteral("1111"), QStringLiteral("1112")));
    prompter.expectMessage(kNotice, QStringLiteral("修改密码成功！"));
    EXPECT_TRUE(entry.changePassword({}, QStringLiteral("1111"), QStringLiteral("1111")));
    EXPECT_TRUE(foundation::checkPassword(storedPassword(), QStringLiteral("1111")).accepted);

    // The first new password is the old one the second time.
    prompter.expectMessage(kNotice, QStringLiteral("[原密码]错，请重新填写！"));
    // An empty old password was right a moment ago and is wrong now that 1111 is stored.
    EXPECT_FALSE(entry.changePassword({}, QStringLiteral("2222"), QStringLiteral("2222")));
    prompter.expectMessage(kNotice, QStringLiteral("修改密码成功！"));
    EXPECT_TRUE(entry.changePassword(QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("2222")));
    EXPECT_TRUE(foundation::checkPassword(storedPassword(), QStringLiteral("2222")).accepted);

    prompter.expectMessage(kNotice, QStringLiteral("清空密码成功！"));
    // Clearing asks for neither the old password nor a confirmation.
    EXPECT_TRUE(entry.clearPassword());
    // The field must be truly empty, not the hash of an empty text, for the sale below to ask
    // nothing.
    EXPECT_TRUE(storedPassword().isEmpty());
    // Without a password the sale asks for none.
    EXPECT_TRUE(purchasing_sales::CheckSaleCard(kCard, kMember, workingDate()));
}

// Follows one new member from the first empty form to the stored rows: defaults, refused and
// accepted card numbers, a save refused for want of a name, then the save that succeeds.
TEST_P(MemberCardTest, NewMemberIsIssuedCardsThatNoOtherMemberHolds)
{
    // The default validity in days; the first card below must end 100 days after the working date.
    foundation::defaultIni().writeInt(QStringLiteral("HY"), QStringLiteral("YXQX"), 100);
    // HELD belongs to the fixture's member and must be refused. STALE names a member that does not
    // exist, so its number is free to be taken over.
    addCard(QStringLiteral("HELD"), workingDate().addDays(30), QStringLiteral("在用"), {});
    addCard(QStringLiteral("STALE"), workingDate().addDays(30), QStringLiteral("在用"), {}, QStringLiteral("29999"));
    // A further level with the percentage 100 and a high code. The default must still be 01, so
    // adding a level does not move it.
    insertRow(QStringLiteral("BM_HYJB"), {{"BM", QStringLiteral("09")},
                                          {"MC", QStringLiteral("钻石会员")},
                                          {"SX", 0},
                                          {"XX", 0},
                                          {"JG", QStringLiteral("售价一")},
                                          {"ZK", 100},
                                          {"QY_FLAG", QStringLiteral("T")}});

    members_counter::MemberCardIssue issue;
    // An empty code starts a new member, who gets the code after the fixture's 20001.
    ASSERT_TRUE(issue.start({}));
    const QString code = issue.memberCode();
    EXPECT_EQ(code, QStringLiteral("20002"));
    // The default level is the one with the largest discount percentage, the lowest code on ties.
    EXPECT_EQ(issue.member().value(0, QStringLiteral("HYJB")).toString(), QStringLiteral("01"));
    foundation::DataSet& cards = issue.cards();
    // A new member begins with one card already in place, numbered like the member.
    ASSERT_EQ(cards.rowCount(), 1);
    EXPECT_EQ(cards.value(0, QStringLiteral("CARD")).toString(), code);
    EXPECT_EQ(foundation::toDateTime(cards.value(0, QStringLiteral("YXQZ"))).date(), workingDate().addDays(100));
    EXPECT_EQ(cards.value(0, QStringLiteral("STATE")).toString(), QStringLiteral("在用"));

    const int second = issue.appendCard();
    prompter.expectMessage(kNotice, QStringLiteral("该卡号已被[20001-张小梅]使用!"));
    EXPECT_FALSE(issue.setCardNumber(second, QStringLiteral("HELD")));
    // The new member's own first card counts as a holder as well. No name has been entered yet, so
    // the message ends in a bare hyphen after the code.
    prompter.expectMessage(kNotice, QStringLiteral("该卡号已被[20002-]使用!"));
    EXPECT_FALSE(issue.setCardNumber(second, code));
    EXPECT_TRUE(issue.setCardNumber(second, QStringLiteral("STALE")));
    // The orphaned row leaves the table as soon as its number is accepted, before any save.
    EXPECT_EQ(number(QStringLiteral("select count(*) from HY_CARD where CARD='STALE'")), 0);
    issue.setValidUntil(second, workingDate().addDays(200));
    // The cards now end after 100 and 200 days, and the answer is the 200 of the card just
    // changed.
    EXPECT_EQ(issue.validityDays(), 200);
    issue.appendCard(); // left without a number: dropped by the save

    prompter.expectMessage(kNotice, QStringLiteral("当前行的[会员名称]还没有填写呢！"));
    // The refused save must leave the form usable: the same object is given a name and saved again
    // below.
    EXPECT_FALSE(issue.save(members_counter::MemberCardIssue::Report::Shown));
    ASSERT_TRUE(issue.setName(QStringLiteral("王小丫")));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(issue.save(members_counter::MemberCardIssue::Report::Shown));

    // The short code is derived from the name on the way to the table: the initials of Wang Xiao
    // Ya.
    EXPECT_EQ(text(QStringLiteral("select JP from BM_WLDW where BM=:bm and DWLX=2"), {{"bm", code}}),
              QStringLiteral("WXY"));
    foundation::DataSet stored;
    stored.open(db(), QStringLiteral("select CARD,KHMC from HY_CARD where KHBM=:bm order by CARD"), {{"bm", code}});
    // Three cards were in the form, but the one without a number is not stored. Sorting by CARD
    // puts the digits of the member's code before STALE.
    ASSERT_EQ(stored.rowCount(), 2);
    EXPECT_EQ(stored.value(0, QStringLiteral("CARD")).toString(), code);
    EXPECT_EQ(stored.value(1, QStringLiteral("CARD")).toString(), QStringLiteral("STALE"));
    // The card rows existed before the name was entered, so this shows that the name reaches them
    // too.
    EXPECT_EQ(stored.value(1, QStringLiteral("KHMC")).toString(), QStringLiteral("王小丫"));
}

// Prints through the whole chain, from the saved member over the chosen format to a PDF whose text
// is read back.
TEST_P(MemberCardTest, DeliveredCardFormatPrintsTheMemberItsLevelAndCards)
{
    // A literal end date, because the printed text is compared with it further down.
    addCard(kCard, QDate(2027, 6, 30), QStringLiteral("在用"), {});
    members_counter::MemberCardIssue issue;
    // A code that exists opens that member with the card it already has; the new card is added
    // beside it, and both numbers must be printed.
    ASSERT_TRUE(issue.start(kMember));
    ASSERT_TRUE(issue.setLevel(QStringLiteral("02")));
    issue.setCardNumber(issue.appendCard(), QStringLiteral("8800009"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(issue.save(members_counter::MemberCardIssue::Report::Shown));

    const auto format = issue.printFormat();
    ASSERT_TRUE(format);
    foundation::PrintJob job = issue.printJob();
    // The job brings the data and the format only the path of its layout, so the two have to be
    // joined before writing.
    job.formatPath = format->path;
    const QString pdf =
        QDir(foundation::printFormatFolder(foundation::FormatKind::Document)).filePath(QStringLiteral("HYK.pdf"));
    const auto written = foundation::writeReportPdf(job, pdf);
    ASSERT_TRUE(written) << written.message().toStdString();
    const QString printed = testing_support::pdfText(pdf);
    // Only the presence of each text is checked, not its place, so the layout may change freely.
    // The level is set by its code 02 but must be printed by its name.
    for (const QString& expected : {QStringLiteral("会员卡"), QStringLiteral("张小梅"), QStringLiteral("银卡会员"),
                                    QStringLiteral("8800001"), QStringLiteral("8800009"), QStringLiteral("2027-06-30")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << " in " << printed.toStdString();
}

// Covers reading first and deletion last, since the deletion changes the four cards that the table
// of cases counts on.
TEST_P(MemberCardTest, CardListKeepsFilterAndConditionAcrossPagesAndDeletes)
{
    // The only member of level 02, holding only the card B1, so the member condition has exactly
    // one match.
    insertRow(QStringLiteral("BM_WLDW"), {{"BM", QStringLiteral("20003")},
                                          {"MC", QStringLiteral("王五")},
                                          {"DWLX", 2},
                                          {"HYJB", QStringLiteral("02")},
                                          {"QY_FLAG", QStringLiteral("T")}});
    const QDate until = workingDate().addDays(30);
    for (const char* number : {"A1", "A2", "A3"})
        addCard(QLatin1String(number), until, QStringLiteral("在用"), {});
    addCard(QStringLiteral("B1"), until, QStringLiteral("挂失"), {}, QStringLiteral("20003"));

    // A page size of 0 means no paging, and the page count is then 0. With size 2 the three cards
    // starting with A fill two pages, A1 and A2 on the first and A3 on the second.
    const struct
    {
        const char* name;
        foundation::SqlClause condition;
        QString item;
        QString text;
        int pageSize;
        int page;
        QStringList expected;
        int pages;
    } cases[] = {
        {"all", {}, {}, {}, 0, 1, {"A1", "A2", "A3", "B1"}, 0},
        {"filter by card, page 2 of 2", {}, QStringLiteral("卡号"), QStringLiteral("A"), 2, 2, {"A3"}, 2},
        {"filter by state", {}, QStringLiteral("状态"), QStringLiteral("挂失"), 0, 1, {"B1"}, 0},
        {"member condition", {QStringLiteral("W.HYJB=:lv"), {{"lv", QStringLiteral("02")}}}, {}, {}, 0, 1, {"B1"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        members_counter::MemberCardList list(c.condition);
        foundation::PageState state;
        state.pageSize = c.pageSize;
        // The pages are loaded one after another with the same list and state, as a user would
        // turn them, so the filter has to hold on every load and not only on the first.
        for (int page = 1; page <= c.page; ++page) {
            state.pageNumber = page;
            ASSERT_TRUE(list.load(state, c.item, c.text));
        }
        EXPECT_EQ(testing_support::columnTexts(list.cards(), QStringLiteral("CARD")), c.expected);
        EXPECT_EQ(state.pageCount, c.pages);
    }

    members_counter::MemberCardList list;
    foundation::PageState state;
    ASSERT_TRUE(list.load(state, {}, {}));
    // The name comes from the member's row, which the list brings in beside the card.
    EXPECT_EQ(list.cards().value(0, QStringLiteral("MC")).toString(), QStringLiteral("张小梅"));
    // Row 1 is the second card, A2, in the order A1, A2, A3, B1 seen above.
    ASSERT_TRUE(list.deleteCard(1));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(list.save());
    // One of four cards is gone, and the next check makes sure that it was the chosen one.
    EXPECT_EQ(number(QStringLiteral("select count(*) from HY_CARD")), 3);
    EXPECT_EQ(number(QStringLiteral("select count(*) from HY_CARD where CARD='A2'")), 0);
}

// The engine becomes part of each test's name, so a failure on one database can be told from the
// other.
INSTANTIATE_TEST_SUITE_P(Engines, MemberCardTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
