/*
 * Edits one member top-up: its type, amount, bonus and settlement method. The type list is filled
 * once the form is created, and each showing of the master sets the type, the bonus and whether
 * the amount may be typed. A type chosen by the user goes to `TopUpModel`, which also decides
 * through `amountEditable()` if the amount is open.
 */
#include "members_counter/windows/top_up_window.h"

#include "documents/windows/panel_widgets.h"
#include "members_counter/top_up.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace members_counter {

TFormJS_CZD::TFormJS_CZD(QWidget* owner)
    : MemberDocumentWindow(new TopUpModel, QStringLiteral("JE"), owner), m_topUp(static_cast<TopUpModel*>(&model()))
{
    setObjectName(QStringLiteral("FormJS_CZD"));
    setWindowTitle(QStringLiteral("充值单"));
    DBLookupComboboxEh_LX = makeLookUpBox("DBLookupComboboxEh_LX", this);
    DBEdit_JE = paidNowBox();
    DBEdit_ZS = new QLineEdit(this);
    DBEdit_ZS->setObjectName(QStringLiteral("DBEdit_ZS"));
    DBEdit_ZS->setReadOnly(true);
    DBEdit_ZS->setFocusPolicy(Qt::NoFocus);
    DBEdit_ZS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A read-only line edit keeps the background of an editable one, so the button colour marks
    // the bonus as display only.
    DBEdit_ZS->setPalette([this] {
        QPalette face = palette();
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        return face;
    }());
    btTS->setToolTip(QStringLiteral("Alt+W 选择往来单位"));
    DBMemo_BZ->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    addSettlementField({QStringLiteral("充值类型："), DBLookupComboboxEh_LX});
    addSettlementField({QStringLiteral("充值金额："), DBEdit_JE});
    addSettlementField({QStringLiteral("赠送金额："), DBEdit_ZS});
    addSettlementField(settlementMethodField());
    // `currentIndexChanged` also fires when code moves the selection, so `showing()` is checked to
    // let only real choices reach the model. The entry's data is passed, not its caption.
    connect(DBLookupComboboxEh_LX, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing())
            m_topUp->setTopUpType(DBLookupComboboxEh_LX->currentData().toString());
    });
    initialise();
}

std::unique_ptr<TFormJS_CZD> TFormJS_CZD::CreateForMember(QWidget* owner, const QString& member)
{
    auto form = std::make_unique<TFormJS_CZD>(owner);
    form->startForMember(member);
    return form;
}

std::unique_ptr<TFormJS_CZD> TFormJS_CZD::CreateForDocument(QWidget* owner, const QString& number)
{
    auto form = std::make_unique<TFormJS_CZD>(owner);
    form->openNumber(number);
    return form;
}

void TFormJS_CZD::afterFormCreate()
{
    MemberDocumentWindow::afterFormCreate();
    // Filling the box can select an entry; unblocked, that would reach `setTopUpType` as if the
    // user had chosen it.
    const QSignalBlocker quiet(DBLookupComboboxEh_LX);
    fillLookUpBox(DBLookupComboboxEh_LX, m_topUp->topUpTypes(), false);
}

void TFormJS_CZD::afterShowMaster()
{
    MemberDocumentWindow::afterShowMaster();
    {
        const QSignalBlocker quiet(DBLookupComboboxEh_LX);
        selectCode(DBLookupComboboxEh_LX, m_topUp->masterText(QStringLiteral("LXBM")));
    }
    DBEdit_ZS->setText(m_topUp->isOpen() ? documents::panel::moneyText(m_topUp->master().value(0, QStringLiteral("ZS")))
                                         : QString());
    // A bonus fixes the amount to the type's.
    const bool typed = m_topUp->amountEditable();
    // The focus policy changes along with the read-only state, so Tab and Enter skip a fixed
    // amount.
    DBEdit_JE->setReadOnly(!typed);
    DBEdit_JE->setFocusPolicy(typed ? Qt::StrongFocus : Qt::NoFocus);
    // Starts from a default palette each time, so the grey disappears once the amount can be typed
    // again.
    QPalette palette;
    if (!typed)
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    DBEdit_JE->setPalette(palette);
}

QWidget* TFormJS_CZD::ownControl(const QString& field) const
{
    if (field == u"LXBM")
        return DBLookupComboboxEh_LX;
    if (field == u"JE")
        return DBEdit_JE;
    return nullptr;
}

bool TFormJS_CZD::runFocusKey(int code)
{
    // Code 172 jumps to the top-up type; the other codes are left to the base class.
    if (code != 172)
        return MemberDocumentWindow::runFocusKey(code);
    DBLookupComboboxEh_LX->setFocus();
    return true;
}

} // namespace members_counter
