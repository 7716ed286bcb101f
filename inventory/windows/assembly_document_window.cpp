#include "inventory/windows/assembly_document_window.h"

#include "foundation/data_module.h"
#include "foundation/db/db_error.h"
#include "foundation/operator_context.h"
#include "foundation/prompter.h"
#include "foundation/windows/data_grid.h"
#include "inventory/windows/product_definition_window.h"
#include "purchasing_sales/windows/panel_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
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
const QString kKit = QStringLiteral("SPBM");
const QString kQuantity = QStringLiteral("SL");
const QString kFee = QStringLiteral("FY");

purchasing_sales::DocumentWindowLayout assemblyLayout()
{
    purchasing_sales::DocumentWindowLayout layout;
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
    return purchasing_sales::panel::masterBox(name, parent, editable, kEditTag);
}

} // namespace

TFormKC_ZZD::TFormKC_ZZD(QWidget* parent)
    : DocumentWindow(new AssemblyDocumentModel, assemblyLayout(), parent),
      m_assembly(static_cast<AssemblyDocumentModel*>(&model()))
{
    setObjectName(QStringLiteral("FormKC_ZZD"));
    DBEdit_SPBM = box("DBEdit_SPBM", this, true);
    DBEdit_SPBM->setMaxLength(30);
    DBEdit_SPMC = box("DBEdit_SPMC", this, false);
    DBEdit_SX01 = box("DBEdit_SX01", this, false);
    DBEdit_SX02 = box("DBEdit_SX02", this, false);
    DBEdit_JLDW = box("DBEdit_JLDW", this, false);
    DBEdit_SL = box("DBEdit_SL", this, true);
    DBEdit_FY = box("DBEdit_FY", this, true);
    DBEdit_DJ = box("DBEdit_DJ", this, false);
    DBEdit_JE = box("DBEdit_JE", this, false);
    for (QLineEdit* number : {DBEdit_SL, DBEdit_FY, DBEdit_DJ, DBEdit_JE})
        number->setAlignment(Qt::AlignRight);
    auto* kit = new QWidget(this);
    auto* kitRow = new QHBoxLayout(kit);
    kitRow->setContentsMargins(0, 0, 0, 0);
    kitRow->setSpacing(2);
    kitRow->addWidget(DBEdit_SPBM, 2);
    // The shared picker button, which the assembly has no partner for, picks the kit.
    kitRow->addWidget(btTS, 0);
    kitRow->addWidget(DBEdit_SPMC, 5);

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

    connect(DBEdit_SPBM, &QLineEdit::editingFinished, this, &TFormKC_ZZD::SQL_ZBSPBMSetText);
    connect(DBEdit_SL, &QLineEdit::editingFinished, this, &TFormKC_ZZD::SQL_ZBSLSetText);
    connect(DBEdit_FY, &QLineEdit::editingFinished, this, &TFormKC_ZZD::SQL_ZBFYSetText);
    connect(tbZZ, &QToolButton::clicked, this, &TFormKC_ZZD::tbZZClick);
    connect(m_assembly, &purchasing_sales::DocumentModel::currentLineChanged, this, &TFormKC_ZZD::showProductName);

    initialise();
}

void TFormKC_ZZD::afterShowMaster()
{
    showKit();
    showProductName();
}

void TFormKC_ZZD::showKit()
{
    const AssemblyDocumentModel& m = *m_assembly;
    const auto show = [](QLineEdit* edit, const QString& text) {
        if (edit->text() != text)
            edit->setText(text);
    };
    const auto number = [&m](const QString& field, int decimals) {
        if (!m.isOpen() || m.masterText(field).isEmpty())
            return QString();
        const double value = m.masterNumber(field);
        return decimals < 0 ? QString::number(value, 'f', QLocale::FloatingPointShortest)
                            : QString::number(value, 'f', decimals);
    };
    show(DBEdit_SPBM, m.masterText(kKit));
    show(DBEdit_SPMC, m.masterText(QStringLiteral("SPMC")));
    show(DBEdit_SX01, m.masterText(QStringLiteral("SX01")));
    show(DBEdit_SX02, m.masterText(QStringLiteral("SX02")));
    show(DBEdit_JLDW, m.masterText(QStringLiteral("JLDW")));
    show(DBEdit_SL, number(kQuantity, -1));
    show(DBEdit_FY, number(kFee, 2));
    show(DBEdit_DJ, number(QStringLiteral("DJ"), m.context().priceDecimals));
    show(DBEdit_JE, number(QStringLiteral("JE"), 2));
}

void TFormKC_ZZD::showProductName()
{
    const int row = m_assembly->currentLine();
    foundation::DataSet& lines = m_assembly->lines();
    lbSPMC->setText(m_assembly->isOpen() && row >= 0 && row < lines.rowCount()
                        ? lines.value(row, QStringLiteral("SPMC")).toString()
                        : QString());
}

QWidget* TFormKC_ZZD::ownControl(const QString& field) const
{
    if (field.compare(kKit, Qt::CaseInsensitive) == 0)
        return DBEdit_SPBM;
    if (field.compare(kQuantity, Qt::CaseInsensitive) == 0)
        return DBEdit_SL;
    if (field.compare(kFee, Qt::CaseInsensitive) == 0)
        return DBEdit_FY;
    return nullptr;
}

bool TFormKC_ZZD::runOwnHotKey(int code)
{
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
        if (code == 402)
            btTSClick();
    }
    return true;
}

std::optional<QString> TFormKC_ZZD::printValue(const QString& variable, int)
{
    return frReport1GetValue(variable);
}

std::optional<QString> TFormKC_ZZD::frReport1GetValue(const QString& variable) const
{
    return m_assembly->frReport1GetValue(variable);
}

void TFormKC_ZZD::commitOwnEdits()
{
    SQL_ZBSPBMSetText();
    SQL_ZBSLSetText();
    SQL_ZBFYSetText();
}

void TFormKC_ZZD::enterText(QLineEdit* edit, const QString& field)
{
    if (m_entering || showing() || !edit->isModified())
        return;
    edit->setModified(false);
    {
        const QScopedValueRollback entering(m_entering, true);
        m_assembly->setMasterText(field, field == kKit ? edit->text().trimmed() : edit->text());
    }
    // A kit not found or a refused number shows what stays.
    showKit();
}

void TFormKC_ZZD::SQL_ZBSPBMSetText()
{
    enterText(DBEdit_SPBM, kKit);
}

void TFormKC_ZZD::SQL_ZBSLSetText()
{
    enterText(DBEdit_SL, kQuantity);
}

void TFormKC_ZZD::SQL_ZBFYSetText()
{
    enterText(DBEdit_FY, kFee);
}

void TFormKC_ZZD::tbZZClick()
{
    DBGridEh1->postEdit();
    commitOwnEdits();
    const QString kit = m_assembly->tbZZClick();
    if (kit.isEmpty())
        return;
    std::unique_ptr<TFormSPAssemble> form;
    try {
        form = TFormSPAssemble::CreateForProduct(this, kit);
    } catch (const foundation::DbError& e) {
        foundation::prompter().message(QStringLiteral("提示："), e.message(), foundation::MessageIcon::Warning);
        return;
    }
    form->exec();
}

} // namespace inventory
