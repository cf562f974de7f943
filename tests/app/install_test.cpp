// Installs the build into a temporary prefix and runs the installed programs there, as a user
// of a system-wide installation would: the installation stays untouched and everything the
// programs write lands in the per-user data folder.

#include "base/buildinfo.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// Exit code and UTF-8 decoded standard output and error of one installed program, as run() returns
// them.
struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Every entry under folder with its size and time stamp.
QMap<QString, QString> snapshot(const QString &folder)
{
    // Keys are entry paths and values are "size msecs", for example "120 1700000000000" for a
    // 120-byte file; two snapshots compare equal only if no entry was added, removed, resized or
    // touched. Hidden and System are included so dot files and special files also count.
    QMap<QString, QString> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        entries.insert(entry.filePath(),
            QStringLiteral("%1 %2").arg(entry.size()).arg(entry.lastModified().toMSecsSinceEpoch()));
    }
    return entries;
}

// Going read-only clears every write bit on folder and on everything beneath it. Going writable
// adds back only the owner and user bits. NoSymLinks keeps link targets outside folder unchanged,
// and folder itself is put first because the iterator does not yield it.
void setWritable(const QString &folder, bool writable)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QStringList paths{folder};
    while (it.hasNext())
        paths << it.next();
    for (const QString &path : paths) {
        // Qt keeps separate bits for the file's owner and for the current user, so both are
        // listed.
        const QFileDevice::Permissions write = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther
            | QFileDevice::WriteUser;
        QFile::setPermissions(path, writable ? QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser
                                             : QFile::permissions(path) & ~write);
    }
}

