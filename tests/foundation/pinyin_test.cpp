// Pinyin initials: level 1 by code ranges, level 2 from the shipped table, other characters from
// GG_HZ on both engines, and the rebuild of the initials of a code table's loaded rows.

#include "administration/account_set_creation.h"
#include "foundation/db/data_set.h"
#include "foundation/rules/pinyin.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <set>

using foundation::Answer;
using foundation::DbKind;
using foundation::GetPinyin;
using foundation::GetPinyinInitial;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// The 94 characters of GBK row D8 and the initials that row must give.
const QString kRowD8Characters =
    QStringLiteral("亍丌兀丐廿卅丕亘丞鬲孬噩丨禺丿匕乇夭爻卮氐囟胤馗毓睾鼗丶亟鼐乜乩亓芈孛啬嘏仄厍厝厣厥厮靥赝匚叵匦"
                   "匮匾赜卦卣刂刈刎刭刳刿剀剌剞剡剜蒯剽劂劁劐劓冂罔亻仃仉仂仨仡仫仞伛仳伢佤仵伥伧伉伫佞佧攸佚佝");
const QString kRowD8Initials =
    QStringLiteral("CJWGNSPGCGNESYPBTYYZDXYKYGTDJNMJQMBSGZSCYJSYYZPGKBZGYCYWYKGKLJSWKPJQHYZWDDZLSGMRYPYWWCCKZNKYDG");

TEST(Pinyin, RowD8GivesItsFixedInitials)
{
    ASSERT_EQ(kRowD8Characters.size(), 94);
    EXPECT_EQ(GetPinyin(kRowD8Characters), kRowD8Initials);
}

TEST(Pinyin, LevelTwoIsComplete)
{
    // Every level-2 cell has a capital letter, except the three radicals that hold a space.
    std::set<int> blanks;
    for (int lead = 0xD8; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const QString initial =
                GetPinyinInitial(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            ASSERT_EQ(initial.size(), 1) << std::hex << lead << trail;
            if (initial == QStringLiteral(" "))
                blanks.insert(lead << 8 | trail);
            else
                EXPECT_TRUE(initial.at(0) >= u'A' && initial.at(0) <= u'Z') << std::hex << lead << trail;
        }
    EXPECT_EQ(blanks, (std::set<int>{0xE2BB, 0xECEA, 0xF2AE}));
}

struct ByteCase
{
    unsigned char lead;
    unsigned char trail;
    const char* initial;
};

TEST(Pinyin, BuiltInInitialsByCode)
{
    const ByteCase cases[] = {
        {0xB0, 0xA1, "A"}, {0xB0, 0xC4, "A"}, {0xB0, 0xC5, "B"}, {0xB2, 0xCD, "C"}, {0xB2, 0xCE, "S"},
        {0xB2, 0xCF, "C"}, {0xB9, 0xFD, "G"}, {0xB9, 0xFE, "H"}, {0xC5, 0xBD, "O"}, {0xC5, 0xBE, "P"},
        {0xD4, 0xD0, "Y"}, {0xD4, 0xD1, "Z"}, {0xD7, 0xF9, "Z"}, {0xE2, 0xBB, " "}, {0xEC, 0xEA, " "},
        {0xF2, 0xAE, " "}, {0xD8, 0x40, ""},  {0xF7, 0xFF, ""},  {0x41, 0x42, ""},
    };
    for (const ByteCase& c : cases)
        EXPECT_EQ(GetPinyinInitial(c.lead, c.trail), QString::fromLatin1(c.initial))
            << std::hex << int(c.lead) << int(c.trail);
}

TEST(Pinyin, LevelOneTrailOutsideRangeOnlyForRowsOfOneLetter)
{
    // A row under one letter gives it whatever the trail byte; a row where the letter changes gives
    // nothing for a trail byte outside A1-FE.
    const std::set<int> oneLetterRows = {0xB1, 0xB3, 0xB5, 0xBA, 0xBC, 0xBD, 0xBE, 0xC1, 0xC3, 0xC7,
                                         0xC9, 0xCA, 0xCC, 0xCF, 0xD0, 0xD2, 0xD3, 0xD5, 0xD6, 0xD7};
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        const auto l = static_cast<unsigned char>(lead);
        const QString expected = oneLetterRows.count(lead) ? GetPinyinInitial(l, 0xA1) : QString();
        EXPECT_EQ(GetPinyinInitial(l, 0x40), expected) << std::hex << lead;
        EXPECT_EQ(GetPinyinInitial(l, 0xFF), expected) << std::hex << lead;
    }
}

class PinyinDbTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables({"GG_HZ"}))
            return;
        // Extension characters: 堃 (GBK 88D2) and 犇 (A0C4) are known, 鳣 (F840) has an empty initial.
        for (const auto& [character, initial] : {std::pair{"堃", "K"}, {"犇", "B"}, {"鳣", ""}})
            db().exec(QStringLiteral("insert into GG_HZ (HZ,SZM) values (:hz,:szm)"),
                      {{"hz", QString::fromUtf8(character)}, {"szm", QString::fromUtf8(initial)}});
    }
};

struct TextCase
{
    const char* text;
    const char* initials;
};

