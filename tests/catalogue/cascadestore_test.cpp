/*
 * Tests the cascade catalogue store against a temporary program folder, using a recording view in
 * place of the window and its message boxes. Each test gets a fresh CascadeStore on a
 * QTemporaryDir with startUp already run. restart builds a new store on the same folder, so a test
 * can check what survives on disk. Tests drive the store through createCascade, through
 * setCascadeProperty followed by applyPropertyEdit, and through selectCurrentCascade, then compare
 * file bytes, table rows and what the view recorded. Whole-folder snapshots show that refused or
 * damaged input leaves the disk unchanged.
 */
#include "annotate/boxfiles.h"
#include "base/error.h"
#include "base/messages.h"
#include "base/textfile.h"
#include "catalogue/cascadestore.h"
#include "catalogue/catalogueview.h"
#include "catalogue/propertytable.h"
#include "catalogue/tablecolumns.h"

#include <QDir>
#include <QFile>
#include <QQueue>
#include <QSize>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

// The window around the catalogue, recording what the catalogue asks of it.
class RecordingView : public CatalogueView, public Messages
{
public:
    void setStatus(const QString &text) override { status = text; }
    void setMarkerSize(int width, int height) override { marker = QSize(width, height); }
    void showCascadeLabel(const QString &name) override { label = name; }
    // Runs the label rename at once over the test's folder and entries, and passes the count of
    // changed files to done before returning. The store therefore sees the rename finish inside
    // its own call.
    void renameLabelInImageFiles(
        const QString &oldName, const QString &newName, const std::function<void(int)> &done) override
    {
        done(renameLabelInFiles(folder, entries, oldName, newName));
    }
    // The view is its own message sink, so every message and question the store raises is recorded
    // in shown.
    Messages &messages() override { return *this; }

    void showMessage(const QString &text) override
    {
        shown.append(text);
        // A message fails the test unless expectMessage was set beforehand. The flag allows
        // exactly one message and is cleared after it, so a second message that was not announced
        // also fails.
        if (!expectMessage)
            ADD_FAILURE() << "unexpected message: " << text.toStdString();
        expectMessage = false;
    }
    // Answers from the queue at once, or, while holdQuestions is set, keeps the question open.
    void ask(const QString &text, const QList<MessageButton> &buttons, Answered answered) override
    {
        shown.append(text);
        // Every question must offer Ok, Cancel and Ignore in this order, because QList equality
        // compares element by element.
        EXPECT_EQ(buttons, (QList<MessageButton>{MessageButton::Ok, MessageButton::Cancel, MessageButton::Ignore}));
        if (holdQuestions) {
            // Keeps the callback without answering, so the test can answer later by calling
            // openQuestion. Until then the store's edit stays unfinished.
            openQuestion = std::move(answered);
            return;
        }
        if (answers.isEmpty())
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
        // A question with an empty queue fails the test but is still answered with Cancel, so the
        // store's flow can run to its end.
        answered(answers.isEmpty() ? MessageButton::Cancel : answers.dequeue());
    }

    QString status;
    QSize marker;
    QString label;
    // Image folder and image names that renameLabelInFiles walks when a rename reaches the label
    // files.
    QString folder;
    QStringList entries;
    QStringList shown;
    // Answers taken in order by questions that are not held.
    QQueue<MessageButton> answers;
    bool expectMessage = false;
    bool holdQuestions = false;
    Answered openQuestion;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array instead of failing, so a check on an
    // absent file simply mismatches.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList fileLines(const QString &path)
{
    // Latin-1 maps each byte to one character. A file that ends in CR LF yields a last element
    // that is empty.
    return QString::fromLatin1(fileBytes(path)).split(QStringLiteral("\r\n"));
}

// Every file below a folder with its bytes, to show that nothing on disk changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDir dir(folder);
    // Hidden entries are included so that every file the store writes, dot files too, takes part
    // in the comparison.
    for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString path = dir.filePath(entry);
        if (QFileInfo(path).isDir()) {
            // A folder is recorded under its path with a trailing slash and empty bytes, so an
            // empty folder that appears or vanishes still changes the map. Its contents are then
            // merged in under their full paths.
            files.insert(path + u'/', {});
            files.insert(snapshot(path));
        } else {
            files.insert(path, fileBytes(path));
        }
    }
    return files;
}

class CascadeStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Only startUp runs here; loadCascadeColors is called in restart alone.
        store = std::make_unique<CascadeStore>(exe.path(), view);
        store->startUp();
    }

    // Ends in a slash to match the form that cascadePath returns.
    QString exeFolder() const { return exe.path() + u'/'; }
    void create(const QString &name, const QString &width = QStringLiteral("400"),
        const QString &height = QStringLiteral("400"))
    {
        store->createCascade(name, width, height);
    }
    // Starts the program again on the same folder.
    void restart()
    {
        // The view and everything it recorded carry over to the new store. The old store is
        // released when the new one is assigned.
        store = std::make_unique<CascadeStore>(exe.path(), view);
        store->startUp();
        store->loadCascadeColors();
    }
    // Whether the colour changed, or nothing while the edit waits for an answer.
    std::optional<bool> editProperty(int fieldIndex, const QString &value)
    {
        // The value is first placed in the table, then applyPropertyEdit commits it. The callback
        // runs only when the commit completes, so an edit waiting on an open question leaves the
        // optional empty.
        store->setCascadeProperty(fieldIndex, value);
        std::optional<bool> recolored;
        store->applyPropertyEdit(fieldIndex, [&](bool changed) { recolored = changed; });
        return recolored;
    }

    // Declared before store so that the store is destroyed first, while the view it was handed and
    // the folder still exist.
    QTemporaryDir exe;
    RecordingView view;
    std::unique_ptr<CascadeStore> store;
};

