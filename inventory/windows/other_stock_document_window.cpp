/*
 * Shows stock receipts and issues outside the usual trade, with two radio buttons for the
 * document's kind. Both windows share one base and differ in the OtherStock value and the object
 * name. A click sends the button's index to the model, and afterShowMaster sets the buttons from
 * the model's index in return. Each concrete constructor calls initialise() itself, once the base
 * has built the buttons that the overrides use.
 */
#include "inventory/windows/other_stock_document_window.h"

#include "inventory/windows/stock_document_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace inventory {
namespace {

documents::ProductWindowLayout otherStockLayout()
{
    documents::ProductWindowLayout layout = stockDocumentLayout();
    // Nothing of these documents is booked.
    layout.voucherButton = false;
    return layout;
}

} // namespace

OtherStockWindow::OtherStockWindow(OtherStock which, QWidget* parent)
    : documents::ProductDocumentWindow(new OtherStockDocumentModel(which), otherStockLayout(), parent),
      m_document(static_cast<OtherStockDocumentModel*>(&model())), m_items(new QButtonGroup(this))
{
    RadioGroup_LX = new QGroupBox(m_document->kindCaption(), this);
    RadioGroup_LX->setObjectName(QStringLiteral("RadioGroup_LX"));
    // value() gives an empty caption where the list is too short, while at() would need both items
    // to exist.
    const QStringList items = m_document->kindItems();
    RadioButton_LX0 = new QRadioButton(items.value(0), RadioGroup_LX);
    RadioButton_LX0->setObjectName(QStringLiteral("RadioButton_LX0"));
    RadioButton_LX1 = new QRadioButton(items.value(1), RadioGroup_LX);
    RadioButton_LX1->setObjectName(QStringLiteral("RadioButton_LX1"));
    auto* row = new QHBoxLayout(RadioGroup_LX);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(RadioButton_LX0);
    row->addWidget(RadioButton_LX1);
    row->addStretch(1);
    // The ids 0 and 1 are the model's kind indexes: idClicked passes them to setKindIndex, and
    // afterShowMaster compares with the same numbers.
    m_items->addButton(RadioButton_LX0, 0);
    m_items->addButton(RadioButton_LX1, 1);
    // In the place of the payment term, which these documents do not have.
    insertMasterField(DBEdit_ZDR, documents::MasterField{QString(), RadioGroup_LX, 2});
    connect(m_items, &QButtonGroup::idClicked, this, &OtherStockWindow::RadioGroup_LXClick);
}

void OtherStockWindow::RadioGroup_LXClick(int index)
{
    if (!showing())
        m_document->setKindIndex(index);
}

void OtherStockWindow::afterShowMaster()
{
    // Without a document no item is chosen.
    m_items->setExclusive(false);
    // An exclusive group does not let its checked button be cleared, so exclusivity is off while
    // both are set. A kind index other than 0 or 1 leaves both unchecked.
    RadioButton_LX0->setChecked(m_document->isOpen() && m_document->kindIndex() == 0);
    RadioButton_LX1->setChecked(m_document->isOpen() && m_document->kindIndex() == 1);
    m_items->setExclusive(true);
}

void OtherStockWindow::afterSetState(bool approved)
{
    RadioGroup_LX->setEnabled(!approved);
}

// The row is ignored, and the model's answer is returned for each variable, without a case that
// reports one as unknown.
std::optional<QString> OtherStockWindow::printValue(const QString& variable, int)
{
    return m_document->frReport1GetValue(variable);
}

TFormKC_ORD::TFormKC_ORD(QWidget* parent) : OtherStockWindow(OtherStock::Receipt, parent)
{
    setObjectName(QStringLiteral("FormKC_ORD"));
    initialise();
}

TFormKC_OCD::TFormKC_OCD(QWidget* parent) : OtherStockWindow(OtherStock::Issue, parent)
{
    setObjectName(QStringLiteral("FormKC_OCD"));
    initialise();
}

} // namespace inventory
