/*
 * Plays the user for message boxes, questions, inputs and file choosers. The expect methods queue
 * entries in m_script; each overridden prompt method wraps its call in a PromptRecord and hands it
 * to take, which logs it, compares it with the front entry and returns that entry on a match. The
 * prompt method then picks the answer out of the entry, or falls back to a cancelling result when
 * there is none. Kind, caption and text decide a match, while icon, buttons and preselected answer
 * are only recorded.
 */
#include "tests/support/scripted_prompter.h"

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::Buttons;

namespace testing_support {

namespace {

const char* kindName(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Message:
        return "message";
    case PromptKind::Ask:
        return "question";
    case PromptKind::Input:
        return "input";
    case PromptKind::OpenFile:
        return "open-file chooser";
    case PromptKind::SaveFile:
        return "save-file chooser";
    case PromptKind::Folder:
        return "folder chooser";
    }
    return "prompt";
}

std::string describe(PromptKind kind, const QString& caption, const QString& text)
{
    return std::string(kindName(kind)) + " [" + caption.toStdString() + "] \"" + text.toStdString() + "\"";
}

// Tells whether a dialog with these buttons could have returned the answer. Scripting Yes for an
// OkCancel question, for example, gives false.
bool offers(Buttons buttons, Answer answer)
{
    switch (buttons) {
    case Buttons::Ok:
        return answer == Answer::Ok;
    case Buttons::OkCancel:
        return answer == Answer::Ok || answer == Answer::Cancel;
    case Buttons::YesNo:
        return answer == Answer::Yes || answer == Answer::No;
    case Buttons::YesNoCancel:
        // Three of the answers are valid here, so the test is for the one that is not.
        return answer != Answer::Ok;
    }
    return false;
}

} // namespace

ScriptedPrompter::~ScriptedPrompter()
{
    verifyAllUsed();
}

void ScriptedPrompter::expectMessage(const QString& caption, const QString& text)
{
    m_script.push_back({PromptKind::Message, caption, text, Answer::Ok, std::nullopt, std::nullopt, {}});
}

void ScriptedPrompter::expectQuestion(const QString& caption, const QString& text, Answer answer)
{
    m_script.push_back({PromptKind::Ask, caption, text, answer, std::nullopt, std::nullopt, {}});
}

// The pattern's source is stored as the text too, but only so that failure messages have something
// to print; take matches with the pattern itself.
void ScriptedPrompter::expectMessageMatching(const QString& caption, const QRegularExpression& text)
{
    m_script.push_back({PromptKind::Message, caption, text.pattern(), Answer::Ok, std::nullopt, text, {}});
}

void ScriptedPrompter::expectQuestionMatching(const QString& caption, const QRegularExpression& text, Answer answer)
{
    m_script.push_back({PromptKind::Ask, caption, text.pattern(), answer, std::nullopt, text, {}});
}

void ScriptedPrompter::expectInput(const QString& caption, const QString& label, std::optional<QString> answer)
{
    m_script.push_back({PromptKind::Input, caption, label, Answer::Ok, std::move(answer), std::nullopt, {}});
}

void ScriptedPrompter::expectOpenFile(const QString& caption, const QString& filter, std::optional<QString> answer)
{
    m_script.push_back({PromptKind::OpenFile, caption, filter, Answer::Ok, std::move(answer), std::nullopt, {}});
}

void ScriptedPrompter::expectSaveFile(const QString& caption, const QString& filter, std::optional<QString> answer)
{
    m_script.push_back({PromptKind::SaveFile, caption, filter, Answer::Ok, std::move(answer), std::nullopt, {}});
}

// Attaches to the entry queued last, so it must directly follow the expect call it belongs to. A
// second call for the same entry replaces the first action.
void ScriptedPrompter::whileShown(std::function<void()> action)
{
    if (m_script.empty()) {
        ADD_FAILURE() << "whileShown needs an expected prompt before it";
        return;
    }
    m_script.back().whileShown = std::move(action);
}

void ScriptedPrompter::expectFolder(const QString& caption, std::optional<QString> answer)
{
    // A folder chooser has no filter, so the text is empty here and in folderName, and the caption
    // alone tells two choosers apart.
    m_script.push_back({PromptKind::Folder, caption, QString(), Answer::Ok, std::move(answer), std::nullopt, {}});
}

