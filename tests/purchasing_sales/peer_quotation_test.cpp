// The peer quotation on both engines, through its headless model: a new quotation's defaults and
// checks; the peer step; the whole-document discount of hot key 409; the tax rate of new lines; the
// price history; lines copied from an earlier quotation; approval that only marks it; delete; and
// the replenishment request the window remembers.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/peer_quotation.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>

using foundation::DbKind;
using purchasing_sales::PeerQuotationModel;
using testing_support::DocumentFixture;
using testing_support::fillLine;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kPeer = QStringLiteral("S01");

// Messages, questions and picker choices are scripted: a test queues what it expects first and
// then makes the call that raises it. TearDown checks the scripts, so an expectation belongs
// directly before its call.
class PeerQuotationTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // With no default rate a new line's RT stays null, so amounts equal quantity times price
        // until a test types a rate.
        module().context().defaultTaxRate = 0;
        module().context().defaultSupplier = kPeer;
        addSupplierAndProducts(kPeer);
        // A second partner, so that the peer step has two matches for one typed text and the price
        // history has another peer to keep apart.
        addSupplier(QStringLiteral("S02"), QStringLiteral("东方商贸"));
        // Runs after the context and the base data are in place, so the model starts from the
        // settings the tests count on.
        m_model.FormCreate();
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    void addLine(const QString& product, double quantity) { fillLine(m_model, product, quantity); }

    /// A stored quotation with one line.
    void addQuotation(const QString& id, const QString& peer, const QDate& day, const QString& product, double price,
                      bool approved = true)
    {
        // The quotation is written past the model, which lets a test choose number, date and
        // approval freely.
        db().exec(QStringLiteral("insert into BJD_ZB (ID,RQ,DWBM,CKBM,SH) values (:id,:rq,:dw,'01',:sh)"),
                  {{"id", id},
                   {"rq", QDateTime(day, QTime(0, 0))},
                   {"dw", peer},
                   {"sh", QString::fromLatin1(approved ? "T" : "F")}});
        // The amount 9.99 deliberately disagrees with quantity times price: at 3.33 it would be
        // 6.66. A copied line can therefore be told from a recomputed one.
        db().exec(QStringLiteral("insert into BJD_MX (ID,XH,SPBM,SPMC,SL,YJ,ZK,DJ,JE,RT,SE,HJ,BZ) "
                                 "values (:id,1,:sp,'样品',2,:yj,100,:dj,9.99,0,0,9.99,'含运费')"),
                  {{"id", id}, {"sp", product}, {"yj", price}, {"dj", price}});
    }

    QString stored(const char* column, const QString& id)
    {
        // The column name is spliced in, since it cannot be bound; pass literals only.
        return text(QStringLiteral("select %1 from BJD_ZB where ID=:id").arg(QLatin1String(column)), {{"id", id}});
    }

    PeerQuotationModel m_model;
};

