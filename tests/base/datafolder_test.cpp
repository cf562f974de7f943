/*
 * GoogleTest checks of locateProgramFolders and prepareDataFolder. locateProgramFolders takes a
 * program folder and returns where data, tools and defaults live for three cases: a writable
 * stand-alone folder, an installed tree, and a data folder chosen through the variable named
 * kDataFolderVariable. prepareDataFolder then seeds the data folder from the defaults on first
 * use, keeps the user's later edits, and throws an Error naming any folder it cannot create. The
 * fixture sets the environment separately for each test.
 */
#include "base/buildinfo.h"
#include "base/datafolder.h"
#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// ASSERT_TRUE in a void helper only returns from the helper, not from the calling test, so a
// failure here still lets the test go on and fail later.
void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so it compares unequal to any expected
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own per-user data location and no RASTREL_HOME.
class DataFolderTest : public ::testing::Test
{
protected:
    // Both variables are saved so TearDown can restore them. XDG_DATA_HOME is pointed at
    // "userdata" under the temporary root, so the per-user folder resolves there, as the
    // "userdata/rastrel/" check shows.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_savedHome = qgetenv(kDataFolderVariable);
        m_savedData = qgetenv("XDG_DATA_HOME");
        qunsetenv(kDataFolderVariable);
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("userdata"))));
    }

    void TearDown() override
    {
        qputenv(kDataFolderVariable, m_savedHome);
        qputenv("XDG_DATA_HOME", m_savedData);
    }

    QString path(const QString &relative) const { return m_root.path() + u'/' + relative; }

    // An installed tree under prefix: the programs in bin, the defaults in share/rastrel.
    QString install(const QString &prefix)
    {
        // kInstalledDefaultsFromPrograms is a path relative to bin; cleanPath resolves it, and for
        // prefix "usr" the defaults end up in usr/share/rastrel/, where the template m.cmd.temp is
        // seeded.
        const QString bin = path(prefix + QStringLiteral("/bin/"));
        EXPECT_TRUE(QDir().mkpath(bin));
        writeFile(QDir::cleanPath(bin + QLatin1String(kInstalledDefaultsFromPrograms)) + QStringLiteral("/m.cmd.temp"),
            "installed template\n");
        return bin;
    }

    QTemporaryDir m_root;
    QByteArray m_savedHome;
    QByteArray m_savedData;
};

TEST_F(DataFolderTest, AWritableProgramFolderIsItsOwnDataFolder)
{
    // This folder is writable and has no installed share tree beside it, so every folder comes
    // back as the same path with a trailing slash.
    const QString bin = path(QStringLiteral("portable"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const ProgramFolders folders = locateProgramFolders(bin);
    EXPECT_EQ(folders.programs, bin + u'/');
    EXPECT_EQ(folders.data, bin + u'/');
    EXPECT_EQ(folders.tools, bin + u'/');
    EXPECT_EQ(folders.defaults, bin + u'/');
}

TEST_F(DataFolderTest, AnInstallationWritesToThePerUserFolderAndFindsItsTools)
{
    const QString bin = install(QStringLiteral("usr"));
    const ProgramFolders folders = locateProgramFolders(bin);
    EXPECT_EQ(folders.data, path(QStringLiteral("userdata/rastrel/")));
    EXPECT_EQ(folders.data, perUserDataFolder());
    EXPECT_EQ(folders.defaults, path(QStringLiteral("usr/share/rastrel/")));
    EXPECT_EQ(folders.tools, QDir::cleanPath(bin + QLatin1String(kInstalledToolsFromPrograms)) + u'/');
}

TEST_F(DataFolderTest, RastrelHomeChoosesTheDataFolderForEveryLayout)
{
    // SetUp unset the variable, so setting it here applies to both layouts below and overrides the
    // per-user folder.
    qputenv(kDataFolderVariable, QFile::encodeName(path(QStringLiteral("chosen/"))));
    const QString portable = path(QStringLiteral("portable"));
    ASSERT_TRUE(QDir().mkpath(portable));
    EXPECT_EQ(locateProgramFolders(portable).data, path(QStringLiteral("chosen/")));
    EXPECT_EQ(locateProgramFolders(install(QStringLiteral("opt"))).data, path(QStringLiteral("chosen/")));
}

TEST_F(DataFolderTest, TheFirstStartSeedsTheDataFolderAndLaterOnesKeepTheUsersEdits)
{
    const ProgramFolders folders = locateProgramFolders(install(QStringLiteral("usr")));
    prepareDataFolder(folders);
    EXPECT_EQ(contentOf(folders.data + QStringLiteral("m.cmd.temp")), "installed template\n");

    writeFile(folders.data + QStringLiteral("m.cmd.temp"), "edited by the user\n");
    // The second call finds the file already present and leaves the user's edit in place.
    prepareDataFolder(folders);
    EXPECT_EQ(contentOf(folders.data + QStringLiteral("m.cmd.temp")), "edited by the user\n");
}

TEST_F(DataFolderTest, ADataFolderThatCannotBeMadeIsAnErrorNamingIt)
{
    // "afile" is a regular file, so "afile/data" cannot be created below it; FAIL is reached only
    // if no Error is thrown.
    writeFile(path(QStringLiteral("afile")), "not a folder");
    qputenv(kDataFolderVariable, QFile::encodeName(path(QStringLiteral("afile/data"))));
    const ProgramFolders folders = locateProgramFolders(install(QStringLiteral("usr")));
    try {
        prepareDataFolder(folders);
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("afile/data"))) << error.message().toStdString();
    }
}

} // namespace
} // namespace rastrel
