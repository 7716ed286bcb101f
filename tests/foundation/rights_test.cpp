// The operator's rights checks against a small account set: who is granted, who is refused with which
// message, and the warehouse scope run as real SQL.

#include "foundation/db/db_error.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"

#include <gtest/gtest.h>

using foundation::DbError;
using foundation::DbKind;
using foundation::MessageIcon;
using foundation::SqlClause;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// Caption that expectOutcome scripts for a refusal, the same for all three kinds of right; the
// full-width colon is part of the compared text.
const QString kCaption = QStringLiteral("提示：");

// Builds the refusal for a right listed in GG_QX. The caption is the MC text of that row, so a key
// with no row gives empty brackets.
QString otherRefusal(const QString& caption)
{
    return QStringLiteral("对不起，您没有[") + caption +
           QStringLiteral("]！\n\n请在[系统维护->权限设置->其它]中设置！");
}

// Builds the refusal for a document right. The caption is the Chinese name of the action; an
// action that is not recognised gets a different, fixed text instead.
QString documentRefusal(const QString& caption)
{
    return QStringLiteral("对不起，您没有该单据的[") + caption +
           QStringLiteral("]！\n\n请在[系统维护->权限设置->单据]中设置！");
}

// Builds the refusal for a menu item, whose caption the caller of the check passes in itself.
QString menuRefusal(const QString& caption)
{
    return QStringLiteral("对不起，您没有[") + caption +
           QStringLiteral("]操作权限！\n\n请在[系统维护->权限设置->菜单]中设置！");
}

// Gives each test the catalogue tables, a small stock table KC, a logged-in operator and a
// scripted prompter. The checks take no operator argument, so a test steers them by changing
// context() before the call.
class RightsTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // When the tables cannot be set up, nothing below runs and the database is left alone.
        if (!setUpTables({"GG_QX", "BM_YG"}))
            return;
        // ZJF is the key that a check is asked about and MC the caption its refusal shows: SEE_CB
        // is reported as 成本查看权.
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('1','成本查看权','SEE_CB')"));
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('2','会员查看权','HY_SEE')"));
        db().exec(QStringLiteral("create table KC (CKBM varchar(10), DRCKBM varchar(10), SPBM varchar(20))"));
        // The rows are chosen so that the two warehouse columns select differently: codes 01 and
        // 03 match A, C and D through CKBM, but B, C and D through DRCKBM.
        for (const char* row : {"01,02,A", "02,01,B", "03,01,C", "03,03,D"}) {
            const QStringList cells = QString::fromLatin1(row).split(u',');
            db().exec(QStringLiteral("insert into KC (CKBM,DRCKBM,SPBM) values (:ck,:dr,:sp)"),
                      {{"ck", cells.at(0)}, {"dr", cells.at(1)}, {"sp", cells.at(2)}});
        }
        // The default operator is not an administrator. Code 0001 must stay equal to the BM value
        // that the menu test inserts into BM_YG.
        context().loginName = QStringLiteral("zhang");
        context().operatorCode = QStringLiteral("0001");
    }

    foundation::OperatorContext& context() { return m_module.context(); }

    /// The goods codes of KC that the query with the given clauses selects.
    QStringList selected(const QList<SqlClause>& clauses)
    {
        // The condition 1=1 lets every clause start with its own "and", and leaves a valid
        // statement when a clause is empty.
        QString sql = QStringLiteral("select SPBM from KC where 1=1");
        foundation::Params params;
        for (const SqlClause& clause : clauses) {
            sql += clause.text;
            // All clauses share one parameter set, so two clauses in one statement need parameter
            // names that differ.
            params += clause.params;
        }
        // The fixed order makes the result comparable with a literal list on either engine.
        QSqlQuery q = db().exec(sql + QStringLiteral(" order by SPBM"), params);
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    }

    ScriptedPrompter m_prompter;
    // Declared after m_prompter, so it is built after the prompter it refers to and destroyed
    // before it.
    ScopedPrompter m_installed{m_prompter};
};

