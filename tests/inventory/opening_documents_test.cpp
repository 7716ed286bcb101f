// The three opening documents on both engines, through their headless models: the opening stock
// with its lent-out and borrowed-in quantities and its import, the opening partner items with the
// partner and member columns they move and the refusal of duplicate items, and the opening account
// balances with their roll-up, trial balance and fetch from the other two.

#include "foundation/session/operator_context.h"
#include "inventory/opening_account_balances.h"
#include "inventory/opening_partner_balances.h"
#include "inventory/opening_stock.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <QDateTime>

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using documents::LookUpMode;
using foundation::Answer;
using foundation::DbKind;
using inventory::OpeningAccountBalancesModel;
using inventory::OpeningDocumentModel;
using inventory::OpeningPartnerBalancesModel;
using inventory::OpeningStockModel;
using testing_support::DocumentFixture;

namespace {

// Caption of the prompts the tests expect. The prompter is handed this caption together with the
// text, so both are part of what a test pins down.
const QString kNotice = QStringLiteral("提示：");
const QString kMain = QStringLiteral("01");
const QString kWater = QStringLiteral("P01");
const QString kNoodles = QStringLiteral("P02");
// The two item kinds are stored as text in KXLX, so these strings serve both as input to the
// models and as the expected column value.
const QString kReceivable = QStringLiteral("应收账款");
const QString kPayable = QStringLiteral("应付账款");

// Runs its tests once per database engine, on an account set built in SetUp. Dialogs never open: a
// test queues the message, question or pick it expects on `prompter` or `pickers` before the call
// that raises it, and TearDown checks that nothing queued was left over.
class OpeningDocumentsTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // When the engine cannot be used the test is skipped here, and the inserts below must not
        // run because there is no account set to take them. GoogleTest still calls TearDown after
        // a skipped SetUp, so what it calls has to cope with a set that was never built.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // The first price, 5, is the one the opening stock takes as its line price, so ten units
        // of water are worth 50 in the tests below.
        addProduct(kWater, QStringLiteral("矿泉水"), 5, 8);
        addProduct(kNoodles, QStringLiteral("方便面"), 2, 4);
        // Noodles get 12 units to a case while water has no case size. The import test relies on
        // the first (24 units become 2 cases) and the save test on the second (typed cases are
        // ignored).
        db().exec(QStringLiteral("update BM_SP set MJSL=12 where BM=:bm"), {{"bm", kNoodles}});
        // The employee has to exist under the code that C01 carries as its contact, because the
        // partner entry test expects the line to show this name.
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,QY_FLAG) values ('0001','张三','T')"));
        // The kinds decide what an opening item defaults to: 1 gives a payable, 3 a receivable.
        // The initials matter too: HFSP fits one partner, while WFJ is also the start of WFJCS, so
        // typing WFJ finds two partners and forces a choice from a list.
        addPartner(QStringLiteral("S01"), QStringLiteral("华丰食品"), QStringLiteral("HFSP"), 1);
        addPartner(QStringLiteral("C01"), QStringLiteral("王府井百货"), QStringLiteral("WFJ"), 3,
                   QStringLiteral("0001"));
        addPartner(QStringLiteral("C02"), QStringLiteral("王府井超市"), QStringLiteral("WFJCS"), 3);
        addPartner(QStringLiteral("M01"), QStringLiteral("李明"), QStringLiteral("LM"), 2);
    }
    void TearDown() override
    {
        // The leftover checks fail a test whose model stayed silent where a prompt or a pick was
        // expected. They do not need the database, so they can come before it is taken down.
        prompter.verifyAllUsed();
        pickers.verifyAllUsed();
        tearDownAccountSet();
    }

    // Handed out by reference so that a test can change the operator's defaults and rights before
    // the model acts on them.
    foundation::OperatorContext& context() { return module().context(); }

    void addPartner(const QString& code, const QString& name, const QString& initials, int kind,
                    const QString& contact = {})
    {
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,LLR,QY_FLAG) values (:bm,:mc,:jp,:lx,:llr,'T')"),
                  {{"bm", code}, {"mc", name}, {"jp", initials}, {"lx", kind}, {"llr", contact}});
    }

    // The column name is pasted into the SQL because an identifier cannot be bound as a parameter,
    // so pass only literals here. The row is looked up in warehouse 01, the one the documents of
    // these tests post to.
    double stock(const char* column, const QString& product = kWater)
    {
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM=:ck and SPBM=:sp").arg(QLatin1String(column)),
                      {{"ck", kMain}, {"sp", product}});
    }

    // As with `stock`, the column becomes part of the statement text and must be a literal from
    // the test, while the partner code is bound.
    double partner(const char* column, const QString& code)
    {
        return number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(column)), {{"bm", code}});
    }

    /// An opening partner document, approved unless told otherwise, with one item.
    void storeApprovedItem(const QString& id, const QString& partnerCode, const QString& kind, double outstanding,
                           const char* approved = "T")
    {
        // The rows go straight into the tables, past the model, so the partner's balance columns
        // in BM_WLDW do not move even when the document is marked approved. The fixed date gives
        // stored documents a common starting point; a test that depends on their order changes it
        // afterwards.
        db().exec(
            QStringLiteral("insert into QCWLD_ZB (ID,RQ,SH) values (:id,:rq,:sh)"),
            {{"id", id}, {"rq", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}, {"sh", QString::fromLatin1(approved)}});
        // Nothing is settled yet, so the amount due and the amount outstanding are the same. The
        // name is read from BM_WLDW, which means `addPartner` must already have run for this code.
        db().exec(QStringLiteral("insert into QCWLD_MX (ID,XH,DWBM,DWMC,KXLX,YJS,EJS,WJS) "
                                 "values (:id,1,:bm,:mc,:kind,:yjs,0,:wjs)"),
                  {{"id", id},
                   {"bm", partnerCode},
                   {"mc", text(QStringLiteral("select MC from BM_WLDW where BM=:bm"), {{"bm", partnerCode}})},
                   {"kind", kind},
                   {"yjs", outstanding},
                   {"wjs", outstanding}});
    }

    /// The opening stock model with one new document whose only line is `product`.
    void newStockLine(OpeningStockModel& model, const QString& product, const QString& quantity)
    {
        // A new document starts with one blank line, and FillSP fills the current line, so the
        // product lands in row 0. The quantity is typed last because choosing the product sets it
        // to 1. A failed ASSERT leaves just this helper; the calling test carries on.
        model.newDocument();
        ASSERT_TRUE(model.isOpen());
        ASSERT_TRUE(model.FillSP(product, LookUpMode::ByCode));
        model.setLineText(0, QStringLiteral("SL"), quantity);
    }

    /// Fills a line of the opening partner document: partner typed, kind, amounts due and settled.
    void setItem(OpeningPartnerBalancesModel& model, int row, const QString& partnerText, const QString& kind,
                 const QString& due, const QString& settled = {})
    {
        // The partner has to come first: entering it sets the kind from the sort of partner, which
        // would overwrite a kind given earlier. Due and settled then yield the outstanding amount,
        // for example 500 and 120 leave 380.
        model.SQL_MXDWBMSetText(row, partnerText);
        model.setLineValue(row, QStringLiteral("KXLX"), kind);
        model.setLineText(row, QStringLiteral("YJS"), due);
        model.setLineText(row, QStringLiteral("EJS"), settled);
    }

    // Reduces the stored value to its date, so a time of day in the column does not affect the
    // comparison.
    static QDate lineDate(const foundation::DataSet& lines, int row, const char* field)
    {
        return foundation::toDateTime(lines.value(row, QString::fromLatin1(field))).date();
    }
};