TEST_P(PeerQuotationTest, NewQuotationStartsWithTheDefaultSupplierAndIsChecked)
{
    m_model.newDocument();
    // The number exists before the first save, and the stored row is later looked up by it.
    const QString id = m_model.currentNumber();
    EXPECT_EQ(m_model.masterText(QStringLiteral("DWBM")), kPeer);
    EXPECT_EQ(m_model.masterText(QStringLiteral("JBRBM")), QStringLiteral("0000"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("CKBM")), QStringLiteral("01"));
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZDZK")), 100);

    addLine(QStringLiteral("P01"), 10);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 5);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("ZK")), 100);
    // 10 × 5 = 50, with no discount and no tax.
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZHJ")), 50);

    // The master's checks, in their order, each with the field emptied.
    const struct
    {
        const char* field;
        const char* message;
    } checks[] = {
        {"DWBM", "还没有填写[客户]呢！"}, {"CKBM", "还没有填写[仓库]呢！"}, {"JBRBM", "还没有填写[经办人]呢！"}};
    for (const auto& c : checks) {
        SCOPED_TRACE(c.field);
        const QString field = QString::fromLatin1(c.field);
        // The value is put back after each check. Otherwise the next save would stop at the field
        // emptied before and show the wrong message.
        const QVariant kept = m_model.master().value(0, field);
        // Written straight into the data set, so that just this one field changes and no step of
        // the model fills in or clears others.
        m_model.master().setValue(0, field, QString());
        prompter.expectMessage(kNotice, QString::fromUtf8(c.message));
        EXPECT_FALSE(m_model.Save(false));
        m_model.master().setValue(0, field, kept);
    }
    // The line is checked once the master is complete. Both 0 and a negative quantity are refused,
    // with the same message.
    for (const char* quantity : {"0", "-2"}) {
        SCOPED_TRACE(quantity);
        m_model.setLineText(0, QStringLiteral("SL"), QString::fromLatin1(quantity));
        prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
        EXPECT_FALSE(m_model.Save(false));
    }
    m_model.setLineText(0, QStringLiteral("SL"), QStringLiteral("10"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(m_model.Save(false));
    // The summary is made up by the save: the kind of document and, in brackets, the product name
    // of the line.
    EXPECT_EQ(stored("ZY", id), QStringLiteral("同行报价[矿泉水]"));
    EXPECT_EQ(number(QStringLiteral("select ZHJ from BJD_ZB where ID=:id"), {{"id", id}}), 50);
    EXPECT_EQ(number(QStringLiteral("select SL from BJD_MX where ID=:id"), {{"id", id}}), 10);
}

TEST_P(PeerQuotationTest, PeerStep)
{
    // S02 gets its own handler 0007 and is disabled, so the step below shows both that the handler
    // follows the partner and that a disabled partner can still be chosen.
    db().exec(QStringLiteral("update BM_WLDW set LLR='0007',QY_FLAG='F' where BM='S02'"));
    m_model.newDocument();

    // Typed: code or pinyin initials, disabled partners included; two matches go to the list.
    pickers.expectPartnerFromList({QStringLiteral("S01"), QStringLiteral("S02")}, 1);
    // S0 fits S01 and S02, so the list opens with both, and the scripted index 1 picks S02. The
    // second argument tells typed text (true) from a code handed over by a picker (false).
    m_model.PartnerStep(QStringLiteral("S0"), true);
    EXPECT_EQ(m_model.masterText(QStringLiteral("DWBM")), QStringLiteral("S02"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("DWMC")), QStringLiteral("东方商贸"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("JBRBM")), QStringLiteral("0007"));

    // An unknown code from a picker changes nothing; typed, it empties the peer.
    m_model.PartnerStep(QStringLiteral("X99"), false);
    EXPECT_EQ(m_model.masterText(QStringLiteral("DWBM")), QStringLiteral("S02"));
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的客户！"));
    // Emptying the peer also clears its name and sets the handler back to 0000, the one a new
    // quotation starts with, so nothing of S02 stays behind.
    m_model.PartnerStep(QStringLiteral("X99"), true);
    EXPECT_TRUE(m_model.masterText(QStringLiteral("DWBM")).isEmpty());
    EXPECT_TRUE(m_model.masterText(QStringLiteral("DWMC")).isEmpty());
    EXPECT_EQ(m_model.masterText(QStringLiteral("JBRBM")), QStringLiteral("0000"));
}

TEST_P(PeerQuotationTest, WholeDiscountRepricesTheLinesAndTheNextOnes)
{
    m_model.newDocument();
    addLine(QStringLiteral("P01"), 2);
    // The hot key asks for the discount in an input box, so the answer must be scripted before the
    // action runs.
    prompter.expectInput(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), QStringLiteral("90"));
    EXPECT_TRUE(m_model.runHotKeyAction(409));
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZDZK")), 90);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("ZK")), 90);
    // The list price YJ stays at 5 and the price follows from it: 5 × 90 % = 4.5, and 2 × 4.5 = 9
    // for the document.
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("YJ")), 5);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 4.5);
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZJE")), 9);
    addLine(QStringLiteral("P02"), 1);
    // The 90 is kept in the master, from where a line added later takes it as its ZK; the DJ
    // expected for that line is the product's 2.5.
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("ZK")), 90);
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("DJ")), 2.5);
}

