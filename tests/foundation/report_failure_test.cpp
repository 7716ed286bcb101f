/*
 * Runs actions through reportFailure and checks both of its outcomes: a finished action gives an
 * ok result and shows nothing, while a thrown DbError becomes a failed result and one warning. A
 * scripted prompter takes the place of the real one, so each expected message has to be queued
 * before the call.
 */
#include "foundation/db/report_failure.h"
#include "tests/support/scripted_prompter.h"

#include <QString>

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using foundation::DbError;
using foundation::MessageIcon;
using foundation::reportFailure;
using foundation::Result;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

TEST(ReportFailure, GivesTheValueOrReportsTheErrorOnce)
{
    const struct Case
    {
        const char* name;
        const char* prefix;
        std::function<int()> action;
        std::optional<int> value; ///< nullopt: the action fails
        const char* shown;        ///< the warning's text; none on success
    } cases[] = {
        {"value", "", [] { return 7; }, 7, nullptr},
        {"failure", "", []() -> int { throw DbError(QStringLiteral("连接已断开")); }, std::nullopt, "连接已断开"},
        {"failure with prefix", "保存失败！原因：", []() -> int { throw DbError(QStringLiteral("连接已断开")); },
         std::nullopt, "保存失败！原因：连接已断开"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompter script;
        // Declared after the script it refers to, so it is destroyed first.
        ScopedPrompter installed(script);
        if (c.shown)
            script.expectMessage(QStringLiteral("提示："), QString::fromUtf8(c.shown));

        const Result<int> result = reportFailure(QStringLiteral("提示："), QString::fromUtf8(c.prefix), c.action);

        EXPECT_EQ(result.ok(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(result.value(), *c.value);
        } else {
            // The failure carries the error's own message, without the prefix.
            EXPECT_EQ(result.message(), QStringLiteral("连接已断开"));
        }
        // The fallback shows only on failure: 7 stays 7, a failed action gives -1.
        EXPECT_EQ(result.valueOr(-1), c.value.value_or(-1));
        ASSERT_EQ(script.messages().size(), c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(script.messages().first().icon, MessageIcon::Warning);
        }
    }
}

TEST(ReportFailure, AVoidActionGivesOkOrTheFailure)
{
    ScriptedPrompter script;
    ScopedPrompter installed(script);
    int runs = 0;
    // No message is queued yet, as success must not show one.
    EXPECT_TRUE(reportFailure(QStringLiteral("提示"), [&] { ++runs; }).ok());
    EXPECT_EQ(runs, 1);

    script.expectMessage(QStringLiteral("提示"), QStringLiteral("没有打开的帐套"));
    const Result<void> failed = reportFailure(QStringLiteral("提示"), [&] {
        ++runs;
        throw DbError(QStringLiteral("没有打开的帐套"));
    });
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.message(), QStringLiteral("没有打开的帐套"));
    // One run for each call: a failed action is not tried again.
    EXPECT_EQ(runs, 2);
}

} // namespace
