/*
 * Runs the transfer between two accounts as a document window without lines, hosted in a modal
 * dialog. `CreateForDocument()` builds the dialog and puts the window on a new or an existing
 * transfer. Choices in the account boxes go to the model, and the full names are read back from
 * its master row; `afterShowMaster()` fills the boxes the other way, and `showing()` keeps the two
 * directions apart. Closing always passes through the window first, which then ends the dialog
 * through `formClose()`.
 */
#include "settlement/windows/transfer_window.h"

#include "documents/windows/panel_widgets.h"
#include "settlement/transfer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace settlement {

namespace {

// The shared paid-now box serves as the amount under the name `DBEdit_JE`, so the shared window's
// handling of that box commits the amount too.
documents::DocumentWindowLayout transferLayout()
{
    documents::DocumentWindowLayout layout;
    layout.paidNowBoxName = QStringLiteral("DBEdit_JE");
    layout.paidNowHotKey = 0;
    layout.termHotKey = 0;
    layout.customFields = false;
    layout.columnSetup = false;
    layout.lineEditing = false;
    layout.printAmountField = QStringLiteral("JE");
    return layout;
}

/// The dialog the modal window lives in: its close button and Esc ask the window, which may keep it
/// open over unsaved edits.
class TransferDialog : public QDialog
{
public:
    // The dialog is the window's parent: it frees the window, and `formClose()` finds it through
    // `parentWidget()`.
    explicit TransferDialog(QWidget* owner) : QDialog(owner)
    {
        setObjectName(QStringLiteral("FormJS_ZZD_Dialog"));
        form = new TFormJS_ZZD(this);
        setWindowTitle(form->windowTitle());
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(form);
        resize(760, 420);
    }
    // Runs twice in a normal close. Esc arrives with `closing` false and closes the window; if the
    // window agrees, `formClose()` sets `closing` and calls this again, and now
    // `QDialog::reject()` ends `exec()`. Without the flag the two would keep calling each other.
    void reject() override
    {
        if (closing)
            QDialog::reject();
        else
            form->close();
    }

    TFormJS_ZZD* form = nullptr;
    bool closing = false;
};

QWidget* accountRow(QWidget* parent, QComboBox* box, QLineEdit* fullName)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(box, 2);
    layout->addWidget(fullName, 3);
    return row;
}

QLineEdit* fullNameBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    // Tab passes over the box, while a click can still focus it to select and copy the name.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

} // namespace

TFormJS_ZZD::TFormJS_ZZD(QWidget* parent)
    : DocumentWindow(new TransferModel, transferLayout(), parent), m_transfer(static_cast<TransferModel*>(&model()))
{
    setObjectName(QStringLiteral("FormJS_ZZD"));
    DBLookupComboboxEh_ZCZH = makeLookUpBox("DBLookupComboboxEh_ZCZH", this);
    DBLookupComboboxEh_ZRZH = makeLookUpBox("DBLookupComboboxEh_ZRZH", this);
    DBEdit_ZCQC = fullNameBox("DBEdit_ZCQC", this);
    DBEdit_ZRQC = fullNameBox("DBEdit_ZRQC", this);
    // No new box is made for the amount: this is the shared one, and `commitOwnEdits()` commits it
    // with `paidNowExit()`.
    DBEdit_JE = paidNowBox();
    DBEdit_ZPH = new QLineEdit(this);
    DBEdit_ZPH->setObjectName(QStringLiteral("DBEdit_ZPH"));
    DBEdit_ZPH->setMaxLength(20);
    DBEdit_ZPH->setProperty("tag", 5);

    insertMasterField(DBLookupComboboxEh_JBR,
                      {QStringLiteral("付款帐户："), accountRow(this, DBLookupComboboxEh_ZCZH, DBEdit_ZCQC), 3});
    insertMasterField(DBLookupComboboxEh_JBR,
                      {QStringLiteral("收款帐户："), accountRow(this, DBLookupComboboxEh_ZRZH, DBEdit_ZRQC), 3});
    insertMasterField(DBLookupComboboxEh_JBR, {QStringLiteral("金额："), DBEdit_JE});
    insertMasterField(DBEdit_ZDR, {QStringLiteral("支票号："), DBEdit_ZPH});
    // The transfer is its master row: no lines to show.
    if (QWidget* lines = findChild<QWidget*>(QStringLiteral("Panel_MX")))
        lines->hide();

    connect(DBLookupComboboxEh_ZCZH, &QComboBox::currentIndexChanged, this, &TFormJS_ZZD::SQL_ZBZC_KMBMChange);
    connect(DBLookupComboboxEh_ZRZH, &QComboBox::currentIndexChanged, this, &TFormJS_ZZD::SQL_ZBZR_KMBMChange);
    connect(DBEdit_ZPH, &QLineEdit::editingFinished, this, &TFormJS_ZZD::commitOwnEdits);
    // Comes after the boxes exist and are connected. It belongs in this constructor, because
    // virtual calls made while a base is being constructed would not reach the overrides below.
    initialise();
}

