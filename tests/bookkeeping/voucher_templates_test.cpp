// The template manager on both engines, through its headless rules: template codes, lines without an
// account left out at the save, the deletion of a template with its lines, and which templates the
// voucher window lists.

#include "bookkeeping/voucher.h"
#include "bookkeeping/voucher_templates.h"
#include "foundation/pickers/account_picker.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>

using bookkeeping::VoucherTemplates;
using foundation::Answer;
using foundation::DbKind;
using testing_support::DocumentFixture;

namespace {

// Drives the VoucherTemplates model in memory and checks what reaches BM_PZMB, the templates, and
// JZPZ_MB, their lines, both tied together by the code in BM. A test opens a model, edits the
// template list or the current template's lines, and reads the tables back after save(). Where a
// test needs stored templates, it writes them straight to the tables before open(), which loads
// them. Messages, questions and picker answers are scripted ahead of the call that asks for them,
// and the scripts are verified at teardown.
const QString kNotice = QStringLiteral("提示：");

class VoucherTemplatesTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override { setUpAccountSetOrSkip(GetParam()); }
    void TearDown() override { verifyScriptsAndTearDown(); }

    // Bypasses the model: one template whose name doubles as its summary, with a single line of 10
    // on the debit of 1001. The tests below rely on that count of one line.
    void storeTemplate(const char* code, const char* name, const char* enabled)
    {
        insertRow(QStringLiteral("BM_PZMB"), {{"BM", QString::fromLatin1(code)},
                                              {"MC", QString::fromUtf8(name)},
                                              {"ZY", QString::fromUtf8(name)},
                                              {"QY_FLAG", QString::fromLatin1(enabled)}});
        insertRow(QStringLiteral("JZPZ_MB"), {{"BM", QString::fromLatin1(code)},
                                              {"XH", 1},
                                              {"KM1BM", QStringLiteral("1001")},
                                              {"KMBM", QStringLiteral("1001")},
                                              {"KMQC", QStringLiteral("现金")},
                                              {"JFJE", 10},
                                              {"DFJE", 0}});
    }
    int count(const QString& sql) { return static_cast<int>(number(sql)); }
};

// With nothing stored the first code is 01. With 07 stored the next is 08, and then 09, because
// the unsaved 08 in the list counts too.
TEST_P(VoucherTemplatesTest, ANewTemplateIsCodedAfterTheLastOneListedOrStored)
{
    VoucherTemplates first;
    ASSERT_TRUE(first.open());
    const int row = first.addTemplate();
    ASSERT_EQ(row, 0);
    EXPECT_EQ(first.templates().value(row, QStringLiteral("BM")).toString(), QStringLiteral("01"));
    EXPECT_EQ(first.templates().value(row, QStringLiteral("QY_FLAG")).toString(), QStringLiteral("T"));

    // The model above was not saved, so its 01 is not in the table and 07 is the one stored code.
    storeTemplate("07", "收款", "T");
    VoucherTemplates templates;
    ASSERT_TRUE(templates.open());
    // The stored 07 is row 0, so the two templates added here are rows 1 and 2; row 2 is the one
    // recoded below.
    EXPECT_EQ(templates.templates().value(templates.addTemplate(), QStringLiteral("BM")).toString(),
              QStringLiteral("08"));
    EXPECT_EQ(templates.templates().value(templates.addTemplate(), QStringLiteral("BM")).toString(),
              QStringLiteral("09"));
    // A stored code is refused, an empty one leaves the code as it was.
    prompter.expectMessage(kNotice, QStringLiteral("该编码已存在!"));
    EXPECT_FALSE(templates.setTemplateCode(2, QStringLiteral("07")));
    // The one scripted message belongs to the call above; the empty code is turned down without a
    // message.
    EXPECT_FALSE(templates.setTemplateCode(2, QString()));
    EXPECT_EQ(templates.templates().value(2, QStringLiteral("BM")).toString(), QStringLiteral("09"));
}