TEST_P(PinyinDbTest, InitialsOfTexts)
{
    const TextCase cases[] = {
        {"中国银行参", "ZGYXS"},
        {"张三", "ZS"},
        {"abc", "abc"},
        {"A", "A"},
        {"", ""},
        {"ABC-12 号", "ABC-12 H"},
        {"A饣B礻C虍D", "A B C D"}, // the three level-2 blanks
        {"王堃", "WK"},            // GBK/3 extension known to GG_HZ
        {"犇牛", "BN"},            // lead byte A0, known to GG_HZ
        {"鳣鱼", "Y"},             // known to GG_HZ with an empty initial
        {"张喆三", "ZS"},          // extension character GG_HZ does not know
        {"（张）", "Z"},           // full-width punctuation
        {"盄癅谸", "B"},           // GBK/4 in level-1 and level-2 rows: only a one-letter row gives one
        {"A€한😀B", "AB"},          // no double-byte GBK form
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(GetPinyin(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials)) << c.text;
}

TEST_P(PinyinDbTest, InitialOfOtherLeadBytesFromTable)
{
    EXPECT_EQ(GetPinyinInitial(0xA0, 0xC4), QStringLiteral("B"));
    EXPECT_EQ(GetPinyinInitial(0xF8, 0x40), QString());
    EXPECT_EQ(GetPinyinInitial(0xA3, 0xA8), QString());
}

class RebuildPinyinTest : public PinyinDbTest
{
protected:
    void SetUp() override
    {
        PinyinDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QList<foundation::CatalogueColumn> columns;
        for (const char* name : {"BM", "MC", "JP"}) {
            foundation::CatalogueColumn c;
            c.name = QLatin1String(name);
            c.type = QStringLiteral("varchar");
            c.width = 20;
            c.allowNull = c.name != u"BM";
            columns << c;
        }
        db().exec(administration::createTableStatement(QStringLiteral("BM_PYCS"), columns, db().dialect()));
        db().exec(QStringLiteral("insert into BM_PYCS (BM,MC,JP) values ('01','张三',null),('02','中国银行参','X'),"
                                 "('03','王堃','')"));
        m_set.open(db(), QStringLiteral("select BM,MC,JP from BM_PYCS order by BM"));
        m_set.setUpdateTable(QStringLiteral("BM_PYCS"), {QStringLiteral("BM")});
    }

    QString storedInitials(const char* code)
    {
        return db()
            .scalar(QStringLiteral("select JP from BM_PYCS where BM=:bm"), {{"bm", QString::fromLatin1(code)}})
            .toString();
    }

    foundation::DataSet m_set;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
};

const QString kQuestion = QStringLiteral("您确信要重新生成简拼吗？");

TEST_P(RebuildPinyinTest, WritesInitialsAndOtherEditsOfLoadedRows)
{
    // A name edited but not saved yet goes with the regenerated initials.
    m_set.setValue(0, QStringLiteral("MC"), QStringLiteral("李四"));
    m_prompter.expectQuestion(QStringLiteral("提示"), kQuestion, Answer::Yes);
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("生成简拼成功！"));

    EXPECT_TRUE(foundation::RebuildPinyin(QStringLiteral("MC"), QStringLiteral("JP"), m_set));
    EXPECT_FALSE(m_set.hasPendingChanges());
    EXPECT_EQ(storedInitials("01"), QStringLiteral("LS"));
    EXPECT_EQ(storedInitials("02"), QStringLiteral("ZGYXS"));
    EXPECT_EQ(storedInitials("03"), QStringLiteral("WK"));
    EXPECT_EQ(db().scalar(QStringLiteral("select MC from BM_PYCS where BM='01'")).toString(), QStringLiteral("李四"));
}

TEST_P(RebuildPinyinTest, NoLeavesRowsUntouched)
{
    m_prompter.expectQuestion(QStringLiteral("提示"), kQuestion, Answer::No);

    EXPECT_FALSE(foundation::RebuildPinyin(QStringLiteral("MC"), QStringLiteral("JP"), m_set));
    EXPECT_FALSE(m_set.hasPendingChanges());
    EXPECT_EQ(storedInitials("02"), QStringLiteral("X"));
}

TEST_P(RebuildPinyinTest, FailureRollsBackAndKeepsEdits)
{
    // Another clerk deleted a loaded row: its update finds nothing and the whole batch is undone.
    db().exec(QStringLiteral("delete from BM_PYCS where BM='02'"));
    m_prompter.expectQuestion(QStringLiteral("提示"), kQuestion, Answer::Yes);
    m_prompter.expectMessage(QStringLiteral("提示："),
                             QStringLiteral("生成简拼失败！原因：表BM_PYCS中要更新的记录已被他人修改或删除"));

    EXPECT_FALSE(foundation::RebuildPinyin(QStringLiteral("MC"), QStringLiteral("JP"), m_set));
    EXPECT_TRUE(m_set.hasPendingChanges());
    EXPECT_EQ(m_set.value(0, QStringLiteral("JP")).toString(), QStringLiteral("ZS"));
    EXPECT_EQ(storedInitials("01"), QString());
    EXPECT_EQ(storedInitials("03"), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, PinyinDbTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);
INSTANTIATE_TEST_SUITE_P(Engines, RebuildPinyinTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