// An empty number starts a new transfer, any other opens that document. The dialog is returned
// before it is shown.
std::unique_ptr<QDialog> TFormJS_ZZD::CreateForDocument(QWidget* owner, const QString& number)
{
    auto dialog = std::make_unique<TransferDialog>(owner);
    if (number.isEmpty())
        dialog->form->tbADDClick();
    else
        dialog->form->openNumber(number);
    return dialog;
}

// The cast also gives null for a null `dialog`, so callers need to test just the result.
TFormJS_ZZD* TFormJS_ZZD::of(QDialog* dialog)
{
    auto* host = dynamic_cast<TransferDialog*>(dialog);
    return host ? host->form : nullptr;
}

void TFormJS_ZZD::afterFormCreate()
{
    for (QComboBox* box : {DBLookupComboboxEh_ZCZH, DBLookupComboboxEh_ZRZH}) {
        // The first `addItem()` on an empty box moves its index from -1 to 0, which would
        // otherwise count as choosing the first account.
        const QSignalBlocker quiet(box);
        box->clear();
        // The code is stored as item data, apart from the displayed text: an account 1001 named 现金
        // reads "1001  现金" while `currentData()` gives "1001".
        for (const TransferAccount& account : m_transfer->accounts())
            box->addItem(account.code + QStringLiteral("  ") + account.name, account.code);
        // No account is preselected; `afterShowMaster()` selects the one in the master row.
        box->setCurrentIndex(-1);
    }
}

void TFormJS_ZZD::SQL_ZBZC_KMBMChange()
{
    // The box also changes when `afterShowMaster()` selects the stored code, and that must not be
    // written back as a choice.
    if (showing())
        return;
    m_transfer->setPayingAccount(DBLookupComboboxEh_ZCZH->currentData().toString());
    // The full name is read after the account is set, so the box shows what the master row now
    // holds.
    DBEdit_ZCQC->setText(m_transfer->masterText(QStringLiteral("ZC_KMQC")));
}

void TFormJS_ZZD::SQL_ZBZR_KMBMChange()
{
    if (showing())
        return;
    m_transfer->setReceivingAccount(DBLookupComboboxEh_ZRZH->currentData().toString());
    DBEdit_ZRQC->setText(m_transfer->masterText(QStringLiteral("ZR_KMQC")));
}

void TFormJS_ZZD::afterShowMaster()
{
    selectCode(DBLookupComboboxEh_ZCZH, m_transfer->masterText(QStringLiteral("ZC_KMBM")));
    selectCode(DBLookupComboboxEh_ZRZH, m_transfer->masterText(QStringLiteral("ZR_KMBM")));
    DBEdit_ZCQC->setText(m_transfer->masterText(QStringLiteral("ZC_KMQC")));
    DBEdit_ZRQC->setText(m_transfer->masterText(QStringLiteral("ZR_KMQC")));
    // `setText()` moves the cursor to the end and clears the undo history, so an unchanged number
    // is left alone.
    if (DBEdit_ZPH->text() != m_transfer->masterText(QStringLiteral("ZPH")))
        DBEdit_ZPH->setText(m_transfer->masterText(QStringLiteral("ZPH")));
}

// Maps a master field to the box that edits it; null means this window has no box of its own for
// the field.
QWidget* TFormJS_ZZD::ownControl(const QString& field) const
{
    if (field == u"ZC_KMBM")
        return DBLookupComboboxEh_ZCZH;
    if (field == u"ZR_KMBM")
        return DBLookupComboboxEh_ZRZH;
    return nullptr;
}

bool TFormJS_ZZD::runFocusKey(int code)
{
    if (code == 142) {
        DBLookupComboboxEh_ZCZH->setFocus();
        return true;
    }
    if (code == 143) {
        DBLookupComboboxEh_ZRZH->setFocus();
        return true;
    }
    return DocumentWindow::runFocusKey(code);
}

// For example, a new cheque number is still in the box when the amount is committed: with the
// steps reversed, `afterShowMaster()` would put the old number back and the typed one would be
// lost. The first step is skipped while the master is being shown and on a closed or approved
// transfer.
void TFormJS_ZZD::commitOwnEdits()
{
    // The cheque number first: the amount's step shows the master again, over the box being typed in.
    if (!showing() && m_transfer->isOpen() && !m_transfer->isApproved() &&
        DBEdit_ZPH->text() != m_transfer->masterText(QStringLiteral("ZPH")))
        m_transfer->setMasterText(QStringLiteral("ZPH"), DBEdit_ZPH->text());
    paidNowExit();
}

// Without a `TransferDialog` around it the window has no host to close, and nothing happens here.
void TFormJS_ZZD::formClose()
{
    if (auto* host = dynamic_cast<TransferDialog*>(parentWidget())) {
        host->closing = true;
        host->reject();
    }
}

} // namespace settlement
