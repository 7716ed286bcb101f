/*
 * Checks how file names typed by a user or read from data become paths below the program folder,
 * and how the shared settings object follows that folder. The folder is a process-wide setting:
 * the fixture points it at a temporary directory and puts it back afterwards. The confined path
 * tests work on path text alone and need no real directory. The settings test goes through load,
 * change on disk, reload and change of folder in that order, since each step relies on the state
 * left by the one before.
 */
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace {

using foundation::ProgramFolder;

// A short write counts as failure. The file is closed when the function returns, so a reader
// opened afterwards sees all the bytes.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class ProgramFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ProgramFolder::setPath(m_dir.path());
    }
    // An empty path brings back the executable's own folder. Without this, later tests would keep
    // pointing at a directory that has been removed.
    void TearDown() override { ProgramFolder::setPath({}); }
    QString inFolder(const QString& relative) const { return m_dir.path() + u'/' + relative; }

    QTemporaryDir m_dir;
};

TEST_F(ProgramFolderTest, PathsLieBelowTheProgramFolder)
{
    EXPECT_EQ(ProgramFolder::path(), m_dir.path());
    EXPECT_EQ(ProgramFolder::filePath(QStringLiteral("ShareDATA/GG_XTBL.dat")),
              inFolder(QStringLiteral("ShareDATA/GG_XTBL.dat")));
    EXPECT_EQ(ProgramFolder::dataFolder(), inFolder(QStringLiteral("data")));
    // Asking for the data folder only builds its path; creating it is left to ensureDataFolder,
    // which also succeeds when the folder exists.
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::dataFolder()));
    EXPECT_TRUE(ProgramFolder::ensureDataFolder());
    EXPECT_TRUE(QFileInfo(ProgramFolder::dataFolder()).isDir());
    EXPECT_TRUE(ProgramFolder::ensureDataFolder()); // already there

    ProgramFolder::setPath({});
    EXPECT_EQ(ProgramFolder::path(), QCoreApplication::applicationDirPath());
}

struct ResolveCase
{
    QString typed;
    QString extension;
    QString expected; // "@" stands for the program folder
};

// GoogleTest finds this by argument lookup and uses it to describe the parameter of a failing
// case; otherwise it would print raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* os)
{
    *os << '"' << c.typed.toStdString() << "\" with " << c.extension.toStdString();
}

// WithParamInterface is used because TestWithParam brings its own testing::Test base, which the
// fixture already has.
class ResolveDataFileTest : public ProgramFolderTest, public testing::WithParamInterface<ResolveCase>
{
};

TEST_P(ResolveDataFileTest, PlacesBareNamesInDataAndAddsTheExtension)
{
    const ResolveCase& c = GetParam();
    // The cases are built before the temporary directory exists, so its path can only be filled in
    // here.
    const QString expected = QString(c.expected).replace(u'@', m_dir.path());
    EXPECT_EQ(ProgramFolder::resolveDataFile(c.typed, c.extension), expected);
}

// The extension is added only when the file name itself has none: shop.bak stays, while the dot in
// books.old belongs to a folder and shop still becomes shop.db. A missing dot is supplied, so bak
// gives shop.bak. Absolute paths stay where they are, data\zt does not get a second data folder,
// and a name of blanks gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Values, ResolveDataFileTest,
    testing::Values(ResolveCase{QStringLiteral("shop"), QStringLiteral(".db"), QStringLiteral("@/data/shop.db")},
                    ResolveCase{QStringLiteral("门店"), QStringLiteral(".db"), QStringLiteral("@/data/门店.db")},
                    ResolveCase{QStringLiteral("shop.bak"), QStringLiteral(".db"), QStringLiteral("@/data/shop.bak")},
                    ResolveCase{QStringLiteral("shop"), QStringLiteral("bak"), QStringLiteral("@/data/shop.bak")},
                    ResolveCase{QStringLiteral("/srv/books/shop.db"), QStringLiteral(".db"),
                                QStringLiteral("/srv/books/shop.db")},
                    ResolveCase{QStringLiteral("/srv/books.old/shop"), QStringLiteral(".db"),
                                QStringLiteral("/srv/books.old/shop.db")},
                    ResolveCase{QStringLiteral("data\\zt"), QStringLiteral(".db"), QStringLiteral("@/data/zt.db")},
                    ResolveCase{QStringLiteral("  "), QStringLiteral(".db"), QString()}));

