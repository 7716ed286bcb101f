/*
 * Puts the split controls on the whole-product window and serves both the document and the counter
 * form through one flag. The flag picks the grid columns and the master fields; the hot keys and
 * the definition button are common to both. The concrete class creates the model and finishes with
 * initialise, after the shared constructor has placed its controls. The definition button runs a
 * modal dialog and then calls a hook that derived windows can override.
 */
#include "inventory/windows/split_document_window.h"

#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/product_picture_window.h"
#include "inventory/windows/product_definition_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace inventory {
namespace {

using documents::MasterField;

const QString kWhole = QStringLiteral("SPBM");

// The counter flag changes nothing but the shown columns, where it leaves out DJ and JE. JE stays
// in the summed columns in both cases.
documents::ProductWindowLayout splitLayout(bool counter)
{
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    // Lines come from the definition only, by the whole product, and nothing of a split is booked.
    layout.barcodeBox = false;
    layout.lineEditing = false;
    layout.voucherButton = false;
    layout.editableColumns = QStringLiteral("DJ,JE");
    // At the counter the values wait for the operator's layout of the grid.
    layout.shownColumns = counter ? QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,JLDW,SL")
                                  : QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,JLDW,SL,DJ,JE");
    layout.summedColumns = QStringLiteral("SL,JE");
    // A split prints no amount of its own.
    layout.printAmountField.clear();
    return layout;
}

} // namespace

// Fills the master panel by assigning a complete list, which replaces whatever fields the base had
// put there. A control missing from the list therefore gets no place in the panel from here.
SplitWindow::SplitWindow(SplitDocumentModel* model, bool counter, QWidget* parent)
    : WholeProductWindow(model, splitLayout(counter), parent), m_split(model)
{
    QWidget* whole = wholeProductRow();

    // Entries 0 and 1 are read without a check, so the context must hold at least two captions
    // before this window is built.
    const auto& captions = foundation::dm().context().attributeCaptions;
    const MasterField wholeProduct{QStringLiteral("拆零商品："), whole, 2};
    const MasterField quantity{QStringLiteral("拆零数量："), DBEdit_SL};
    const MasterField first{captions[0] + QStringLiteral("："), DBEdit_SX01};
    const MasterField second{captions[1] + QStringLiteral("："), DBEdit_SX02};
    const MasterField unit{QStringLiteral("单位："), DBEdit_JLDW};
    const MasterField number{QStringLiteral("单号："), Edit_ID};
    const MasterField date{QStringLiteral("日期："), DateTimePicker_RQ};
    const MasterField maker{QStringLiteral("制单人："), DBEdit_ZDR};
    const MasterField approver{QStringLiteral("审核人："), DBEdit_SHR};
    if (counter) {
        // The sale's warehouse and the operator as handler: neither is chosen here.
        masterFields() = {number, date, maker, wholeProduct, quantity, first, second, unit, approver};
    } else {
        masterFields() = {number,
                          date,
                          {QStringLiteral("仓库："), DBLookupComboboxEh_CK},
                          wholeProduct,
                          quantity,
                          first,
                          second,
                          unit,
                          {QStringLiteral("经办人："), DBLookupComboboxEh_JBR},
                          maker,
                          approver,
                          {QStringLiteral("摘  要："), DBEdit_ZY, 3},
                          {QStringLiteral("备注："), DBMemo_BZ, 3}};
    }

    tbCL = new QToolButton(this);
    tbCL->setObjectName(QStringLiteral("tbCL"));
    tbCL->setText(QStringLiteral("定义[&C]"));
    addGridButton(tbCL);

    connect(tbCL, &QToolButton::clicked, this, &SplitWindow::tbCLClick);
}

// The approve focus request is answered with btOK here; other names go to the base class.
QWidget* SplitWindow::ownControl(const QString& field) const
{
    if (field == kFocusApprove)
        return btOK;
    return WholeProductWindow::ownControl(field);
}

// Returns true for each code it knows, even when nothing could be done, so the key counts as used.
// The first three act only on an open, unapproved document; the picture also works on an approved
// one.
bool SplitWindow::runOwnHotKey(int code)
{
    const bool editing = m_split->isOpen() && !m_split->isApproved();
    switch (code) {
    case 201:
        if (editing)
            DBEdit_SPBM->setFocus();
        return true;
    case 202:
        if (editing)
            DBEdit_SL->setFocus();
        return true;
    case 402:
        // The focus moves to the product box before its picker opens, as if the operator had
        // started from there.
        if (editing) {
            DBEdit_SPBM->setFocus();
            btTSClick();
        }
        return true;
    case 403:
        // The picture of the whole product, whose stock the split takes.
        if (m_split->isOpen() && !m_split->masterText(kWhole).isEmpty())
            foundation::ShowProductPicture(m_split->masterText(kWhole), m_split->masterText(QStringLiteral("CKBM")),
                                           this);
        return true;
    default:
        return false;
    }
}

// Passes a factory instead of a finished dialog, so runDefinition supplies the product and decides
// whether one is created. A null from the factory means the rows could not be read. The hook runs
// only if runDefinition returns true.
void SplitWindow::tbCLClick()
{
    // The dialog is gone before the split hears of it.
    if (runDefinition([this](const QString& product) { return TFormSPSplit::CreateForProduct(this, product); }))
        definitionClosed();
}

TFormKC_CLD::TFormKC_CLD(QWidget* parent) : SplitWindow(new SplitDocumentModel, false, parent)
{
    setObjectName(QStringLiteral("FormKC_CLD"));
    // Called here and not in SplitWindow, because virtual calls made during a base constructor
    // would not reach the overrides of the class being built.
    initialise();
}

} // namespace inventory
