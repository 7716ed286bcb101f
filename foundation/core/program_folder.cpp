/*
 * Joins names onto one root folder and owns the shared settings object read from it. The root is
 * looked up on every call, so setPath() takes effect at once; it also clears the loaded flag,
 * which makes the next defaultIni() read the new folder's file. Both pieces of state are
 * function-local statics, built on first use.
 */
#include "foundation/core/program_folder.h"

#include "foundation/core/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace foundation {

namespace {

QString& overridePath()
{
    static QString path;
    return path;
}

// Settings and data written on Windows use backslashes; they are folder separators here too.
QString withSlashes(const QString& path)
{
    QString result = path;
    result.replace(u'\\', u'/');
    return result;
}

// Needed beside QDir::isAbsolutePath(), which on Unix takes "C:/x" for a relative path.
bool hasDrivePrefix(const QString& path)
{
    return path.size() >= 2 && path.at(0).isLetter() && path.at(1) == u':';
}

struct SharedIni
{
    IniFile ini;
    bool loaded = false;
};

SharedIni& sharedIni()
{
    static SharedIni shared;
    return shared;
}

} // namespace

QString ProgramFolder::path()
{
    const QString& overridden = overridePath();
    return overridden.isEmpty() ? QCoreApplication::applicationDirPath() : overridden;
}

void ProgramFolder::setPath(const QString& path)
{
    overridePath() = path;
    // Settings of the previous folder must not be served for the new one.
    sharedIni().loaded = false;
}

QString ProgramFolder::filePath(const QString& relative)
{
    return QDir(path()).filePath(relative);
}

QString ProgramFolder::dataFolder()
{
    return filePath(QStringLiteral("data"));
}

bool ProgramFolder::ensureDataFolder()
{
    return QDir().mkpath(dataFolder());
}

QString ProgramFolder::resolveDataFile(const QString& typedName, const QString& defaultExtension)
{
    QString name = withSlashes(typedName.trimmed());
    if (name.isEmpty())
        return {};
    const qsizetype slash = name.lastIndexOf(u'/');
    // The dot is sought after the last slash only, so "v1.2/stock" still gets the extension.
    // Without a slash the search starts at 0.
    if (name.indexOf(u'.', slash + 1) < 0)
        name += defaultExtension.startsWith(u'.') ? defaultExtension : u'.' + defaultExtension;
    if (slash < 0)
        return QDir(dataFolder()).filePath(name);
    return QDir::isAbsolutePath(name) ? name : filePath(name);
}

std::optional<QString> ProgramFolder::confinedPath(const QString& folder, const QString& relative)
{
    const QString name = withSlashes(relative);
    if (name.isEmpty() || name.startsWith(u'/') || hasDrivePrefix(name) || QDir::isAbsolutePath(name))
        return std::nullopt;
    // Whole components are compared, before cleanPath() can fold them: "a/../b" is refused, "a..b"
    // passes.
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return std::nullopt;
    const QString cleaned = QDir::cleanPath(name);
    // "./" cleans to ".", which is the folder itself and not something inside it.
    if (cleaned.isEmpty() || cleaned == u'.')
        return std::nullopt;
    return QDir(folder).filePath(cleaned);
}

IniFile& defaultIni()
{
    SharedIni& shared = sharedIni();
    if (!shared.loaded)
        return reloadDefaultIni();
    return shared.ini;
}

IniFile& reloadDefaultIni()
{
    SharedIni& shared = sharedIni();
    shared.ini.load(ProgramFolder::filePath(QStringLiteral("Default.ini")));
    // Set even when the load fails, so a missing file is not tried again on every call.
    shared.loaded = true;
    return shared.ini;
}

} // namespace foundation
