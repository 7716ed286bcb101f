/*
 * Builds the purchase return window from the shared document window and a layout that renames the
 * settlement boxes and gives them other hot keys. The reference button and the last-price box hand
 * their work to the model after the grid's pending edit is posted. Both amount boxes belong to the
 * base and are only fetched here.
 */
#include "purchasing_sales/windows/purchase_return_window.h"

#include "foundation/windows/data_grid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

namespace purchasing_sales {
namespace {

documents::ProductWindowLayout returnLayout()
{
    documents::ProductWindowLayout layout;
    layout.termLabel = QStringLiteral("收款期限：");
    layout.dueBoxName = QStringLiteral("DBEdit_YS");
    layout.paidNowBoxName = QStringLiteral("DBEdit_XS");
    layout.termHotKey = 182;
    layout.paidNowHotKey = 321;
    layout.customFields = false;
    return layout;
}

} // namespace

TFormCG_THD::TFormCG_THD(QWidget* parent)
    : documents::ProductDocumentWindow(new PurchaseReturnModel, returnLayout(), parent),
      m_return(static_cast<PurchaseReturnModel*>(&model()))
{
    setObjectName(QStringLiteral("FormCG_THD"));
    DBEdit_XS = paidNowBox();
    DBEdit_YS = dueBox();

    tbCK = new QToolButton(this);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    addGridButton(tbCK);
    CheckBox_Price = new QCheckBox(QStringLiteral("使用当前供货商最近一次供货价格"), this);
    CheckBox_Price->setObjectName(QStringLiteral("CheckBox_Price"));
    addOption(CheckBox_Price);

    connect(tbCK, &QToolButton::clicked, this, &TFormCG_THD::tbCKClick);
    // clicked answers the user alone; a setChecked from code would not price the lines again.
    connect(CheckBox_Price, &QCheckBox::clicked, this, &TFormCG_THD::CheckBox_PriceClick);

    initialise();
}

void TFormCG_THD::tbCKClick()
{
    // Posted first, so that the cell in progress is part of the lines before receipt lines are
    // added.
    DBGridEh1->postEdit();
    m_return->copyFromReceipt();
}

void TFormCG_THD::CheckBox_PriceClick()
{
    DBGridEh1->postEdit();
    m_return->setUseLastPrice(CheckBox_Price->isChecked());
}

} // namespace purchasing_sales