struct ConfinedCase
{
    QString relative;
    // An empty optional means that the path must be refused.
    std::optional<QString> expected; // relative to the folder
};

void PrintTo(const ConfinedCase& c, std::ostream* os)
{
    *os << '"' << c.relative.toStdString() << '"';
}

class ConfinedPathTest : public testing::TestWithParam<ConfinedCase>
{
};

TEST_P(ConfinedPathTest, StaysInsideTheFolder)
{
    const ConfinedCase& c = GetParam();
    const QString folder = QStringLiteral("/srv/shop/PrintFormatDJ");
    const std::optional<QString> result = ProgramFolder::confinedPath(folder, c.relative);
    // value_or turns an unexpected refusal into readable text instead of reading an empty
    // optional. In the other branch the result is dereferenced only when the check fails, and then
    // it holds a value.
    if (c.expected)
        EXPECT_EQ(result.value_or(QStringLiteral("<refused>")).toStdString(),
                  (folder + u'/' + *c.expected).toStdString());
    else
        EXPECT_EQ(result, std::nullopt) << "got " << result->toStdString();
}

// Accepted paths come back with forward slashes and without "." or doubled separators. A ".." part
// is refused even in sub/../x, which would end inside the folder. Drive and share paths are
// refused on every platform, and so are "." and the empty name, which would mean the folder
// itself.
INSTANTIATE_TEST_SUITE_P(Values, ConfinedPathTest,
                         testing::Values(ConfinedCase{QStringLiteral("入库单.frf"), QStringLiteral("入库单.frf")},
                                         ConfinedCase{QStringLiteral("sub\\a.qtf"), QStringLiteral("sub/a.qtf")},
                                         ConfinedCase{QStringLiteral("./sub//a.qtf"), QStringLiteral("sub/a.qtf")},
                                         ConfinedCase{QStringLiteral("../Default.ini"), std::nullopt},
                                         ConfinedCase{QStringLiteral("sub/../../x"), std::nullopt},
                                         ConfinedCase{QStringLiteral("sub/../x"), std::nullopt},
                                         ConfinedCase{QStringLiteral("..\\..\\x"), std::nullopt},
                                         ConfinedCase{QStringLiteral("/etc/passwd"), std::nullopt},
                                         ConfinedCase{QStringLiteral("\\\\server\\share\\x"), std::nullopt},
                                         ConfinedCase{QStringLiteral("C:\\Windows\\x.frf"), std::nullopt},
                                         ConfinedCase{QStringLiteral("."), std::nullopt},
                                         ConfinedCase{QString(), std::nullopt}));

TEST_F(ProgramFolderTest, DefaultIniIsTheSettingsFileOfTheCurrentFolder)
{
    foundation::IniFile& ini = foundation::defaultIni();
    EXPECT_EQ(ini.path(), inFolder(QStringLiteral("Default.ini")));
    // No settings file exists yet; a missing file gives an empty object, not an error.
    EXPECT_FALSE(ini.hasSection(QStringLiteral("Public")));

    // Loaded once: a change on disk shows only after a reload, in the same shared object.
    ASSERT_TRUE(writeAll(inFolder(QStringLiteral("Default.ini")), "[Public]\nShop=North\n"));
    EXPECT_FALSE(foundation::defaultIni().hasSection(QStringLiteral("Public")));
    // The address must not change, since callers may hold the reference across a reload. The
    // lookup after it also shows that section and key names ignore case.
    EXPECT_EQ(&foundation::reloadDefaultIni(), &ini);
    EXPECT_EQ(foundation::defaultIni().readString(QStringLiteral("public"), QStringLiteral("shop")),
              QStringLiteral("North"));

    // Another program folder brings its own settings; writing them creates its file.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // Changing the folder is enough: the next defaultIni call loads the other settings without an
    // explicit reload.
    ProgramFolder::setPath(other.path());
    EXPECT_EQ(foundation::defaultIni().path(), other.filePath(QStringLiteral("Default.ini")));
    EXPECT_FALSE(foundation::defaultIni().hasSection(QStringLiteral("Public")));
    foundation::defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("Shop"), QStringLiteral("South"));
    ASSERT_TRUE(foundation::defaultIni().save());
    EXPECT_TRUE(QFileInfo::exists(other.filePath(QStringLiteral("Default.ini"))));
}

} // namespace
