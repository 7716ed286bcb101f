#pragma once
// What the benchmarks share: a prompter that refuses and one that accepts, a temporary program folder
// laid down from the resources of this build as an installation lays it down, and the ground of the
// document benchmarks, a new account set on one engine with the runs timed on it.

#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/session/data_module.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bench {

/// A measured run must get through without a single prompt: any prompt is remembered, answered
/// with a refusal, and turns the run into an error.
class RefusingPrompter final : public foundation::Prompter
{
public:
    void message(const QString& caption, const QString& text, foundation::MessageIcon) override
    {
        refuse(caption, text);
    }
    foundation::Answer ask(const QString& caption, const QString& text, foundation::Buttons, foundation::Answer,
                           foundation::MessageIcon) override
    {
        refuse(caption, text);
        return foundation::Answer::Cancel;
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

inline void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

/// A new program folder as an installation lays it down: resources and settings of this build, no
/// data/ yet. False when the build has not made the resources.
inline bool layDownProgramFolder(const QString& folder)
{
    const QString built = QStringLiteral(SUITE_PROGRAM_DIR);
    for (const char* sub : {"catalogue", "ShareDATA", "DemoDATA", "skins", "Navigator"}) {
        const QString from = built + QLatin1Char('/') + QLatin1String(sub);
        if (!QFileInfo(from).isDir())
            return false;
        copyFolder(from, folder + QLatin1Char('/') + QLatin1String(sub));
    }
    return QFile::copy(built + QStringLiteral("/Default.ini"), folder + QStringLiteral("/Default.ini"));
}

/// Accepts every message and keeps it; a question, input box or file chooser is kept as a failure.
class AcceptingPrompter final : public foundation::Prompter
{
public:
    void message(const QString& caption, const QString& text, foundation::MessageIcon) override
    {
        messages << caption + text;
    }
    foundation::Answer ask(const QString& caption, const QString& text, foundation::Buttons buttons, foundation::Answer,
                           foundation::MessageIcon) override
    {
        messages << QStringLiteral("unexpected question ") + caption + text;
        return foundation::escapeAnswer(buttons);
    }
    std::optional<QString> input(const QString& caption, const QString& label, const QString&, bool) override
    {
        messages << QStringLiteral("unexpected input ") + caption + label;
        return std::nullopt;
    }
    std::optional<QString> openFileName(const QString& caption, const QString&, const QString&) override
    {
        messages << QStringLiteral("unexpected file chooser ") + caption;
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString& caption, const QString&, const QString&) override
    {
        messages << QStringLiteral("unexpected file chooser ") + caption;
        return std::nullopt;
    }

    QStringList messages;
};

/// The PostgreSQL server of `KORRIN_PG` ("host=… port=… user=… password=…"), as the tests read it.
std::optional<foundation::ConnectionParams> postgresServer();

/// The operator the document benchmarks work as; approvals record the name.
inline const QString kOperator = QStringLiteral("系统管理员");

/// A program folder, the account-set list, a new account set on one engine, and the data module and
/// prompter of the run, all gone again with the object (a PostgreSQL database dropped).
class AccountSetGround
{
public:
    AccountSetGround(const AccountSetGround&) = delete;
    AccountSetGround& operator=(const AccountSetGround&) = delete;

    foundation::Database& db() { return *m_module->mainConnection(); }
    foundation::DbKind kind() const { return m_kind; }

    AcceptingPrompter prompter;

protected:
    explicit AccountSetGround(foundation::DbKind kind) : m_kind(kind) {}
    ~AccountSetGround();

    /// Lays down the folder, creates the account set with the production initial data and signs in
    /// the operator on the working day, with two price and quantity decimals. Empty when done;
    /// otherwise why not. Throws DbError.
    std::string openNewAccountSet();
    foundation::OperatorContext& context() { return m_module->context(); }

private:
    std::string openAccountSet();

    foundation::DbKind m_kind;
    QTemporaryDir m_folder;
    std::unique_ptr<foundation::DataModule> m_module;
    QString m_pgDatabase;
};

/// Bare prepared statements on the connection of an account set, in a transaction of their own
/// begun on construction (taking the write lock at once on SQLite). Every failure throws DbError.
class PlainStatements
{
public:
    PlainStatements(foundation::Database& db, foundation::DbKind kind);

    QSqlQuery prepare(const QString& sql) const;
    /// Binds `values` to the placeholders in order and executes.
    static void run(QSqlQuery& q, const QVariantList& values);
    void commit();

private:
    QSqlDatabase m_handle;
    bool m_sqlite;
    QSqlQuery m_transaction;
};

/// Builds a `Ground` of `kind` (and `extra`, for its constructor), then per iteration: `reset` and
/// `prepare` outside the clock, `timed` on the clock, then `check` and the messages shown checked.
/// Counts `linesPerRun` lines a run in "lines/s"; the mean timed seconds, or a negative value after
/// an error.
template <class Ground, class... Extra>
double timeRuns(benchmark::State& state, foundation::DbKind kind, int linesPerRun,
                const std::function<void(Ground&)>& prepare, const std::function<void(Ground&)>& timed,
                const std::function<std::string(Ground&)>& check, const QStringList& expectedMessages, Extra... extra)
{
    Ground ground(kind, extra...);
    double total = 0;
    try {
        const std::string error = ground.setUp();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return -1;
        }
        for (auto _ : state) {
            ground.reset();
            prepare(ground);
            ground.prompter.messages.clear();
            const auto start = std::chrono::steady_clock::now();
            timed(ground);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(elapsed.count());
            total += elapsed.count();
            std::string failure = check(ground);
            if (failure.empty() && ground.prompter.messages != expectedMessages)
                failure = "unexpected messages: " + ground.prompter.messages.join(u' ').toStdString();
            if (!failure.empty()) {
                state.SkipWithError(failure.c_str());
                return -1;
            }
        }
    } catch (const foundation::DbError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
        return -1;
    }
    state.counters["lines/s"] = static_cast<double>(linesPerRun) * static_cast<double>(state.iterations()) / total;
    return total / static_cast<double>(state.iterations());
}

} // namespace bench