TEST_P(VoucherTemplatesTest, SavingNumbersTheLinesAndLeavesOutThoseWithoutAnAccount)
{
    VoucherTemplates templates;
    ASSERT_TRUE(templates.open());
    const int row = templates.addTemplate();
    templates.setTemplateValue(row, QStringLiteral("MC"), QStringLiteral("提现"));
    templates.setTemplateSummary(row, QStringLiteral("提取现金"));
    const int cash = templates.appendLine();
    templates.setLineAccountCode(cash, QStringLiteral("1001"));
    templates.setLineAmountText(cash, QStringLiteral("JFJE"), QStringLiteral("200"));
    templates.appendLine(); // never given an account
    const int bank = templates.appendLine();
    // The first member is the account's path from the top title down. Its last code, 510101, is
    // the one the line is booked on.
    foundation::ChosenAccount account{QStringLiteral("5101,510101"), QStringLiteral("主营业务收入 - 商品销售收入"),
                                      QStringLiteral("DW")};
    pickers.expectAccount(QStringLiteral("1"), account);
    // The chosen title has the item kind DW, yet no item picker is scripted: a template line takes
    // the title itself.
    templates.chooseLineAccount(bank);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(templates.save());

    EXPECT_EQ(text(QStringLiteral("select ZY from BM_PZMB where BM='01'")), QStringLiteral("提取现金"));
    // Three lines were appended and two are stored. XH closes the gap, so the bank line, third in
    // the list, is stored as 2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from JZPZ_MB where BM='01'")), 2);
    EXPECT_EQ(text(QStringLiteral("select KMQC from JZPZ_MB where BM='01' and XH=1")), QStringLiteral("现金"));
    EXPECT_EQ(text(QStringLiteral("select KM2BM from JZPZ_MB where BM='01' and XH=2")), QStringLiteral("510101"));
    EXPECT_EQ(text(QStringLiteral("select KMBM from JZPZ_MB where BM='01' and XH=2")), QStringLiteral("510101"));
    EXPECT_EQ(number(QStringLiteral("select JFJE from JZPZ_MB where BM='01' and XH=1")), 200);

    // A template row needs its code.
    const int uncoded = templates.addTemplate();
    // Written straight into the table, since setTemplateCode refuses an empty code.
    templates.templates().setValue(uncoded, QStringLiteral("BM"), QString());
    prompter.expectMessage(kNotice, QStringLiteral("当前行[编码]还没有填呢！"));
    EXPECT_FALSE(templates.save());
    // The refused save leaves the template without a code as the current one, where the user can
    // fill it in.
    EXPECT_EQ(templates.currentTemplate(), uncoded);
}

// A deleted template goes with its lines at the next save; the dialog closed without saving keeps
// both, lines included.
TEST_P(VoucherTemplatesTest, ADeletedTemplateGoesWithItsLinesAtTheSave)
{
    storeTemplate("01", "收款", "T");
    storeTemplate("02", "付款", "T");
    // The unsaved pass has to come first: it leaves 01 stored, so the second pass still finds it
    // to delete.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved);
        VoucherTemplates templates;
        ASSERT_TRUE(templates.open());
        prompter.expectQuestion(kNotice, QStringLiteral("您确信要删除当前行模板吗?"), Answer::Yes);
        // Deletes the current template, which after open() is the first one, 01.
        ASSERT_TRUE(templates.deleteTemplate());
        EXPECT_EQ(templates.currentCode(), QStringLiteral("02"));
        // The list now shows the one line of 02, which has become current.
        EXPECT_EQ(templates.lines().rowCount(), 1);
        if (saved) {
            prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
            ASSERT_TRUE(templates.save());
        } else {
            prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                    Answer::Yes);
            // Answering Yes to the question lets the dialog close, and the pending deletion is
            // dropped with it.
            EXPECT_TRUE(templates.mayClose());
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from BM_PZMB where BM='01'")), saved ? 0 : 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from JZPZ_MB where BM='01'")), saved ? 0 : 1);
        // The line of 02 stays in both passes: the deletion is limited to the deleted code.
        EXPECT_EQ(count(QStringLiteral("select count(*) from JZPZ_MB where BM='02'")), 1);
    }
}

// Switching templates drops the line edits of the one left; a disabled template is not listed in the
// voucher window.
TEST_P(VoucherTemplatesTest, SwitchingTemplatesDropsTheLineEditsAndDisabledOnesAreNotListed)
{
    storeTemplate("01", "收款", "T");
    storeTemplate("02", "付款", "T");
    VoucherTemplates templates;
    ASSERT_TRUE(templates.open());
    // Template 01 now has two lines in memory, one of them unsaved.
    templates.appendLine();
    templates.setTemplateValue(0, QStringLiteral("QY_FLAG"), QStringLiteral("F"));
    templates.setCurrentTemplate(1);
    templates.setCurrentTemplate(0);
    // Coming back reloads the stored line, so the appended one is gone.
    EXPECT_EQ(templates.lines().rowCount(), 1);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    // The flag set on the template row survived the switch, unlike the line edit, and is stored
    // here.
    ASSERT_TRUE(templates.save());
    EXPECT_EQ(bookkeeping::enabledTemplates(),
              (QList<bookkeeping::TemplateNode>{{QStringLiteral("02"), QStringLiteral("付款")}}));
}

INSTANTIATE_TEST_SUITE_P(Engines, VoucherTemplatesTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
