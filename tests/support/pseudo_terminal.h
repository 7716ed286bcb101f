#pragma once
// A pseudo-terminal whose slave stands in for a serial or parallel port in the device tests: what is sent
// to the slave is read back from the master, byte for byte.

#include <QByteArray>
#include <QString>

#include <termios.h>

namespace testing_support {

/// Waits for `count` bytes on a descriptor (fewer when nothing more comes within a generous bound), then
/// takes whatever else is there already, so that surplus bytes show.
QByteArray readBytes(int fd, qsizetype count);

class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return !m_slavePath.isEmpty(); }
    const QString& slavePath() const { return m_slavePath; }
    /// The bytes sent to the port: `count` of them, and any surplus already there.
    QByteArray read(qsizetype count) const { return readBytes(m_master, count); }
    /// The output speed the port was last set to.
    speed_t outputSpeed() const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

} // namespace testing_support
