/*
 * Edits the opening stock lines of a warehouse and can append lines from a workbook. The layout
 * sets which columns are shown, editable and summed, and the constructor arranges the header
 * fields and adds the import button. An import runs in a fixed order: the model is asked to begin,
 * the import window works on the line set, and the model then completes the lines that were added.
 */
#include "inventory/windows/opening_stock_window.h"

#include "foundation/windows/data_grid.h"
#include "foundation/windows/import_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace inventory {
namespace {

using documents::LineColumnCaption;

documents::ProductWindowLayout openingStockLayout()
{
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    layout.voucherButton = false;
    // JS can be edited and is summed although shownColumns leaves it out, so it works as soon as
    // it is made visible.
    layout.editableColumns = QStringLiteral("SPBM,SL,JS,SS,DJ,JE,JCSL,JRSL");
    // The whole cases stay hidden until the clerk's column setup shows them.
    layout.shownColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,SX04,JLDW,SL,SS,DJ,JE,JCSL,JRSL");
    layout.summedColumns = QStringLiteral("SL,JE,JS,SS,JCSL,JRSL");
    layout.columns << LineColumnCaption{QStringLiteral("JS"), QStringLiteral("整件数"), 7}
                   << LineColumnCaption{QStringLiteral("SS"), QStringLiteral("散装数"), 7}
                   << LineColumnCaption{QStringLiteral("JCSL"), QStringLiteral("借出数量"), 9}
                   << LineColumnCaption{QStringLiteral("JRSL"), QStringLiteral("借入数量"), 9};
    layout.printAmountField = QStringLiteral("ZJE");
    return layout;
}

} // namespace

TFormQC_KCD::TFormQC_KCD(QWidget* parent)
    : OpeningDocumentWindow(new OpeningStockModel, openingStockLayout(), parent),
      m_stock(static_cast<OpeningStockModel*>(&model()))
{
    setObjectName(QStringLiteral("FormQC_KCD"));
    // No handler: maker and approver take its place.
    masterFields() = {{QStringLiteral("单号："), ComboBox1},
                      {QStringLiteral("日期："), DateTimePicker_RQ},
                      {QStringLiteral("仓库："), DBLookupComboboxEh_CK},
                      {QStringLiteral("制单人："), DBEdit_ZDR},
                      {QStringLiteral("审核人："), DBEdit_SHR},
                      {QStringLiteral("摘  要："), DBEdit_ZY},
                      {QStringLiteral("备注："), DBMemo_BZ, 3}};

    tbImport = new QToolButton(this);
    tbImport->setObjectName(QStringLiteral("tbImport"));
    tbImport->setText(QStringLiteral("导入[&I]"));
    addGridButton(tbImport);
    connect(tbImport, &QToolButton::clicked, this, &TFormQC_KCD::tbImportClick);

    initialise();
}

void TFormQC_KCD::tbImportClick()
{
    // A cell still being edited is posted first, so its text is in the document before the lines
    // are counted.
    DBGridEh1->postEdit();
    // A negative result means that the import may not start. Otherwise it marks where the new
    // lines begin: with 4 lines before and 10 imported, passing 4 to afterImport lets the model
    // tell the 10 from the 4.
    const int linesBefore = m_stock->beginImport();
    if (linesBefore < 0)
        return;
    // The import window is handed the line set itself, so its rows do not pass through
    // setCellText. That is why the completion step has to follow.
    foundation::TFormImportData::CreateForGrid(m_stock->kind().code, m_stock->lines(), lineColumns(), this);
    // The import window's last messages run before the lines are completed.
    QCoreApplication::processEvents();
    m_stock->afterImport(linesBefore);
}

} // namespace inventory
