/*
 * Extends the general sales document window with what a delivery needs: the amount received and
 * the change, copying from other documents, preset remarks and a page subtotal in print. The
 * constructor creates and connects the extra controls before it calls initialise, because the
 * overrides below use them without null checks. User input goes to the SalesDeliveryModel, and
 * afterShowMaster brings the model's amounts back into the boxes. The printing sequence itself
 * belongs to the base class, which calls commitOwnEdits, printJob and afterPrint in that order.
 */
#include "purchasing_sales/windows/sales_delivery_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/db/db_error.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/receipt_format.h"
#include "foundation/print/report_engine.h"
#include "foundation/rules/rights.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/report_print.h"
#include "purchasing_sales/windows/counter_split_hook.h"
#include "purchasing_sales/windows/replenishment_request_window.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <memory>

namespace purchasing_sales {
namespace {

const QString kLinesSource = QStringLiteral("SQL_MX");
/// The columns an operator without the right `SJTZ` may not change on the delivery.
const QString kDeliveryLockedColumns = QStringLiteral("YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,DZ");

using documents::panel::moneyText;
using documents::panel::toolButton;

/// A box the clerk reads but never types into: Enter and Tab pass over it.
void makeReadOnly(QLineEdit* box)
{
    // Click focus still lets the clerk select and copy the amount with the mouse.
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
}

documents::ProductWindowLayout deliveryLayout()
{
    documents::ProductWindowLayout layout;
    layout.termLabel = QStringLiteral("收款期限：");
    layout.dueBoxName = QStringLiteral("DBEdit_YS");
    layout.paidNowBoxName = QStringLiteral("DBEdit_14");
    layout.termHotKey = 182;
    // The amount received now follows from the amount received; its key focuses that box instead.
    layout.paidNowHotKey = 0;
    // Without the right `SJTZ` the base class removes kDeliveryLockedColumns from this list, which
    // leaves SPBM, SL, ZP, JF, JS and SS editable.
    layout.editableColumns = QStringLiteral("SPBM,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,ZP,DZ,JF,JS,SS");
    layout.shownColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,SX04,JLDW,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,"
                                         "ZP,DZ,JF,ZKJE,CBJJ,XSCB,XSML,JS,SS,HWBH");
    // Only quantities and amounts are totalled; prices and the discount stay out because their sum
    // would mean nothing.
    layout.summedColumns = QStringLiteral("SL,JE,SE,HJ,ZKJE,XSCB,XSML,JS,SS");
    layout.columns = salesLineColumns();
    return layout;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The delivery

TFormXS_XSD::TFormXS_XSD(QWidget* parent)
    : SalesDocumentWindow(new SalesDeliveryModel, deliveryLayout(), kDeliveryLockedColumns, parent),
      m_delivery(static_cast<SalesDeliveryModel*>(&sales()))
{
    setObjectName(QStringLiteral("FormXS_XSD"));
    // Both boxes were created by the base class from the names in deliveryLayout; these members
    // are only further pointers to them.
    DBEdit_YS = dueBox();
    DBEdit_14 = paidNowBox();
    makeReadOnly(DBEdit_14);

    // The amount received and the change sit beside the amounts due and received now.
    DBEdit_SK = new QLineEdit(this);
    DBEdit_SK->setObjectName(QStringLiteral("DBEdit_SK"));
    DBEdit_SK->setProperty("tag", 9);
    DBEdit_ZL = new QLineEdit(this);
    DBEdit_ZL->setObjectName(QStringLiteral("DBEdit_ZL"));
    makeReadOnly(DBEdit_ZL);
    // If the panel or its grid is not found, the two boxes stay plain children of the window
    // without a place in any layout.
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("Panel_JS"), Qt::FindDirectChildrenOnly)) {
        if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
            // The count is taken before anything is added, so the four new widgets go to the right
            // of the existing ones: with 6 columns they take 6 to 9, and the two boxes in 7 and 9
            // share the spare width.
            const int column = grid->columnCount();
            grid->addWidget(new QLabel(QStringLiteral("收款："), panel), 0, column);
            grid->addWidget(DBEdit_SK, 0, column + 1);
            grid->addWidget(new QLabel(QStringLiteral("找零："), panel), 0, column + 2);
            grid->addWidget(DBEdit_ZL, 0, column + 3);
            grid->setColumnStretch(column + 1, 1);
            grid->setColumnStretch(column + 3, 1);
        }
    }
    for (QLineEdit* money : {DBEdit_SK, DBEdit_ZL})
        money->setAlignment(Qt::AlignRight);

    tbCL = toolButton("tbCL", QStringLiteral("拆零[&C]"), this);
    tbBH = toolButton("tbBH", QStringLiteral("补货[&H]"), this);
    // The counter split comes with the inventory windows, which hand in their dialog at start.
    tbCL->setEnabled(hasCounterSplitDialog());
    tbCK = toolButton("tbCK", QStringLiteral("参考[&K]"), this);
    PopupMenu1 = documents::panel::popupMenu(tbCK, "PopupMenu1");
    PopupMenu1_DHD = PopupMenu1->addAction(QStringLiteral("销售订货单(&D)"));
    PopupMenu1_XSD = PopupMenu1->addAction(QStringLiteral("销售出库单(&C)"));
    for (QToolButton* button : {tbCL, tbBH, tbCK})
        addGridButton(button);

    PopupMenu2 = new QMenu(DBMemo_BZ);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    for (const QString& item : {QStringLiteral("慢件陆运"), QStringLiteral("快件陆运"), QStringLiteral("快件空运"),
                                QStringLiteral("上门自提"), QStringLiteral("送货到户")}) {
        QAction* action = PopupMenu2->addAction(item);
        // The text is captured by value, since the loop variable is gone by the time the action is
        // triggered.
        connect(action, &QAction::triggered, this, [this, item] { PopupMenu21Click(item); });
    }
    // This policy replaces the text box's built-in edit menu with the signal connected below, so
    // without an open document no menu appears at all.
    DBMemo_BZ->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBMemo_BZ, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (m_delivery->isOpen())
            PopupMenu2->exec(DBMemo_BZ->mapToGlobal(at));
    });

    // The signal comes on Enter and again when the box loses focus; the second call finds the text
    // equal to the stored amount and does nothing.
    connect(DBEdit_SK, &QLineEdit::editingFinished, this, &TFormXS_XSD::DBEdit_SKExit);
    connect(PopupMenu1_DHD, &QAction::triggered, this, [this] { PopupMenu1_DHDClick(DeliverySource::SalesOrder); });
    connect(PopupMenu1_XSD, &QAction::triggered, this, [this] { PopupMenu1_DHDClick(DeliverySource::Delivery); });
    connect(tbCL, &QToolButton::clicked, this, [this] { runCounterSplit(*m_delivery, *this); });
    connect(tbBH, &QToolButton::clicked, this,
            [this] { m_delivery->openReplenishmentRequest(ShowReplenishmentRequestWindow(this)); });

    // Called from this constructor and not the base one, so that virtual calls made during it
    // reach the overrides of this class, with the controls they use already created.
    initialise();
    // The received box was created late and would otherwise come late in the Tab order; this puts
    // it directly after DBEdit_TJ.
    setTabOrder(DBEdit_TJ, DBEdit_SK);
}