void ScriptedPrompter::verifyAllUsed()
{
    for (const Expected& entry : m_script)
        ADD_FAILURE() << "expected prompt never shown: " << describe(entry.kind, entry.caption, entry.text);
    m_script.clear();
}

std::optional<ScriptedPrompter::Expected> ScriptedPrompter::take(const PromptRecord& shown)
{
    m_messages.append(shown);
    if (m_script.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << describe(shown.kind, shown.caption, shown.text);
        return std::nullopt;
    }
    const Expected& next = m_script.front();
    // The pattern search is not anchored: "locked" accepts "table is locked now". Plain text has
    // to be equal in full.
    const bool textMatches = next.pattern ? next.pattern->match(shown.text).hasMatch() : next.text == shown.text;
    if (next.kind == shown.kind && next.caption == shown.caption && textMatches) {
        Expected entry = next;
        m_script.pop_front();
        // The action runs from the copy, after the entry has left the queue. It may therefore
        // raise prompts of its own, which are checked against the following entries.
        if (entry.whileShown)
            entry.whileShown();
        return entry;
    }
    ADD_FAILURE() << "prompt does not match the script\n  shown:    " << describe(shown.kind, shown.caption, shown.text)
                  << "\n  expected: " << describe(next.kind, next.caption, next.text);
    // Same prompt with another text: the entry is spent, so one wrong text fails once. A different
    // prompt keeps the entry for the prompt after it.
    if (next.kind == shown.kind && next.caption == shown.caption)
        m_script.pop_front();
    return std::nullopt;
}

// A message has no result, so what take returns is dropped; a mismatch still fails the test.
void ScriptedPrompter::message(const QString& caption, const QString& text, foundation::MessageIcon icon)
{
    take({PromptKind::Message, caption, text, icon, Buttons::Ok, Answer::Ok});
}

Answer ScriptedPrompter::ask(const QString& caption, const QString& text, Buttons buttons, Answer preselected,
                             foundation::MessageIcon icon)
{
    const std::optional<Expected> entry = take({PromptKind::Ask, caption, text, icon, buttons, preselected});
    // The caller still needs some answer after a failure, so it gets the one the dialog would give
    // when dismissed, and the test can run on to its end.
    if (!entry)
        return foundation::escapeAnswer(buttons);
    // Checked here because expectQuestion is not told the buttons; they are known only once the
    // question is asked.
    if (!offers(buttons, entry->answer)) {
        ADD_FAILURE() << "the scripted answer is not a button of " << describe(PromptKind::Ask, caption, text);
        return foundation::escapeAnswer(buttons);
    }
    return entry->answer;
}

// The prefilled text and the password flag are ignored, so a wrong default value does not fail the
// test.
std::optional<QString> ScriptedPrompter::input(const QString& caption, const QString& label, const QString&, bool)
{
    const std::optional<Expected> entry = take({PromptKind::Input, caption, label});
    return entry ? entry->value : std::nullopt;
}

// The starting path is not compared or recorded, here as in the other two choosers.
std::optional<QString> ScriptedPrompter::openFileName(const QString& caption, const QString&, const QString& filter)
{
    const std::optional<Expected> entry = take({PromptKind::OpenFile, caption, filter});
    return entry ? entry->value : std::nullopt;
}

std::optional<QString> ScriptedPrompter::saveFileName(const QString& caption, const QString&, const QString& filter)
{
    const std::optional<Expected> entry = take({PromptKind::SaveFile, caption, filter});
    return entry ? entry->value : std::nullopt;
}

std::optional<QString> ScriptedPrompter::folderName(const QString& caption, const QString&)
{
    const std::optional<Expected> entry = take({PromptKind::Folder, caption, QString()});
    return entry ? entry->value : std::nullopt;
}

// Reads the current prompter before replacing it. The new one is held by address and must outlive
// this object.
ScopedPrompter::ScopedPrompter(foundation::Prompter& prompter) : m_previous(&foundation::prompter())
{
    foundation::setPrompter(&prompter);
}

ScopedPrompter::~ScopedPrompter()
{
    foundation::setPrompter(m_previous);
}

} // namespace testing_support
