/*
 * Fills a combo box from an account-set model, hands the user's choice back to it and shows a
 * connection attempt as a percentage of the time-out. connectChosen starts the one-second timer,
 * Timer1Timer raises the count and showCount writes it to the label. The model's failure callback
 * stops the timer first, so the label keeps the point of failure.
 */
#include "foundation/windows/account_set_box.h"

#include "foundation/session/login.h"
#include "foundation/session/window_registry.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>

namespace foundation {
namespace {

const QString kAccountSetup = QStringLiteral("TFormZT_Setup");

} // namespace

AccountSetBox::AccountSetBox(QWidget* window, AccountSetChoice& model)
    : ComboBox_ZT(new QComboBox(window)), lbMsg(new QLabel(window)), m_model(model)
{
    connect(ComboBox_ZT, &QComboBox::currentIndexChanged, this, &AccountSetBox::ComboBox_ZTChange);
    connect(&m_timer, &QTimer::timeout, this, &AccountSetBox::Timer1Timer);
    m_timer.setInterval(1000);
    // The failure's message may run an event loop; the count must not go on behind it.
    m_model.setConnectionFailed([this] {
        m_timer.stop();
        showCount();
    });
}

AccountSetBox::~AccountSetBox()
{
    // The callback captures this box while the model is only referenced, so the model must not
    // keep it once the box is gone.
    m_model.setConnectionFailed({});
}

void AccountSetBox::ShowZT()
{
    // Refilling moves the current index; unblocked, that would reach ComboBox_ZTChange and
    // overwrite the model's choice.
    const QSignalBlocker block(ComboBox_ZT);
    lbMsg->clear();
    ComboBox_ZT->clear();
    if (!m_model.ShowZT())
        return;
    ComboBox_ZT->addItems(m_model.accountSetNames());
    ComboBox_ZT->setCurrentIndex(m_model.selectedIndex());
}

bool AccountSetBox::canOpenSetup()
{
    const WindowRegistration* setup = windowRegistry().find(kAccountSetup);
    return setup && setup->factory;
}

void AccountSetBox::openSetup(QWidget* owner)
{
    const WindowRegistration* setup = windowRegistry().find(kAccountSetup);
    if (!setup || !setup->factory)
        return;
    // If the window deletes itself on closing, this pointer turns null and the delete below does
    // nothing.
    const QPointer<QObject> made = setup->factory(owner);
    if (auto* dialog = qobject_cast<QDialog*>(made.data()))
        dialog->exec();
    delete made.data();
    ShowZT();
}

void AccountSetBox::ComboBox_ZTChange(int index)
{
    m_model.chooseAccountSet(index);
    lbMsg->clear();
}

void AccountSetBox::Timer1Timer()
{
    const int timeOut = m_model.timeOut();
    // sender() is null when connectChosen calls this directly, which selects the finishing branch.
    if (sender() == &m_timer) {
        if (m_count < timeOut)
            ++m_count;
    } else {
        m_timer.stop();
        m_count = timeOut;
    }
    showCount();
}

void AccountSetBox::showCount()
{
    // Integer division rounds down: 7 seconds of 15 show 46%.
    lbMsg->setText(QString::number(m_count * 100 / m_model.timeOut()) + QLatin1Char('%'));
}

bool AccountSetBox::connectChosen()
{
    if (m_model.connected())
        return true;
    m_count = 0;
    m_timer.start();
    if (!m_model.ConnectDB()) {
        m_timer.stop();
        showCount();
        return false;
    }
    Timer1Timer();
    return true;
}

} // namespace foundation
