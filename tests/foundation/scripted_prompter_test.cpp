/*
 * Checks a test double for dialogs: a test queues the prompts it expects, with their answers, and
 * prompts are then raised either through the installed global prompter or on the script itself.
 * The script compares what is shown with the front of its queue, hands back the queued answer and
 * records the prompt for later inspection. Disagreements appear as non-fatal gtest failures, so
 * EXPECT_NONFATAL_FAILURE is used to catch them and to check their wording. The last test takes
 * the installed prompter away and checks the fallback answers.
 */
#include "tests/support/scripted_prompter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using foundation::Answer;
using foundation::Buttons;
using foundation::MessageIcon;
using foundation::prompter;
using testing_support::PromptKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

TEST(ScriptedPrompter, AnswersMatchingPromptsInOrderAndRecordsThem)
{
    foundation::Prompter* before = &prompter();
    // Declared outside the inner block, so the record can still be read after the previous
    // prompter is back in place.
    ScriptedPrompter script;
    {
        ScopedPrompter installed(script);
        EXPECT_EQ(&prompter(), &script);

        script.expectMessage(QStringLiteral("提示"), QStringLiteral("保存成功！"));
        script.expectQuestion(QStringLiteral("提示："), QStringLiteral("您确信要清空[登录名称]列表吗?"), Answer::Yes);
        // These two entries have the same caption and text, so only their order tells them apart:
        // the first call gets "846", the second a cancelled input.
        script.expectInput(QStringLiteral("密码"), QStringLiteral("请输入密码："), QStringLiteral("846"));
        script.expectInput(QStringLiteral("密码"), QStringLiteral("请输入密码："), std::nullopt);
        script.expectOpenFile(QStringLiteral("打开"), QStringLiteral("Excel (*.xlsx *.xls)"),
                              QStringLiteral("/tmp/a.xls"));
        script.expectSaveFile(QStringLiteral("另存为"), QStringLiteral("Excel (*.xlsx)"), std::nullopt);
        script.expectFolder(QStringLiteral("选择文件夹"), QStringLiteral("/tmp/b"));

        prompter().message(QStringLiteral("提示"), QStringLiteral("保存成功！"));
        // The preselected answer is No while the script holds Yes, so a Yes here can only come
        // from the queued entry.
        EXPECT_EQ(prompter().ask(QStringLiteral("提示："), QStringLiteral("您确信要清空[登录名称]列表吗?"),
                                 Buttons::YesNo, Answer::No, MessageIcon::Warning),
                  Answer::Yes);
        EXPECT_EQ(prompter().input(QStringLiteral("密码"), QStringLiteral("请输入密码："), QString(), true),
                  QStringLiteral("846"));
        EXPECT_EQ(prompter().input(QStringLiteral("密码"), QStringLiteral("请输入密码："), QString()), std::nullopt);
        // The start folder "/tmp" is not part of the queued entry; caption and filter are what the
        // script was given to match.
        EXPECT_EQ(prompter().openFileName(QStringLiteral("打开"), QStringLiteral("/tmp"),
                                          QStringLiteral("Excel (*.xlsx *.xls)")),
                  QStringLiteral("/tmp/a.xls"));
        EXPECT_EQ(
            prompter().saveFileName(QStringLiteral("另存为"), QStringLiteral("/tmp"), QStringLiteral("Excel (*.xlsx)")),
            std::nullopt);
        EXPECT_EQ(prompter().folderName(QStringLiteral("选择文件夹"), QStringLiteral("/tmp")),
                  QStringLiteral("/tmp/b"));
    }
    EXPECT_EQ(&prompter(), before);

    const auto& shown = script.messages();
    // Fatal on purpose: the loop below indexes kinds with positions in shown, and an eighth record
    // would read past the array.
    ASSERT_EQ(shown.size(), 7);
    const PromptKind kinds[] = {PromptKind::Message,  PromptKind::Ask,      PromptKind::Input, PromptKind::Input,
                                PromptKind::OpenFile, PromptKind::SaveFile, PromptKind::Folder};
    for (qsizetype i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].kind, kinds[i]) << i;
    EXPECT_EQ(shown[0].text, QStringLiteral("保存成功！"));
    EXPECT_EQ(shown[1].caption, QStringLiteral("提示："));
    EXPECT_EQ(shown[1].buttons, Buttons::YesNo);
    EXPECT_EQ(shown[1].preselected, Answer::No);
    EXPECT_EQ(shown[1].icon, MessageIcon::Warning);
    EXPECT_EQ(shown[2].text, QStringLiteral("请输入密码："));
    // A file chooser has no message text, so its filter is recorded in that field.
    EXPECT_EQ(shown[4].text, QStringLiteral("Excel (*.xlsx *.xls)"));
}

