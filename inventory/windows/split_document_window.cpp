#include "inventory/windows/split_document_window.h"

#include "foundation/data_module.h"
#include "foundation/db/db_error.h"
#include "foundation/operator_context.h"
#include "foundation/prompter.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/product_picture_window.h"
#include "inventory/windows/product_definition_window.h"
#include "purchasing_sales/windows/panel_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>

namespace inventory {
namespace {

using purchasing_sales::MasterField;

constexpr int kEditTag = 9;
const QString kWhole = QStringLiteral("SPBM");
const QString kQuantity = QStringLiteral("SL");

purchasing_sales::DocumentWindowLayout splitLayout(bool counter)
{
    purchasing_sales::DocumentWindowLayout layout;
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

QLineEdit* box(const char* name, QWidget* parent, bool editable)
{
    return purchasing_sales::panel::masterBox(name, parent, editable, kEditTag);
}

QString quantityText(const purchasing_sales::DocumentModel& model, const QString& field)
{
    if (!model.isOpen() || model.masterText(field).isEmpty())
        return QString();
    return QString::number(model.masterNumber(field), 'f', QLocale::FloatingPointShortest);
}

} // namespace

SplitWindow::SplitWindow(SplitDocumentModel* model, bool counter, QWidget* parent)
    : DocumentWindow(model, splitLayout(counter), parent), m_split(model)
{
    DBEdit_SPBM = box("DBEdit_SPBM", this, true);
    DBEdit_SPBM->setMaxLength(30);
    DBEdit_SPMC = box("DBEdit_SPMC", this, false);
    DBEdit_SX01 = box("DBEdit_SX01", this, false);
    DBEdit_SX02 = box("DBEdit_SX02", this, false);
    DBEdit_JLDW = box("DBEdit_JLDW", this, false);
    DBEdit_SL = box("DBEdit_SL", this, true);
    DBEdit_SL->setAlignment(Qt::AlignRight);
    auto* whole = new QWidget(this);
    auto* wholeRow = new QHBoxLayout(whole);
    wholeRow->setContentsMargins(0, 0, 0, 0);
    wholeRow->setSpacing(2);
    wholeRow->addWidget(DBEdit_SPBM, 2);
    // The shared picker button, which the split has no partner for, picks the whole product.
    wholeRow->addWidget(btTS, 0);
    wholeRow->addWidget(DBEdit_SPMC, 5);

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

    connect(DBEdit_SPBM, &QLineEdit::editingFinished, this, &SplitWindow::SQL_ZBSPBMSetText);
    connect(DBEdit_SL, &QLineEdit::editingFinished, this, &SplitWindow::SQL_ZBSLSetText);
    connect(tbCL, &QToolButton::clicked, this, &SplitWindow::tbCLClick);
}

void SplitWindow::afterShowMaster()
{
    showWhole();
}

void SplitWindow::showWhole()
{
    const auto show = [](QLineEdit* edit, const QString& text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    show(DBEdit_SPBM, m_split->masterText(kWhole));
    show(DBEdit_SPMC, m_split->masterText(QStringLiteral("SPMC")));
    show(DBEdit_SX01, m_split->masterText(QStringLiteral("SX01")));
    show(DBEdit_SX02, m_split->masterText(QStringLiteral("SX02")));
    show(DBEdit_JLDW, m_split->masterText(QStringLiteral("JLDW")));
    show(DBEdit_SL, quantityText(*m_split, kQuantity));
}

QWidget* SplitWindow::ownControl(const QString& field) const
{
    if (field.compare(kWhole, Qt::CaseInsensitive) == 0)
        return DBEdit_SPBM;
    if (field.compare(kQuantity, Qt::CaseInsensitive) == 0)
        return DBEdit_SL;
    if (field == kFocusApprove)
        return btOK;
    return nullptr;
}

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

std::optional<QString> SplitWindow::printValue(const QString& variable, int)
{
    return frReport1GetValue(variable);
}

std::optional<QString> SplitWindow::frReport1GetValue(const QString& variable) const
{
    return m_split->frReport1GetValue(variable);
}

void SplitWindow::commitOwnEdits()
{
    SQL_ZBSPBMSetText();
    SQL_ZBSLSetText();
}

void SplitWindow::SQL_ZBSPBMSetText()
{
    if (m_entering || showing() || !DBEdit_SPBM->isModified())
        return;
    DBEdit_SPBM->setModified(false);
    {
        const QScopedValueRollback entering(m_entering, true);
        m_split->SQL_ZBSPBMSetText(DBEdit_SPBM->text().trimmed());
    }
    // A product not found leaves the one entered before.
    showWhole();
}

void SplitWindow::SQL_ZBSLSetText()
{
    if (m_entering || showing() || !DBEdit_SL->isModified())
        return;
    DBEdit_SL->setModified(false);
    {
        const QScopedValueRollback entering(m_entering, true);
        m_split->SQL_ZBSLSetText(DBEdit_SL->text());
    }
    // A refused quantity shows the one that stays.
    showWhole();
}

void SplitWindow::tbCLClick()
{
    DBGridEh1->postEdit();
    commitOwnEdits();
    const QString product = m_split->tbCLClick();
    if (product.isEmpty())
        return;
    std::unique_ptr<TFormSPSplit> form;
    try {
        form = TFormSPSplit::CreateForProduct(this, product);
    } catch (const foundation::DbError& e) {
        foundation::prompter().message(QStringLiteral("提示："), e.message(), foundation::MessageIcon::Warning);
        return;
    }
    form->exec();
    form.reset();
    definitionClosed();
}

TFormKC_CLD::TFormKC_CLD(QWidget* parent) : SplitWindow(new SplitDocumentModel, false, parent)
{
    setObjectName(QStringLiteral("FormKC_CLD"));
    initialise();
}

} // namespace inventory