TEST_P(PeerQuotationTest, TypedTaxRateIsTakenByNewLines)
{
    m_model.newDocument();
    addLine(QStringLiteral("P01"), 1);
    // Null rather than 0: with a default rate of 0 the line carries no rate.
    EXPECT_TRUE(m_model.lines().value(0, QStringLiteral("RT")).isNull());
    m_model.setLineText(0, QStringLiteral("RT"), QStringLiteral("10"));
    // Typing a rate into one line also makes it the rate for lines added later. The prices with
    // tax are 5 × 1.1 = 5.5 and 2.5 × 1.1 = 2.75.
    EXPECT_EQ(m_model.newLineTaxRate(), 10);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ_HS")), 5.5);
    addLine(QStringLiteral("P02"), 1);
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("RT")), 10);
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("DJ_HS")), 2.75);
}

TEST_P(PeerQuotationTest, PriceHistoryOfThePeerIsCheapestFirst)
{
    addQuotation(QStringLiteral("Q1"), kPeer, QDate(2026, 12, 1), QStringLiteral("P01"), 5);
    // Not approved, yet expected in the history. It shares its price of 4.8 with Q3, so the two
    // also show how ties are sorted.
    addQuotation(QStringLiteral("Q2"), kPeer, QDate(2026, 12, 3), QStringLiteral("P01"), 4.8, false);
    addQuotation(QStringLiteral("Q3"), kPeer, QDate(2026, 12, 5), QStringLiteral("P01"), 4.8);
    // Q4 belongs to another peer and Q5 to another product. Both cost 1, so either would come
    // first if a condition were lost.
    addQuotation(QStringLiteral("Q4"), QStringLiteral("S02"), QDate(2026, 12, 6), QStringLiteral("P01"), 1);
    addQuotation(QStringLiteral("Q5"), kPeer, QDate(2026, 12, 7), QStringLiteral("P02"), 1);
    m_model.newDocument();
    addLine(QStringLiteral("P01"), 1);
    foundation::DataSet& history = m_model.priceHistory();
    ASSERT_EQ(history.rowCount(), 3);
    // Lowest price first, and for equal prices the later date first: Q3 of 5 December, then Q2 of
    // the 3rd, then Q1 at 5.
    const char* expected[] = {"Q3", "Q2", "Q1"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(history.value(row, QStringLiteral("ID")).toString(), QLatin1String(expected[row]));

    // Another peer shows its own; a line without a product shows none.
    m_model.PartnerStep(QStringLiteral("S02"), false);
    ASSERT_EQ(m_model.priceHistory().rowCount(), 1);
    EXPECT_EQ(m_model.priceHistory().value(0, QStringLiteral("ID")).toString(), QStringLiteral("Q4"));
    // The history follows the current line, so the appended line has to be made current before its
    // empty history can be seen.
    m_model.setCurrentLine(m_model.appendLine());
    EXPECT_EQ(m_model.priceHistory().rowCount(), 0);
}

TEST_P(PeerQuotationTest, ReferenceCopiesTheLinesAsTheyAre)
{
    addQuotation(QStringLiteral("Q1"), kPeer, QDate(2026, 12, 1), QStringLiteral("P02"), 3.33);
    m_model.newDocument();
    addLine(QStringLiteral("P01"), 1);

    const QVariant warehouse = m_model.master().value(0, QStringLiteral("CKBM"));
    m_model.master().setValue(0, QStringLiteral("CKBM"), QString());
    // No picker is scripted for this call, so the warehouse must be checked before the picker
    // would open.
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[仓库]！"));
    m_model.copyFromQuotation();
    m_model.master().setValue(0, QStringLiteral("CKBM"), warehouse);

    // The picker is expected to be limited to the quotation's own peer.
    pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("BJD_ZB"), kPeer,
                                 QStringLiteral("Q1"));
    m_model.copyFromQuotation();
    // One line typed and one copied; the refused attempt before added nothing.
    ASSERT_EQ(m_model.lines().rowCount(), 2);
    // Appended after the lines present, amounts not recomputed from quantity and price.
    EXPECT_EQ(m_model.lines().value(1, QStringLiteral("SPBM")).toString(), QStringLiteral("P02"));
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("DJ")), 3.33);
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("JE")), 9.99);
    EXPECT_EQ(m_model.lines().value(1, QStringLiteral("BZ")).toString(), QStringLiteral("含运费"));
    // 5 + 9.99 = 14.99. A recomputed line would give 5 + 6.66 = 11.66.
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZJE")), 14.99);
    // Copying appends but leaves the current line where it was.
    EXPECT_EQ(m_model.currentLine(), 0);
}

