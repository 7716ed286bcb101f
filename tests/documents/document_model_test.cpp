// The document pattern's base on both engines, without product lines: a test-only kind over a master
// table of its own builds on DocumentModel alone and goes through new, save, load by number, the
// approval frame with its claim, un-approval and delete.

#include "documents/document_model.h"
#include "foundation/session/operator_context.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DbKind;
using posting::StockDirection;
using testing_support::DocumentFixture;

namespace {

// Here the same title serves both the messages and the deletion question.
const QString kNotice = QStringLiteral("提示：");

/// A document that is its master row: no partner, warehouse, settlement or lines.
class MasterOnlyModel : public documents::DocumentModel
{
public:
    MasterOnlyModel() : DocumentModel(masterOnlyKind()) {}

    static documents::DocumentKind masterOnlyKind()
    {
        documents::DocumentKind kind;
        // The code has to match the master table that the fixture creates, TSD_ZB.
        kind.code = QStringLiteral("TSD");
        kind.caption = QStringLiteral("测试单");
        kind.hasPartner = false;
        kind.hasWarehouse = false;
        kind.hasSettlement = false;
        // Without lines the model's line set has no fields and appendLine() answers -1, as the
        // first test checks.
        kind.hasLines = false;
        return kind;
    }

    /// The directions the frame posted the document in, in order.
    QList<StockDirection> posted;

protected:
    // Must not be reached for a kind without lines. The failure is recorded without stopping the
    // test, so the rest of the approval still runs.
    void postLine(int, StockDirection) override { ADD_FAILURE() << "a document without lines walked a line"; }
    void postDocument(StockDirection direction) override { posted << direction; }
};

// Runs once per database engine. The account set comes from the document fixture and the engine
// from the test parameter.
class MasterOnlyDocumentTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // When this returns false there is no account set to work on, so the table must not be
        // created.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        const foundation::Dialect& d = db().dialect();
        // Column types come from the dialect, so one statement serves both engines. A placeholder
        // used more than once takes the same argument: %4 sizes JBRMC, ZDR and SHR at 20
        // characters, and %6 sizes ZY and BZ at 60.
        db().exec(
            QStringLiteral("create table TSD_ZB (ID %1 primary key, RQ %2, JBRBM %3, JBRMC %4, ZDR %4, SHR %4, "
                           "SH %5, ZY %6, BZ %6, JE %7)")
                .arg(d.columnType(QStringLiteral("varchar"), 16, 0), d.columnType(QStringLiteral("datetime"), 0, 0),
                     d.columnType(QStringLiteral("varchar"), 10, 0), d.columnType(QStringLiteral("varchar"), 20, 0),
                     d.columnType(QStringLiteral("varchar"), 1, 0), d.columnType(QStringLiteral("varchar"), 60, 0),
                     d.columnType(QStringLiteral("numeric"), 12, 2)));
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    QString stored(const char* column, const QString& id)
    {
        // A column name cannot be a bound parameter, so it is put into the text, while the
        // identifier is bound.
        return text(QStringLiteral("select %1 from TSD_ZB where ID=:id").arg(QLatin1String(column)), {{"id", id}});
    }
};

