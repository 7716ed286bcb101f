#pragma once
// The prompter of tests: a script of the prompts a test expects, in order, each with its answer.
// Every prompt is recorded; an unexpected prompt, and a script entry never used, fail the test.

#include "foundation/core/prompter.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace testing_support {

enum class PromptKind { Message, Ask, Input, OpenFile, SaveFile, Folder };

/// One prompt as it was shown. `text` is the message or question text, the input box's label, or
/// the file chooser's filter (empty for a folder chooser); `icon`, `buttons` and `preselected` are those of a message
/// or question.
struct PromptRecord
{
    PromptKind kind = PromptKind::Message;
    QString caption;
    QString text;
    foundation::MessageIcon icon = foundation::MessageIcon::Information;
    foundation::Buttons buttons = foundation::Buttons::Ok;
    foundation::Answer preselected = foundation::Answer::Ok;
};

class ScriptedPrompter : public foundation::Prompter
{
public:
    ScriptedPrompter() = default;
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    void expectMessage(const QString& caption, const QString& text);
    /// A message whose text is only partly known (it carries a database's message).
    void expectMessageMatching(const QString& caption, const QRegularExpression& text);
    void expectQuestion(const QString& caption, const QString& text, foundation::Answer answer);
    /// A question whose text is only partly known (it carries a database's message).
    void expectQuestionMatching(const QString& caption, const QRegularExpression& text, foundation::Answer answer);
    void expectInput(const QString& caption, const QString& label, std::optional<QString> answer);
    void expectOpenFile(const QString& caption, const QString& filter, std::optional<QString> answer);
    void expectSaveFile(const QString& caption, const QString& filter, std::optional<QString> answer);
    void expectFolder(const QString& caption, std::optional<QString> answer);

    /// Runs `action` when the prompt expected last comes up, before it is answered: what a real dialog
    /// does to the window behind it meanwhile (takes the focus, runs the event loop).
    void whileShown(std::function<void()> action);

    /// Every prompt shown so far, expected or not, in order.
    const QList<PromptRecord>& messages() const { return m_messages; }
    /// Fails the test for every script entry not used yet, and drops them.
    void verifyAllUsed();

    void message(const QString& caption, const QString& text,
                 foundation::MessageIcon icon = foundation::MessageIcon::Information) override;
    foundation::Answer ask(const QString& caption, const QString& text, foundation::Buttons buttons,
                           foundation::Answer preselected,
                           foundation::MessageIcon icon = foundation::MessageIcon::Question) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& text,
                                 bool password = false) override;
    std::optional<QString> openFileName(const QString& caption, const QString& path, const QString& filter) override;
    std::optional<QString> saveFileName(const QString& caption, const QString& path, const QString& filter) override;
    std::optional<QString> folderName(const QString& caption, const QString& path) override;

private:
    struct Expected
    {
        PromptKind kind;
        QString caption;
        QString text;
        foundation::Answer answer = foundation::Answer::Ok;
        std::optional<QString> value;
        std::optional<QRegularExpression> pattern;
        std::function<void()> whileShown;
    };

    /// Records the prompt and returns its script entry, or nullopt (with a test failure) when it
    /// is not the one expected next.
    std::optional<Expected> take(const PromptRecord& shown);

    std::deque<Expected> m_script;
    QList<PromptRecord> m_messages;
};

/// Installs a prompter for the life of the object and then restores the one before.
class ScopedPrompter
{
public:
    explicit ScopedPrompter(foundation::Prompter& prompter);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    foundation::Prompter* m_previous;
};

} // namespace testing_support
