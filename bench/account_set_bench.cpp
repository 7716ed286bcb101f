// The first start of a new installation: the account-set list and the demonstration account set
// created from nothing on SQLite, from copies of the built catalogue and initial data.

#include "administration/account_set_list.h"
#include "foundation/db_error.h"
#include "foundation/ini_file.h"
#include "foundation/program_folder.h"
#include "foundation/prompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using foundation::Answer;
using foundation::Buttons;
using foundation::MessageIcon;

/// The first start must run through without a single prompt: any prompt is remembered, answered
/// with a refusal, and turns the run into an error.
class RefusingPrompter : public foundation::Prompter
{
public:
    void message(const QString& caption, const QString& text, MessageIcon) override { refuse(caption, text); }
    Answer ask(const QString& caption, const QString& text, Buttons, Answer, MessageIcon) override
    {
        refuse(caption, text);
        return Answer::Cancel;
    }
    std::optional<QString> input(const QString& caption, const QString& label, const QString&, bool) override
    {
        refuse(caption, label);
        return std::nullopt;
    }
    std::optional<QString> openFileName(const QString& caption, const QString&, const QString&) override
    {
        refuse(caption, QString());
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString& caption, const QString&, const QString&) override
    {
        refuse(caption, QString());
        return std::nullopt;
    }

    bool asked() const { return !m_firstPrompt.isEmpty(); }
    std::string firstPrompt() const { return m_firstPrompt.toStdString(); }

private:
    void refuse(const QString& caption, const QString& text)
    {
        if (m_firstPrompt.isEmpty())
            m_firstPrompt = QStringLiteral("unexpected prompt [%1] %2").arg(caption, text);
    }
    QString m_firstPrompt;
};

void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

/// A new program folder as an installation lays it down: resources and settings, no data/ yet.
bool layDownProgramFolder(const QString& folder)
{
    const QString built = QStringLiteral(SUITE_PROGRAM_DIR);
    for (const char* sub : {"catalogue", "ShareDATA"}) {
        const QString from = built + QLatin1Char('/') + QLatin1String(sub);
        if (!QFileInfo(from).isDir())
            return false;
        copyFolder(from, folder + QLatin1Char('/') + QLatin1String(sub));
    }
    QFile::copy(built + QStringLiteral("/Default.ini"), folder + QStringLiteral("/Default.ini"));
    return true;
}

/// Empty when the first start left what it should: a list naming the demonstration set, and its file.
std::string firstStartError(const RefusingPrompter& prompter,
                            const foundation::Result<std::unique_ptr<foundation::Database>>& list,
                            const QTemporaryDir& folder)
{
    if (prompter.asked())
        return prompter.firstPrompt();
    if (!list)
        return "openAccountSetList failed: " + list.message().toStdString();
    if (!QFileInfo::exists(folder.filePath(QStringLiteral("data/demo.db"))))
        return "no data/demo.db after the first start";
    try {
        if (list.value()->scalar(QStringLiteral("select count(*) from GG_ZT")).toInt() != 1)
            return "GG_ZT does not list the demonstration set";
    } catch (const foundation::DbError& e) {
        return e.message().toStdString();
    }
    return {};
}

void BM_CreateDemonstrationAccountSet(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        QTemporaryDir folder;
        if (!folder.isValid() || !layDownProgramFolder(folder.path())) {
            state.SkipWithError("no built resources in " SUITE_PROGRAM_DIR " (build target program_resources)");
            break;
        }
        foundation::ProgramFolder::setPath(folder.path());
        foundation::reloadDefaultIni();
        RefusingPrompter prompter;
        std::string error;
        {
            // Timed: opening the missing list database, which creates it and the demonstration set.
            const auto start = Clock::now();
            const auto list = administration::openAccountSetList(prompter);
            const std::chrono::duration<double> elapsed = Clock::now() - start;
            state.SetIterationTime(elapsed.count());
            error = firstStartError(prompter, list, folder);
        }
        foundation::ProgramFolder::setPath(QString());
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(BM_CreateDemonstrationAccountSet)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