TEST_F(CascadeStoreTest, PathsOfTheCatalogue)
{
    // An empty name gives the cascades folder itself, and a name that already ends in a slash does
    // not get a second one.
    EXPECT_EQ(store->cascadePath(QString()), exeFolder() + QStringLiteral("cascades/"));
    EXPECT_EQ(store->cascadePath(QStringLiteral("Cars")), exeFolder() + QStringLiteral("cascades/Cars/"));
    EXPECT_EQ(store->cascadePath(QStringLiteral("Cars/")), exeFolder() + QStringLiteral("cascades/Cars/"));
    // startUp has already created the cascades folder.
    EXPECT_TRUE(QFileInfo(store->cascadePath(QString())).isDir());
}

TEST_F(CascadeStoreTest, TheBuiltInTableIsWrittenAtEveryStart)
{
    // The built-in table has 46 rows, split 7, 18 and 21 over its three categories.
    EXPECT_EQ(store->propertyTable().rowCount(), 46);
    QMap<QString, int> perCategory;
    for (int row = 0; row < store->propertyTable().rowCount(); ++row)
        ++perCategory[store->propertyTable().text(row, FieldCategory)];
    EXPECT_EQ(perCategory.value(QStringLiteral("Cascade Property")), 7);
    EXPECT_EQ(perCategory.value(QStringLiteral("Sampling")), 18);
    EXPECT_EQ(perCategory.value(QStringLiteral("Training")), 21);

    const QByteArray written = fileBytes(store->defaultCascadeFile());
    // The default cascade file must begin with this exact binary header. One property row is then
    // checked by its exact bytes rather than by parsing the file.
    const QByteArray header = QByteArray::fromHex("5665728FC2F5285C8FFE3F07000000" "08000000" "1500" "0B00")
        + "FieldIndex" + QByteArray(1, 0);
    EXPECT_TRUE(written.startsWith(header));
    const QByteArray propertyTwo = QByteArray::fromHex("01" "0200000000000000" "01" "10000000") + "Cascade Property"
        + QByteArray::fromHex("01" "0F000000") + "Total Negitives" + QByteArray::fromHex("000000" "01" "0100");
    EXPECT_TRUE(written.contains(propertyTwo));

    // A stale file is replaced by the program's own table.
    QFile stale(store->defaultCascadeFile());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    // Whatever the file held before, the restart writes back the same bytes as the first start.
    restart();
    EXPECT_EQ(fileBytes(store->defaultCascadeFile()), written);
}

