#include "tests/support/pseudo_terminal.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace testing_support {
namespace {

// Generous bound on waiting for bytes, so that a broken output fails instead of hanging.
constexpr int kWaitMs = 10000;

} // namespace

QByteArray readBytes(int fd, qsizetype count)
{
    QByteArray bytes;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, bytes.size() < count ? kWaitMs : 0) <= 0 || !(ready.revents & POLLIN))
            break;
        char buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

PseudoTerminal::PseudoTerminal()
{
    if (openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
        return;
    // Raw, so that the line discipline passes every byte unchanged.
    termios raw{};
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    m_slavePath = QString::fromLocal8Bit(ttyname(m_slave));
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

speed_t PseudoTerminal::outputSpeed() const
{
    termios settings{};
    tcgetattr(m_slave, &settings);
    return cfgetospeed(&settings);
}

} // namespace testing_support
