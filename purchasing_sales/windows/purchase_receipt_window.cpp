/*
 * Adds line import, a reference menu and two price options to the shared document window in its
 * default layout. The options live in the model: afterFormCreate copies them into the check boxes
 * and each toggle writes them back. Import and reference copying work on the model's lines once
 * the grid's pending edit is posted.
 */
#include "purchasing_sales/windows/purchase_receipt_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/import_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace purchasing_sales {

TFormCG_RKD::TFormCG_RKD(QWidget* parent)
    : documents::ProductDocumentWindow(new PurchaseReceiptModel, documents::ProductWindowLayout{}, parent),
      m_receipt(static_cast<PurchaseReceiptModel*>(&model()))
{
    setObjectName(QStringLiteral("FormCG_RKD"));
    DBEdit_XF = paidNowBox();
    DBEdit_YF = dueBox();

    tbImport = new QToolButton(this);
    tbImport->setObjectName(QStringLiteral("tbImport"));
    tbImport->setText(QStringLiteral("导入[&I]"));
    tbCK = new QToolButton(this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    PopupMenu1 = documents::panel::popupMenu(tbCK, "PopupMenu1");
    PopupMenu1_DHD = PopupMenu1->addAction(QStringLiteral("采购订货单(&D)"));
    PopupMenu1_RKD = PopupMenu1->addAction(QStringLiteral("采购入库单(&R)"));
    addGridButton(tbImport);
    addGridButton(tbCK);

    CheckBox_Price1 = new QCheckBox(QStringLiteral("使用当前供货商最近一次供货价格"), this);
    CheckBox_Price1->setObjectName(QStringLiteral("CheckBox_Price1"));
    CheckBox_Price2 = new QCheckBox(QStringLiteral("分仓库(门店)填写售价"), this);
    CheckBox_Price2->setObjectName(QStringLiteral("CheckBox_Price2"));
    addOption(CheckBox_Price1);
    addOption(CheckBox_Price2);

    connect(tbImport, &QToolButton::clicked, this, &TFormCG_RKD::tbImportClick);
    // Both menu items share one slot; the captured source tells the model which kind of document
    // to copy from.
    connect(PopupMenu1_DHD, &QAction::triggered, this, [this] { PopupMenu1_DHDClick(ReceiptSource::PurchaseOrder); });
    connect(PopupMenu1_RKD, &QAction::triggered, this, [this] { PopupMenu1_DHDClick(ReceiptSource::Receipt); });
    // toggled fires for setChecked as well, but in afterFormCreate it merely writes back the value
    // just read.
    connect(CheckBox_Price1, &QCheckBox::toggled, this, [this](bool checked) { m_receipt->useLastPrice = checked; });
    connect(CheckBox_Price2, &QCheckBox::toggled, this,
            [this](bool checked) { m_receipt->pricesPerWarehouse = checked; });

    initialise();
}

void TFormCG_RKD::afterFormCreate()
{
    CheckBox_Price1->setChecked(m_receipt->useLastPrice);
    CheckBox_Price2->setChecked(m_receipt->pricesPerWarehouse);
    // Where sale prices follow from the purchase price, the receipt does not ask for them per warehouse.
    CheckBox_Price2->setVisible(!foundation::dm().context().derivePricesOnReceipt);
}

void TFormCG_RKD::formClose()
{
    m_receipt->FormClose();
}

void TFormCG_RKD::tbImportClick()
{
    // Lines may be imported only into an open receipt that is not approved.
    if (!m_receipt->isOpen() || m_receipt->isApproved())
        return;
    DBGridEh1->postEdit();
    // Counted after postEdit and before the import, so that afterImport can tell old lines from
    // new: with 3 lines before and 5 after, two came in.
    const int linesBefore = m_receipt->lines().rowCount();
    // Recalculation stays off until afterImport has completed the lines, so they are not
    // recalculated while half filled.
    m_receipt->setRecalculating(false);
    foundation::TFormImportData::CreateForGrid(m_receipt->kind().code, m_receipt->lines(), lineColumns(), this);
    // Events queued by the import are handled before the lines are completed.
    QCoreApplication::processEvents();
    m_receipt->afterImport(linesBefore);
    m_receipt->setRecalculating(true);
}

void TFormCG_RKD::PopupMenu1_DHDClick(ReceiptSource source)
{
    DBGridEh1->postEdit();
    m_receipt->copyFrom(source);
}

} // namespace purchasing_sales
