#include "foundation/windows/dialog_title_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>

namespace foundation {

namespace {

// The title bar's icon, its three buttons and its margins, in heights of the title's font.
constexpr int kTitleBarAllowance = 7;

} // namespace

int titleBarWidth(const QWidget* window)
{
    QFont font = window->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(window->windowTitle()) + kTitleBarAllowance * metrics.height();
}

void DialogTitleFit::fit(QWidget* dialog)
{
    if (dialog->windowTitle().isEmpty())
        return;
    const int needed = titleBarWidth(dialog);
    if (dialog->minimumWidth() == dialog->maximumWidth()) {
        // A dialog of a fixed width keeps it fixed, wide enough for its title.
        if (dialog->width() < needed)
            dialog->setFixedWidth(needed);
        return;
    }
    if (dialog->minimumWidth() < needed)
        dialog->setMinimumWidth(needed);
    if (dialog->width() < needed)
        dialog->resize(needed, dialog->height());
}

bool DialogTitleFit::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::WindowTitleChange) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && (type == QEvent::Show || dialog->isVisible()))
            fit(dialog);
    }
    return QObject::eventFilter(watched, event);
}

void installDialogTitleFit()
{
    static DialogTitleFit* installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new DialogTitleFit(qApp);
    qApp->installEventFilter(installed);
}

} // namespace foundation
