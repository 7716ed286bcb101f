// The first start of a new installation: the account-set list and the demonstration account set
// created from nothing on SQLite, from copies of the built catalogue and initial data.

#include "administration/account_set_list.h"
#include "bench/bench_support.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/db_error.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using bench::RefusingPrompter;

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
        if (!folder.isValid() || !bench::layDownProgramFolder(folder.path())) {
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