// ------------------------------------------------------------------------------------------------
// Opening stock

TEST_P(OpeningDocumentsTest, OpeningStockPostsLentAndBorrowedQuantitiesAndKeepsAvailableInStep)
{
    struct Case
    {
        const char* name;
        const char* lent;
        const char* borrowed;
        double available; // KCSL - JCSL + JRSL
        const char* lentFooter;
    };
    // With 10 units on the line, lending out 2 leaves 8 available, borrowing 3 makes 13, and both
    // together give 10 - 2 + 3 = 11. A footer whose sum is zero stays blank instead of showing
    // 0.00.
    const Case cases[] = {
        {"lent out", "2", "", 8, "2.00"},
        {"borrowed in", "", "3", 13, ""},
        {"both", "2", "3", 11, "2.00"},
    };
    // One model serves the three cases, and `newStockLine` starts a fresh document in it each
    // time. FormCreate has to run once before the first document.
    OpeningStockModel model;
    model.FormCreate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unapproving leaves the stock row behind with its cost price, so the row is removed to
        // let each case start without stock.
        db().exec(QStringLiteral("delete from KC_KCDTB"));
        newStockLine(model, kWater, QStringLiteral("1"));
        // A product fills in with one loose unit at its purchase price.
        EXPECT_EQ(model.lineNumber(0, QStringLiteral("SS")), 1);
        EXPECT_EQ(model.lineNumber(0, QStringLiteral("DJ")), 5);
        EXPECT_EQ(model.lineNumber(0, QStringLiteral("JE")), 5);
        model.setLineText(0, QStringLiteral("SL"), QStringLiteral("10"));
        model.setLineText(0, QStringLiteral("JCSL"), QString::fromLatin1(c.lent));
        model.setLineText(0, QStringLiteral("JRSL"), QString::fromLatin1(c.borrowed));
        // The amount follows the retyped quantity, 10 × 5 = 50. Lent and borrowed quantities do
        // not change it.
        EXPECT_EQ(model.lineNumber(0, QStringLiteral("JE")), 50);
        EXPECT_EQ(model.footers().value(QStringLiteral("JCSL")), QString::fromLatin1(c.lentFooter));

        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        model.approve();
        ASSERT_TRUE(model.isApproved());
        // The summary is made up from the product on the line.
        EXPECT_EQ(model.masterText(QStringLiteral("ZY")), QStringLiteral("期初库存[矿泉水]"));
        // Approving a new document also saves it: the number is listed now, whereas an unsaved
        // document's number is not.
        EXPECT_TRUE(model.numberList().contains(model.currentNumber()));
        // The book quantity takes the 10 units alone; lending and borrowing show in the available
        // quantity and in their own columns. The cost price is the amount over the quantity, 50 /
        // 10 = 5.
        EXPECT_EQ(stock("KCSL"), 10);
        EXPECT_EQ(stock("KYSL"), c.available);
        EXPECT_EQ(stock("KCJE"), 50);
        EXPECT_EQ(stock("CBJJ"), 5);
        EXPECT_EQ(stock("JCSL"), QString::fromLatin1(c.lent).toDouble());
        EXPECT_EQ(stock("JRSL"), QString::fromLatin1(c.borrowed).toDouble());

        prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
        model.unapprove();
        EXPECT_FALSE(model.isApproved());
        for (const char* column : {"KCSL", "KYSL", "KCJE", "JCSL", "JRSL"})
            EXPECT_EQ(stock(column), 0) << column;
        // The cost price is not reversed with the rest. With quantity and amount back at 0 it
        // could not be worked out again, so the last known price stays.
        EXPECT_EQ(stock("CBJJ"), 5);
    }
}

// The limit applies to the available quantity after posting, not to the typed quantity. From 0, -3
// gives -3 and 2 - 3 gives -1, both refused; from 5, -3 leaves 2, and 0 + 2 - 2 ends at exactly 0,
// both accepted. So a negative line is fine as long as the stock covers it.
TEST_P(OpeningDocumentsTest, OpeningStockNegativeCheckWatchesTheAvailableQuantityItMoves)
{
    struct Case
    {
        const char* name;
        double before; // book and available quantity of the stock row
        const char* quantity;
        const char* lent;
        bool refused;
        double available;
    };
    const Case cases[] = {
        {"negative quantity on an empty row", 0, "-3", "", true, 0},
        {"more lent out than comes in", 0, "2", "3", true, 0},
        {"negative quantity within the stock", 5, "-3", "", false, 2},
        {"available reaching exactly 0", 0, "2", "2", false, 0},
    };
    OpeningStockModel model;
    model.FormCreate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the row anew for each case, so what an accepted case posted does not count in the
        // next. The amount matches the purchase price of 5.
        setStock(kMain, kWater, c.before, c.before * 5);
        newStockLine(model, kWater, QString::fromLatin1(c.quantity));
        model.setLineText(0, QStringLiteral("JCSL"), QString::fromLatin1(c.lent));
        // The number in the refusal is the available quantity before posting, which is 0 in both
        // refused cases, and not the negative result.
        prompter.expectMessage(kNotice,
                               c.refused ? QStringLiteral("审核通过失败！原因：审核通过后，当前行商品的可用库存数量(0)"
                                                          "将为负数！")
                                         : QStringLiteral("审核通过成功！"));
        model.approve();
        EXPECT_EQ(model.isApproved(), !c.refused);
        // A refusal must leave the stock row as it was, so the expected value is then the starting
        // quantity.
        EXPECT_EQ(stock("KYSL"), c.refused ? c.before : c.available);
    }
}

