// A failed comparison of Qt values prints them as text.

#include "tests/support/qt_print.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(QtPrint, ValuesPrintAsText)
{
    // A local time. The UTC case expects 04:30:05, so the tests must run in a zone eight hours
    // ahead of UTC: 12:30:05 - 8 h = 04:30:05.
    const QDateTime noon(QDate(2026, 12, 17), QTime(12, 30, 5));
    // Null and empty are kept apart inside a variant but not for a plain QString. Bytes that are
    // not valid UTF-8 are escaped one by one while readable ones stay: 00 ff 61 22 gives \x00,
    // \xff, the letter a and an escaped quote.
    const struct
    {
        const char* name;
        // Owns its text, because PrintToString returns a temporary that a plain pointer would
        // outlive.
        std::string printed;
        const char* expected;
    } cases[] = {
        {"text", ::testing::PrintToString(QStringLiteral("采购")), "\"采购\""},
        {"empty text", ::testing::PrintToString(QString()), "\"\""},
        {"escapes", ::testing::PrintToString(QStringLiteral("a\"b\\c\n\x01")), "\"a\\\"b\\\\c\\n\\x01\""},
        {"text list", ::testing::PrintToString(QStringList{QStringLiteral("采购"), QStringLiteral("销售")}),
         "{ \"采购\", \"销售\" }"},
        {"UTF-8 bytes", ::testing::PrintToString(QStringLiteral("入库").toUtf8()), "\"入库\""},
        {"other bytes", ::testing::PrintToString(QByteArray::fromHex("00ff6122")), "\"\\x00\\xffa\\\"\""},
        {"variant text", ::testing::PrintToString(QVariant(QStringLiteral("采购"))), "QVariant(QString, \"采购\")"},
        {"variant null text", ::testing::PrintToString(QVariant(QMetaType::fromType<QString>())),
         "QVariant(QString, null)"},
        {"variant number", ::testing::PrintToString(QVariant(1234.5)), "QVariant(double, 1234.5)"},
        {"variant date", ::testing::PrintToString(QVariant(QDate(2026, 12, 17))), "QVariant(QDate, 2026-12-17)"},
        {"variant list", ::testing::PrintToString(QVariant(QVariantList{1, QStringLiteral("箱")})),
         "QVariant(QVariantList, { QVariant(int, 1), QVariant(QString, \"箱\") })"},
        {"invalid variant", ::testing::PrintToString(QVariant()), "QVariant()"},
        {"date", ::testing::PrintToString(QDate(2026, 12, 17)), "2026-12-17"},
        {"invalid date", ::testing::PrintToString(QDate()), "QDate()"},
        {"local time", ::testing::PrintToString(noon), "2026-12-17T12:30:05.000"},
        {"UTC", ::testing::PrintToString(noon.toUTC()), "2026-12-17T04:30:05.000Z"},
        {"invalid time", ::testing::PrintToString(QDateTime()), "QDateTime()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.printed, c.expected) << c.name;
}

TEST(QtPrint, FailedComparisonShowsBothTexts)
{
    // The macro passes only if the inner comparison produces exactly one non-fatal failure whose
    // message contains the given text. The deliberate mismatch therefore does not fail this test.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("采购入库单"), QStringLiteral("销售出库单")),
                            "Which is: \"销售出库单\"");
    // The printed type matters here: it shows a reader that a number was compared with text.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QVariant(3), QVariant(QStringLiteral("3件"))),
                            "Which is: QVariant(QString, \"3件\")");
}

} // namespace
