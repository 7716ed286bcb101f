/*
 * Builds the assembly window on top of the whole product window and adds the fee, unit cost and
 * amount boxes, the definition button and a label with the current line's product name. The model
 * holds the values: showWhole copies them into the boxes, and SQL_ZBFYSetText carries a typed fee
 * back. The constructor creates the controls and connections first and calls initialise last. Hot
 * keys move the focus between the kit, quantity and fee boxes while the document can still be
 * edited.
 */
#include "inventory/windows/assembly_document_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "inventory/windows/product_definition_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace inventory {
namespace {

using documents::MasterField;

constexpr int kEditTag = 9;
const QString kFee = QStringLiteral("FY");

documents::ProductWindowLayout assemblyLayout()
{
    // The line's product, quantity, price and amount can be typed, while name, attributes and unit
    // are shown but not editable. Only the amount is summed.
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    layout.editableColumns = QStringLiteral("SPBM,SL,DJ,JE");
    layout.shownColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,JLDW,SL,DJ,JE");
    layout.summedColumns = QStringLiteral("JE");
    // An assembly prints no amount of its own.
    layout.printAmountField.clear();
    return layout;
}

QLineEdit* box(const char* name, QWidget* parent, bool editable)
{
    return documents::panel::masterBox(name, parent, editable, kEditTag);
}

} // namespace

// The static_cast holds because the base has just been given an AssemblyDocumentModel in the same
// initialiser list. Replacing that model type means changing the cast as well.
TFormKC_ZZD::TFormKC_ZZD(QWidget* parent)
    : WholeProductWindow(new AssemblyDocumentModel, assemblyLayout(), parent),
      m_assembly(static_cast<AssemblyDocumentModel*>(&model()))
{
    setObjectName(QStringLiteral("FormKC_ZZD"));
    DBEdit_FY = box("DBEdit_FY", this, true);
    DBEdit_DJ = box("DBEdit_DJ", this, false);
    DBEdit_JE = box("DBEdit_JE", this, false);
    // The null pointers of the header are filled by now. The three boxes must exist before the
    // field list below and before showWhole writes to them.
    for (QLineEdit* number : {DBEdit_FY, DBEdit_DJ, DBEdit_JE})
        number->setAlignment(Qt::AlignRight);
    QWidget* kit = wholeProductRow();

    const auto& captions = foundation::dm().context().attributeCaptions;
    masterFields() = {{QStringLiteral("单号："), Edit_ID},
                      {QStringLiteral("日期："), DateTimePicker_RQ},
                      {QStringLiteral("仓库："), DBLookupComboboxEh_CK},
                      {QStringLiteral("组装商品："), kit, 2},
                      {QStringLiteral("组装数量："), DBEdit_SL},
                      {captions[0] + QStringLiteral("："), DBEdit_SX01},
                      {captions[1] + QStringLiteral("："), DBEdit_SX02},
                      {QStringLiteral("单位："), DBEdit_JLDW},
                      {QStringLiteral("组装费用："), DBEdit_FY}};
    // The two cost boxes are created in either case and merely hidden here, so showWhole can write
    // to them without testing the right. They stay out of masterFields, which leaves no caption
    // behind for them.
    if (foundation::dm().context().costHidden) {
        // What the kit costs is not shown without the cost right.
        DBEdit_DJ->hide();
        DBEdit_JE->hide();
    } else {
        masterFields() << MasterField{QStringLiteral("组装单价："), DBEdit_DJ}
                       << MasterField{QStringLiteral("组装金额："), DBEdit_JE};
    }
    masterFields() << MasterField{QStringLiteral("经办人："), DBLookupComboboxEh_JBR}
                   << MasterField{QStringLiteral("制单人："), DBEdit_ZDR}
                   << MasterField{QStringLiteral("审核人："), DBEdit_SHR}
                   << MasterField{QStringLiteral("摘  要："), DBEdit_ZY, 3}
                   << MasterField{QStringLiteral("备注："), DBMemo_BZ, 3};

    tbZZ = new QToolButton(this);
    tbZZ->setObjectName(QStringLiteral("tbZZ"));
    tbZZ->setText(QStringLiteral("定义[&C]"));
    addGridButton(tbZZ);
    lbSPMC = new QLabel(this);
    lbSPMC->setObjectName(QStringLiteral("lbSPMC"));
    lbSPMC->setMinimumWidth(lbSPMC->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20);
    addOption(lbSPMC);

    connect(DBEdit_FY, &QLineEdit::editingFinished, this, &TFormKC_ZZD::SQL_ZBFYSetText);
    connect(tbZZ, &QToolButton::clicked, this, &TFormKC_ZZD::tbZZClick);
    connect(m_assembly, &documents::DocumentModel::currentLineChanged, this, &TFormKC_ZZD::showProductName);

    // Comes last because the controls and connections must be ready by then. Called from this
    // constructor, virtual functions reach the overrides of this class, which they could not do
    // from the base constructor.
    initialise();
}

