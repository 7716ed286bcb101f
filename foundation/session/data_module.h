#pragma once
// The data module: the connections of the run (the current account set and the account-set list),
// the operator context, and the routines around them. One instance lives for the whole run.

#include "foundation/db/database.h"
#include "foundation/session/operator_context.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace foundation {

/// The program's version text; an account set recorded by a newer program refuses this one.
inline const QString kVersionText = QStringLiteral("Ver15.0306");

/// The brand chosen by `SoftType`, and the texts that go with it.
struct Brand
{
    int number = 2;
    QString word;         ///< "Kestrin" or "Torvane"
    QString softwareName; ///< `SoftName1` / `SoftName2`
    QString productTitle; ///< brand word + software name
    QString editionWord;  ///< `VerType1` / `VerType2`
    QString company;
    QString address;
    QString phone;
    QString web;
    QString slogan;
    QString supportContacts; ///< comma list of number + "|" + name
    QString chatAddress;     ///< chat address of a support contact, "%1" standing for the number
};

class DataModule
{
public:
    DataModule();
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    /// The current account set (`MainConnection`); null while none is open.
    Database* mainConnection() { return m_main.get(); }
    void setMainConnection(std::unique_ptr<Database> db);
    /// The open account set, for routines that cannot work without one; throws DbError when none is
    /// open.
    Database& accountSet();
    /// The account-set list database (`ZTConnection`).
    Database* ztConnection() { return m_zt.get(); }
    void setZtConnection(std::unique_ptr<Database> db);
    /// Why the account-set list could not be opened, shown by the log-in window.
    QString ztError;

    OperatorContext& context() { return m_context; }
    const OperatorContext& context() const { return m_context; }
    Brand& brand() { return m_brand; }
    /// The application title: product title + "[" + edition word + "]".
    QString applicationTitle() const;

    /// 1 once the version rule has started the updater: the run ends after the log-in window.
    int endOfRun = 0;
    /// The software update was requested: the updater starts when the main window has closed.
    bool updateRequested = false;

    /// Loads the options of the settings file and the account set into the context.
    void LoadSystemOptions();
    /// The options that follow the operator: the own default customer (`MRKH`), else the account
    /// set's (`DEFAULT_KH`), and whether costs are hidden. Part of `LoadSystemOptions`, and what a
    /// user switch renews.
    void applyOperatorOptions();
    /// Reads the account set's enabled flag (`QYBJ`) again, as the enabling command leaves it; a
    /// failure is logged and keeps the flag as it was.
    void reloadEnabledFlag();
    /// The server's current date and time, read through the clock; its date becomes the working date.
    QDateTime GetServerDate();
    /// This computer's name and address.
    void ReadHostIdentity();
    /// One operation-log row; failures are silent.
    void WriteLog(const QString& content);
    /// Every query runs without a command time-out; kept as the place where that is decided.
    void SetCommandTimeouts();
    /// Closes the main connection and releases the settings object.
    void CloseDataModule();

    /// Starts a program of the program folder without a shell (the updater). Tests replace it.
    std::function<bool(const QString& program)> startProgram;

private:
    std::unique_ptr<Database> m_main;
    std::unique_ptr<Database> m_zt;
    OperatorContext m_context;
    Brand m_brand;
};

/// A settings flag as stored: "T"/"F" text; older rows may hold numbers or words.
bool storedFlag(const QVariant& value);

/// The data module of the run. Programs and tests install one with `setDataModule`.
DataModule& dm();
void setDataModule(DataModule* module);

} // namespace foundation