// Each test gets a fresh temporary root holding prefix, home and runtime, and SetUp runs a full
// cmake --install into it. No test sees another test's files.
class InstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the temporary root none of the paths below exist, so the test stops here.
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir().mkpath(home()));
        QProcess install;
        // CMAKE_PROGRAM and BUILD_DIR are compile definitions. A failing install stops the test
        // and prints cmake's standard error.
        install.start(QStringLiteral(CMAKE_PROGRAM),
            {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), prefix()});
        // Allows two minutes; a timeout ends SetUp before the environment is built.
        ASSERT_TRUE(install.waitForFinished(120000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

        // A user's environment: a home of its own, no display, nothing of the build on PATH.
        m_environment.insert(QStringLiteral("HOME"), home());
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
        // The runtime folder sits beside home rather than in it, which is why it shows up in the
        // top-level listing checked at the end.
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.path() + QStringLiteral("/runtime"));
        // Only system folders remain, so nothing from the build tree can be picked up.
        m_environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        m_environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        QDir().mkpath(m_root.path() + QStringLiteral("/runtime"));
        // Owner-only access, as the XDG base directory rules require of a runtime folder.
        QFile::setPermissions(m_root.path() + QStringLiteral("/runtime"), QFileDevice::ReadOwner
                | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Gives write access back so the temporary root can delete the prefix. Entries in a read-only
    // folder could not be removed.
    void TearDown() override { setWritable(prefix(), true); }

    QString prefix() const { return m_root.path() + QStringLiteral("/prefix"); }
    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    // Ends with a slash so file names append directly, and it is the exact text the --help checks
    // expect after "Data folder: ".
    QString dataFolder() const { return home() + QStringLiteral("/.local/share/rastrel/"); }

    // Runs the installed copy from prefix/bin with home as its working folder. A timeout after 60
    // s is only recorded, so the caller still gets whatever exit code and output exist.
    ProgramRun run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(home());
        process.start(prefix() + QStringLiteral("/bin/") + program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
};

// Each path must be a regular file; the failure message names the file that is missing.
TEST_F(InstallTest, InstallsTheProgramsToolsDefaultsAndDesktopFiles)
{
    for (const char *file : {"bin/rastrel", "bin/rastrel-cli", "libexec/rastrel/cmd", "libexec/rastrel/opencv_createsamples",
             "libexec/rastrel/opencv_traincascade", "share/rastrel/m.cmd.temp",
             "share/applications/org.example.Rastrel.desktop", "share/metainfo/org.example.Rastrel.metainfo.xml",
             "share/icons/hicolor/scalable/apps/org.example.Rastrel.svg",
             "share/icons/hicolor/48x48/apps/org.example.Rastrel.png"}) {
        // isFile is false both for a missing path and for a folder.
        EXPECT_TRUE(QFileInfo(prefix() + u'/' + QLatin1String(file)).isFile()) << file;
    }
}

TEST_F(InstallTest, InstalledProgramsWriteOnlyUnderThePerUserFolder)
{
    // The prefix is made read-only before the reference snapshot, so a program that tried to write
    // there would fail. The snapshot is compared again at the end.
    setWritable(prefix(), false);
    const QMap<QString, QString> installed = snapshot(prefix());

    // --help and --version need no display.
    const ProgramRun version = run(QStringLiteral("rastrel"), {QStringLiteral("--version")}, m_environment);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    // The whole output must be exactly "rastrel <version>" and one line break.
    EXPECT_EQ(version.out, QStringLiteral("rastrel %1\n").arg(QLatin1String(kVersion)));
    const ProgramRun help = run(QStringLiteral("rastrel"), {QStringLiteral("--help")}, m_environment);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("Data folder: ") + dataFolder())) << help.out.toStdString();
    const ProgramRun cliHelp = run(QStringLiteral("rastrel-cli"), {QStringLiteral("--help")}, m_environment);
    EXPECT_EQ(cliHelp.exitCode, 0);
    EXPECT_TRUE(cliHelp.out.contains(QStringLiteral("Data folder: ") + dataFolder())) << cliHelp.out.toStdString();

    // A job seeds the data folder from the installed defaults.
    const QString photos = m_root.path() + QStringLiteral("/photos");
    ASSERT_TRUE(QDir().mkpath(photos));
    // A detect run on an empty folder must succeed, and it must leave a copy of the installed
    // template in the data folder.
    const ProgramRun detect = run(QStringLiteral("rastrel-cli"), {QStringLiteral("detect"), photos}, m_environment);
    EXPECT_EQ(detect.exitCode, 0) << detect.err.toStdString();
    QFile seeded(dataFolder() + QStringLiteral("m.cmd.temp"));
    QFile template_(prefix() + QStringLiteral("/share/rastrel/m.cmd.temp"));
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
    ASSERT_TRUE(template_.open(QIODevice::ReadOnly));
    // The seeded copy must match the template byte for byte.
    EXPECT_EQ(seeded.readAll(), template_.readAll());

    // The window starts on the per-user folder: its start writes the default table and the
    // cascades folder there.
    QProcessEnvironment offscreen = m_environment;
    // The offscreen platform lets the window start without a display.
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess window;
    window.setProcessEnvironment(offscreen);
    window.setWorkingDirectory(home());
    window.start(prefix() + QStringLiteral("/bin/rastrel"), {photos});
    ASSERT_TRUE(window.waitForStarted());
    const QDeadlineTimer deadline(60000);
    // Polls every 100 ms and stops when both entries exist, when 60 s have passed, or when the
    // window has exited. waitForFinished(100) serves as a pause that also returns as soon as the
    // process ends.
    while (!(QFileInfo(dataFolder() + QStringLiteral("defaultcascade.dat")).isFile()
               && QFileInfo(dataFolder() + QStringLiteral("cascades")).isDir())
        && !deadline.hasExpired() && window.state() == QProcess::Running)
        window.waitForFinished(100);
    // A window that is no longer running failed during start-up; its error output is printed.
    EXPECT_EQ(window.state(), QProcess::Running) << window.readAllStandardError().toStdString();
    // Killing the window means no close handling runs, so the checks below see only what the start
    // wrote.
    window.kill();
    window.waitForFinished();
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("defaultcascade.dat")).isFile());
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("cascades")).isDir());

    // Same entries, sizes and time stamps as before the runs.
    EXPECT_EQ(snapshot(prefix()), installed);
    // Nothing beside the home and the prefix (photos were made by the test, runtime by Qt).
    QStringList top = QDir(m_root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    top.sort();
    // The list is sorted before comparing, so any extra top-level entry, such as a stray
    // configuration folder, fails the test.
    EXPECT_EQ(top, (QStringList{QStringLiteral("home"), QStringLiteral("photos"), QStringLiteral("prefix"),
                       QStringLiteral("runtime")}));
    // Neither program wrote anything into the folder of photos it was given.
    EXPECT_TRUE(QDir(photos).isEmpty());
}

} // namespace
} // namespace rastrel
