// The counter parameters window: a fresh settings file, saving every value where the counter windows
// read it, and the drawer test with unsaved values that closing drops again.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/data_module.h"
#include "pos_program/windows/counter_parameters_window.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using pos_program::TFormSetupPosCS;

namespace {

const QString kPublic = QStringLiteral("Public");

/// A pseudo-terminal whose slave stands in for the drawer's serial port.
class PseudoTerminal
{
public:
    // Opens both ends and puts the slave into raw mode. If openpty fails, the path stays empty,
    // and the drawer test asserts on that before using the port.
    PseudoTerminal()
    {
        if (openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return;
        termios raw{};
        tcgetattr(m_slave, &raw);
        // Without raw mode the terminal layer could alter control bytes or translate line ends,
        // and the exact byte comparison in the drawer test would not hold.
        cfmakeraw(&raw);
        tcsetattr(m_slave, TCSANOW, &raw);
        // ttyname returns a buffer that later calls may overwrite, so the path is copied at once.
        m_slavePath = QString::fromLocal8Bit(ttyname(m_slave));
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    // A copy would close the same two descriptors a second time.
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const QString& slavePath() const { return m_slavePath; }
    /// The bytes written to the port, waiting a bounded time for the first `count`.
    QByteArray read(qsizetype count) const
    {
        // Collects chunks until at least count bytes are there. Each wait lasts up to 10 seconds;
        // a timeout, an error or a hang-up ends the loop with what has arrived, so a short result
        // shows up as a failed comparison and not as a hanging test. The result can also be longer
        // than count, as one read takes up to 64 bytes.
        QByteArray bytes;
        while (bytes.size() < count) {
            pollfd ready{m_master, POLLIN, 0};
            if (poll(&ready, 1, 10000) <= 0 || !(ready.revents & POLLIN))
                break;
            char buffer[64];
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            bytes.append(buffer, got);
        }
        return bytes;
    }
    // Line settings belong to the terminal and not to a descriptor, so a speed set by the window
    // through its own opening of the slave path is visible through m_slave.
    speed_t outputSpeed() const
    {
        termios settings{};
        tcgetattr(m_slave, &settings);
        return cfgetospeed(&settings);
    }

private:
    int m_master = -1;
    // Kept open for the object's lifetime: once the last slave descriptor closes, the master
    // reports a hang-up, and bytes or settings left by the window might no longer be readable.
    int m_slave = -1;
    QString m_slavePath;
};

class CounterParametersTest : public testing_support::WindowTest
{
protected:
    // A fatal failure in the base SetUp returns from that function alone; the wrapper stops here
    // too, before module() is used. Loading the options then fills the operator context from the
    // current settings.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        module().LoadSystemOptions();
    }
};

TEST_F(CounterParametersTest, AFreshSettingsFileDrawsTheNextNumberOnly)
{
    TFormSetupPosCS w;
    EXPECT_TRUE(w.CheckBox1->isChecked());
    for (QCheckBox* box : {w.CheckBox2, w.CheckBox3, w.CheckBox4, w.CheckBox5})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    EXPECT_EQ(w.ComboBox_QX_BTL->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(w.ComboBox_QX_FS->currentText(), QString());
    EXPECT_EQ(w.ComboBox_QX_FS->count(), 14);
    EXPECT_EQ(w.ComboBox_QX_KZF->count(), 7);
    // No input method is applied on this desktop: the box offers only the empty entry and what is stored.
    EXPECT_EQ(w.ComboBox_srf->count(), 1);
    EXPECT_EQ(w.DBLookupComboboxEh_JSFS->currentData().toString(), QString());
}

TEST_F(CounterParametersTest, SavingWritesWhereTheCounterWindowsReadIt)
{
    // The code is taken from the enabled settlement methods in the table, so the test does not
    // depend on particular seed rows.
    const QString method = text(QStringLiteral("select BM from BM_JSFS where QY_FLAG='T' order by BM"));
    const QString methodName = text(QStringLiteral("select MC from BM_JSFS where BM=:bm"), {{"bm", method}});
    ASSERT_FALSE(method.isEmpty());
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeString(kPublic, QStringLiteral("SRF"), QStringLiteral("拼音输入法"));
    // A display model is stored first so that clearing the box later has something to overwrite.
    ini.writeString(kPublic, QStringLiteral("GXType"), QStringLiteral("HK-VC110"));
    ini.save();
    module().LoadSystemOptions();
    {
        TFormSetupPosCS w;
        // The empty entry plus the stored input method, against the single empty entry with a
        // fresh file.
        EXPECT_EQ(w.ComboBox_srf->count(), 2);
        EXPECT_EQ(w.ComboBox_srf->currentText(), QStringLiteral("拼音输入法"));
        testing_support::choose(w.DBLookupComboboxEh_JSFS, method);
        EXPECT_EQ(w.st_jsfsmc->text(), methodName);
        w.ComboBox_QX_FS->setCurrentText(QStringLiteral("指令"));
        w.ComboBox_QX_KZF->setCurrentText(QStringLiteral("/usr/local/bin/drawer --kick"));
        w.ComboBox_QX_BTL->setCurrentText(QStringLiteral("19200"));
        // A display model cleared to empty: no customer display.
        w.ComboBox_GX_XH->setCurrentText(QString());
        w.ComboBox_GX_DK->setCurrentText(QStringLiteral("COM2"));
        w.ComboBox_Card_XH->setCurrentText(QStringLiteral("URF-R330"));
        w.ComboBox_Card_DK->setCurrentText(QStringLiteral("USB"));
        w.CheckBox1->setChecked(false);
        // Boxes 1, 3 and 5 end up as the switches DH, DY and BX in section POS, checked further
        // down; QX and LJ keep their unchecked state.
        w.CheckBox3->setChecked(true);
        w.CheckBox5->setChecked(true);
        prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("保存成功！"));
        w.BitBtn1->click();
        w.show();
        w.BitBtn2->click();
    }
    // Read again from disk, so the checks do not rest on values still held in memory.
    const foundation::IniFile& saved = foundation::reloadDefaultIni();
    const std::pair<const char*, QString> keys[] = {
        {"SRF", QStringLiteral("拼音输入法")}, {"JSFS", method},
        {"QXFS", QStringLiteral("指令")},      {"QXSTR", QStringLiteral("/usr/local/bin/drawer --kick")},
        {"QXBTL", QStringLiteral("19200")},    {"GXType", QString()},
        {"GXPort", QStringLiteral("COM2")},    {"CardType", QStringLiteral("URF-R330")},
        {"CardPort", QStringLiteral("USB")},
    };
    // The fallback "-" tells a missing key from one stored empty, which matters for GXType,
    // expected to be written as an empty string.
    for (const auto& [key, value] : keys)
        EXPECT_EQ(saved.readString(kPublic, QString::fromLatin1(key), QStringLiteral("-")), value) << key;
    const std::pair<const char*, bool> switches[] = {
        {"DH", false}, {"QX", false}, {"DY", true}, {"LJ", false}, {"BX", true}};
    // The fallback is the opposite of the expected value, so a switch that was never written fails
    // whichever way it should stand.
    for (const auto& [key, value] : switches)
        EXPECT_EQ(saved.readBool(QStringLiteral("POS"), QString::fromLatin1(key), !value), value) << key;

    // Closing loaded them: the counter windows see them at once.
    const foundation::OperatorContext& c = module().context();
    EXPECT_EQ(c.defaultSettlement, method);
    EXPECT_EQ(c.drawerOutput, QStringLiteral("指令"));
    EXPECT_EQ(c.displayModel, QString());
    EXPECT_EQ(c.cardModel, QStringLiteral("URF-R330"));

    // A second window closes the circle: it must show what the first one saved.
    TFormSetupPosCS again;
    EXPECT_EQ(again.DBLookupComboboxEh_JSFS->currentData().toString(), method);
    EXPECT_FALSE(again.CheckBox1->isChecked());
    EXPECT_TRUE(again.CheckBox5->isChecked());
}

TEST_F(CounterParametersTest, TheDrawerTestUsesTheBoxesOnceAndClosingDropsThem)
{
    PseudoTerminal port;
    ASSERT_FALSE(port.slavePath().isEmpty());
    foundation::IniFile& ini = foundation::defaultIni();
    // Maps the name COM3 to the pseudo-terminal, so choosing COM3 in the window sends the bytes to
    // the test.
    ini.writeString(QStringLiteral("Devices"), QStringLiteral("COM3"), port.slavePath());
    // The stored output differs from the one chosen below, which makes it plain whether the boxes
    // or the file were used.
    ini.writeString(kPublic, QStringLiteral("QXFS"), QStringLiteral("LPT1"));
    ini.save();
    module().LoadSystemOptions();

    TFormSetupPosCS w;
    w.show();
    w.ComboBox_QX_FS->setCurrentText(QStringLiteral("COM3"));
    w.ComboBox_QX_BTL->setCurrentText(QStringLiteral("4800"));
    // The expression yields three bytes: chr(27) is 1B, 'p' is 70 and chr(7) is 07. The leading
    // "01:" is not sent.
    w.ComboBox_QX_KZF->setCurrentText(QStringLiteral("01:chr(27)+'p'+chr(7)"));
    w.BitBtn_Test->click();
    EXPECT_EQ(port.read(3), QByteArray("\x1B\x70\x07", 3));
    EXPECT_EQ(port.outputSpeed(), speed_t(B4800));
    // The test button puts the unsaved choice into the shared context, where it stays until the
    // window closes.
    EXPECT_EQ(module().context().drawerOutput, QStringLiteral("COM3"));

    w.BitBtn2->click();
    // Closing loads the file's values again: LPT1 as stored, and 9600 for the speed, which this
    // test never wrote. The last check confirms that the test button left the file itself
    // unchanged.
    EXPECT_EQ(module().context().drawerOutput, QStringLiteral("LPT1"));
    EXPECT_EQ(module().context().drawerBaudRate, QStringLiteral("9600"));
    EXPECT_EQ(foundation::reloadDefaultIni().readString(kPublic, QStringLiteral("QXFS")), QStringLiteral("LPT1"));
}

} // namespace