TEST_P(PeerQuotationTest, ApprovalOnlyMarksTheQuotation)
{
    m_model.newDocument();
    const QString id = m_model.currentNumber();
    addLine(QStringLiteral("P01"), 3);
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    // Approved without a save before it: approval stores the document itself, and with the
    // approval message alone, not the one for saving.
    m_model.approve();
    EXPECT_EQ(stored("SH", id), QStringLiteral("T"));
    EXPECT_EQ(stored("SHR", id), QStringLiteral("系统管理员"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from KC_KCDTB")), 0);
    // The refusal comes before the question whether to delete, as no question is scripted here.
    prompter.expectMessage(kNotice, QStringLiteral("该单已审核通过，不能删除！"));
    m_model.deleteDocument();

    // Un-approval needs only its right.
    foundation::OperatorContext& c = module().context();
    c.loginName = QStringLiteral("liming");
    // This list lets the operator take an approval back but not give one, which the last part of
    // the test depends on.
    c.documentRights = QStringLiteral("'BJD1','BJD2','BJD7'");
    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    m_model.unapprove();
    EXPECT_EQ(stored("SH", id), QStringLiteral("F"));

    // Without the approval right the edited quotation is still saved first.
    m_model.setLineText(0, QStringLiteral("SL"), QStringLiteral("4"));
    prompter.expectMessage(
        kNotice, QStringLiteral("对不起，您没有该单据的[审核权]！\n\n请在[系统维护->权限设置->单据]中设置！"));
    m_model.approve();
    // The quantity 4 is stored although the approval was refused, so the order of steps is save
    // first, then ask for the right.
    EXPECT_EQ(number(QStringLiteral("select SL from BJD_MX where ID=:id"), {{"id", id}}), 4);
    EXPECT_EQ(stored("SH", id), QStringLiteral("F"));
}

TEST_P(PeerQuotationTest, DeleteRemovesOnlyTheQuotation)
{
    m_model.newDocument();
    const QString id = m_model.currentNumber();
    addLine(QStringLiteral("P01"), 1);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(m_model.Save(false));
    // A document of another kind under the very same number. Deleting must stay within the BJD
    // tables and not go by the number alone.
    db().exec(QStringLiteral("insert into XDD_ZB (ID,SH) values (:id,'F')"), {{"id", id}});
    db().exec(QStringLiteral("insert into XDD_MX (ID,XH,SPBM,SL) values (:id,1,'P01',1)"), {{"id", id}});
    // Answered with yes; the question comes before the deletion and the success message after it.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要删除该单吗?"), foundation::Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("删除成功！"));
    m_model.deleteDocument();
    EXPECT_EQ(number(QStringLiteral("select count(*) from BJD_ZB where ID=:id"), {{"id", id}}), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from BJD_MX where ID=:id"), {{"id", id}}), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from XDD_MX where ID=:id"), {{"id", id}}), 1);
}

TEST_P(PeerQuotationTest, ReplenishmentRequestNumberIsRemembered)
{
    // Nothing is remembered at first, and this is read as an empty text. The accessors are static,
    // so no quotation has to be open.
    EXPECT_TRUE(PeerQuotationModel::lastReplenishmentRequest().isEmpty());
    PeerQuotationModel::setLastReplenishmentRequest(QStringLiteral("2612170000100003"));
    // A second reader of the same path sees what is in the file itself, so the number must be
    // written out at once and not merely held in memory by the default settings.
    foundation::IniFile reread;
    reread.load(foundation::defaultIni().path());
    EXPECT_EQ(reread.readString(QStringLiteral("BJD"), QStringLiteral("ID_BHD")), QStringLiteral("2612170000100003"));
    EXPECT_EQ(PeerQuotationModel::lastReplenishmentRequest(), QStringLiteral("2612170000100003"));
}

// Runs each test above on both engines, named by engine.
INSTANTIATE_TEST_SUITE_P(Engines, PeerQuotationTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
