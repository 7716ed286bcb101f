#pragma once
// The programs take no arguments and find every file they use (settings, resources, databases) in the folder
// of their own executable; tests point that folder at a temporary copy.

#include <QString>

#include <optional>

namespace foundation {

class IniFile;

class ProgramFolder
{
public:
    /// The program folder: the executable's folder unless set by setPath().
    static QString path();
    /// Overrides the program folder (tests); an empty path returns to the executable's folder. The shared
    /// settings object is loaded again from the new folder on its next use.
    static void setPath(const QString& path);
    /// A file or folder below the program folder.
    static QString filePath(const QString& relative);

    /// The folder of the databases, `data` below the program folder.
    static QString dataFolder();
    /// Creates the data folder when missing; false when it cannot be created.
    static bool ensureDataFolder();
    /// The file a typed database name stands for: a bare file name goes to the data folder, a name without
    /// an extension gets `defaultExtension`, a relative path with a folder is taken from the program folder,
    /// and an absolute path is used as it is. Empty for an empty name.
    static QString resolveDataFile(const QString& typedName, const QString& defaultExtension = QStringLiteral(".db"));

    /// A path taken from data (a setting, a database row), resolved inside `folder`. Refused (nullopt) when
    /// empty, absolute, or containing a ".." component, so that data can never reach outside the folder.
    static std::optional<QString> confinedPath(const QString& folder, const QString& relative);
};

/// The shared settings object: Default.ini in the program folder, loaded on first use. Callers save() it
/// after writing. For the user-interface thread only.
IniFile& defaultIni();
/// Loads Default.ini again from the current program folder, dropping unsaved changes.
IniFile& reloadDefaultIni();

} // namespace foundation
