#include "foundation/windows/account_set_box.h"

#include "foundation/session/login.h"

#include <QComboBox>
#include <QLabel>

namespace foundation {

AccountSetBox::AccountSetBox(QWidget* window, AccountSetChoice& model)
    : ComboBox_ZT(new QComboBox(window)), lbMsg(new QLabel(window)), m_model(model)
{
    connect(ComboBox_ZT, &QComboBox::currentIndexChanged, this, &AccountSetBox::ComboBox_ZTChange);
    connect(&m_timer, &QTimer::timeout, this, &AccountSetBox::Timer1Timer);
    m_timer.setInterval(1000);
}

void AccountSetBox::ShowZT()
{
    const QSignalBlocker block(ComboBox_ZT);
    lbMsg->clear();
    ComboBox_ZT->clear();
    if (!m_model.ShowZT())
        return;
    ComboBox_ZT->addItems(m_model.accountSetNames());
    ComboBox_ZT->setCurrentIndex(m_model.selectedIndex());
}

void AccountSetBox::ComboBox_ZTChange(int index)
{
    m_model.chooseAccountSet(index);
    lbMsg->clear();
}

void AccountSetBox::Timer1Timer()
{
    const int timeOut = m_model.timeOut();
    if (sender() == &m_timer) {
        if (m_count < timeOut)
            ++m_count;
    } else {
        m_timer.stop();
        m_count = timeOut;
    }
    lbMsg->setText(QString::number(m_count * 100 / timeOut) + QLatin1Char('%'));
}

bool AccountSetBox::connectChosen()
{
    if (m_model.connected())
        return true;
    m_count = 0;
    m_timer.start();
    const bool connected = m_model.ConnectDB();
    Timer1Timer();
    return connected;
}

} // namespace foundation