// Unapproving takes off the 10 + 4 = 14 that approval made available. Once 2 are left that would
// give -12, so it is refused, and the document stays approved.
TEST_P(OpeningDocumentsTest, OpeningStockUnapprovalIsRefusedOnceTheGoodsHaveLeft)
{
    OpeningStockModel model;
    model.FormCreate();
    newStockLine(model, kWater, QStringLiteral("10"));
    model.setLineText(0, QStringLiteral("JRSL"), QStringLiteral("4"));
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    model.approve();
    EXPECT_EQ(stock("KYSL"), 14);

    // Lowers the available quantity alone, as if goods had gone out. No condition is needed
    // because water is the one product posted here. The book quantity stays at 10, which the last
    // check uses to show that the refused attempt reversed nothing.
    db().exec(QStringLiteral("update KC_KCDTB set KYSL=2"));
    prompter.expectMessage(kNotice,
                           QStringLiteral("取消审核失败！原因：取消审核后，当前行商品的可用库存数量(2)将为负数！"));
    model.unapprove();
    EXPECT_TRUE(model.isApproved());
    EXPECT_EQ(stock("KCSL"), 10);
}

TEST_P(OpeningDocumentsTest, OpeningStockSaveRefusesIncompleteDocuments)
{
    OpeningStockModel model;
    model.FormCreate();
    // A new document takes its warehouse from the operator's default, so the default is emptied
    // first to reach the check for a missing one.
    context().defaultWarehouse.clear();
    model.newDocument();
    // The checks run in a fixed order, warehouse before lines, and stop at the first failure.
    // Fixing one complaint therefore brings up the next.
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[仓库]呢！"));
    EXPECT_FALSE(model.Save(false));

    model.setWarehouse(kMain);
    EXPECT_EQ(model.masterText(QStringLiteral("CKMC")), QStringLiteral("总仓"));
    // A blank line does not count as a detail line, so the document is treated as empty although
    // it was created with one.
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写商品明细呢！"));
    EXPECT_FALSE(model.Save(false));

    // The refused save has already dropped the blank line, so this new one becomes row 0.
    model.appendLine();
    ASSERT_TRUE(model.FillSP(kWater, LookUpMode::ByCode));
    // Whole cases only count for products packed in cases.
    model.setLineText(0, QStringLiteral("JS"), QStringLiteral("3"));
    EXPECT_EQ(model.lineNumber(0, QStringLiteral("JS")), 0);
    EXPECT_EQ(model.lineNumber(0, QStringLiteral("SL")), 1);
    model.appendLine();
    ASSERT_TRUE(model.FillSP(kNoodles, LookUpMode::ByCode));
    // A quantity of 0 counts as not filled in, while the -2 typed further down is accepted: the
    // rule is "not zero", not "positive".
    model.setLineText(1, QStringLiteral("SL"), QStringLiteral("0"));
    // Moves away from the faulty line, so that the check on `currentLine` proves the save itself
    // went to row 1.
    model.setCurrentLine(0);
    prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量]还没有填写呢！"));
    EXPECT_FALSE(model.Save(false));
    EXPECT_EQ(model.currentLine(), 1);
    // No header may be written when a line is refused.
    EXPECT_EQ(number(QStringLiteral("select count(*) from QCKCD_ZB")), 0);

    model.setLineText(1, QStringLiteral("SL"), QStringLiteral("-2"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    EXPECT_TRUE(model.Save(false));
    // Stored line numbers start at 1, so row 1 of the document is XH 2.
    EXPECT_EQ(number(QStringLiteral("select SL from QCKCD_MX where XH=2")), -2);
}

TEST_P(OpeningDocumentsTest, OpeningStockImportCompletesLinesAndKeepsTheirAmounts)
{
    OpeningStockModel model;
    model.FormCreate();
    model.newDocument();
    // Returns the number of lines before the import, here the one blank line. `afterImport` takes
    // it back as the index of the first imported row.
    const int before = model.beginImport();
    ASSERT_EQ(before, 1);
    // What the import window appends: the mapped cells only.
    const int row = model.lines().append();
    model.lines().setValue(row, QStringLiteral("SPBM"), kNoodles);
    model.lines().setValue(row, QStringLiteral("SL"), 24.0);
    model.lines().setValue(row, QStringLiteral("JE"), 100.0);
    // Fills in what the import did not supply: the name and case size from the product, then 24 /
    // 12 = 2 cases with 0 loose units.
    model.afterImport(before);

    EXPECT_EQ(model.lines().value(row, QStringLiteral("SPMC")).toString(), QStringLiteral("方便面"));
    EXPECT_EQ(model.lineNumber(row, QStringLiteral("MJSL")), 12);
    EXPECT_EQ(model.lineNumber(row, QStringLiteral("JS")), 2);
    EXPECT_EQ(model.lineNumber(row, QStringLiteral("SS")), 0);
    // The imported amount wins over quantity times price, which at the purchase price would be 24
    // × 2 = 48. The header totals are built from the imported values in the same way.
    EXPECT_EQ(model.lineNumber(row, QStringLiteral("JE")), 100);
    EXPECT_EQ(model.masterNumber(QStringLiteral("ZSL")), 24);
    EXPECT_EQ(model.masterNumber(QStringLiteral("ZJE")), 100);
    EXPECT_TRUE(model.recalculating());
}

TEST_P(OpeningDocumentsTest, OpeningStockNumberListOpensSavedDocuments)
{
    OpeningStockModel first;
    first.FormCreate();
    EXPECT_TRUE(first.numberList().isEmpty());
    newStockLine(first, kWater, QStringLiteral("6"));
    // This local hides the fixture's `number()` query helper for the rest of the test. The
    // document has its number from the start, but the list shows it only after the save.
    const QString number = first.currentNumber();
    EXPECT_TRUE(first.numberList().isEmpty());
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    first.saveDocument();
    EXPECT_EQ(first.numberList(), QStringList{number});

    // A second model stands for a window opened later. It reads the saved number from the
    // database, yet opens no document by itself, unlike the partner balances, which open the
    // newest one.
    OpeningStockModel second;
    second.FormCreate();
    EXPECT_EQ(second.numberList(), QStringList{number});
    EXPECT_FALSE(second.isOpen());
    // Choosing and loading are separate steps: the choice sets the number, and the document is
    // read by the second call.
    second.chooseNumber(number);
    second.loadChosenNumber();
    ASSERT_TRUE(second.isOpen());
    EXPECT_EQ(second.lines().rowCount(), 1);
    // 6 units at 5 each. Header and footers have to be right after loading, without anything being
    // typed.
    EXPECT_EQ(second.masterNumber(QStringLiteral("ZJE")), 30);
    EXPECT_EQ(second.footers().value(QStringLiteral("SL")), QStringLiteral("6.00"));
}

// ------------------------------------------------------------------------------------------------
// Opening partner balances

TEST_P(OpeningDocumentsTest, OpeningItemsMovePartnerAndMemberColumnsByTheirKind)
{
    // The order ties this list to the `moved` arrays below; adding or moving a column means
    // changing each row of the cases too.
    static const char* const columns[] = {"YINSYE",  "YINFYE",  "YUSYE", "YUFYE", "WLYE", "CARD_CZ",
                                          "CARD_XF", "CARD_YE", "LJJF",  "DXJF",  "SYJF", "LJXF"};
    struct Case
    {
        const char* kind;
        const char* partnerCode;
        const char* due;
        const char* settled;
        std::array<double, 12> moved; // in the order of `columns`
    };
    // The net balance WLYE rises with receivables and prepayments made, and falls with payables
    // and advances received. A member's top-up of 500 with 120 spent leaves 380, which is also an
    // advance received, hence YUSYE 380 and WLYE -380. Points (90 - 30 = 60) and accumulated
    // spending touch no money column.
    const Case cases[] = {
        {"应收账款", "C01", "1000", "", {1000, 0, 0, 0, 1000, 0, 0, 0, 0, 0, 0, 0}},
        {"应付账款", "S01", "800", "", {0, 800, 0, 0, -800, 0, 0, 0, 0, 0, 0, 0}},
        {"预收账款", "C01", "300", "", {0, 0, 300, 0, -300, 0, 0, 0, 0, 0, 0, 0}},
        {"预付账款", "S01", "200", "", {0, 0, 0, 200, 200, 0, 0, 0, 0, 0, 0, 0}},
        {"会员充值", "M01", "500", "120", {0, 0, 380, 0, -380, 500, 120, 380, 0, 0, 0, 0}},
        {"会员积分", "M01", "90", "30", {0, 0, 0, 0, 0, 0, 0, 0, 90, 30, 60, 0}},
        {"累计消费", "M01", "700", "", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 700}},
    };
    OpeningPartnerBalancesModel model;
    model.FormCreate();
    EXPECT_FALSE(model.isOpen());
    for (const Case& c : cases) {
        // The kinds are Chinese text in narrow literals and need UTF-8 decoding; the codes and
        // amounts are plain ASCII.
        const QString kind = QString::fromUtf8(c.kind);
        const QString code = QString::fromLatin1(c.partnerCode);
        SCOPED_TRACE(kind.toStdString());
        model.newDocument();
        setItem(model, 0, code, kind, QString::fromLatin1(c.due), QString::fromLatin1(c.settled));
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        model.approve();
        ASSERT_TRUE(model.isApproved());
        // Compares the columns expected to stay at 0 as well, so a kind that also moves a foreign
        // column is caught.
        for (size_t i = 0; i < std::size(columns); ++i)
            EXPECT_EQ(partner(columns[i], code), c.moved[i]) << columns[i];

        prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
        model.unapprove();
        // Besides testing the reversal, this gives the next case its zero start, since C01, S01
        // and M01 each appear more than once.
        for (const char* column : columns)
            EXPECT_EQ(partner(column, code), 0) << column;
    }
}

