#pragma once
// Every message box, question, input box and file chooser of the system goes through a Prompter, so
// that the core can ask in the middle of its work and tests can script the answers.

#include <QString>

#include <optional>

namespace foundation {

enum class MessageIcon { Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

class Prompter
{
public:
    virtual ~Prompter() = default;

    /// A modal message with an OK button.
    virtual void message(const QString& caption, const QString& text, MessageIcon icon = MessageIcon::Information) = 0;
    /// A modal question; `preselected` is the button that Enter chooses.
    virtual Answer ask(const QString& caption, const QString& text, Buttons buttons, Answer preselected,
                       MessageIcon icon = MessageIcon::Question) = 0;
    /// A one-line input box preset with `text`; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& label, const QString& text,
                                         bool password = false) = 0;
    /// File choosers; nullopt when cancelled. `filter` uses Qt's "Name (*.ext)" form.
    virtual std::optional<QString> openFileName(const QString& caption, const QString& path, const QString& filter) = 0;
    virtual std::optional<QString> saveFileName(const QString& caption, const QString& path, const QString& filter) = 0;
    /// A folder chooser starting at `path`; nullopt when cancelled. A prompter that cannot ask
    /// answers as if cancelled.
    virtual std::optional<QString> folderName(const QString& caption, const QString& path)
    {
        (void)caption;
        (void)path;
        return std::nullopt;
    }
    /// The busy (hourglass) cursor around long work; nesting is counted by the caller.
    virtual void setBusy(bool busy) { (void)busy; }
};

/// What a box closed without a button (Escape, the close box) answers: the refusing button.
Answer escapeAnswer(Buttons buttons);

/// The question every window asks before it closes over unsaved edits: "数据还没有保存，您确信要退出吗？"
/// (caption "提示", Yes/No, No preselected). True when the operator leaves anyway.
bool ConfirmLeaveUnsaved();

/// The program's prompter. Programs install the desktop one at start, tests a scripted one.
Prompter& prompter();
void setPrompter(Prompter* prompter);

/// Shows the busy cursor for the life of the object.
class BusyCursor
{
public:
    explicit BusyCursor(Prompter& p) : m_prompter(p) { m_prompter.setBusy(true); }
    ~BusyCursor() { m_prompter.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Prompter& m_prompter;
};

} // namespace foundation
