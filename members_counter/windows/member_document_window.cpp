/*
 * Turns the settlement document window into a modal dialog for documents that consist of a master
 * row alone. The constructor passes the base a reduced layout and hides the line widgets, and the
 * form hook locks the member box for users without the right. `exec` blocks in a local event loop
 * whose address `m_loop` holds, and `hideEvent` uses that pointer to end it.
 */
#include "members_counter/windows/member_document_window.h"

#include "foundation/rules/rights.h"
#include "foundation/windows/data_grid.h"
#include "members_counter/member_document.h"

#include <QEventLoop>
#include <QHideEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>

namespace members_counter {

namespace {

documents::DocumentWindowLayout memberLayout(const QString& printAmountField)
{
    documents::DocumentWindowLayout layout;
    layout.customFields = false;
    layout.columnSetup = false;
    layout.lineEditing = false;
    layout.termHotKey = 0;
    layout.paidNowHotKey = 333;
    layout.printAmountField = printAmountField;
    return layout;
}

} // namespace

MemberDocumentWindow::MemberDocumentWindow(MemberDocumentModel* model, const QString& printAmountField, QWidget* owner)
    : SettlementDocumentWindow(model, memberLayout(printAmountField), owner)
{
    setWindowFlags(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    // The document is its master row: no lines, no export of lines, no settlement history.
    for (QWidget* absent : std::initializer_list<QWidget*>{DBGridEh1, DBNavigator1, tbDC, tbSZBL, tbCK, btJSLC})
        if (absent)
            absent->hide();
}

void MemberDocumentWindow::afterFormCreate()
{
    if (foundation::LacksOtherRight(nullptr, QStringLiteral("HY_SG"))) {
        // The member then comes from the picker only.
        DBEdit_DW->setReadOnly(true);
        // Read-only alone would still let the box take the focus by Tab or click.
        DBEdit_DW->setFocusPolicy(Qt::NoFocus);
        QPalette face = DBEdit_DW->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        DBEdit_DW->setPalette(face);
    }
}

void MemberDocumentWindow::startForMember(const QString& member)
{
    model().newDocument();
    if (!member.isEmpty())
        model().PartnerStep(member, false);
}

void MemberDocumentWindow::exec()
{
    if (const QWidget* owner = parentWidget()) {
        const QWidget* anchor = owner->window();
        move(anchor->mapToGlobal(anchor->rect().center()) - QPoint(width() / 2, height() / 2));
    }
    QEventLoop loop;
    // Set before `show` and put back on return, as `loop` lives on this stack frame and
    // `hideEvent` must not meet a stale pointer.
    const QScopedValueRollback running(m_loop, &loop);
    show();
    loop.exec(QEventLoop::DialogExec);
}

void MemberDocumentWindow::hideEvent(QHideEvent* event)
{
    SettlementDocumentWindow::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising, and must not end
    // the dialog.
    if (m_loop && !event->spontaneous())
        m_loop->quit();
}

} // namespace members_counter