TEST_P(OpeningDocumentsTest, OpeningItemsOfOnePartnerAndKindAreRefusedTwice)
{
    OpeningPartnerBalancesModel model;
    model.FormCreate();
    model.newDocument();
    setItem(model, 0, QStringLiteral("C01"), kReceivable, QStringLiteral("1000"));
    // `appendLine` returns the index of the new row, which is passed on directly as the row to
    // fill.
    setItem(model, model.appendLine(), QStringLiteral("C01"), kReceivable, QStringLiteral("500"));
    prompter.expectMessage(kNotice,
                           QStringLiteral("[王府井百货]的[应收账款]在本单中有[2]条记录!\n\n"
                                          "为了方便会计核算，请将它们分开，用[2]个[期初往来余额单]分别填写。"));
    model.approve();
    EXPECT_FALSE(model.isApproved());
    // The header exists and is marked F: the document was saved before the duplicate stopped the
    // approval, and no balance moved.
    EXPECT_EQ(text(QStringLiteral("select SH from QCWLD_ZB")), QStringLiteral("F"));
    EXPECT_EQ(partner("YINSYE", QStringLiteral("C01")), 0);

    // The same partner with another kind is a separate item.
    model.setLineValue(1, QStringLiteral("KXLX"), QStringLiteral("预收账款"));
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    model.approve();
    EXPECT_TRUE(model.isApproved());
    // The receivable of 1000 and the advance of 500 go to separate columns and net to 1000 - 500 =
    // 500 in WLYE.
    EXPECT_EQ(partner("YINSYE", QStringLiteral("C01")), 1000);
    EXPECT_EQ(partner("YUSYE", QStringLiteral("C01")), 500);
    EXPECT_EQ(partner("WLYE", QStringLiteral("C01")), 500);
}

// Unapproving must work from the stored outstanding amount, not from the lines the model still has
// in memory. After the settlement the table holds 600, and 600 - 600 = 0; taking off the original
// 1000 would leave the partner at -400.
TEST_P(OpeningDocumentsTest, OpeningItemsUnapprovalTakesOffWhatTheStoredLinesStillHold)
{
    OpeningPartnerBalancesModel model;
    model.FormCreate();
    model.newDocument();
    setItem(model, 0, QStringLiteral("C01"), kReceivable, QStringLiteral("1000"));
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    model.approve();
    EXPECT_EQ(partner("YINSYE", QStringLiteral("C01")), 1000);

    // A money receipt settles 400 of the item while the document stays open.
    db().exec(QStringLiteral("update QCWLD_MX set EJS=400,WJS=600"));
    // The receipt is imitated by hand, so the partner's balances have to be lowered along with the
    // item to keep both tables in step.
    db().exec(QStringLiteral("update BM_WLDW set YINSYE=600,WLYE=600 where BM='C01'"));
    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    model.unapprove();
    EXPECT_EQ(partner("YINSYE", QStringLiteral("C01")), 0);
    EXPECT_EQ(partner("WLYE", QStringLiteral("C01")), 0);
}