void TFormXS_XSD::afterShowMaster()
{
    SalesDocumentWindow::afterShowMaster();
    // Without an open document there is no master row to read, so both boxes are emptied.
    const bool open = m_delivery->isOpen();
    const auto text = [&](const char* field) {
        return open ? moneyText(m_delivery->master().value(0, QLatin1String(field))) : QString();
    };
    // Setting the text moves the cursor to the end and drops the undo history, so the box the
    // clerk may be typing in is only touched when its text differs.
    if (DBEdit_SK->text() != text("SK"))
        DBEdit_SK->setText(text("SK"));
    DBEdit_ZL->setText(text("ZL"));
}

// Adds the two boxes of this window to the field lookup; the names compare without regard to case,
// and other fields, such as `LX`, are left to the base class.
QWidget* TFormXS_XSD::ownControl(const QString& field) const
{
    if (field.compare(u"SK", Qt::CaseInsensitive) == 0)
        return DBEdit_SK;
    if (field.compare(u"ZL", Qt::CaseInsensitive) == 0)
        return DBEdit_ZL;
    return SalesDocumentWindow::ownControl(field);
}

bool TFormXS_XSD::runOwnHotKey(int code)
{
    switch (code) {
    case 312:
        // The key counts as handled even when the document is closed or approved; it then just
        // moves no focus.
        if (m_delivery->isOpen() && !m_delivery->isApproved())
            DBEdit_SK->setFocus();
        return true;
    case 410:
    case 430:
        // The stock distribution and the manager's discount come with their own subsystems.
        return true;
    default:
        return SalesDocumentWindow::runOwnHotKey(code);
    }
}