// Runs one check and compares its answer and the one message it showed, if any.
template <typename Check>
void expectOutcome(ScriptedPrompter& prompter, Check check, bool lacks, const QString& message)
{
    // The script entry has to exist before check() runs, because the message is shown during that
    // call.
    if (!message.isEmpty())
        prompter.expectMessage(kCaption, message);
    // One prompter serves all cases of a test, so only the growth of its message list belongs to
    // this case.
    const qsizetype before = prompter.messages().size();
    EXPECT_EQ(check(), lacks);
    prompter.verifyAllUsed();
    // The assertion leaves this function on a wrong count, which keeps last() from being called on
    // an empty list. The caller's loop still goes on to its next case.
    ASSERT_EQ(prompter.messages().size() - before, message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        EXPECT_EQ(prompter.messages().last().icon, MessageIcon::Warning);
    }
}

// One call of LacksOtherRight with the operator state it runs under and the outcome expected.
struct OtherCase
{
    const char* name;
    QString login;
    // Comma-separated keys, each in single quotes, as in 'HY_SEE','SEE_CB'.
    QString otherRights;
    // False passes a null owner, which still refuses but shows no message.
    bool withOwner;
    QString key;
    // True means refused: the checks answer whether the right is missing, not whether it is held.
    bool lacks;
    // Empty when no message may appear.
    QString message;
};

// The key is looked for together with its quotes. The list 'SEE_CB_ALL',SEE_CB contains the
// letters SEE_CB twice but never the quoted key 'SEE_CB', so the right is refused.
TEST_P(RightsTest, OtherRight)
{
    const QString seeCb = QStringLiteral("SEE_CB");
    const OtherCase cases[] = {
        {"administrator, capitalised", QStringLiteral("Admin"), QString(), true, seeCb, false, {}},
        {"administrator, upper case", QStringLiteral("ADMIN"), QString(), true, seeCb, false, {}},
        {"held", QStringLiteral("zhang"), QStringLiteral("'HY_SEE','SEE_CB'"), true, seeCb, false, {}},
        {"letter case respected", QStringLiteral("zhang"), QStringLiteral("'see_cb'"), true, seeCb, true,
         otherRefusal(QStringLiteral("成本查看权"))},
        {"only whole quoted keys count", QStringLiteral("zhang"), QStringLiteral("'SEE_CB_ALL',SEE_CB"), true, seeCb,
         true, otherRefusal(QStringLiteral("成本查看权"))},
        {"empty list holds nothing", QStringLiteral("zhang"), QString(), true, seeCb, true,
         otherRefusal(QStringLiteral("成本查看权"))},
        {"without owner no message", QStringLiteral("zhang"), QString(), false, seeCb, true, {}},
        {"key without GG_QX row", QStringLiteral("zhang"), QStringLiteral("'SEE_CB'"), true, QStringLiteral("SJQL"),
         true, otherRefusal(QString())},
    };
    // Only the address is used, as an owner that is not null.
    const int window = 0;
    for (const OtherCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The context keeps its values between cases, so both fields the check depends on are set
        // each time.
        context().loginName = c.login;
        context().otherRights = c.otherRights;
        expectOutcome(
            m_prompter, [&] { return foundation::LacksOtherRight(c.withOwner ? &window : nullptr, c.key); }, c.lacks,
            c.message);
    }
}

// One call of LacksDocumentRight. A held right is written as the document code followed by a digit
// for the action.
struct DocumentCase
{
    const char* name;
    QString login;
    QString documentRights;
    // A document code, or a window code whose part from the underscore on is dropped before the
    // lookup.
    QString code;
    QString action;
    bool lacks;
    QString message;
};