void TFormKC_ZZD::afterShowMaster()
{
    // The label is refreshed here as well, since showing another document need not change the
    // current line number and so may bring no currentLineChanged.
    showWhole();
    showProductName();
}

void TFormKC_ZZD::showWhole()
{
    // The base shows the kit's own boxes first. Fee and amount are then shown with two decimals,
    // the unit cost with the number of decimals set for prices.
    WholeProductWindow::showWhole();
    showText(DBEdit_FY, numberText(kFee, 2));
    showText(DBEdit_DJ, numberText(QStringLiteral("DJ"), m_assembly->context().priceDecimals));
    showText(DBEdit_JE, numberText(QStringLiteral("JE"), 2));
}

void TFormKC_ZZD::showProductName()
{
    const int row = m_assembly->currentLine();
    foundation::DataSet& lines = m_assembly->lines();
    // The label is emptied when no document is open or the current line is outside the rows, for
    // instance -1 or an empty document, so no name of an earlier line remains.
    lbSPMC->setText(m_assembly->isOpen() && row >= 0 && row < lines.rowCount()
                        ? lines.value(row, QStringLiteral("SPMC")).toString()
                        : QString());
}

QWidget* TFormKC_ZZD::ownControl(const QString& field) const
{
    // Only the fee is answered here, in any letter case. Other fields go on to the base.
    if (field.compare(kFee, Qt::CaseInsensitive) == 0)
        return DBEdit_FY;
    return WholeProductWindow::ownControl(field);
}

bool TFormKC_ZZD::runOwnHotKey(int code)
{
    // A known code returns true even when the document is closed or approved: the key is used up,
    // but the focus stays put. An unknown code returns false so that the caller can go on with it.
    const bool editing = m_assembly->isOpen() && !m_assembly->isApproved();
    QLineEdit* target = nullptr;
    switch (code) {
    case 211:
    case 402:
        target = DBEdit_SPBM;
        break;
    case 212:
        target = DBEdit_SL;
        break;
    case 213:
        target = DBEdit_FY;
        break;
    default:
        return false;
    }
    if (editing) {
        target->setFocus();
        // Codes 211 and 402 share the kit box, and 402 also opens its picker once the box has the
        // focus.
        if (code == 402)
            btTSClick();
    }
    return true;
}

void TFormKC_ZZD::commitOwnEdits()
{
    WholeProductWindow::commitOwnEdits();
    // editingFinished comes only on Enter or when the box loses the focus, so a fee still being
    // typed is handed over here explicitly.
    SQL_ZBFYSetText();
}

void TFormKC_ZZD::SQL_ZBFYSetText()
{
    enterText(DBEdit_FY, kFee);
}

void TFormKC_ZZD::tbZZClick()
{
    // The lambda only creates the dialog for the kit code it is handed; when it is called and what
    // becomes of the dialog is left to runDefinition.
    runDefinition([this](const QString& kit) { return TFormSPAssemble::CreateForProduct(this, kit); });
}

} // namespace inventory