TEST_F(CascadeStoreTest, PropertiesAreReadAndSetByNumber)
{
    // Property 6 holds the default colour name. Property 1, the name, is empty while no cascade
    // exists.
    EXPECT_EQ(store->propertyValue(6), QStringLiteral("clGreen"));
    EXPECT_EQ(store->propertyValue(1), QString());
    // A value is cut to 20 characters, here 24 down to 20. Setting a property also moves the
    // table's current row onto that property.
    store->setCascadeProperty(205, QStringLiteral("123456789012345678901234"));
    EXPECT_EQ(store->propertyValue(205), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(store->propertyTable().text(store->propertyTable().currentRow(), FieldName), QStringLiteral("numStages"));
    // Setting an index that is not in the table neither adds a row nor fails.
    store->setCascadeProperty(999, QStringLiteral("x"));
    EXPECT_EQ(store->propertyTable().rowCount(), 46);
}

TEST_F(CascadeStoreTest, AMissingPropertyIsCreatedAndSaved)
{
    create(QStringLiteral("Cars"));
    EXPECT_EQ(store->propertyValue(999), QString());
    // propertyValue adds nothing for an unknown index. The first focusOrAddProperty call adds the
    // row and returns empty; the second finds it and returns its value, which is its own index.
    EXPECT_EQ(store->focusOrAddProperty(999), QString());
    EXPECT_EQ(store->focusOrAddProperty(999), QStringLiteral("999"));
    EXPECT_EQ(store->propertyTable().rowCount(), 47);
    const QStringList lines = fileLines(store->propertyFile(QStringLiteral("Cars")));
    // The added row is written to the current cascade's property file straight away, with
    // Index-999 as its name.
    EXPECT_TRUE(lines.contains(QStringLiteral("999\t\tIndex-999\t999\t\t\t")));
}

TEST_F(CascadeStoreTest, TheFirstTwoCascadesOnDisk)
{
    create(QStringLiteral("Cascade Number 0"));
    // The marker size follows the sample size. A cascade of 400 by 400 gives 8 by 8, and one 200
    // wide and 400 high gives 8 by 16, the values later seen in sampling properties 113 and 114.
    EXPECT_EQ(view.marker, QSize(8, 8));
    create(QStringLiteral("Cascade Number 1"), QStringLiteral("200"), QStringLiteral("400"));
    EXPECT_EQ(view.marker, QSize(8, 16));

    const QByteArray descriptor = QByteArray::fromHex("5665728FC2F5285C8FFE3F01000000" "64000000" "0100" "0C00")
        + "CascadeName" + QByteArray(1, 0);
    // The list file is this fixed header for its single CascadeName column, followed by one
    // encoded entry per cascade in creation order.
    EXPECT_EQ(fileBytes(store->cascadeListFile()),
        descriptor + QByteArray::fromHex("0110000000") + "Cascade Number 0" + QByteArray::fromHex("0110000000")
            + "Cascade Number 1");

    const QStringList lines = fileLines(store->propertyFile(QStringLiteral("Cascade Number 1")));
    ASSERT_EQ(lines.size(), 48); // header, 46 rows, nothing after the last CR LF
    EXPECT_EQ(lines[0], QStringLiteral("FieldIndex\tFieldCategory\tFieldName\tFieldValue\tFieldHint\tFieldValueDefault\tFieldDisabled"));
    EXPECT_EQ(lines[1], QStringLiteral("1\tCascade Property\tName\tCascade Number 1\tName of cascade to use, it'll be used "
                                       "as the name of the directory where all related cascade files will be stored.\t\t"));
    // A disabled property carries True in its last column and no value.
    EXPECT_EQ(lines[2], QStringLiteral("2\tCascade Property\tTotal Negitives\t\t\t\tTrue"));
    EXPECT_EQ(lines[4], QStringLiteral("4\tCascade Property\tWidth\t200\t\t\t"));
    EXPECT_EQ(lines[5], QStringLiteral("5\tCascade Property\tHeight\t400\t\t\t"));
    EXPECT_TRUE(lines.contains(QStringLiteral("113\tSampling\tw\t8\tWidth (in pixels) of the output samples.\t<sample_width>\t")));
    EXPECT_TRUE(lines.contains(QStringLiteral("114\tSampling\th\t16\tHeight (in pixels) of the output samples.\t<sample_height>\t")));
    // Training w also holds 8 and is marked disabled.
    EXPECT_TRUE(lines.contains(QStringLiteral("212\tTraining\tw\t8\t\t<sampleWidth>\tTrue")));
    EXPECT_TRUE(lines.last().isEmpty());
    // A new cascade enters the colour list with the default colour clGreen.
    EXPECT_EQ(store->cascadeColors().colorText(QStringLiteral("Cascade Number 1")), QStringLiteral("clGreen"));
}

// One refused createCascade call: the name, width and height as typed, and the exact message
// expected.
struct RefusedCascade
{
    const char16_t *name;
    const char16_t *width;
    const char16_t *height;
    const char *message;
};

class RefusedCascadeTest : public CascadeStoreTest, public testing::WithParamInterface<RefusedCascade>
{
};

TEST_P(RefusedCascadeTest, IsRefusedWithAMessageAndChangesNothing)
{
    create(QStringLiteral("Cars"));
    // The snapshot is taken after the first cascade exists. A refused call must throw before
    // touching disk or the list, so the snapshot stays equal and the list keeps its single row.
    const auto before = snapshot(exe.path());
    const RefusedCascade &c = GetParam();
    try {
        create(QString::fromUtf16(c.name), QString::fromUtf16(c.width), QString::fromUtf16(c.height));
        FAIL() << "not refused";
    } catch (const Error &error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(snapshot(exe.path()), before);
    EXPECT_EQ(store->cascadeList().rowCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedCascadeTest,
    testing::Values(RefusedCascade{u"Cars", u"400", u"400", "Cascade already exists, please pick another name"},
        RefusedCascade{u"cARS", u"400", u"400", "Cascade already exists, please pick another name"},
        RefusedCascade{u"cascadelist.dat", u"400", u"400", "Cascade already exists, please pick another name"},
        RefusedCascade{u"", u"400", u"400", "Please enter a name for the cascade."},
        RefusedCascade{u"  \t ", u"400", u"400", "Please enter a name for the cascade."},
        RefusedCascade{u"a/b", u"400", u"400", "A cascade name cannot contain the path delimiter \"/\"."},
        RefusedCascade{u"..", u"400", u"400", "A cascade name cannot be made only of dots."},
        RefusedCascade{u"123456789012345678901", u"400", u"400", "A cascade name can be at most 20 characters long."},
        RefusedCascade{u"Cars \u65e5", u"400", u"400",
            "A cascade name can only hold characters of the Windows-1252 code page."},
        RefusedCascade{u"Zero", u"0", u"400", "Width and height must be positive numbers."},
        RefusedCascade{u"Negative", u"400", u"-5", "Width and height must be positive numbers."},
        RefusedCascade{u"Letters", u"abc", u"400", "Width and height must be positive numbers."}));

// Creates the cascade Cars plus three label files in a separate folder. In a and b some lines are
// exactly Cars, while c holds only a longer name that contains it. File b is written as UTF-8 with
// a byte order mark.
class RenameTest : public CascadeStoreTest
{
protected:
    void SetUp() override
    {
        CascadeStoreTest::SetUp();
        create(QStringLiteral("Cars"));
        view.folder = images.path();
        view.entries = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")};
        writeTextFile(images.filePath(QStringLiteral("a.bboxes.labels.tsv")),
            {QStringLiteral("Cars"), QStringLiteral("Trucks"), QStringLiteral("Cars")}, TextEncoding::Ansi);
        writeTextFile(images.filePath(QStringLiteral("b.bboxes.labels.tsv")),
            {QStringLiteral("Cars"), QStringLiteral("Caf\u00e9 Cars")}, TextEncoding::Utf8Bom);
        writeTextFile(images.filePath(QStringLiteral("c.bboxes.labels.tsv")), {QStringLiteral("Old Cars")},
            TextEncoding::Ansi);
    }

    QByteArray labels(const char *name) const { return fileBytes(images.filePath(QString::fromLatin1(name))); }

    QTemporaryDir images;
};

TEST_F(RenameTest, OkRenamesTheFolderTheListAndTheLabels)
{
    // Ok renames the folder, the list entry and every label line equal to the old name. Lines that
    // only contain the name are kept, and each file keeps its encoding. Two files count as changed
    // because c has no line equal to Cars.
    view.answers.enqueue(MessageButton::Ok);
    editProperty(1, QStringLiteral("Autos"));
    EXPECT_TRUE(QFileInfo(store->propertyFile(QStringLiteral("Autos"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(store->cascadePath(QStringLiteral("Cars"))));
    EXPECT_EQ(store->currentCascadeName(), QStringLiteral("Autos"));
    EXPECT_EQ(fileLines(store->propertyFile(QStringLiteral("Autos")))[1].section(u'\t', 3, 3), QStringLiteral("Autos"));
    EXPECT_EQ(labels("a.bboxes.labels.tsv"), QByteArray("Autos\r\nTrucks\r\nAutos\r\n"));
    EXPECT_EQ(labels("b.bboxes.labels.tsv"), QByteArray("\xEF\xBB\xBF" "Autos\r\nCaf\xC3\xA9 Cars\r\n"));
    EXPECT_EQ(labels("c.bboxes.labels.tsv"), QByteArray("Old Cars\r\n"));
    EXPECT_EQ(view.status, QStringLiteral("Total #2  *..bboxes.labels.tsv files were changed."));
    EXPECT_EQ(view.label, QStringLiteral("Autos"));

    // The saved list carries the new name into the next start.
    restart();
    EXPECT_EQ(store->cascadeList().text(0, 0), QStringLiteral("Autos"));
}

TEST_F(RenameTest, NothingMovesUntilTheQuestionIsAnswered)
{
    const auto before = snapshot(exe.path());
    // While the question is open, neither the disk nor the label files change and the callback has
    // not run.
    view.holdQuestions = true;
    std::optional<bool> recolored;
    store->setCascadeProperty(1, QStringLiteral("Autos"));
    store->applyPropertyEdit(1, [&](bool changed) { recolored = changed; });
    ASSERT_TRUE(view.openQuestion);
    EXPECT_FALSE(recolored.has_value());
    EXPECT_EQ(snapshot(exe.path()), before);
    EXPECT_EQ(labels("a.bboxes.labels.tsv"), QByteArray("Cars\r\nTrucks\r\nCars\r\n"));

    // Answering Ok later carries out the whole rename and finishes the edit.
    view.openQuestion(MessageButton::Ok);
    EXPECT_TRUE(recolored.has_value()); // the edit is complete
    EXPECT_TRUE(QFileInfo(store->propertyFile(QStringLiteral("Autos"))).isFile());
    EXPECT_EQ(labels("a.bboxes.labels.tsv"), QByteArray("Autos\r\nTrucks\r\nAutos\r\n"));
}

TEST_F(RenameTest, IgnoreRenamesButLeavesTheLabels)
{
    const QByteArray before = labels("a.bboxes.labels.tsv");
    // Ignore renames the cascade but skips every label file.
    view.answers.enqueue(MessageButton::Ignore);
    editProperty(1, QStringLiteral("Autos"));
    EXPECT_TRUE(QFileInfo(store->propertyFile(QStringLiteral("Autos"))).isFile());
    EXPECT_EQ(labels("a.bboxes.labels.tsv"), before);
}

TEST_F(RenameTest, CancelRevertsTheName)
{
    const auto before = snapshot(exe.path());
    // Cancel puts the old name back into the table and leaves every file as it was.
    view.answers.enqueue(MessageButton::Cancel);
    editProperty(1, QStringLiteral("Autos"));
    EXPECT_EQ(store->propertyValue(1), QStringLiteral("Cars"));
    EXPECT_EQ(store->currentCascadeName(), QStringLiteral("Cars"));
    EXPECT_EQ(snapshot(exe.path()), before);
}

TEST_F(RenameTest, ANameInUseIsRefused)
{
    create(QStringLiteral("Trucks"));
    // Selecting row 0 makes Cars current again after Trucks was created.
    store->cascadeList().setCurrentRow(0);
    store->selectCurrentCascade();
    const auto before = snapshot(exe.path());
    // An answer is queued in case the question comes before the clash is found. Either way the
    // clash is shown as a message, the name reverts and the disk is unchanged.
    view.answers.enqueue(MessageButton::Ok);
    view.expectMessage = true;
    editProperty(1, QStringLiteral("Trucks"));
    EXPECT_EQ(view.shown.last(), QStringLiteral("Cascade already exists, please pick another name"));
    EXPECT_EQ(store->propertyValue(1), QStringLiteral("Cars"));
    EXPECT_EQ(snapshot(exe.path()), before);
}

TEST_F(RenameTest, AnUnusableNameIsRefusedWithoutAQuestion)
{
    const auto before = snapshot(exe.path());
    // Each name is refused by exactly one message. No answer is queued, so a question would also
    // fail the test. A name that starts with dots and holds a slash is refused for the slash.
    for (const auto &[name, message] : {std::pair{"../elsewhere", "A cascade name cannot contain the path delimiter \"/\"."},
             std::pair{"   ", "Please enter a name for the cascade."}}) {
        view.shown.clear();
        view.expectMessage = true;
        editProperty(1, QString::fromLatin1(name));
        EXPECT_EQ(view.shown, QStringList{QString::fromLatin1(message)});
        EXPECT_EQ(store->propertyValue(1), QStringLiteral("Cars"));
    }
    EXPECT_EQ(snapshot(exe.path()), before);
}

TEST_F(RenameTest, ANameThatDiffersOnlyInLetterCaseIsInUse)
{
    const auto before = snapshot(exe.path());
    view.answers.enqueue(MessageButton::Ok);
    view.expectMessage = true;
    // A change of letter case alone clashes with the cascade's own name, so it is refused instead
    // of renaming.
    editProperty(1, QStringLiteral("CARS"));
    EXPECT_EQ(view.shown.last(), QStringLiteral("Cascade already exists, please pick another name"));
    EXPECT_EQ(store->currentCascadeName(), QStringLiteral("Cars"));
    EXPECT_EQ(snapshot(exe.path()), before);
}

TEST_F(RenameTest, OnlyAnEditOfTheNameRenames)
{
    // A property file whose name differs from the list's, as a damaged or copied file has it.
    store->setCascadeProperty(1, QStringLiteral("Elsewhere"));
    // Committing property 205 saves under the list's name Cars, not the name now in the table, and
    // no folder Elsewhere appears.
    editProperty(205, QStringLiteral("7"));
    EXPECT_TRUE(QFileInfo(store->propertyFile(QStringLiteral("Cars"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(store->cascadePath(QStringLiteral("Elsewhere"))));
    EXPECT_EQ(store->currentCascadeName(), QStringLiteral("Cars"));
}

// One value checked against one property row. refusal holds the exact message expected.
struct PropertyEntry
{
    int fieldIndex;
    const char *value;
    const char *refusal; // nullptr: accepted
};

class PropertyEntryTest : public CascadeStoreTest, public testing::WithParamInterface<PropertyEntry>
{
};

// The accepted cases show that a Width with leading spaces and a $ prefix passes as a whole
// number, that blank counters pass, that colour text is free, and that 215 takes a fraction. A tab
// is refused whatever the property.
TEST_P(PropertyEntryTest, IsCheckedBeforeItIsStored)
{
    const PropertyEntry &entry = GetParam();
    // Finds the row by its FieldIndex text. A result of -1 stops the test when the index is not in
    // the built-in table.
    const int row = [&] {
        for (int row = 0; row < store->propertyTable().rowCount(); ++row)
            if (store->propertyTable().text(row, FieldIndex) == QString::number(entry.fieldIndex))
                return row;
        return -1;
    }();
    ASSERT_GE(row, 0);
    try {
        // checkPropertyValue returns normally when it accepts a value and throws Error when it
        // refuses one.
        checkPropertyValue(store->propertyTable(), row, QString::fromLatin1(entry.value));
        EXPECT_EQ(entry.refusal, nullptr) << "accepted";
    } catch (const Error &error) {
        ASSERT_NE(entry.refusal, nullptr) << "refused: " << error.what();
        EXPECT_EQ(error.message(), QString::fromLatin1(entry.refusal));
    }
}

// Width, height and the stage count are read as whole numbers; the sample counters may be empty.
INSTANTIATE_TEST_SUITE_P(Cases, PropertyEntryTest,
    testing::Values(PropertyEntry{4, "abc", "The property Width takes a whole number; 'abc' is not one."},
        PropertyEntry{5, "", "The property Height takes a whole number; '' is not one."},
        PropertyEntry{205, "2.5", "The property numStages takes a whole number; '2.5' is not one."},
        PropertyEntry{203, "many", "The property numPos takes a whole number; 'many' is not one."},
        PropertyEntry{4, " $1F", nullptr}, PropertyEntry{204, "  ", nullptr}, PropertyEntry{6, "abc", nullptr},
        PropertyEntry{215, "0.999", nullptr},
        PropertyEntry{6, "a\tb", "A property value cannot contain a TAB or a line break."}));

TEST_F(CascadeStoreTest, TheListFileNameIsTakenBeforeTheListIsWritten)
{
    // The list file's own name is refused in any letter case before the list file is first
    // written, so no list file appears.
    EXPECT_THROW(create(QStringLiteral("CascadeList.dat")), Error);
    EXPECT_FALSE(QFileInfo::exists(store->cascadeListFile()));
}

TEST_F(CascadeStoreTest, NamingWithoutAnyCascadeIsRefused)
{
    view.expectMessage = true;
    // With no cascade, a name edit is refused by a message, and no folder is made for the new
    // name.
    editProperty(1, QStringLiteral("Orphan"));
    EXPECT_EQ(view.shown, QStringList{QStringLiteral("There is no cascade to rename; create a cascade first.")});
    EXPECT_TRUE(QFileInfo(store->cascadePath(QString())).isDir());
    EXPECT_FALSE(QFileInfo::exists(store->cascadePath(QStringLiteral("Orphan"))));
}

TEST_F(CascadeStoreTest, CommittingAnotherPropertySavesTheFileAndTakesTheColour)
{
    create(QStringLiteral("Cars"));
    // Committing a property other than the colour reports false, and the new value is found in the
    // saved file.
    EXPECT_EQ(editProperty(205, QStringLiteral("7")), false);
    EXPECT_TRUE(fileLines(store->propertyFile(QStringLiteral("Cars"))).contains(
        QStringLiteral("205\tTraining\tnumStages\t7\tNumber of cascade stages to be trained.\t<number_of_stages>\t")));
    // A colour edit reports true. The empty name asks for the current cascade's colour, and clRed
    // reads as 0x0000FF.
    EXPECT_EQ(editProperty(6, QStringLiteral("clRed")), true);
    EXPECT_EQ(store->colorOf(QString()), 0x0000FFu);
}

TEST_F(CascadeStoreTest, ColoursAndSelectionSurviveARestart)
{
    // Three cascades get a named colour, a $ colour and the default one. After restart each colour
    // is looked up by name without regard to letter case.
    create(QStringLiteral("Red ones"), QStringLiteral("300"), QStringLiteral("200"));
    editProperty(6, QStringLiteral("clRed"));
    create(QStringLiteral("Blue ones"));
    editProperty(6, QStringLiteral("$FF0000"));
    create(QStringLiteral("Plain"));
    restart();
    EXPECT_EQ(store->cascadeList().rowCount(), 3);
    EXPECT_EQ(store->colorOf(QStringLiteral("red ONES")), 0x0000FFu);
    EXPECT_EQ(store->colorOf(QStringLiteral("Blue ones")), 0xFF0000u);
    EXPECT_EQ(store->colorOf(QStringLiteral("Plain")), 0x008000u);
    // After the walk the list stands past its end: empty text gives yellow until a row is focused.
    EXPECT_EQ(store->colorOf(QString()), 0x00FFFFu);
    // The last cascade loaded ends up current with its label shown, and the marker holds its Width
    // and Height of 400 by 400.
    EXPECT_EQ(store->propertyValue(1), QStringLiteral("Plain"));
    EXPECT_EQ(view.label, QStringLiteral("Plain"));
    EXPECT_EQ(view.marker, QSize(400, 400));

    store->cascadeList().setCurrentRow(0);
    store->selectCurrentCascade();
    // Selecting Red ones sets the marker to its 300 by 200 size and switches the colour of the
    // empty name to red.
    EXPECT_EQ(view.marker, QSize(300, 200));
    EXPECT_EQ(store->colorOf(QString()), 0x0000FFu);
    // Selecting reports in the status the property file it loads.
    EXPECT_EQ(view.status, QStringLiteral("Loading cascade properties: ") + store->propertyFile(QStringLiteral("Red ones")));
}

TEST_F(CascadeStoreTest, ACascadeWithoutItsFolderIsListedAndSelectable)
{
    create(QStringLiteral("Gone"));
    create(QStringLiteral("Kept"));
    // Only the folder is removed; the list still names both cascades.
    ASSERT_TRUE(QDir(store->cascadePath(QStringLiteral("Gone"))).removeRecursively());
    restart();
    EXPECT_EQ(store->cascadeList().rowCount(), 2);
    store->cascadeList().setCurrentRow(0);
    store->selectCurrentCascade();
    EXPECT_EQ(view.label, QStringLiteral("Gone"));
    // Selecting the cascade without a folder still shows its label.
    EXPECT_EQ(store->propertyValue(1), QStringLiteral("Kept")); // the previous cascade's table stays
}

TEST_F(CascadeStoreTest, ABrokenPropertyFileIsReportedAndChangesNothing)
{
    create(QStringLiteral("Broken"));
    QFile file(store->propertyFile(QStringLiteral("Broken")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has only FieldIndex and FieldValue columns, and Width holds text that is not a
    // number.
    file.write("FieldIndex\tFieldValue\r\n4\tabc\r\n5\t10\r\n");
    file.close();
    const auto before = snapshot(exe.path());
    view.label.clear();
    try {
        store->selectCurrentCascade();
        FAIL() << "no error";
    } catch (const Error &error) {
        // The error names the bad value, then the cascade and property on a second line.
        EXPECT_EQ(error.message(), QStringLiteral("'abc' is not a valid integer value\nCascade \"Broken\", property 4"));
    }
    EXPECT_TRUE(view.label.isEmpty()); // the rest of the selection is skipped
    EXPECT_EQ(snapshot(exe.path()), before);
}

// Helpers for overwriting files and reading cascade names back. keptLists finds the copies of the
// list file set aside under cascadelist.dat with a suffix, sorted by name.
class DamagedFileTest : public CascadeStoreTest
{
protected:
    void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Collects column 0 of every row in order.
    static QStringList namesIn(const MemTable &list)
    {
        QStringList names;
        for (int row = 0; row < list.rowCount(); ++row)
            names.append(list.text(row, 0));
        return names;
    }
    QStringList listedNames() const { return namesIn(store->cascadeList()); }
    QStringList keptLists() const
    {
        return QDir(store->cascadePath(QString())).entryList({QStringLiteral("cascadelist.dat.*")}, QDir::Files, QDir::Name);
    }
};

TEST_F(DamagedFileTest, ADamagedPropertyFileNeverRenamesAtStartUp)
{
    const QByteArray header = "FieldIndex\tFieldCategory\tFieldName\tFieldValue\tFieldHint\tFieldValueDefault\tFieldDisabled\r\n";
    const QByteArray otherNameWithoutWidth = header + "1\t\tName\tElsewhere\t\t\t\r\n5\t\tHeight\t40\t\t\t\r\n";
    create(QStringLiteral("Faces"));
    // Both damaged files make restart throw: one has only a header, the other names another
    // cascade and lacks Width. After each, the folders and the list stay as they were.
    for (const QByteArray &damaged : {header, otherNameWithoutWidth}) {
        write(store->propertyFile(QStringLiteral("Faces")), damaged);
        // The missing size does not convert; nothing is asked and no folder moves.
        EXPECT_THROW(restart(), Error);
        EXPECT_EQ(QDir(store->cascadePath(QString())).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Faces")});
        EXPECT_EQ(listedNames(), QStringList{QStringLiteral("Faces")});
    }
    // The properties created because they were missing were saved as they stand.
    const QStringList saved = fileLines(store->propertyFile(QStringLiteral("Faces")));
    // The missing Width was added with name Index-4 and value 4, and the other cascade's name
    // stays in the file.
    EXPECT_TRUE(saved.contains(QStringLiteral("4\t\tIndex-4\t4\t\t\t")));
    EXPECT_TRUE(saved.contains(QStringLiteral("1\t\tName\tElsewhere\t\t\t")));

    // A missing name takes the list's.
    write(store->propertyFile(QStringLiteral("Faces")), header + "4\t\tWidth\t40\t\t\t\r\n5\t\tHeight\t40\t\t\t\r\n");
    restart();
    EXPECT_EQ(store->focusOrAddProperty(1), QString());
    EXPECT_EQ(store->propertyValue(1), QStringLiteral("Faces"));
}

// One damaged list file: the test label, its bytes, the word in the kept copy's name, the names
// expected to load, and the start of the expected message, where %1 stands for the list path.
struct DamagedList
{
    const char *label;
    QByteArray bytes;
    const char *keptAs;
    QStringList loaded;
    const char *firstLine;
};

class DamagedListTest : public DamagedFileTest, public testing::WithParamInterface<DamagedList>
{
};

// Same header as a freshly written list. carsRow is one complete entry.
const QByteArray listHeader = QByteArray::fromHex("5665728FC2F5285C8FFE3F01000000" "64000000" "0100" "0C00") + "CascadeName"
    + QByteArray(1, 0);
const QByteArray carsRow = QByteArray::fromHex("0104000000") + "Cars";

TEST_P(DamagedListTest, IsKeptAsideBeforeAnythingCanSaveOverIt)
{
    const DamagedList &damaged = GetParam();
    const QString list = store->cascadeListFile();
    // Two starts in a row. Each time, the damaged file is copied aside under a new name before
    // anything saves the list, so after the second start two copies exist with identical bytes.
    for (int start = 1; start <= 2; ++start) {
        write(list, damaged.bytes);
        view.expectMessage = true;
        restart();
        ASSERT_FALSE(view.shown.isEmpty());
        EXPECT_TRUE(view.shown.last().startsWith(QString::fromLatin1(damaged.firstLine).arg(list)))
            << view.shown.last().toStdString();
        EXPECT_EQ(listedNames(), damaged.loaded);
        // Every damaged file is kept whole, a later one beside an earlier one.
        const QStringList kept = keptLists();
        ASSERT_EQ(kept.size(), start);
        for (const QString &name : kept) {
            EXPECT_TRUE(name.startsWith(QStringLiteral("cascadelist.dat.") + QString::fromLatin1(damaged.keptAs) + u'-'));
            EXPECT_EQ(fileBytes(store->cascadePath(QString()) + name), damaged.bytes);
            // The message names the kept copy, and each copy is named in the last message in turn.
            EXPECT_TRUE(view.shown.last().contains(name));
        }
        // Creating a cascade saves the list, and the next pass overwrites it with the damaged
        // bytes again.
        create(QStringLiteral("New %1").arg(start));
    }
    // New 1 was lost with the list that was overwritten, so only the names loaded from the damaged
    // file plus New 2 remain.
    EXPECT_EQ(listedNames(), damaged.loaded + QStringList{QStringLiteral("New 2")});
}

// A garbled file loads nothing and is kept as unreadable. A list cut inside a row, or with a row
// claiming a huge length, loads the complete rows before it and is kept as incomplete. The label
// names each case.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedListTest,
    testing::Values(DamagedList{"Garbled", "Ver garbage that is no table", "unreadable", {}, "Invalid stream format\n%1\n"},
        DamagedList{"CutInsideARow", listHeader + carsRow + QByteArray::fromHex("0105000000") + "Tru", "incomplete",
            {QStringLiteral("Cars")}, "The cascade list %1 is cut short; the 1 cascades before the cut were loaded.\n"},
        DamagedList{"HugeLength", listHeader + carsRow + QByteArray::fromHex("01FFFFFF7F") + "abc", "incomplete",
            {QStringLiteral("Cars")}, "The cascade list %1 is cut short"}),
    [](const testing::TestParamInfo<DamagedList> &info) { return std::string(info.param.label); });

TEST_F(DamagedFileTest, DefaultsThatCannotBeWrittenDoNotStopTheCatalogue)
{
    create(QStringLiteral("Cars"));
    ASSERT_TRUE(QFile::remove(store->defaultCascadeFile()));
    ASSERT_TRUE(QDir().mkdir(store->defaultCascadeFile())); // a folder cannot be replaced by a file
    view.expectMessage = true;
    restart();
    // Failing to write the defaults is reported with the file's path, but the list still loads.
    EXPECT_TRUE(view.shown.last().contains(store->defaultCascadeFile())) << view.shown.last().toStdString();
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("Cars")});
    create(QStringLiteral("Trucks"), QStringLiteral("200"), QStringLiteral("400"));
    // A new cascade still gets the full 46-row table, with its sample height of 16.
    EXPECT_EQ(store->propertyTable().rowCount(), 46);
    EXPECT_EQ(store->propertyValue(114), QStringLiteral("16"));
    // The folder still blocks the defaults, so the next start reports again.
    view.expectMessage = true;
    restart();
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("Cars"), QStringLiteral("Trucks")}));
}

TEST_F(DamagedFileTest, ListedNamesThatCannotNameAFolderAreLeftOut)
{
    create(QStringLiteral("Cars"));
    // A cascade outside the cascades folder, as such a name would reach it.
    ASSERT_TRUE(QDir(exe.path()).mkpath(QStringLiteral("outside")));
    write(exe.filePath(QStringLiteral("outside/cascade.txt")), "FieldIndex\tFieldValue\r\n");
    // The list is written directly, bypassing createCascade's checks, with three names that would
    // reach outside the cascades folder or are not a folder name.
    MemTable names(cascadeListColumns());
    for (const char *name : {"Cars", "../outside", "a/b", ".."})
        names.appendRow({Cell(QString::fromLatin1(name))});
    names.saveToBinaryFile(store->cascadeListFile());
    const auto before = snapshot(exe.path());

    view.expectMessage = true;
    restart();
    // All the bad names are left out with a single message, and nothing on disk changes.
    EXPECT_EQ(view.shown, QStringList{QStringLiteral("The cascade list %1 names cascades that cannot be a folder in the "
                                                     "cascades folder; they were left out and stay in the file: "
                                                     "\"../outside\", \"a/b\", \"..\"")
                                          .arg(store->cascadeListFile())});
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("Cars")});
    EXPECT_EQ(snapshot(exe.path()), before);

    // The file keeps them when the list is saved again.
    create(QStringLiteral("Trucks"));
    MemTable saved(cascadeListColumns());
    saved.loadFromBinaryFile(store->cascadeListFile());
    // Saving places the kept bad names after the loaded ones, so Trucks comes before them.
    EXPECT_EQ(namesIn(saved), (QStringList{QStringLiteral("Cars"), QStringLiteral("Trucks"), QStringLiteral("../outside"),
                              QStringLiteral("a/b"), QStringLiteral("..")}));
}

} // namespace
} // namespace rastrel
