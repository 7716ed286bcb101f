// The start-up of the back office on the demonstration account set: from the start of the program to
// its log-in window on the screen, and from the log-in button to the main window on the screen. The
// steps are those of programs/korrin/main.cpp, run in this process on Qt's offscreen platform; the
// real Korrin executable is also started as a process and timed until its log-in window is drawn.

#include "administration/account_set_list.h"
#include "bench/bench_support.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/data_module.h"
#include "foundation/session/program_instance.h"
#include "foundation/windows/login_window.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/navigator_window.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>

namespace {

using bench::RefusingPrompter;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kDeadline{10000};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Notes the first paint of a window: the moment its pixels are on the (offscreen) screen.
class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(QWidget& window) : m_window(window) { m_window.installEventFilter(this); }
    ~FirstPaint() override { m_window.removeEventFilter(this); }
    FirstPaint(const FirstPaint&) = delete;
    FirstPaint& operator=(const FirstPaint&) = delete;

    /// Runs the event loop until the window has been painted, then handles the events still
    /// pending; false when no paint came before the deadline.
    bool wait()
    {
        if (!m_painted) {
            QEventLoop loop;
            m_loop = &loop;
            QTimer::singleShot(kDeadline, &loop, &QEventLoop::quit);
            loop.exec();
            m_loop = nullptr;
        }
        QCoreApplication::processEvents();
        return m_painted;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The whole window is drawn and flushed within the handling of this one paint request.
        if (watched == &m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            if (m_loop)
                m_loop->quit();
        }
        return false;
    }

private:
    QWidget& m_window;
    QEventLoop* m_loop = nullptr;
    bool m_painted = false;
};

/// A temporary installation with the demonstration account set already created, used by this
/// process as its program folder and temporary folder, with the refusing prompter and the
/// program's locale installed.
class Installation
{
public:
    Installation()
    {
        if (!m_folder.isValid() || !bench::layDownProgramFolder(m_folder.path())) {
            m_error = "no built resources in " SUITE_PROGRAM_DIR " (build target program_resources)";
            return;
        }
        // The program guard's lock file goes to the temporary folder: a Korrin running on this
        // computer must not meet the measured one.
        qputenv("TMPDIR", m_folder.path().toUtf8());
        foundation::ProgramFolder::setPath(m_folder.path());
        foundation::reloadDefaultIni();
        foundation::setPrompter(&m_prompter);
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        const auto list = administration::openAccountSetList(m_prompter);
        if (!list)
            m_error = "creating the demonstration account set failed: " + list.message().toStdString();
        else if (m_prompter.asked())
            m_error = m_prompter.firstPrompt();
    }
    ~Installation()
    {
        QLocale::setDefault(m_locale);
        foundation::setPrompter(nullptr);
        foundation::ProgramFolder::setPath(QString());
        if (m_hadTemporaryFolder)
            qputenv("TMPDIR", m_temporaryFolder);
        else
            qunsetenv("TMPDIR");
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    QString path() const { return m_folder.path(); }
    RefusingPrompter& prompter() { return m_prompter; }
    /// Empty while everything went well, else the first failure.
    const std::string& error() const { return m_error; }
    void fail(std::string error)
    {
        if (m_error.empty())
            m_error = m_prompter.asked() ? m_prompter.firstPrompt() : std::move(error);
    }

private:
    const bool m_hadTemporaryFolder = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray m_temporaryFolder = qgetenv("TMPDIR");
    QTemporaryDir m_folder;
    RefusingPrompter m_prompter;
    QLocale m_locale;
    std::string m_error;
};

/// Marks the benchmark failed when the installation noted a failure; true then.
bool failed(benchmark::State& state, const Installation& setup)
{
    if (setup.error().empty())
        return false;
    state.SkipWithError(setup.error().c_str());
    return true;
}

/// One run of the back office, as main.cpp holds it. Members are destroyed bottom-up, so the
/// windows go before the data module they refer to.
struct Run
{
    std::unique_ptr<foundation::ProgramInstance> instance;
    std::unique_ptr<foundation::DataModule> dm;
    std::unique_ptr<foundation::TFormLogin> login;
    std::unique_ptr<foundation::TFormMain> main;