// QCKCD_MX with Add is cut to QCKCD and granted by 'QCKCD2', which shows that Add is looked up
// with digit 2. The same call with only 'QCKCD_MX2' in the list is refused.
TEST_P(RightsTest, DocumentRight)
{
    const QString rkd = QStringLiteral("RKD");
    // Expected for an action outside the known set, including a known one in the wrong letter
    // case. The administrator is let through even with action x, so that test comes before this
    // message.
    const QString wrong = QStringLiteral("权限错误！");
    const QString rights = QStringLiteral("'RKD1','RKD2','QCKCD2'");
    const DocumentCase cases[] = {
        {"administrator, any case, any action",
         QStringLiteral("aDMIN"),
         QString(),
         rkd,
         QStringLiteral("x"),
         false,
         {}},
        {"held", QStringLiteral("zhang"), rights, rkd, QStringLiteral("Add"), false, {}},
        {"window code checks the part before _",
         QStringLiteral("zhang"),
         rights,
         QStringLiteral("QCKCD_MX"),
         QStringLiteral("Add"),
         false,
         {}},
        {"suffix is not part of the right", QStringLiteral("zhang"), QStringLiteral("'QCKCD_MX2'"),
         QStringLiteral("QCKCD_MX"), QStringLiteral("Add"), true, documentRefusal(QStringLiteral("新增权"))},
        {"see", QStringLiteral("zhang"), QString(), rkd, QStringLiteral("See"), true,
         documentRefusal(QStringLiteral("查看权"))},
        {"add", QStringLiteral("zhang"), QString(), rkd, QStringLiteral("Add"), true,
         documentRefusal(QStringLiteral("新增权"))},
        {"delete", QStringLiteral("zhang"), rights, rkd, QStringLiteral("Delete"), true,
         documentRefusal(QStringLiteral("删除权"))},
        {"export", QStringLiteral("zhang"), rights, rkd, QStringLiteral("Export"), true,
         documentRefusal(QStringLiteral("导出权"))},
        {"print", QStringLiteral("zhang"), rights, rkd, QStringLiteral("Print"), true,
         documentRefusal(QStringLiteral("打印权"))},
        {"approve", QStringLiteral("zhang"), rights, rkd, QStringLiteral("OK"), true,
         documentRefusal(QStringLiteral("审核权"))},
        {"un-approve", QStringLiteral("zhang"), rights, rkd, QStringLiteral("Not OK"), true,
         documentRefusal(QStringLiteral("反审权(取消审核权)"))},
        {"action letter case respected", QStringLiteral("zhang"), rights, rkd, QStringLiteral("add"), true, wrong},
        {"unknown action", QStringLiteral("zhang"), rights, rkd, QStringLiteral("Approve"), true, wrong},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        context().loginName = c.login;
        context().documentRights = c.documentRights;
        expectOutcome(
            m_prompter, [&] { return foundation::LacksDocumentRight(c.code, c.action); }, c.lacks, c.message);
    }
}

// One call of LacksMenuRight with the operator's stored row, if there is one.
struct MenuCase
{
    const char* name;
    QString login;
    QVariant storedRights; ///< QX_CD of the operator's row; no row when invalid
    QString item;
    bool lacks;
    QString message;
};

// The list held in memory would grant CG_RKD in every case, so the refused cases fail if the check
// ever relies on it.
TEST_P(RightsTest, MenuRightIsReadFromTheDatabase)
{
    const QString caption = QStringLiteral("采购入库单");
    const QString item = QStringLiteral("CG_RKD");
    // A default QVariant is invalid and means no row at all. The typed null string in the "null
    // list" case is valid, so it does insert a row, with QX_CD null.
    const QVariant noRow;
    const MenuCase cases[] = {
        {"administrator without a row", QStringLiteral("Admin"), noRow, item, false, {}},
        {"held", QStringLiteral("zhang"), QStringLiteral("'CG_RKD','XT_Backup'"), item, false, {}},
        {"not held", QStringLiteral("zhang"), QStringLiteral("'CG_THD','XT_Backup'"), item, true, menuRefusal(caption)},
        {"only whole quoted names count", QStringLiteral("zhang"), QStringLiteral("'CG_RKD_CX'"), item, true,
         menuRefusal(caption)},
        {"empty list", QStringLiteral("zhang"), QString(), item, true, menuRefusal(caption)},
        {"null list", QStringLiteral("zhang"), QVariant(QMetaType::fromType<QString>()), item, true,
         menuRefusal(caption)},
        {"operator without a row", QStringLiteral("zhang"), noRow, item, true, menuRefusal(caption)},
    };
    // The rights loaded at log-in are stale: only the stored list counts.
    context().menuRights = QStringLiteral("'CG_RKD'");
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        context().loginName = c.login;
        // Clearing the table first leaves at most one row for operator 0001, the one this case
        // describes.
        db().exec(QStringLiteral("delete from BM_YG"));
        if (c.storedRights.isValid())
            db().exec(QStringLiteral("insert into BM_YG (BM,MC,QX_CD) values ('0001','张三',:qx)"),
                      {{"qx", c.storedRights}});
        expectOutcome(
            m_prompter, [&] { return foundation::LacksMenuRight(c.item, caption); }, c.lacks, c.message);
    }
}

