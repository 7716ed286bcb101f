/*
 * Shows a replenishment request as an application-modal window over its owner.
 * ShowReplenishmentRequestWindow returns a callback that creates the form, runs exec and returns
 * the form's last request number. exec waits in a local event loop, which hideEvent ends.
 */
#include "purchasing_sales/windows/replenishment_request_window.h"

#include <QEventLoop>
#include <QHideEvent>
#include <QPointer>
#include <QScopedValueRollback>

namespace purchasing_sales {
namespace {

documents::ProductWindowLayout requestLayout()
{
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    layout.voucherButton = false;
    layout.editableColumns = QStringLiteral("SPBM,SL,DJ,JE,BZ");
    layout.shownColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,SX04,JLDW,SL,DJ,JE,BZ");
    layout.summedColumns = QStringLiteral("SL,JE");
    layout.columns << documents::LineColumnCaption{QStringLiteral("BZ"), QStringLiteral("备注"), 16};
    layout.printAmountField = QStringLiteral("ZJE");
    return layout;
}

} // namespace

TFormXS_BHD::TFormXS_BHD(QWidget* owner)
    : documents::ProductDocumentWindow(new ReplenishmentRequestModel, requestLayout(), owner),
      m_request(static_cast<ReplenishmentRequestModel*>(&model()))
{
    setObjectName(QStringLiteral("FormXS_BHD"));
    // A window of its own over the owner, not a part of it.
    setWindowFlags(Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    resize(960, 600);
    initialise();
}

std::unique_ptr<TFormXS_BHD> TFormXS_BHD::CreateForOrder(QWidget* owner, const QString& request, const QString& order)
{
    auto form = std::make_unique<TFormXS_BHD>(owner);
    form->m_request->CreateForOrder(request, order);
    return form;
}

void TFormXS_BHD::exec()
{
    if (const QWidget* owner = parentWidget()) {
        const QWidget* anchor = owner->window();
        move(anchor->mapToGlobal(anchor->rect().center()) - QPoint(width() / 2, height() / 2));
    }
    QEventLoop loop;
    // m_loop points to a local object, so the rollback restores its former value on return and
    // hideEvent cannot reach a loop that is gone.
    const QScopedValueRollback running(m_loop, &loop);
    show();
    loop.exec(QEventLoop::DialogExec);
}

void TFormXS_BHD::hideEvent(QHideEvent* event)
{
    documents::ProductDocumentWindow::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising, and must not end
    // the modal run.
    if (m_loop && !event->spontaneous())
        m_loop->quit();
}

ShowReplenishmentRequest ShowReplenishmentRequestWindow(QWidget* owner)
{
    // The QPointer turns null if the owner is destroyed before the call; the form then has no
    // parent and exec skips the centring.
    return [owner = QPointer<QWidget>(owner)](const QString& request, const QString& order) {
        const std::unique_ptr<TFormXS_BHD> form = TFormXS_BHD::CreateForOrder(owner, request, order);
        form->exec();
        return form->request().lastNumber();
    };
}

} // namespace purchasing_sales
