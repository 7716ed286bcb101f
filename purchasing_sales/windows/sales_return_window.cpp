/*
 * Sets up the return window on the shared sales window, adding a button that copies from an
 * earlier delivery. The constructor hands over the model, the layout and the locked columns, names
 * the two amount boxes and calls initialise() last.
 */
#include "purchasing_sales/windows/sales_return_window.h"

#include "foundation/windows/data_grid.h"

#include <QLineEdit>
#include <QToolButton>

namespace purchasing_sales {
namespace {

/// Without the right `SJTZ` the return locks the gift and points flags besides the prices.
const QString kReturnLockedColumns = QStringLiteral("YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,ZP,DZ,JF");

documents::ProductWindowLayout returnLayout()
{
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    layout.editableColumns = QStringLiteral("SPBM,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,ZP,DZ,JF,JS,SS");
    layout.shownColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,SX04,JLDW,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,"
                                         "ZP,DZ,JF,ZKJE,CBJJ,XSCB,XSML,JS,SS");
    layout.summedColumns = QStringLiteral("SL,JE,SE,HJ,ZKJE,XSCB,XSML,JS,SS");
    layout.columns = salesLineColumns();
    return layout;
}

} // namespace

// The static downcast of m_return relies on the SalesReturnModel created in this same list.
TFormXS_THD::TFormXS_THD(QWidget* parent)
    : SalesDocumentWindow(new SalesReturnModel, returnLayout(), kReturnLockedColumns, parent),
      m_return(static_cast<SalesReturnModel*>(&sales()))
{
    setObjectName(QStringLiteral("FormXS_THD"));
    // Both boxes are created by the base class; these members are only further names for them.
    DBEdit_XF = paidNowBox();
    DBEdit_YF = dueBox();

    tbCK = new QToolButton(this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    addGridButton(tbCK);
    connect(tbCK, &QToolButton::clicked, this, &TFormXS_THD::tbCKClick);

    initialise();
}

void TFormXS_THD::tbCKClick()
{
    // Commits the open cell editor first, so that the copy does not run against a half-typed line.
    DBGridEh1->postEdit();
    m_return->copyFromDelivery();
}

} // namespace purchasing_sales
