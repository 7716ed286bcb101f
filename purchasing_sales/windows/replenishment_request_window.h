#pragma once
// `TFormXS_BHD`, the replenishment request window "销售补货单": the document window without partner,
// settlement and voucher, shown modally over the window that opens it, on a request number or on a
// new request for a sales order. `ShowReplenishmentRequestWindow` is how the sales windows open it.

#include "documents/windows/product_document_window.h"
#include "purchasing_sales/replenishment_request.h"

#include <memory>

class QEventLoop;

namespace purchasing_sales {

class TFormXS_BHD : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: a modal window over `owner` (which owns it), with no request yet.
    explicit TFormXS_BHD(QWidget* owner = nullptr);

    /// `CreateForOrder`: the window over `owner` on `request`, or with a sales `order` and no
    /// request on a new request for that order (see `ReplenishmentRequestModel::CreateForOrder`).
    static std::unique_ptr<TFormXS_BHD> CreateForOrder(QWidget* owner, const QString& request, const QString& order);

    ReplenishmentRequestModel& request() const { return *m_request; }

    /// Shows the window centred on its owner's window and returns once it has been closed.
    void exec();

protected:
    /// Hidden, by closing or otherwise, the window ends its modal showing.
    void hideEvent(QHideEvent* event) override;

private:
    ReplenishmentRequestModel* m_request;
    QEventLoop* m_loop = nullptr; ///< the loop of the modal showing, while it runs
};

/// The replenishment window as the sales windows open it: modal over `owner`, on the request or for
/// the sales order they pass; it hands back the number the window last held.
ShowReplenishmentRequest ShowReplenishmentRequestWindow(QWidget* owner);

} // namespace purchasing_sales
