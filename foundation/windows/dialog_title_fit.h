#pragma once
// Keeps the captions of dialogs whole: a small dialog is often narrower than its title, which the
// title bar then cuts off ("登录密码修改 - " and a long operator name).

#include <QObject>

class QWidget;

namespace foundation {

/// The width a window needs to show its whole title: the title in a bold face of the window's font,
/// and room for the title bar's icon and buttons.
int titleBarWidth(const QWidget* window);

/// Watches the application's dialogs: one narrower than its title widens to it when it is shown or
/// its title changes, and keeps at least that width.
class DialogTitleFit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// Widens the dialog when its title needs more room; a dialog of a fixed width stays fixed at
    /// the wider width.
    static void fit(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

/// Installs one `DialogTitleFit` on the application, for every dialog of the run.
void installDialogTitleFit();

} // namespace foundation