TEST_P(OpeningDocumentsTest, OpeningItemPartnerEntryFillsTheLine)
{
    OpeningPartnerBalancesModel model;
    model.FormCreate();
    model.newDocument();
    // A reference to the model's own lines, so the checks below see each change without fetching
    // the lines again.
    const foundation::DataSet& lines = model.lines();
    // A new line refers to its own document by type, number and date before anything is typed.
    EXPECT_EQ(lines.value(0, QStringLiteral("DJLX")).toString(), QStringLiteral("期初往来余额单"));
    EXPECT_EQ(lines.value(0, QStringLiteral("DJID")).toString(), model.currentNumber());
    EXPECT_EQ(lineDate(lines, 0, "DJRQ"), workingDate());

    // A supplier owes nothing: its item is a payable, due on the working date.
    model.SQL_MXDWBMSetText(0, QStringLiteral("HFSP"));
    EXPECT_EQ(lines.value(0, QStringLiteral("DWBM")).toString(), QStringLiteral("S01"));
    EXPECT_EQ(lines.value(0, QStringLiteral("KXLX")).toString(), kPayable);
    EXPECT_EQ(lineDate(lines, 0, "JSQZ"), workingDate());

    const int customer = model.appendLine();
    model.SQL_MXDWBMSetText(customer, QStringLiteral("C01"));
    EXPECT_EQ(lines.value(customer, QStringLiteral("DWMC")).toString(), QStringLiteral("王府井百货"));
    EXPECT_EQ(lines.value(customer, QStringLiteral("KXLX")).toString(), kReceivable);
    EXPECT_EQ(lines.value(customer, QStringLiteral("JBRMC")).toString(), QStringLiteral("张三"));
    // The settlement date belongs to amounts that fall due. Switching the kind to an advance
    // received therefore clears the date that the receivable had.
    model.setLineValue(customer, QStringLiteral("KXLX"), QStringLiteral("预收账款"));
    EXPECT_TRUE(lines.value(customer, QStringLiteral("JSQZ")).isNull());
    model.setLineText(customer, QStringLiteral("YJS"), QStringLiteral("1000"));
    model.setLineText(customer, QStringLiteral("EJS"), QStringLiteral("300"));
    EXPECT_EQ(model.lineNumber(customer, QStringLiteral("WJS")), 700);
    EXPECT_EQ(model.footers().value(QStringLiteral("WJS")), QStringLiteral("700.00"));

    const int several = model.appendLine();
    // Two partners match, and the 1 picks the second of the list, counted from 0. Taking C02 shows
    // that the choice is used and not simply the first match.
    pickers.expectPartnerFromList({QStringLiteral("C01"), QStringLiteral("C02")}, 1);
    model.SQL_MXDWBMSetText(several, QStringLiteral("WFJ"));
    EXPECT_EQ(lines.value(several, QStringLiteral("DWBM")).toString(), QStringLiteral("C02"));

    const int unknown = model.appendLine();
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的往来单位！"));
    model.SQL_MXDWBMSetText(unknown, QStringLiteral("XYZ"));
    // The failed search leaves the line in place without a partner code, still as a receivable.
    // This is the line the save removes later.
    EXPECT_EQ(lines.value(unknown, QStringLiteral("DWBM")).toString(), QString());
    EXPECT_EQ(lines.value(unknown, QStringLiteral("KXLX")).toString(), kReceivable);

    const int picked = model.appendLine();
    pickers.expectPartner(QStringLiteral("GHS"), foundation::PickedCode{QStringLiteral("M01"), QStringLiteral("李明")});
    // Works on the current line, which `appendLine` has just set to the new row.
    model.pickPartner();
    EXPECT_EQ(lines.value(picked, QStringLiteral("DWMC")).toString(), QStringLiteral("李明"));

    // The line without a partner goes at the save; the first partner names the summary.
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    EXPECT_TRUE(model.Save(false));
    EXPECT_EQ(number(QStringLiteral("select count(*) from QCWLD_MX")), 4);
    EXPECT_EQ(model.masterText(QStringLiteral("ZY")), QStringLiteral("期初往来余额[华丰食品]"));

    // Row 2 is still the line of C02. The line without a partner was row 3, so its removal at the
    // save moved only the last line up.
    model.setLineValue(2, QStringLiteral("KXLX"), QString());
    prompter.expectMessage(kNotice, QStringLiteral("当前行的[款项类型]还没有填写呢！"));
    EXPECT_FALSE(model.Save(false));
    EXPECT_EQ(model.currentLine(), 2);
}

TEST_P(OpeningDocumentsTest, OpeningItemsWindowOpensTheNewestDocument)
{
    // Queued ahead of the inner block, whose save raises it. The block also ends the first model
    // before any document is stored, so the second one starts on its own.
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写往来余额明细呢！"));
    {
        OpeningPartnerBalancesModel empty;
        empty.FormCreate();
        EXPECT_FALSE(empty.isOpen());
        empty.newDocument();
        empty.deleteLine(0);
        EXPECT_FALSE(empty.Save(false));
    }
    storeApprovedItem(QStringLiteral("QW3"), QStringLiteral("C01"), kReceivable, 10);
    // Needs no condition because QW3 is the only document so far. The later update leaves it out
    // by its ID.
    db().exec(QStringLiteral("update QCWLD_ZB set RQ=:rq"), {{"rq", QDateTime(QDate(2026, 1, 5), QTime(0, 0))}});
    storeApprovedItem(QStringLiteral("QW1"), QStringLiteral("C01"), kReceivable, 20);
    storeApprovedItem(QStringLiteral("QW2"), QStringLiteral("C02"), kReceivable, 30);
    db().exec(QStringLiteral("update QCWLD_ZB set RQ=:rq where ID<>'QW3'"),
              {{"rq", QDateTime(QDate(2026, 3, 1), QTime(0, 0))}});

    OpeningPartnerBalancesModel model;
    model.FormCreate();
    // Sorted by date first and by ID within a date: QW3 from January comes before QW1 and QW2 from
    // March, although its ID is the highest. The newest document is the last of the list, and that
    // one is opened.
    EXPECT_EQ(model.numberList(), (QStringList{QStringLiteral("QW3"), QStringLiteral("QW1"), QStringLiteral("QW2")}));
    ASSERT_TRUE(model.isOpen());
    EXPECT_EQ(model.currentNumber(), QStringLiteral("QW2"));
    EXPECT_EQ(model.footers().value(QStringLiteral("WJS")), QStringLiteral("30.00"));
}

