#pragma once
// The desktop prompter: Qt dialogs with the caller's exact caption and text, parented to the
// active window so that they stay modal over it.

#include "foundation/core/prompter.h"

namespace foundation {

class QtPrompter : public Prompter
{
public:
    void message(const QString& caption, const QString& text, MessageIcon icon = MessageIcon::Information) override;
    Answer ask(const QString& caption, const QString& text, Buttons buttons, Answer preselected,
               MessageIcon icon = MessageIcon::Question) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& text,
                                 bool password = false) override;
    std::optional<QString> openFileName(const QString& caption, const QString& path, const QString& filter) override;
    std::optional<QString> saveFileName(const QString& caption, const QString& path, const QString& filter) override;
    std::optional<QString> folderName(const QString& caption, const QString& path) override;
    void setBusy(bool busy) override;
};

} // namespace foundation
