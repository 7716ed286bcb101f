/*
 * Wraps the existing member window in a modal dialog of its own. The inner window does the member
 * work, while this shell redirects its exit button and Esc so that both end the dialog. Every way
 * of closing meets in `reject`, which may refuse.
 */
#include "pos_program/windows/pos_member_window.h"

#include "members_counter/windows/member_window.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos_program {

TFormHY_POS::TFormHY_POS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormHY_POS"));
    setWindowTitle(QStringLiteral("VIP会员管理"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    m_members = new members_counter::TFormHY(this, QStringLiteral("FormHY_POS"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_members);
    resize(823, 476);
    // "退出[&E]" ends this window, not a child window of a main window.
    if (QToolButton* exit = m_members->button(QStringLiteral("tbExit"))) {
        // The null slot cuts every link from this click to the inner window, which would otherwise
        // close alone and leave an empty dialog.
        disconnect(exit, &QToolButton::clicked, m_members, nullptr);
        connect(exit, &QToolButton::clicked, this, &QDialog::close);
    }
    m_members->installEventFilter(this);
}

bool TFormHY_POS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_members && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormHY_POS::opened() const
{
    return m_members->opened();
}

int TFormHY_POS::exec()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    return QDialog::exec();
}

// `close()` on the visible dialog comes here too, and returning without the base call keeps it
// open.
void TFormHY_POS::reject()
{
    if (!m_members->agreeToClose())
        return;
    // The member window's own close writes its page size and birthday days without asking again.
    m_members->close();
    QDialog::reject();
}

} // namespace pos_program