// ------------------------------------------------------------------------------------------------
// Opening account balances

class OpeningAccountsTest : public OpeningDocumentsTest
{
protected:
    void SetUp() override
    {
        // Builds on the set of the base class: the partners and products are needed by the fetch
        // tests.
        OpeningDocumentsTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only. Without
        // this check the inserts below would run with no account set.
        if (IsSkipped() || HasFatalFailure())
            return;
        // An account's ID is its path, the parent's path plus a comma and its own code. This
        // sub-account gives 1002 a leaf, which makes 1002 an account that cannot be typed into.
        db().exec(QStringLiteral("insert into BM_KM (ID,BM,MC,QC,FL,CC,FX,QY_FLAG) values "
                                 "('1002,100201','100201','工商银行','银行存款-工商银行','1002',1,'借','T')"));
        // Only these three roles, in place of the set's own.
        db().exec(QStringLiteral("delete from GG_KM"));
        // The roles link an account to what can be fetched for it: 1131 to receivables, 1243 to
        // stock and 2121 to payables.
        db().exec(QStringLiteral("insert into GG_KM (ID,KMMC,KMBM) values (1,'应收账款','1131'),"
                                 "(2,'库存商品','1243'),(3,'应付账款','2121')"));
        // Comes last because a new document takes its lines from the chart of accounts at that
        // moment; an account inserted later would be missing.
        m_model.FormCreate();
        m_model.newDocument();
        ASSERT_TRUE(m_model.isOpen());
    }

    // Negative when the document has no line for the path. Look the row up again after a fetch, a
    // delete or an added account, as those shift the rows.
    int row(const QString& path) { return m_model.lines().locate(QStringLiteral("KMID"), path); }
    /// An amount of the line of `path`; null as -1, to tell a blank from 0.
    double amount(const char* path, const char* column)
    {
        // -1 can stand for blank because a balance does not go negative in its column: it changes
        // to the other side instead. The path must exist in the document, since the row is not
        // checked.
        const QVariant value = m_model.lines().value(row(QString::fromLatin1(path)), QString::fromLatin1(column));
        return value.isNull() ? -1 : value.toDouble();
    }
    // Enters text the way the grid does and returns whether it was accepted.
    bool type(const char* path, const char* column, const QString& text)
    {
        return m_model.SQL_MXNC_JFSetText(row(QString::fromLatin1(path)), QString::fromLatin1(column), text);
    }

    // Created together with the fixture, before there is an account set, and put to use only in
    // SetUp. Each test gets its own.
    OpeningAccountBalancesModel m_model;
};

TEST_P(OpeningAccountsTest, NewDocumentHoldsEveryEnabledAccountInPathOrder)
{
    EXPECT_EQ(m_model.lines().rowCount(), number(QStringLiteral("select count(*) from BM_KM where QY_FLAG='T'")));
    EXPECT_EQ(m_model.masterText(QStringLiteral("ZY")), QStringLiteral("期初会计科目余额"));
    // The four leading blanks indent the name by one level below its parent.
    EXPECT_EQ(m_model.lines().value(row(QStringLiteral("1002,100201")), QStringLiteral("KMMC")).toString(),
              QStringLiteral("    工商银行"));
    // A parent comes directly before its sub-accounts, and the next account follows after them.
    EXPECT_LT(row(QStringLiteral("1002")), row(QStringLiteral("1002,100201")));
    EXPECT_LT(row(QStringLiteral("1002,100201")), row(QStringLiteral("1009")));
    // Lines come only from the document itself.
    EXPECT_EQ(m_model.appendLine(), -1);
}

TEST_P(OpeningAccountsTest, TypedLeafAmountsRollUpToTheAccountClass)
{
    ASSERT_TRUE(type("1002,100201", "NC_JF", QStringLiteral("1000")));
    EXPECT_EQ(amount("1002,100201", "YE_JF"), 1000);
    // The amount reaches each ancestor, from account 1002 up to class 1.
    for (const char* parent : {"1002", "1"}) {
        SCOPED_TRACE(parent);
        EXPECT_EQ(amount(parent, "NC_JF"), 1000);
        EXPECT_EQ(amount(parent, "YE_JF"), 1000);
    }
    // On the debit side the balance is opening plus debits less credits: 1000 - 300 = 700. With
    // 1500 it would be -500, so the debit column goes blank and the credit column shows 500, in
    // the parents as well.
    ASSERT_TRUE(type("1002,100201", "LJ_DF", QStringLiteral("300")));
    EXPECT_EQ(amount("1002,100201", "YE_JF"), 700);
    EXPECT_EQ(amount("1002", "LJ_DF"), 300);
    ASSERT_TRUE(type("1002,100201", "LJ_DF", QStringLiteral("1500")));
    EXPECT_EQ(amount("1002,100201", "YE_JF"), -1);
    EXPECT_EQ(amount("1002,100201", "YE_DF"), 500);
    EXPECT_EQ(amount("1", "YE_DF"), 500);

    ASSERT_TRUE(type("2101", "NC_DF", QStringLiteral("200")));
    ASSERT_TRUE(type("2101", "LJ_JF", QStringLiteral("50")));
    // The mirror image for a credit balance: 200 - 50 = 150.
    EXPECT_EQ(amount("2101", "YE_DF"), 150);
    EXPECT_EQ(amount("2", "YE_DF"), 150);

    // Text typed into the grid takes the same way.
    prompter.expectMessage(kNotice, QStringLiteral("非末级科目，不能直接填写数字！"));
    // An account with sub-accounts holds nothing but their sum, so the typed 5 is refused and the
    // 1000 stays.
    m_model.setLineText(row(QStringLiteral("1002")), QStringLiteral("NC_JF"), QStringLiteral("5"));
    EXPECT_EQ(amount("1002", "NC_JF"), 1000);

    // A typed 0 is stored as blank, and a parent whose share comes to nothing goes blank with it.
    ASSERT_TRUE(type("1002,100201", "NC_JF", QStringLiteral("0")));
    EXPECT_EQ(amount("1002,100201", "NC_JF"), -1);
    EXPECT_EQ(amount("1002", "NC_JF"), -1);
    EXPECT_EQ(amount("1", "NC_JF"), -1);

    // A deleted line takes its share out of its parents.
    ASSERT_TRUE(m_model.deleteLine(row(QStringLiteral("2101"))));
    // 2101 was the only account of class 2 with amounts, so nothing remains there to add up.
    EXPECT_EQ(amount("2", "NC_DF"), -1);
    EXPECT_EQ(amount("2", "LJ_JF"), -1);
    EXPECT_EQ(amount("2", "YE_DF"), -1);
}