TEST_P(MasterOnlyDocumentTest, NewSaveLoadApproveUnapproveAndDeleteOnTheBaseAlone)
{
    // This model and the one loaded later act as two windows on the same row, each with its own
    // copy in memory.
    MasterOnlyModel entering;
    entering.FormCreate();
    entering.newDocument();
    // The number is already known before the first save.
    const QString id = entering.currentNumber();
    ASSERT_TRUE(entering.isNew());
    EXPECT_EQ(entering.lines().fieldCount(), 0);
    EXPECT_EQ(entering.appendLine(), -1);
    EXPECT_EQ(entering.masterText(QStringLiteral("JBRBM")), module().context().operatorCode);
    entering.setMasterValue(QStringLiteral("JE"), 50.0);
    ASSERT_TRUE(entering.hasUnsavedChanges());
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    entering.saveDocument();
    EXPECT_FALSE(entering.isNew());
    EXPECT_EQ(number(QStringLiteral("select JE from TSD_ZB where ID=:id"), {{"id", id}}), 50);
    EXPECT_EQ(stored("SH", id), QStringLiteral("F"));

    MasterOnlyModel loaded;
    loaded.FormCreate();
    // Typing the number and leaving its box are separate steps, and both are needed to load a
    // document.
    loaded.numberTextChanged(id);
    loaded.leaveNumberBox();
    ASSERT_TRUE(loaded.isOpen());
    EXPECT_FALSE(loaded.isNew());
    EXPECT_EQ(loaded.masterNumber(QStringLiteral("JE")), 50);

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    loaded.approve();
    EXPECT_TRUE(loaded.isApproved());
    EXPECT_EQ(stored("SH", id), QStringLiteral("T"));
    EXPECT_EQ(stored("SHR", id), module().context().operatorName);
    EXPECT_EQ(loaded.posted, QList<StockDirection>{StockDirection::Approve});

    // The first window still shows it unapproved: its claim finds SH taken, and it reloads.
    prompter.expectMessage(kNotice, QStringLiteral("审核通过失败！原因：该单已被其他操作员审核通过！"));
    entering.approve();
    EXPECT_TRUE(entering.isApproved());
    // The claim failed before posting. If this list were filled, the same document would have been
    // posted twice, once by each window.
    EXPECT_TRUE(entering.posted.isEmpty());

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    loaded.unapprove();
    EXPECT_FALSE(loaded.isApproved());
    EXPECT_EQ(stored("SH", id), QStringLiteral("F"));
    // Cancelling posts in the opposite direction, after the approval. The extra parentheses keep
    // the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(loaded.posted, (QList<StockDirection>{StockDirection::Approve, StockDirection::Withdraw}));

    // The question comes first and needs Yes; the success message follows the deletion.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要删除该单吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("删除成功！"));
    loaded.deleteDocument();
    EXPECT_FALSE(loaded.isOpen());
    EXPECT_EQ(number(QStringLiteral("select count(*) from TSD_ZB where ID=:id"), {{"id", id}}), 0);
}

// A number typed by a clerk: a control character is refused in the box, and a new number another
// clerk saved first is told in our words, not the server's.
TEST_P(MasterOnlyDocumentTest, TypedNumbersRefuseControlCharactersAndATakenNumber)
{
    MasterOnlyModel typing;
    typing.FormCreate();
    typing.numberTextChanged(QStringLiteral("T\t0001"));
    // Queued after the text was set: typing the tab raises nothing, and the refusal comes on
    // leaving the box, which also clears the number.
    prompter.expectMessage(kNotice, QStringLiteral("单号中含有控制字符，不能使用！"));
    typing.leaveNumberBox();
    EXPECT_FALSE(typing.isOpen());
    EXPECT_TRUE(typing.currentNumber().isEmpty());

    const QString id = QStringLiteral("T0001");
    MasterOnlyModel first;
    first.FormCreate();
    // Both models must take the number before either saves. Had the first saved earlier, the
    // second would have loaded the stored document instead of starting a new one, and no clash
    // would arise.
    for (MasterOnlyModel* model : {&first, &typing}) {
        model->numberTextChanged(id);
        model->leaveNumberBox();
        ASSERT_TRUE(model->isNew());
        model->setMasterValue(QStringLiteral("JE"), 10.0);
    }
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    first.saveDocument();
    prompter.expectMessage(kNotice, QStringLiteral("保存失败！原因：单号[T0001]已经存在！"));
    typing.saveDocument();
    // The refused document stays new, and the count below shows that the first clerk's row is the
    // one row stored.
    EXPECT_TRUE(typing.isNew());
    EXPECT_EQ(number(QStringLiteral("select count(*) from TSD_ZB where ID=:id"), {{"id", id}}), 1);
}

// Each test of the suite runs on SQLite and on PostgreSQL, with names made by engineParamName.
INSTANTIATE_TEST_SUITE_P(Engines, MasterOnlyDocumentTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
