// Tillet's composition root and the program itself: the account-set window is there for the log-in,
// whose caption names the counter; the main window finds the member windows and the counter windows
// registered; and the built back-office and counter programs run at the same time on one computer,
// each holding its own program-instance guard.

#include "administration/account_set_list.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/data_module.h"
#include "foundation/session/program_instance.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/login_window.h"
#include "members_counter/windows/member_window.h"
#include "pos_program/pos_main.h"
#include "pos_program/windows/pos_main_window.h"
#include "programs/tillet/composition_root.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace {

class TilletCompositionTest : public testing_support::WindowTest
{
protected:
    void TearDown() override
    {
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }
};

TEST_F(TilletCompositionTest, TheLogInOffersTheAccountSetWindowAndNamesTheCounter)
{
    foundation::windowRegistry().clear();
    tillet::installServices(foundation::prompter(), foundation::pickers(), module());
    EXPECT_TRUE(foundation::windowRegistry().isRegistered(QStringLiteral("TFormZT_Setup")));
    foundation::TFormLogin login(module(), foundation::prompter(), pos_program::counterLoginCaptionSuffix());
    EXPECT_EQ(login.windowTitle(), module().applicationTitle() + QStringLiteral("-前台销售 Ver15.0306"));
}

TEST_F(TilletCompositionTest, TheMainWindowFindsTheMemberAndCounterWindows)
{
    foundation::windowRegistry().clear();
    tillet::installServices(foundation::prompter(), foundation::pickers(), module());
    const std::unique_ptr<pos_program::TFormPosMain> main = tillet::makeMainWindow();
    foundation::WindowRegistry& registry = foundation::windowRegistry();
    // What the counter's member window opens for a member, and the document windows of the counter.
    for (const QString& name : {members_counter::kCardIssueWindow, members_counter::kTopUpWindow,
                                members_counter::kRedemptionWindow, QStringLiteral("TFormJS_CZD")})
        EXPECT_TRUE(registry.isRegistered(name)) << name.toStdString();
    // Each counter button follows what the libraries registered.
    EXPECT_EQ(main->button(1)->isEnabled(), registry.isRegistered(pos_program::kCounterSaleWindow));
    for (int number : {5, 6, 8, 9, 0})
        EXPECT_TRUE(main->button(number)->isEnabled()) << number;
}

/// The lock file of a program part's guard, as the guard names it in the temporary folder.
QString guardFile(const QString& tempFolder, const QString& programPartWord)
{
    foundation::Brand brand;
    foundation::readBrand(brand);
    const QByteArray digest = QCryptographicHash::hash(
        foundation::ProgramInstance::mutexName(brand, programPartWord).toUtf8(), QCryptographicHash::Sha1);
    return QDir(tempFolder)
        .filePath(QStringLiteral("korrin-%1.lock").arg(QString::fromLatin1(digest.toHex().left(16))));
}

/// Waits, by the temporary folder's change notices, until both files exist or a program ends; a
/// generous bound keeps a broken start from hanging the test.
bool waitForFiles(const QString& folder, const QStringList& files, const QList<QProcess*>& programs)
{
    const auto ready = [&] {
        for (const QString& file : files) {
            if (!QFile::exists(file))
                return false;
        }
        return true;
    };
    QFileSystemWatcher watcher({folder});
    QEventLoop loop;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (ready())
            loop.quit();
    });
    for (QProcess* program : programs)
        QObject::connect(program, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!ready())
        loop.exec();
    return ready();
}

TEST(TilletProgramTest, BackOfficeAndCounterRunAtOnceOnOneComputer)
{
    testing_support::TempProgramFolder folder;
    testing_support::ScriptedPrompter prompter;
    testing_support::ScopedPrompter scoped(prompter);
    // Both programs beside one program folder, with its account-set list made once.
    for (const char* program : {KORRIN_PROGRAM, TILLET_PROGRAM}) {
        const QString built = QString::fromLocal8Bit(program);
        ASSERT_TRUE(QFile::copy(built, folder.filePath(QFileInfo(built).fileName()))) << program;
    }
    {
        auto list = administration::openAccountSetList(prompter);
        ASSERT_TRUE(list) << list.message().toStdString();
    }
    // The guards live in the temporary folder, which the test gives the programs of their own.
    QTemporaryDir temp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess backOffice;
    QProcess counter;
    for (const auto& [process, name] : {std::pair{&backOffice, "Korrin"}, std::pair{&counter, "Tillet"}}) {
        process->setProcessEnvironment(environment);
        process->setProgram(folder.filePath(QString::fromLatin1(name)));
        process->start();
        ASSERT_TRUE(process->waitForStarted()) << name;
    }

    const QStringList guards = {guardFile(temp.path(), QStringLiteral("后台")),
                                guardFile(temp.path(), QStringLiteral("前台"))};
    const bool bothGuarded = waitForFiles(temp.path(), guards, {&backOffice, &counter});
    // Each has taken its guard and waits in its log-in window: neither refused the other.
    EXPECT_TRUE(bothGuarded);
    EXPECT_EQ(backOffice.state(), QProcess::Running) << backOffice.readAllStandardError().toStdString();
    EXPECT_EQ(counter.state(), QProcess::Running) << counter.readAllStandardError().toStdString();

    for (QProcess* process : {&backOffice, &counter}) {
        process->kill();
        process->waitForFinished();
    }
}

} // namespace
