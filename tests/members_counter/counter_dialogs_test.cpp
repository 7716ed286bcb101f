// The rules of the counter dialogs on both engines: the held bills of a period with the operator and store
// limits and the typed filter; the overdue documents of a customer; the manager-signed discount with its
// password and right checks and its one transaction; the screen lock's password.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/security/password_hash.h"
#include "members_counter/counter_dialogs/held_bills.h"
#include "members_counter/counter_dialogs/overdue_documents.h"
#include "members_counter/counter_dialogs/screen_lock.h"
#include "members_counter/counter_dialogs/signed_discount.h"
#include "tests/members_counter/counter_dialogs_fixture.h"

#include <gtest/gtest.h>

using foundation::DbKind;
using members_counter::HeldBillFilter;
using members_counter::HeldBillList;
using members_counter::SignedDiscount;
using testing_support::CounterDialogsFixture;

namespace {

// The title expected with most messages, full-width colon included. The message about a text that
// is not a number is expected under 提示 without the colon.
const QString kNotice = QStringLiteral("提示：");

// Runs every test once per database engine given as the parameter. The fixture is a base class, so
// tests call `addHeldBills`, `text`, `number` and `prompter` directly.
class CounterDialogsTest : public ::testing::TestWithParam<DbKind>, protected CounterDialogsFixture
{
protected:
    void SetUp() override
    {
        // Without an account set there is nothing to insert into, so the rows are added only after
        // success. GoogleTest calls `TearDown` even for a test skipped in `SetUp`.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addCounterRows();
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    // Keeps the order of the rows, so comparing the result checks the sorting as well as the
    // selection.
    static QStringList numbers(HeldBillList& list)
    {
        QStringList shown;
        for (int row = 0; row < list.bills().rowCount(); ++row)
            shown << list.numberAt(row);
        return shown;
    }
    /// A row of the overdue list as "SORT LX ID RQ JSQZ YJS EJS WJS".
    static QStringList overdueRows(const foundation::DataSet& rows)
    {
        QStringList shown;
        for (int row = 0; row < rows.rowCount(); ++row) {
            // Captures `row` by reference and is made anew for each row, which keeps the field
            // reads below short.
            const auto v = [&](const char* field) { return rows.value(row, QString::fromLatin1(field)); };
            // Dates lose their time of day and amounts are rounded to two decimals. That makes 100
            // − 99.99 compare as "0.01" rather than as an inexact binary fraction.
            shown << QStringList{v("SORT").toString(),
                                 v("LX").toString(),
                                 v("ID").toString(),
                                 v("RQ").toDate().toString(Qt::ISODate),
                                 v("JSQZ").toDate().toString(Qt::ISODate),
                                 QString::number(v("YJS").toDouble(), 'f', 2),
                                 QString::number(v("EJS").toDouble(), 'f', 2),
                                 QString::number(v("WJS").toDouble(), 'f', 2)}
                         .join(u' ');
        }
        return shown;
    }
};

// --- held bills -----------------------------------------------------------------------------------

TEST_P(CounterDialogsTest, HeldBillsOfTheOperatorAndStoreUnlessTheBoxesAreCleared)
{
    // The bills must exist before `FormCreate`, which already reads the list: the first comparison
    // below comes without a click on `tbHZClick`.
    addHeldBills();
    HeldBillList list;
    EXPECT_EQ(list.caption(), QStringLiteral("提单(操作员：收银甲)"));
    ASSERT_TRUE(list.FormCreate());
    // The test has written no setting, and both limits are expected to be on.
    EXPECT_TRUE(list.onlyOwnBills());
    EXPECT_TRUE(list.onlyDefaultStore());
    EXPECT_EQ(list.from(), workingDate());
    EXPECT_EQ(list.to(), workingDate());
    // Today's unapproved sales of 收银甲 in store 01, by date and then by number descending.
    EXPECT_EQ(numbers(list), (QStringList{QStringLiteral("H-02"), QStringLiteral("H-01"), QStringLiteral("H-05")}));

    list.setOnlyOwnBills(false);
    list.setOnlyDefaultStore(false);
    // The bills are read again here, so that the cleared boxes take effect.
    ASSERT_TRUE(list.tbHZClick());
    // Every unapproved sale of the day: another operator's and another store's too.
    EXPECT_EQ(numbers(list), (QStringList{QStringLiteral("H-02"), QStringLiteral("H-01"), QStringLiteral("H-03"),
                                          QStringLiteral("H-04"), QStringLiteral("H-05")}));

    // A period name sets the dates; only 汇总 reads again.
    list.ComboBox_sdChange(QStringLiteral("本月"));
    // The month runs from its first day only up to the working date, not to the end of the month.
    EXPECT_EQ(list.from(), QDate(2026, 12, 1));
    EXPECT_EQ(list.to(), workingDate());
    // Still the five bills of today. A sixth row here would mean that choosing a period had
    // already read the data again.
    EXPECT_EQ(list.bills().rowCount(), 5);
    ASSERT_TRUE(list.tbHZClick());
    // H-06 of 1 December joins at the top because dates sort ascending. H-07 stays out as approved
    // and H-08 as later than the period.
    EXPECT_EQ(numbers(list), (QStringList{QStringLiteral("H-06"), QStringLiteral("H-02"), QStringLiteral("H-01"),
                                          QStringLiteral("H-03"), QStringLiteral("H-04"), QStringLiteral("H-05")}));
}

// Covers both directions: `FormCreate` takes the limits from the settings and `FormClose` writes
// them back.
TEST_P(CounterDialogsTest, HeldBillLimitsComeFromAndGoBackToTheSettings)
{
    addHeldBills();
    // Must be written before `FormCreate`, which reads it. `LIMIT_CK` is left alone, so the store
    // limit stays on and H-04 stays hidden.
    foundation::defaultIni().writeBool(QStringLiteral("Public"), QStringLiteral("LIMIT_CZY"), false);
    HeldBillList list;
    ASSERT_TRUE(list.FormCreate());
    EXPECT_FALSE(list.onlyOwnBills());
    EXPECT_TRUE(list.onlyDefaultStore());
    // 收银乙's bill in store 01 now shows too.
    EXPECT_EQ(numbers(list), (QStringList{QStringLiteral("H-02"), QStringLiteral("H-01"), QStringLiteral("H-03"),
                                          QStringLiteral("H-05")}));

    // Both boxes are turned to the opposite of what was loaded, so values merely left over from
    // before can't pass the checks below.
    list.setOnlyOwnBills(true);
    list.setOnlyDefaultStore(false);
    list.FormClose();
    // A second `IniFile` loaded from the same path shows that the values reached the file and not
    // just the shared object in memory.
    foundation::IniFile reread;
    reread.load(foundation::defaultIni().path());
    // The fallback is the opposite of the expected value, here and on the next line, so a key that
    // was never written fails the test.
    EXPECT_TRUE(reread.readBool(QStringLiteral("Public"), QStringLiteral("LIMIT_CZY"), false));
    EXPECT_FALSE(reread.readBool(QStringLiteral("Public"), QStringLiteral("LIMIT_CK"), true));
}

// Works without `FormCreate`: limits and dates are set by hand and one read brings in the five
// bills of the day. All the cases then filter those same rows.
TEST_P(CounterDialogsTest, HeldBillFilterByItem)
{
    addHeldBills();
    HeldBillList list;
    list.setOnlyOwnBills(false);
    list.setOnlyDefaultStore(false);
    list.setDates(workingDate(), workingDate());
    ASSERT_TRUE(list.tbHZClick());

    // One filter step: the item chosen, the text typed, and the bill numbers that must remain, in
    // list order.
    struct Case
    {
        HeldBillFilter item;
        const char* text;
        QStringList shown;
    };
    // Text matches any part of a value and ignores case, as "h-04" shows. 王 finds H-02 by its
    // customer, 李 finds two bills by their salesperson. Quantity with "12" is also expected to
    // find H-03, whose quantity is 5 but whose amount is 12, so that item looks at both totals.
    const QList<Case> cases = {
        // 全部 with a number also finds a total quantity (H-01) or total amount (H-03) of exactly 12.
        {HeldBillFilter::All, "12", {QStringLiteral("H-01"), QStringLiteral("H-03")}},
        {HeldBillFilter::All, "王", {QStringLiteral("H-02")}},
        {HeldBillFilter::All, "h-04", {QStringLiteral("H-04")}},
        {HeldBillFilter::All, "李", {QStringLiteral("H-04"), QStringLiteral("H-05")}},
        {HeldBillFilter::Number, "H-0", {"H-02", "H-01", "H-03", "H-04", "H-05"}},
        {HeldBillFilter::Number, "12", {}},
        {HeldBillFilter::Customer, "散客", {QStringLiteral("H-01"), QStringLiteral("H-03")}},
        {HeldBillFilter::Salesperson, "李", {QStringLiteral("H-04"), QStringLiteral("H-05")}},
        {HeldBillFilter::Quantity, "12", {QStringLiteral("H-01"), QStringLiteral("H-03")}},
        {HeldBillFilter::Amount, "86.5", {QStringLiteral("H-02")}},
        // Not a number: the totals' items filter nothing.
        {HeldBillFilter::Amount, "abc", {"H-02", "H-01", "H-03", "H-04", "H-05"}},
    };
    for (const Case& c : cases) {
        // The item has to be set before the text, because changing the item empties the text. No
        // new read is needed between the cases.
        list.ComboBox_FilterItemsChange(c.item);
        list.Edit_FilterContentChange(QString::fromUtf8(c.text));
        EXPECT_EQ(numbers(list), c.shown) << static_cast<int>(c.item) << ' ' << c.text;
    }
    // Another item empties the text: every bill shows again.
    list.ComboBox_FilterItemsChange(HeldBillFilter::Customer);
    EXPECT_TRUE(list.filterText().isEmpty());
    // Checks the rows as well as the text: an emptied box with the old filter still at work would
    // show fewer than five.
    EXPECT_EQ(list.bills().rowCount(), 5);
    // Rows count from 0, so 5 is one past the last bill; the answer is an empty number rather than
    // a failure.
    EXPECT_EQ(list.numberAt(5), QString());
}

// --- overdue documents ------------------------------------------------------------------------------

TEST_P(CounterDialogsTest, OnlyApprovedDocumentsPastTheirDueDateAndUnpaidAreOverdue)
{
    // The working date is 17 December 2026, which is where the literal dates in the expected rows
    // come from: 30 days earlier is 17 November, one day earlier 16 December.
    const QDate today = workingDate();
    // Due yesterday, 0.01 outstanding: overdue. Due tomorrow, paid in full, unapproved, another customer's:
    // not.
    addDelivery(QStringLiteral("S-01"), kCustomer, today.addDays(-30), today.addDays(-1), 100, 99.99, true);
    // From here to S-05 each delivery misses exactly one condition, so a dropped condition shows
    // up as one extra row: S-02 is due tomorrow, S-03 has 50 − 50 = 0 left, S-04 is unapproved,
    // S-05 belongs to 30009.
    addDelivery(QStringLiteral("S-02"), kCustomer, today.addDays(-20), today.addDays(1), 50, 0, true);
    addDelivery(QStringLiteral("S-03"), kCustomer, today.addDays(-20), today.addDays(-2), 50, 50, true);
    addDelivery(QStringLiteral("S-04"), kCustomer, today.addDays(-20), today.addDays(-2), 50, 0, false);
    addDelivery(QStringLiteral("S-05"), QStringLiteral("30009"), today.addDays(-20), today.addDays(-2), 50, 0, true);
    // Inserted last but expected first, so the order can't simply be that of insertion. It also
    // covers a partly paid document: 30 − 10 leaves 20.
    addDelivery(QStringLiteral("S-00"), kCustomer, today.addDays(-40), today.addDays(-10), 30, 10, true);

    foundation::DataSet rows;
    ASSERT_TRUE(members_counter::LoadOverdueDocuments(db(), kCustomer, today, rows));
    EXPECT_EQ(overdueRows(rows),
              (QStringList{QStringLiteral("1 销售出库单 S-00 2026-11-07 2026-12-07 30.00 10.00 20.00"),
                           QStringLiteral("1 销售出库单 S-01 2026-11-17 2026-12-16 100.00 99.99 0.01")}));
    EXPECT_EQ(rows.value(0, QStringLiteral("ZY")).toString(), QStringLiteral("销售出库[S-00]"));

    rows.clear();
    // Takes S-05, which was due two days ago, and asks as of three days ago. It is not overdue yet
    // on that day, which shows that the date passed in decides and not the current date.
    ASSERT_TRUE(members_counter::LoadOverdueDocuments(db(), QStringLiteral("30009"), today.addDays(-3), rows));
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(members_counter::overdueCaption(QStringLiteral("王先生")), QStringLiteral("客户超期未付款记录-王先生"));
}

// The start of the counted period depends on the data: the same call gives different rows once an
// opening document of the current year exists.
TEST_P(CounterDialogsTest, OpeningReceivablesCountFromThisYearOnceItHasAnOpeningDocument)
{
    const QDate today = workingDate();
    // Leaves 80 − 20 = 60 outstanding. The next opening has 80 left and the same due date but
    // another kind, 预收账款, and must not appear.
    addOpeningLine(QStringLiteral("Q-2025"), QDate(2025, 6, 1), QStringLiteral("应收账款"), QDate(2025, 7, 1), 80, 20);
    addOpeningLine(QStringLiteral("Q-2025B"), QDate(2025, 6, 1), QStringLiteral("预收账款"), QDate(2025, 7, 1), 80, 0);
    addDelivery(QStringLiteral("S-01"), kCustomer, QDate(2025, 3, 1), QDate(2025, 4, 1), 100, 60, true);

    foundation::DataSet rows;
    ASSERT_TRUE(members_counter::LoadOverdueDocuments(db(), kCustomer, today, rows));
    // Without an opening document of this year the whole history counts; openings first.
    EXPECT_EQ(overdueRows(rows),
              (QStringList{QStringLiteral("0 期初往来余额单 Q-2025 2025-06-01 2025-07-01 80.00 20.00 60.00"),
                           QStringLiteral("1 销售出库单 S-01 2025-03-01 2025-04-01 100.00 60.00 40.00")}));

    // An approved opening document of this year, of any customer, moves the start to 1 January.
    addOpeningLine(QStringLiteral("Q-2026"), QDate(2026, 1, 1), QStringLiteral("应收账款"), QDate(2026, 12, 18), 70, 0,
                   QStringLiteral("30009"));
    // The new opening belongs to 30009, so it adds no row for this customer, yet it makes both
    // 2025 documents disappear. That is why zero rows are expected next.
    rows.clear();
    ASSERT_TRUE(members_counter::LoadOverdueDocuments(db(), kCustomer, today, rows));
    EXPECT_EQ(rows.rowCount(), 0);
    // Dated exactly 1 January, so it also shows that the first day of the counted period is
    // included.
    addOpeningLine(QStringLiteral("Q-2026B"), QDate(2026, 1, 1), QStringLiteral("应收账款"), QDate(2026, 6, 30), 70, 0);
    rows.clear();
    ASSERT_TRUE(members_counter::LoadOverdueDocuments(db(), kCustomer, today, rows));
    EXPECT_EQ(overdueRows(rows),
              QStringList{QStringLiteral("0 期初往来余额单 Q-2026B 2026-01-01 2026-06-30 70.00 0.00 70.00")});
}

// The same employee logs in twice and only the rights list differs, so the answer must come from
// the context's rights and not from the employee row, which never holds `CQWFKKHXS`.
TEST_P(CounterDialogsTest, OnlyTheOverdueRightMayGoOnSelling)
{
    EXPECT_TRUE(members_counter::MaySellDespiteOverdue()); // the administrator
    logInAs(kCashier, QStringLiteral("'HY_SG'"));
    EXPECT_FALSE(members_counter::MaySellDespiteOverdue());
    logInAs(kCashier, QStringLiteral("'HY_SG','CQWFKKHXS'"));
    EXPECT_TRUE(members_counter::MaySellDespiteOverdue());
}

// --- signed discount --------------------------------------------------------------------------------

TEST_P(CounterDialogsTest, ASignerIsNeededWithTheRightPasswordAndTheRight)
{
    // The refusals are met in the order the dialog checks them: signer, then password, then right.
    // Each attempt satisfies the earlier checks, so the outcome names the one that failed.
    addSavedSale(QStringLiteral("D-01"));
    SignedDiscount discount;
    ASSERT_TRUE(discount.CreateForDocument(QStringLiteral("D-01")));
    // Line indexes start at 0, so this is the line with `XH` 1. The pending change gives the
    // checks at the end something that must not have been saved.
    ASSERT_TRUE(discount.setLineText(0, QStringLiteral("ZK"), QStringLiteral("90")));

    // The expected message is registered before the click, because the dialog shows it during the
    // call.
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[签单人]！"));
    EXPECT_EQ(discount.BitBtn1Click(QStringLiteral("m1")), SignedDiscount::Outcome::NoSigner);

    // Choosing a key also fills in the signer's name, which is what gets written to the sale
    // later.
    discount.DBLookupComboboxEh_QDRKeyValueChanged(kManager);
    EXPECT_EQ(discount.signerName(), QStringLiteral("王店长"));
    prompter.expectMessage(kNotice, QStringLiteral("密码错,请重新填写！"));
    EXPECT_EQ(discount.BitBtn1Click(QStringLiteral("wrong")), SignedDiscount::Outcome::WrongPassword);

    // The cashier knows a password, but holds no price-adjustment right.
    discount.DBLookupComboboxEh_QDRKeyValueChanged(kCashier);
    prompter.expectMessage(kNotice,
                           QStringLiteral("对不起，您没有[售价调整权]！\n\n请在[系统维护->权限设置->其它]中设置！"));
    // "c1" is the cashier's own password, so the password check passes and the missing `SJTZ` is
    // what stops the signing.
    EXPECT_EQ(discount.BitBtn1Click(QStringLiteral("c1")), SignedDiscount::Outcome::NoRight);

    // A stopped employee is not in the signer list.
    discount.DBLookupComboboxEh_QDRKeyValueChanged(QStringLiteral("0009"));
    // The key not only fails to select 0009, it also clears the cashier chosen before, so no
    // earlier signer is left behind.
    EXPECT_TRUE(discount.signerCode().isEmpty());

    prompter.verifyAllUsed();
    EXPECT_FALSE(discount.result());
    // After all the refusals the database is as `addSavedSale` left it: no signer, `ZK` still 100
    // and the version still 3.
    EXPECT_EQ(text(QStringLiteral("select QDR from XSD_ZB where ID='D-01'")), QString());
    EXPECT_EQ(number(QStringLiteral("select ZK from XSD_MX where ID='D-01' and XH=1")), 100);
    EXPECT_EQ(number(QStringLiteral("select VER from XSD_ZB where ID='D-01'")), 3);
}

// Follows one signing from editing to the stored rows. The checks cover head and lines, since the
// signer and the prices belong to one save.
TEST_P(CounterDialogsTest, TheSignedDiscountWritesTheSignerAndTheNewPricesTogether)
{
    addSavedSale(QStringLiteral("D-01"));
    SignedDiscount discount;
    ASSERT_TRUE(discount.CreateForDocument(QStringLiteral("D-01")));
    // Product columns and the quantity are not the manager's to change; a typed text must be a number.
    EXPECT_FALSE(discount.setLineText(0, QStringLiteral("SL"), QStringLiteral("5")));
    EXPECT_FALSE(discount.setLineText(0, QStringLiteral("SPBM"), QStringLiteral("P02")));
    prompter.expectMessageMatching(QStringLiteral("提示"), QRegularExpression(QStringLiteral("abc")));
    EXPECT_FALSE(discount.setLineText(0, QStringLiteral("DJ"), QStringLiteral("abc")));
    prompter.verifyAllUsed();

    // A changed `ZK` works out the price: 10 × 90 / 100 = 9, so two pieces come to 18. The next
    // line sets the price directly, and one piece at 80 comes to 80.
    ASSERT_TRUE(discount.setLineText(0, QStringLiteral("ZK"), QStringLiteral("90")));
    ASSERT_TRUE(discount.setLineText(1, QStringLiteral("DJ"), QStringLiteral("80")));
    const members_counter::SignedDiscountTotals totals = discount.Calculate();
    // Quantity is 2 + 1 = 3 and the amount 18 + 80 = 98. The total is the same because the lines
    // carry no tax.
    EXPECT_DOUBLE_EQ(totals.quantity, 3);
    EXPECT_DOUBLE_EQ(totals.amount, 98);
    EXPECT_DOUBLE_EQ(totals.total, 98);

    discount.DBLookupComboboxEh_QDRKeyValueChanged(kManager);
    // An assertion that ends the test, as is the next one, because `result` is dereferenced below
    // and holds a value only after a successful signing.
    ASSERT_EQ(discount.BitBtn1Click(QStringLiteral("m1")), SignedDiscount::Outcome::Signed);
    ASSERT_TRUE(discount.result());
    EXPECT_EQ(discount.result()->signerCode, kManager);
    EXPECT_EQ(discount.result()->signerName, QStringLiteral("王店长"));
    EXPECT_DOUBLE_EQ(discount.result()->total, 98);

    // The sale stores the signer's name, while the result carries both code and name.
    EXPECT_EQ(text(QStringLiteral("select QDR from XSD_ZB where ID='D-01'")), QStringLiteral("王店长"));
    // Signing does not approve the sale: it stays F, and only the version moves, from 3 to 4.
    EXPECT_EQ(text(QStringLiteral("select SH from XSD_ZB where ID='D-01'")), QStringLiteral("F"));
    EXPECT_EQ(number(QStringLiteral("select VER from XSD_ZB where ID='D-01'")), 4);
    // The stored lines must equal the figures calculated before signing: 9 and 18 on the first
    // line, 80 and 80 on the second.
    EXPECT_EQ(number(QStringLiteral("select ZK from XSD_MX where ID='D-01' and XH=1")), 90);
    EXPECT_EQ(number(QStringLiteral("select DJ from XSD_MX where ID='D-01' and XH=1")), 9);
    EXPECT_EQ(number(QStringLiteral("select JE from XSD_MX where ID='D-01' and XH=1")), 18);
    EXPECT_EQ(number(QStringLiteral("select DJ from XSD_MX where ID='D-01' and XH=2")), 80);
    EXPECT_EQ(number(QStringLiteral("select HJ from XSD_MX where ID='D-01' and XH=2")), 80);
}

// Shows that a sale is compared with its stored state when it is signed, and that a refused save
// leaves neither the signer nor the new prices behind.
TEST_P(CounterDialogsTest, ASaleChangedOrPostedMeanwhileIsNotSignedAndKeepsItsPrices)
{
    addSavedSale(QStringLiteral("D-01"));
    addSavedSale(QStringLiteral("D-02"));
    // The two changes are kept apart on purpose. Posting leaves the version at 3, so comparing
    // versions alone would miss it; the second change leaves the sale unapproved, so checking only
    // the approval would miss that one.
    const QList<std::pair<QString, QString>> changes = {
        {QStringLiteral("D-01"), QStringLiteral("update XSD_ZB set SH='T' where ID='D-01'")},    // posted
        {QStringLiteral("D-02"), QStringLiteral("update XSD_ZB set VER=VER+1 where ID='D-02'")}, // saved elsewhere
    };
    for (const auto& [id, change] : changes) {
        SignedDiscount discount;
        ASSERT_TRUE(discount.CreateForDocument(id));
        ASSERT_TRUE(discount.setLineText(0, QStringLiteral("ZK"), QStringLiteral("50")));
        // Must run after `CreateForDocument` has read the sale and before the click. Any earlier,
        // the dialog would open with the changed state and there would be no conflict.
        db().exec(change);
        discount.DBLookupComboboxEh_QDRKeyValueChanged(kManager);
        prompter.expectMessage(kNotice, QStringLiteral("保存失败！原因：该单已被其他操作员修改，请重新打开！"));
        EXPECT_EQ(discount.BitBtn1Click(QStringLiteral("m1")), SignedDiscount::Outcome::Failed) << id.toStdString();
        prompter.verifyAllUsed();
        EXPECT_FALSE(discount.result());
        // Neither half of the save may remain: a signer without the prices, or prices without the
        // signer, would mean the writes were not undone together.
        EXPECT_EQ(text(QStringLiteral("select QDR from XSD_ZB where ID=:id"), {{"id", id}}), QString());
        EXPECT_EQ(number(QStringLiteral("select ZK from XSD_MX where ID=:id and XH=1"), {{"id", id}}), 100);
    }
    SignedDiscount missing;
    // No sale D-99 was ever inserted, so opening it reports a deleted sale and returns false.
    prompter.expectMessage(kNotice, QStringLiteral("该单已被删除！"));
    EXPECT_FALSE(missing.CreateForDocument(QStringLiteral("D-99")));
}

// --- screen lock ------------------------------------------------------------------------------------

TEST_P(CounterDialogsTest, TheLockOpensOnlyForTheOperatorsOwnPassword)
{
    // Logs in with an empty rights list, so the successful unlock below also shows that no right
    // is needed for it.
    logInAs(kCashier, QString());
    prompter.expectMessage(kNotice, QStringLiteral("密码错,请重新填写！"));
    EXPECT_FALSE(members_counter::UnlockScreen(QStringLiteral("m1"))); // the manager's, not the cashier's
    prompter.expectMessage(kNotice, QStringLiteral("密码错,请重新填写！"));
    // An empty password is refused with the same message as a wrong one, not let through or
    // ignored.
    EXPECT_FALSE(members_counter::UnlockScreen(QString()));
    prompter.verifyAllUsed();
    // Comes after two refusals, so failed attempts do not keep the right password from working.
    EXPECT_TRUE(members_counter::UnlockScreen(QStringLiteral("c1")));
    EXPECT_EQ(members_counter::lockScreenPrompt(), QStringLiteral("请输入当前操作员的[登录密码]以解除屏幕锁定!"));
}

// Creates each test once for SQLite and once for PostgreSQL. An engine added to this list runs the
// whole suite without changes to the tests.
INSTANTIATE_TEST_SUITE_P(Engines, CounterDialogsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
