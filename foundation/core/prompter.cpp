#include "foundation/core/prompter.h"

#include <QtGlobal>

#include <atomic>

namespace foundation {

namespace {

// Stands in while no prompter is installed, which is a bug: every prompt is logged and answered
// as Enter or Escape would answer it, so the work goes on without a dialog.
class NullPrompter final : public Prompter
{
public:
    void message(const QString& caption, const QString& text, MessageIcon) override
    {
        qWarning("no prompter installed; message [%s] %s", qUtf8Printable(caption), qUtf8Printable(text));
    }

    Answer ask(const QString& caption, const QString& text, Buttons, Answer preselected, MessageIcon) override
    {
        qWarning("no prompter installed; question [%s] %s answered with the preselected button",
                 qUtf8Printable(caption), qUtf8Printable(text));
        return preselected;
    }

    // The preset text is not logged: it may be a password.
    std::optional<QString> input(const QString& caption, const QString& label, const QString&, bool) override
    {
        qWarning("no prompter installed; input [%s] %s cancelled", qUtf8Printable(caption), qUtf8Printable(label));
        return std::nullopt;
    }

    std::optional<QString> openFileName(const QString& caption, const QString&, const QString&) override
    {
        qWarning("no prompter installed; file chooser [%s] cancelled", qUtf8Printable(caption));
        return std::nullopt;
    }

    std::optional<QString> saveFileName(const QString& caption, const QString&, const QString&) override
    {
        qWarning("no prompter installed; file chooser [%s] cancelled", qUtf8Printable(caption));
        return std::nullopt;
    }
};

NullPrompter& nullPrompter()
{
    static NullPrompter instance;
    return instance;
}

std::atomic<Prompter*> installed{nullptr};

} // namespace

bool ConfirmLeaveUnsaved()
{
    return prompter().ask(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Buttons::YesNo,
                          Answer::No) == Answer::Yes;
}

Answer escapeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    }
    return Answer::Cancel;
}

Prompter& prompter()
{
    Prompter* current = installed.load();
    return current ? *current : nullPrompter();
}

void setPrompter(Prompter* prompter)
{
    installed.store(prompter);
}

} // namespace foundation
