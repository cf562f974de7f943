// rastrel-cli train against hostile names and leftovers, run as a real process in a temporary
// program folder with the stand-in tools: no name or value ever becomes a shell command, the
// training script is UTF-8, and the run cleans up after an earlier one that was cut short.

#include "base/cascadefolder.h"
#include "catalogue/cascadestore.h"
#include "support/clirun.h"
#include "training/trainingfolder.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

using namespace training_folder;

// A line break in a value would end the script's block of values early; the lines after it
// would run as commands.
const QString kInjectedName = QStringLiteral("x.jpg\nVALUES\ntouch PWNED\n#");

class ScriptSafetyTest : public ::testing::Test
{
protected:
    // The program folder is made below base, which lets a test give it a hostile name too.
    void makeProgramFolder(const QString &name)
    {
        exe = base.path() + u'/' + name + u'/';
        ASSERT_TRUE(QDir().mkpath(exe));
        installTools(exe);
        copyProgram(QStringLiteral(RASTREL_CLI), exe + QStringLiteral("rastrel-cli"));
    }

    using Result = testdata::CliRun;

    Result cli(const QStringList &arguments)
    {
        return testdata::runCli(exe + QStringLiteral("rastrel-cli"), arguments, base.path());
    }

    QString makeCascade(const QString &name, const QList<std::pair<int, QString>> &changes = {},
        const QList<int> &removed = {})
    {
        const QString folder = CascadeFolder(exe, name).path();
        QDir().mkpath(folder);
        MemTable properties(propertyTableColumns());
        fillBuiltinProperties(properties);
        setSmallTraining(properties);
        for (const auto &[number, value] : changes)
            setProperty(properties, number, value);
        // A removed property's row stays, under a number nothing reads.
        for (int number : removed)
            properties.setCell(propertyRow(properties, number), FieldIndex, Cell(std::int64_t{90000 + number}));
        properties.saveToTextFile(CascadeFolder(folder).propertyFile());
        addImages(folder, {"a.jpg", "b.jpg"}, {"n.jpg"});
        return folder;
    }

    // No file named PWNED anywhere below the test's folder: no injected command ran.
    bool injectionRan() const
    {
        QDirIterator files(base.path(), {QStringLiteral("PWNED")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return files.hasNext();
    }

    QTemporaryDir base;
    QString exe;
};

TEST_F(ScriptSafetyTest, ACascadeNameWithAControlCharacterIsRefusedBeforeAnyWork)
{
    makeProgramFolder(QStringLiteral("bin"));
    makeCascade(kInjectedName);
    const Result result = cli({"train", kInjectedName});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "rastrel-cli train: A cascade name cannot contain control characters.\n");
    EXPECT_FALSE(QFileInfo::exists(exe + QStringLiteral("m.cmd")));
    EXPECT_FALSE(injectionRan());
}

TEST_F(ScriptSafetyTest, AValueWithALineBreakIsNeverWrittenIntoTheScript)
{
    // The cascade's name is harmless, but its folder path holds the break through the program folder.
    makeProgramFolder(kInjectedName);
    makeCascade(QStringLiteral("cars"));
    const Result result = cli({"train", QStringLiteral("cars")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith("rastrel-cli train: The training script cannot be written: the value for "
                                      "%cascadedir% holds a line break"))
        << result.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(exe + QStringLiteral("m.cmd")));
    EXPECT_FALSE(injectionRan());
}

TEST_F(ScriptSafetyTest, TheScriptIsWrittenInUtf8WhateverTheTemplatesEncoding)
{
    makeProgramFolder(QStringLiteral("bin"));
    // A template without byte-order mark reads as Windows-1252, which holds "é" too.
    writeBytes(exe + QStringLiteral("m.cmd.temp"), readBytes(exe + QStringLiteral("m.cmd.temp")).mid(3));
    const QString name = QStringLiteral("Fond\u00E9");
    const QString folder = makeCascade(name);
    const Result result = cli({"train", name});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QByteArray script = readBytes(exe + QStringLiteral("m.cmd"));
    EXPECT_TRUE(script.contains(CascadeFolder(folder).classifierFolder().toUtf8())) << script.toStdString();
    EXPECT_FALSE(script.contains("Fond\xE9/"));
    EXPECT_TRUE(QFileInfo(CascadeFolder(folder).classifierFile()).isFile());
}

TEST_F(ScriptSafetyTest, SampleFilesLeftByAStoppedRunAreRemovedByTheNext)
{
    makeProgramFolder(QStringLiteral("bin"));
    makeCascade(QStringLiteral("cars"));
    const QString samples = exe + QStringLiteral("samples/");
    for (const char *left : {"a.jpg.vec.part4242-0", "b.jpg.vec.part4242-3", "old.vec"})
        writeBytes(samples + QString::fromLatin1(left), "left over");
    writeBytes(samples + QStringLiteral("notes.txt"), "kept");
    const Result result = cli({"train", QStringLiteral("cars")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(QDir(samples).entryList(QDir::Files, QDir::Name),
        (QStringList{"a.jpg.vec", "b.jpg.vec", "notes.txt"}));
}

TEST_F(ScriptSafetyTest, AMissingPropertyIsNamed)
{
    makeProgramFolder(QStringLiteral("bin"));
    makeCascade(QStringLiteral("cars"), {}, {205});
    const Result result = cli({"train", QStringLiteral("cars")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("property 205")) << result.err.toStdString();
    EXPECT_FALSE(result.err.contains("''")) << result.err.toStdString();
}

} // namespace
} // namespace rastrel