void TFormXS_XSD::commitOwnEdits()
{
    // A print started from the keyboard can leave the cursor in the box, so editingFinished has
    // not come yet and the typed amount must be fetched here.
    DBEdit_SKExit();
}

void TFormXS_XSD::DBEdit_SKExit()
{
    // m_receiving stops a second entry while the model is still handling the first, for example
    // when a message takes the focus from the box. The showing() test ignores changes the window
    // makes itself.
    if (m_receiving || showing() || !m_delivery->isOpen() || m_delivery->isApproved())
        return;
    // Compared in displayed form, so leaving the box untouched never writes the formatted text
    // back over the stored amount.
    if (DBEdit_SK->text() == moneyText(m_delivery->master().value(0, QStringLiteral("SK"))))
        return;
    {
        // The flag is reset at the end of this block, also when the call is left by an exception.
        const QScopedValueRollback receiving(m_receiving, true);
        m_delivery->setMasterText(QStringLiteral("SK"), DBEdit_SK->text());
    }
    // A refused text gives way to the amount as stored.
    DBEdit_SK->setText(moneyText(m_delivery->master().value(0, QStringLiteral("SK"))));
}

void TFormXS_XSD::PopupMenu1_DHDClick(DeliverySource source)
{
    // A cell still being edited is posted first, so its value is in the lines before the copy
    // works on them.
    DBGridEh1->postEdit();
    m_delivery->copyFrom(source);
}

void TFormXS_XSD::PopupMenu21Click(const QString& item)
{
    m_delivery->setRemark(item);
    // The remark is read back from the master, so the box shows what the model holds and not
    // simply the chosen item.
    const QString remark = m_delivery->masterText(QStringLiteral("BZ"));
    if (DBMemo_BZ->toPlainText() != remark)
        DBMemo_BZ->setPlainText(remark);
}

foundation::PrintJob TFormXS_XSD::printJob(const foundation::ResolvedFormat& format)
{
    // The base job is extended, not replaced: each handler below keeps the earlier one in
    // `chained` and passes on what it does not answer itself. The job captures this window and
    // must not outlive it.
    foundation::PrintJob job = SalesDocumentWindow::printJob(format);
    // The engine fills a page footer with the lines back on their first row, while the subtotal
    // belongs to the last line printed on the page: a return to the first row after later ones is
    // not a line being printed.
    auto printed = std::make_shared<int>(0);
    // The counter is shared because both handlers need the same value after this method has
    // returned. Rows 0, 1, 2 followed by a return to 0 leave it at 2, so the footer asks for the
    // subtotal of row 2; if the next page prints rows 3 to 5, it then stands at 5.
    job.rowChanged = [printed, chained = job.rowChanged](const QString& source, int row) {
        if (source.compare(kLinesSource, Qt::CaseInsensitive) == 0 && (row > 0 || *printed == 0))
            *printed = row;
        if (chained)
            chained(source, row);
    };
    job.variable = [this, printed, chained = job.variable](const QString& variable) -> std::optional<QString> {
        // Given as a bare number with up to 15 significant digits, so 12.50 is passed as "12.5".
        if (variable.compare(u"CurrentXJ", Qt::CaseInsensitive) == 0)
            return QString::number(m_delivery->pageSubtotal(*printed), 'g', 15);
        // An empty result tells the caller that no handler knows the variable.
        return chained ? chained(variable) : std::nullopt;
    };
    return job;
}

void TFormXS_XSD::afterPrint()
{
    // Replaces the base step without calling it, so the base class's own message is not shown in
    // addition.
    m_delivery->markPrinted();
}

} // namespace purchasing_sales
