/*
 * Builds the part of the window that the settlement documents share: a row of balance boxes in the
 * master panel, the settlement method entry and the lock of the write-down box. A derived
 * constructor passes its model and layout here, places its own entries and then calls
 * `initialise()`. The advance received is redrawn from the model on two occasions, when the master
 * is shown and when the model emits `balancesChanged`.
 */
#include "settlement/windows/settlement_document_window.h"

#include "settlement/settlement_document.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace settlement {

SettlementDocumentWindow::SettlementDocumentWindow(SettlementDocumentModel* model,
                                                   const documents::DocumentWindowLayout& layout, QWidget* parent)
    : DocumentWindow(model, layout, parent)
{
    auto* balances = new QWidget(this);
    balances->setObjectName(QStringLiteral("Panel_YE"));
    stYUSYE = new QLabel(balances);
    stYUSYE->setObjectName(QStringLiteral("stYUSYE"));
    auto* grid = new QGridLayout(balances);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, QLabel*> boxes[] = {
        {"预收余额：", stYUSYE}, {"预付余额：", stYUFYE}, {"应收余额：", stYINSYE}, {"应付余额：", stYINFYE}};
    int column = 0;
    for (const auto& [caption, box] : boxes) {
        box->setParent(balances);
        box->setFrameShape(QFrame::Panel);
        box->setFrameShadow(QFrame::Sunken);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wide enough for seven digits and two decimals in the current font; as a minimum it still
        // lets a longer amount widen the box.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000.00")));
        grid->addWidget(new QLabel(QString::fromUtf8(caption), balances), 0, column++);
        grid->addWidget(box, 0, column++, Qt::AlignLeft);
    }
    grid->setColumnStretch(column - 1, 1);
    // A document without partner has no balances to show.
    if (model->kind().hasPartner)
        insertMasterField(DBEdit_ZDR, documents::MasterField{QString(), balances, 3});
    else
        balances->hide();
    // A balance can change while the same document stays on screen, without the master being shown
    // again.
    connect(model, &documents::DocumentModel::balancesChanged, this, &SettlementDocumentWindow::showAdvanceReceived);
}

// Moves the two existing boxes into one row, so they share a single caption. A widget that was
// hidden explicitly stays hidden when it is laid out, hence the `show()` calls.
documents::MasterField SettlementDocumentWindow::settlementMethodField()
{
    auto* method = new QWidget(this);
    auto* row = new QHBoxLayout(method);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(DBLookupComboboxEh_JSFS, 1);
    row->addWidget(DBEdit_JSFSMC, 1);
    DBLookupComboboxEh_JSFS->show();
    DBEdit_JSFSMC->show();
    return {QStringLiteral("结算方式："), method, 2};
}

void SettlementDocumentWindow::afterShowMaster()
{
    showAdvanceReceived();
}

void SettlementDocumentWindow::showAdvanceReceived()
{
    stYUSYE->setText(model().GetJE().advanceReceived);
}

// `editable` true unlocks the box and false locks it, the reverse of what the method name
// suggests.
void SettlementDocumentWindow::lockWriteDown(bool editable)
{
    // Read-only alone would still let Tab stop in the box, so the focus policy changes with it.
    DBEdit_TJ->setReadOnly(!editable);
    DBEdit_TJ->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    // Locked, it takes the colour of a button face, as a box nobody types into.
    QPalette palette;
    // A default `QPalette` carries the application's colours, so unlocking restores the normal
    // background.
    if (!editable)
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    DBEdit_TJ->setPalette(palette);
}

} // namespace settlement