TEST(ScriptedPrompter, OtherTextFailsWithBothTextsAndRefuses)
{
    ScriptedPrompter script;
    script.expectQuestion(QStringLiteral("提示"), QStringLiteral("确定要删除吗？"), Answer::Yes);
    script.expectQuestion(QStringLiteral("提示"), QStringLiteral("是否保存？"), Answer::Yes);
    script.expectMessage(QStringLiteral("提示"), QStringLiteral("删除成功！"));

    // Starts as Yes, which is also the preselected answer and the queued one, so No afterwards
    // proves that the mismatch was refused.
    Answer answer = Answer::Yes;
    // The expected fragment runs across the line break of the failure message, so the layout of
    // the shown and expected lines is checked along with both texts.
    EXPECT_NONFATAL_FAILURE(
        answer = script.ask(QStringLiteral("提示"), QStringLiteral("确定要删除该单吗？"), Buttons::YesNo, Answer::Yes),
        "确定要删除该单吗？\"\n  expected: question [提示] \"确定要删除吗？");
    EXPECT_EQ(answer, Answer::No);
    // The shown text lacks the final question mark. The fragment has it, so it can only be found
    // in the quoted entry. With three buttons the refusal is Cancel, not No.
    EXPECT_NONFATAL_FAILURE(
        answer = script.ask(QStringLiteral("提示"), QStringLiteral("是否保存"), Buttons::YesNoCancel, Answer::Yes),
        "是否保存？");
    EXPECT_EQ(answer, Answer::Cancel);

    // A wrong text spends its entry, so the prompt after it still meets its own.
    script.message(QStringLiteral("提示"), QStringLiteral("删除成功！"));
    // Mismatched prompts are recorded too: two questions and one message make three.
    EXPECT_EQ(script.messages().size(), 3);
}

TEST(ScriptedPrompter, UnexpectedPromptKeepsTheEntryForTheNextOne)
{
    ScriptedPrompter script;
    script.expectMessage(QStringLiteral("提示"), QStringLiteral("保存成功！"));

    // An input meets a queued message, so the kind differs rather than the text. The entry stays
    // in the queue, and the matching message after it raises no failure.
    EXPECT_NONFATAL_FAILURE(script.input(QStringLiteral("提示"), QStringLiteral("数量"), QStringLiteral("1")),
                            "shown:    input [提示] \"数量\"");
    script.message(QStringLiteral("提示"), QStringLiteral("保存成功！"));

    Answer answer = Answer::Yes;
    // The queue is empty by now, which gives the other wording, "unexpected prompt". The refusal
    // for OkCancel is Cancel, although Ok is preselected.
    EXPECT_NONFATAL_FAILURE(
        answer = script.ask(QStringLiteral("提示"), QStringLiteral("继续吗？"), Buttons::OkCancel, Answer::Ok),
        "unexpected prompt: question [提示] \"继续吗？\"");
    EXPECT_EQ(answer, Answer::Cancel);
    EXPECT_EQ(script.messages().size(), 3);
}

TEST(ScriptedPrompter, AnswerThatIsNoButtonFails)
{
    ScriptedPrompter script;
    // The text will match, but Cancel is not one of the YesNo buttons. The script must report that
    // and refuse with No instead of returning an answer the dialog could not give.
    script.expectQuestion(QStringLiteral("提示"), QStringLiteral("继续吗？"), Answer::Cancel);
    Answer answer = Answer::Yes;
    EXPECT_NONFATAL_FAILURE(
        answer = script.ask(QStringLiteral("提示"), QStringLiteral("继续吗？"), Buttons::YesNo, Answer::Yes),
        "not a button");
    EXPECT_EQ(answer, Answer::No);
}

TEST(ScriptedPrompter, UnusedEntriesFailAtVerifyAndAtTeardown)
{
    // The macro demands exactly one failure from the block, so the second call and the destructor
    // must both stay silent after the first report.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter script;
            script.expectMessage(QStringLiteral("提示"), QStringLiteral("保存成功！"));
            script.verifyAllUsed();
            script.verifyAllUsed(); // reported once only
        },
        "never shown: message [提示] \"保存成功！\"");
    // Nothing is verified by hand here: the report comes from the destructor at the end of the
    // inner block, still within the macro's reach.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompter script;
            script.expectSaveFile(QStringLiteral("另存为"), QStringLiteral("Excel (*.xlsx)"), QStringLiteral("a.xlsx"));
        },
        "never shown: save-file chooser [另存为]");
}

TEST(Prompter, WithoutInstalledPrompterAnswersAsEnterOrEscape)
{
    foundation::Prompter* before = &prompter();
    // With no prompter set, a question returns its preselected answer, as Enter would. Inputs and
    // file choosers return nullopt, as Escape would, even when an initial text such as "1" is
    // offered.
    foundation::setPrompter(nullptr);
    EXPECT_EQ(prompter().ask(QStringLiteral("提示"), QStringLiteral("继续吗？"), Buttons::YesNo, Answer::No),
              Answer::No);
    EXPECT_EQ(prompter().ask(QStringLiteral("提示"), QStringLiteral("继续吗？"), Buttons::YesNo, Answer::Yes),
              Answer::Yes);
    EXPECT_EQ(prompter().input(QStringLiteral("提示"), QStringLiteral("数量"), QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(prompter().openFileName(QStringLiteral("打开"), QString(), QString()), std::nullopt);
    // The prompter is process-wide, so the earlier one goes back for the tests that follow.
    foundation::setPrompter(before);
}

} // namespace