    ~Run()
    {
        main.reset();
        login.reset();
        foundation::setDataModule(nullptr);
        qApp->setStyleSheet(QString());
    }
};

/// main.cpp from its settings to the log-in window drawn; false after a failure noted on `setup`.
bool startToLoginWindow(Run& run, Installation& setup)
{
    // The settings file is read anew, as the first use in a new process reads it.
    foundation::reloadDefaultIni();
    run.dm = std::make_unique<foundation::DataModule>();
    foundation::setDataModule(run.dm.get());
    run.instance = std::make_unique<foundation::ProgramInstance>();
    if (!run.instance->StartProgramInstance(QStringLiteral("后台"), run.dm->brand())) {
        setup.fail("the program guard refused the start (another copy runs, or SoftType is invalid)");
        return false;
    }
    qApp->setStyleSheet(foundation::brandStyleSheet(run.dm->brand()));
    auto list = administration::openAccountSetList(setup.prompter());
    if (!list) {
        setup.fail("openAccountSetList failed: " + list.message().toStdString());
        return false;
    }
    run.dm->setZtConnection(std::move(list).value());
    run.login = std::make_unique<foundation::TFormLogin>(*run.dm, setup.prompter());
    FirstPaint painted(*run.login);
    run.login->show();
    if (!painted.wait()) {
        setup.fail("the log-in window was not drawn within the deadline");
        return false;
    }
    if (setup.prompter().asked()) {
        setup.fail({});
        return false;
    }
    return true;
}

void BM_LoginWindowShown(benchmark::State& state)
{
    Installation setup;
    failed(state, setup);
    for (auto _ : state) {
        Run run;
        const auto start = Clock::now();
        startToLoginWindow(run, setup);
        state.SetIterationTime(secondsSince(start));
        if (failed(state, setup))
            break;
    }
}
BENCHMARK(BM_LoginWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LogInToMainWindow(benchmark::State& state)
{
    Installation setup;
    failed(state, setup);
    for (auto _ : state) {
        Run run;
        if (!startToLoginWindow(run, setup)) {
            failed(state, setup);
            break;
        }
        run.login->DBLookupComboboxEh_LoginName->setEditText(QStringLiteral("admin"));
        run.login->Edit_Password->setText(foundation::Login::initialAdminPassword());

        const auto start = Clock::now();
        run.login->btLogin->click();
        const bool accepted = run.login->result() == QDialog::Accepted;
        // main.cpp leaves the log-in window's scope before it builds the main window.
        run.login.reset();
        bool shown = false;
        if (accepted) {
            run.main = std::make_unique<foundation::TFormMain>();
            FirstPaint painted(*run.main);
            foundation::installNavigator(*run.main);
            run.main->ShowNavigator();
            QApplication::processEvents();
            run.main->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
            run.main->showMaximized();
            shown = painted.wait();
        }
        state.SetIterationTime(secondsSince(start));

        if (!accepted)
            setup.fail("the log-in as admin was not accepted");
        else if (!shown)
            setup.fail("the main window was not drawn within the deadline");
        else if (setup.prompter().asked())
            setup.fail({});
        if (failed(state, setup))
            break;
    }
}
BENCHMARK(BM_LogInToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Whether Korrin's output tells that its log-in window went to the screen: Qt's widget painting
/// log names every window it flushes.
bool loginWindowFlushed(const QByteArray& output)
{
    for (const QByteArray& line : output.split('\n'))
        if (line.contains("Flushing QRegion(") && line.contains(" of foundation::TFormLogin("))
            return true;
    return false;
}

/// The real program: the built Korrin copied into the installation (it finds its folder from its
/// own path), started as a new process each time, until its log-in window has been drawn.
void BM_ProcessToLoginWindow(benchmark::State& state)
{
    Installation setup;
    const QString program = setup.path() + QStringLiteral("/Korrin");
    if (setup.error().empty() && !QFile::copy(QStringLiteral(SUITE_PROGRAM_DIR "/Korrin"), program))
        setup.fail("no Korrin in " SUITE_PROGRAM_DIR " (build target Korrin)");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    environment.insert(QStringLiteral("TMPDIR"), setup.path());
    failed(state, setup);

    for (auto _ : state) {
        QProcess korrin;
        korrin.setProgram(program);
        korrin.setWorkingDirectory(setup.path());
        korrin.setProcessEnvironment(environment);
        korrin.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        bool shown = false;

        const auto start = Clock::now();
        korrin.start();
        while (!shown) {
            const auto left = kDeadline - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            if (left.count() <= 0 || !korrin.waitForReadyRead(static_cast<int>(left.count())))
                break;
            output += korrin.readAll();
            shown = loginWindowFlushed(output);
        }
        state.SetIterationTime(secondsSince(start));

        korrin.kill();
        korrin.waitForFinished();
        if (!shown) {
            setup.fail("Korrin drew no log-in window within the deadline; its last output: " +
                       output.right(600).toStdString());
            failed(state, setup);
            break;
        }
    }
}
BENCHMARK(BM_ProcessToLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