// A failed read must surface as DbError and not turn into a grant or an ordinary refusal. GG_QX is
// needed for the caption and BM_YG for the stored menu list.
TEST_P(RightsTest, DatabaseErrorsPropagate)
{
    db().exec(QStringLiteral("drop table GG_QX"));
    db().exec(QStringLiteral("drop table BM_YG"));
    const int window = 0;
    EXPECT_THROW(foundation::LacksOtherRight(&window, QStringLiteral("SEE_CB")), DbError);
    EXPECT_THROW(foundation::LacksMenuRight(QStringLiteral("CG_RKD"), QStringLiteral("采购入库单")), DbError);
    // Without an owner no caption is read.
    EXPECT_TRUE(foundation::LacksOtherRight(nullptr, QStringLiteral("SEE_CB")));
    // Both errors are raised before a message is shown, and the call without an owner shows none.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// One warehouse scope and the goods codes of KC left visible by it.
struct ScopeCase
{
    const char* name;
    QString login;
    // Quoted warehouse codes separated by commas, in the same form as the rights lists.
    QString scope;
    QStringList selected;
};

// Each clause is run against KC, so the rows returned are judged and not just the text. If percent
// acted as a wildcard, '%' would return all four goods; if the quote case were pasted in
// unchanged, its 1=1 would do the same.
TEST_P(RightsTest, WarehouseScopeRestrictsAQuery)
{
    const ScopeCase cases[] = {
        {"administrator sees every warehouse", QStringLiteral("ADMIN"), QString(), {"A", "B", "C", "D"}},
        {"empty scope selects nothing", QStringLiteral("zhang"), QString(), {}},
        {"one warehouse", QStringLiteral("zhang"), QStringLiteral("'01'"), {"A"}},
        {"two warehouses", QStringLiteral("zhang"), QStringLiteral("'01','03'"), {"A", "C", "D"}},
        {"percent is no wildcard", QStringLiteral("zhang"), QStringLiteral("'%'"), {}},
        {"percent inside a code", QStringLiteral("zhang"), QStringLiteral("'0%'"), {}},
        {"quote cannot close the list", QStringLiteral("zhang"), QStringLiteral("'01') or 1=1 or CKBM in ('01'"), {}},
        {"doubled quote", QStringLiteral("zhang"), QStringLiteral("'02'' or ''1''=''1'"), {}},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        context().loginName = c.login;
        context().warehouseScope = c.scope;
        // Built inside the loop because the clause depends on the login and scope at the time of
        // the call.
        const SqlClause clause = foundation::WarehouseScopeClause(QStringLiteral("KC.CKBM"), QStringLiteral("and"));
        EXPECT_EQ(selected({clause}), c.selected);
    }
    context().loginName = QStringLiteral("zhang");
    context().warehouseScope = QString();
    // An empty scope must give a condition that is never true, since an empty text would lift the
    // restriction. The spaces at both ends matter because callers append the text directly.
    EXPECT_EQ(foundation::WarehouseScopeClause(QStringLiteral("KC.CKBM"), QStringLiteral("and")).text,
              QStringLiteral(" and 1=2 "));
    context().loginName = QStringLiteral("admin");
    EXPECT_TRUE(foundation::WarehouseScopeClause(QStringLiteral("KC.CKBM"), QStringLiteral("and")).text.isEmpty());
}

// The first clause leaves A, C and D, the second B, C and D, so both together leave C and D.
TEST_P(RightsTest, TwoWarehouseScopesInOneStatement)
{
    context().warehouseScope = QStringLiteral("'01','03'");
    const SqlClause out = foundation::WarehouseScopeClause(QStringLiteral("CKBM"), QStringLiteral("and"));
    // The third argument sets this clause apart from the first, since selected() merges the
    // parameters of both.
    const SqlClause in =
        foundation::WarehouseScopeClause(QStringLiteral("DRCKBM"), QStringLiteral("and"), QStringLiteral("dr"));
    EXPECT_EQ(selected({out, in}), QStringList({QStringLiteral("C"), QStringLiteral("D")}));
}

// Runs every test of the fixture once on each of the two engines.
INSTANTIATE_TEST_SUITE_P(Engines, RightsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