TEST_P(OpeningAccountsTest, TrialBalanceTellsWhetherAssetsEqualLiabilitiesAndEquity)
{
    struct Case
    {
        const char* assets;
        const char* assetsText;
        const char* differenceText;
        QString message;
    };
    // Assets are compared with 600 + 400 = 1000. An exact match gives a blank difference, and one
    // hundredth more is already reported as unbalanced, so there is no tolerance at that size.
    const Case cases[] = {
        {"1000", "1000.00", "", QStringLiteral("恭喜您，期初会计科目余额平衡！")},
        {"1000.01", "1000.01", "0.01", QStringLiteral("期初会计科目余额不平,请认真核对！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assets);
        // Both cases type into the same document. Typing replaces the former amount, so the second
        // case has assets of 1000.01 and not the sum of the two.
        ASSERT_TRUE(type("1001", "NC_JF", QString::fromLatin1(c.assets)));
        ASSERT_TRUE(type("2101", "NC_DF", QStringLiteral("600")));
        ASSERT_TRUE(type("3101", "NC_DF", QStringLiteral("400")));
        const inventory::TrialBalance balance = m_model.trialBalance();
        EXPECT_EQ(inventory::TrialBalance::text(balance.assets), QString::fromLatin1(c.assetsText));
        EXPECT_EQ(inventory::TrialBalance::text(balance.liabilities), QStringLiteral("600.00"));
        EXPECT_EQ(inventory::TrialBalance::text(balance.equity), QStringLiteral("400.00"));
        EXPECT_EQ(inventory::TrialBalance::text(balance.difference()), QString::fromLatin1(c.differenceText));
        prompter.expectMessage(kNotice, c.message);
        m_model.showTrialBalance();
    }
}

TEST_P(OpeningAccountsTest, ApprovingAnUnbalancedDocumentAsksFirst)
{
    ASSERT_TRUE(type("1001", "NC_JF", QStringLiteral("1000")));
    prompter.expectQuestion(kNotice, QStringLiteral("期初余额不平,您确信要审核通过吗?"), Answer::No);
    m_model.approve();
    EXPECT_FALSE(m_model.isApproved());
    // The question comes before the save: after a No, not even the header has been written.
    EXPECT_EQ(number(QStringLiteral("select count(*) from QCKMD_ZB")), 0);

    prompter.expectQuestion(kNotice, QStringLiteral("期初余额不平,您确信要审核通过吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    m_model.approve();
    EXPECT_TRUE(m_model.isApproved());
    EXPECT_EQ(text(QStringLiteral("select SH from QCKMD_ZB")), QStringLiteral("T"));
    // The rolled-up class line is stored like the leaf accounts, so the document can be read
    // without adding up again.
    EXPECT_EQ(number(QStringLiteral("select NC_JF from QCKMD_MX where KMID='1'")), 1000);
    // Approval marks the document only: the chart of accounts stays as it was.
    EXPECT_EQ(number(QStringLiteral("select NC_JF from BM_KM where ID='1001'")), 0);

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    m_model.unapprove();
    EXPECT_EQ(text(QStringLiteral("select SH from QCKMD_ZB")), QStringLiteral("F"));
}

TEST_P(OpeningAccountsTest, FetchPutsOpeningItemsOnPartnerSubAccounts)
{
    // Switches on sub-accounts by partner for receivables. The document is already open by now, so
    // the setting counts when the fetch runs, not when the document is created.
    db().exec(QStringLiteral("update BM_KM set FZ_DW='T' where ID='1131'"));
    // W1 and W2 add up to 500. W3 is not approved and W4 is a payable, so neither may show up in
    // the receivables.
    storeApprovedItem(QStringLiteral("W1"), QStringLiteral("C01"), kReceivable, 300);
    storeApprovedItem(QStringLiteral("W2"), QStringLiteral("C01"), kReceivable, 200);
    storeApprovedItem(QStringLiteral("W3"), QStringLiteral("C01"), kReceivable, 999, "F");
    storeApprovedItem(QStringLiteral("W4"), QStringLiteral("C01"), kPayable, 77);

    // The caption is empty until the current line is an account that has something to fetch.
    EXPECT_EQ(m_model.fetchCaption(), QString());
    m_model.locateAccount(QStringLiteral("1131"));
    EXPECT_EQ(m_model.fetchCaption(), QStringLiteral("从[期初往来余额单]中提取期初[应收账款]"));
    const int lines = m_model.lines().rowCount();
    m_model.fetch();
    // Two items of one partner give a single new line, because they are summed before they are
    // placed.
    ASSERT_EQ(m_model.lines().rowCount(), lines + 1);
    // The sub-account's code is the parent's code followed by the partner's: 1131 and C01 make
    // 1131C01.
    const int sub = row(QStringLiteral("1131,1131C01"));
    ASSERT_GE(sub, 0);
    const foundation::DataSet& set = m_model.lines();
    EXPECT_EQ(set.value(sub, QStringLiteral("KMBM")).toString(), QStringLiteral("1131C01"));
    EXPECT_EQ(set.value(sub, QStringLiteral("KMMC")).toString(), QStringLiteral("    王府井百货"));
    EXPECT_EQ(set.value(sub, QStringLiteral("FL")).toString(), QStringLiteral("1131"));
    EXPECT_EQ(set.value(sub, QStringLiteral("DWBM")).toString(), QStringLiteral("C01"));
    EXPECT_EQ(amount("1131,1131C01", "NC_JF"), 500);
    EXPECT_EQ(amount("1131,1131C01", "YE_JF"), 500);
    EXPECT_EQ(amount("1131", "NC_JF"), 500);
    EXPECT_EQ(amount("1", "NC_JF"), 500);
    // The fetch inserts its line right below the parent and leaves the parent as the current line,
    // so it can be run again at once.
    EXPECT_EQ(m_model.currentLine(), row(QStringLiteral("1131")));
    EXPECT_EQ(sub, row(QStringLiteral("1131")) + 1);

    // Fetching again takes the total as it stands then.
    db().exec(QStringLiteral("update QCWLD_MX set WJS=100 where ID='W1'"));
    m_model.fetch();
    EXPECT_EQ(m_model.lines().rowCount(), lines + 1);
    EXPECT_EQ(amount("1131,1131C01", "NC_JF"), 300);
    EXPECT_EQ(amount("1", "NC_JF"), 300);

    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    m_model.saveDocument();
    EXPECT_EQ(number(QStringLiteral("select NC_JF from QCKMD_MX where KMID='1131,1131C01'")), 300);
}

TEST_P(OpeningAccountsTest, FetchOfStockValuesAndOfAccountsWithoutSubAccounts)
{
    db().exec(QStringLiteral("update BM_KM set FZ_CK='T' where ID='1243'"));
    // The value is taken from the header total of approved documents, so K1 counts with 800 and
    // the unapproved K2 does not.
    db().exec(QStringLiteral("insert into QCKCD_ZB (ID,CKBM,CKMC,ZJE,SH) values ('K1','01','总仓',800,'T'),"
                             "('K2','01','总仓',50,'F')"));
    m_model.locateAccount(QStringLiteral("1243"));
    EXPECT_EQ(m_model.fetchCaption(), QStringLiteral("从[期初商品库存单]中提取期初[库存商品]"));
    m_model.fetch();
    // The path is built as for partners, with the warehouse code 01 after 1243.
    EXPECT_EQ(amount("1243,124301", "NC_JF"), 800);
    EXPECT_EQ(m_model.lines().value(row(QStringLiteral("1243,124301")), QStringLiteral("CKBM")).toString(), kMain);
    EXPECT_EQ(amount("1243", "NC_JF"), 800);

    // Payables kept without auxiliary accounts by partner: nothing to put them on.
    storeApprovedItem(QStringLiteral("W1"), QStringLiteral("S01"), kPayable, 250);
    const int lines = m_model.lines().rowCount();
    // Account 2121 has a role but no sub-accounts by partner. The fetch then adds no line and does
    // not fall back to writing the 250 on the account itself.
    m_model.locateAccount(QStringLiteral("2121"));
    m_model.fetch();
    EXPECT_EQ(m_model.lines().rowCount(), lines);
    EXPECT_EQ(amount("2121", "NC_DF"), -1);
}

TEST_P(OpeningAccountsTest, QuickLocateTreeFindsAndAddsAccounts)
{
    // A disabled account is left out of new documents, so the document opened in SetUp, which
    // still has it, is replaced by a new one.
    db().exec(QStringLiteral("update BM_KM set QY_FLAG='F' where ID='1009'"));
    m_model.newDocument();
    ASSERT_LT(row(QStringLiteral("1009")), 0);
    // Locating an account that the document lacks adds its line, in path order rather than at the
    // end, and makes it current. One that is already there is just moved to.
    m_model.locateAccount(QStringLiteral("1009"));
    const int added = row(QStringLiteral("1009"));
    ASSERT_GE(added, 0);
    EXPECT_EQ(m_model.currentLine(), added);
    EXPECT_EQ(added, row(QStringLiteral("1002,100201")) + 1);

    m_model.locateAccount(QStringLiteral("2101"));
    EXPECT_EQ(m_model.currentLine(), row(QStringLiteral("2101")));
    // Each node pairs the path, which identifies the account, with a label of code and name.
    EXPECT_EQ(m_model.childAccounts(QStringLiteral("1002")),
              (QList<inventory::AccountNode>{{QStringLiteral("1002,100201"), QStringLiteral("100201.工商银行")}}));
}

// ------------------------------------------------------------------------------------------------
// All three

TEST_P(OpeningDocumentsTest, ApprovalSavesFirstAndAsksForTheRightAfterwards)
{
    struct Case
    {
        const char* code;
        // The three models are handled through their common base, so each case brings a factory
        // and a way to fill the smallest document that can be saved.
        std::function<std::unique_ptr<OpeningDocumentModel>()> make;
        std::function<void(OpeningDocumentModel&)> fill;
    };
    const Case cases[] = {
        {"QCKCD", [] { return std::make_unique<OpeningStockModel>(); },
         [](OpeningDocumentModel& m) { m.FillSP(kWater, LookUpMode::ByCode); }},
        {"QCWLD", [] { return std::make_unique<OpeningPartnerBalancesModel>(); },
         [](OpeningDocumentModel& m) {
             // The cast is valid because this case's own factory makes that type. The account
             // balances need no filling, as a new document already has its lines, and without
             // amounts the balance question does not arise.
             static_cast<OpeningPartnerBalancesModel&>(m).SQL_MXDWBMSetText(0, QStringLiteral("C01"));
         }},
        {"QCKMD", [] { return std::make_unique<OpeningAccountBalancesModel>(); }, [](OpeningDocumentModel&) {}},
    };
    context().loginName = QStringLiteral("liming");
    context().warehouseScope = QStringLiteral("'01'");
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        SCOPED_TRACE(c.code);
        // Produces a quoted list such as 'QCKCD1','QCKCD2'. These are enough to create and save
        // the document, but not to approve it.
        context().documentRights = u'\'' + code + QStringLiteral("1','") + code + QStringLiteral("2'");
        std::unique_ptr<OpeningDocumentModel> model = c.make();
        model->FormCreate();
        model->newDocument();
        ASSERT_TRUE(model->isOpen());
        c.fill(*model);
        prompter.expectMessage(
            kNotice, QStringLiteral("对不起，您没有该单据的[审核权]！\n\n请在[系统维护->权限设置->单据]中设置！"));
        model->approve();
        EXPECT_FALSE(model->isApproved());
        // Finding the row at all proves that the save went through before the right was refused,
        // and F that the approval did not. The table name is built from the document code, the
        // number is bound.
        EXPECT_EQ(text(QStringLiteral("select SH from %1_ZB where ID=:id").arg(code), {{"id", model->currentNumber()}}),
                  QStringLiteral("F"));
    }
}

// Each suite needs its own instantiation. Deriving from the first fixture does not make the second
// suite inherit its tests or its parameters.
INSTANTIATE_TEST_SUITE_P(Engines, OpeningDocumentsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);
INSTANTIATE_TEST_SUITE_P(Engines, OpeningAccountsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
