/*
 * Drives the main window through WindowFixture as a user would, to test how cascades are created,
 * selected, renamed, edited and brought back after a restart. Helpers click the add button and
 * answer each showing of the new-cascade dialog with one DialogStep. They also click rows in the
 * cascade list cxGrid1 and open or commit value editors in the property tree cxGrid2, where a
 * property is found by the name and category its FieldIndex has in the store's property table.
 * Tests check the widgets, the CascadeStore, the messages and questions scripted through
 * f.messages, and the bytes written to the list and property files. Restart tests run a first
 * fixture in its own scope on a QTemporaryDir, then start a second one on the same folder.
 */
#include "annotate/ui/annotationboxes.h"
#include "annotate/ui/selectionmarker.h"
#include "base/cascadefolder.h"
#include "base/ui/filejobrunner.h"
#include "catalogue/cascadestore.h"
#include "catalogue/propertytable.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace rastrel {

using DialogStep = std::function<void(NewCascadeDialog &)>;

// Button2 is the dialog's OK button and Button1 its Cancel button.
void pressOk(NewCascadeDialog &dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
}

void pressCancel(NewCascadeDialog &dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
}

// Builds a step that replaces the offered name with the given one and answers OK, so a test can
// script what is typed into one showing of the dialog.
DialogStep typeName(const QString &name)
{
    return [name](NewCascadeDialog &dialog) {
        auto *box = dialog.findChild<QLineEdit *>(QStringLiteral("edtCascadeName"));
        box->selectAll();
        QTest::keyClicks(box, name);
        pressOk(dialog);
    };
}

class CatalogueTest : public QObject
{
    Q_OBJECT

private:
    // Reads a whole file; a file that cannot be opened gives an empty array, which then fails any
    // comparison with expected content.
    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // By default there is one showing, answered with OK, so the offered name and sizes are kept.
    static void createCascade(WindowFixture &f, QList<DialogStep> steps = {pressOk})
    {
        // One step per showing of the dialog: a refused answer shows it again.
        QTest::mouseClick(f.child<QToolButton>("ToolButton1"), Qt::LeftButton);
        for (const DialogStep &step : steps) {
            // Fails the test if a step is left over after the dialog has closed for good.
            QVERIFY(f.newCascade->isVisible());
            step(*f.newCascade);
        }
    }

    static void clickCascade(WindowFixture &f, int row)
    {
        QTableView *list = f.child<QTableView>("cxGrid1");
        // Clicks the centre of the row's first cell in the list's viewport, as a user selects a
        // row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }

    // Opens the value editor of a property in the grid as a user does: click, double click.
    static QLineEdit *openValueEditor(WindowFixture &f, int fieldIndex)
    {
        QTreeView *grid = f.child<QTreeView>("cxGrid2");
        CascadeStore &store = f.window->catalogue().store();
        // -1 stays when no row of the property table carries this FieldIndex, and the helper then
        // gives nullptr.
        int tableRow = -1;
        for (int row = 0; row < store.propertyTable().rowCount(); ++row)
            if (store.propertyTable().text(row, FieldIndex) == QString::number(fieldIndex))
                tableRow = row;
        if (tableRow < 0)
            return nullptr;
        QModelIndex found;
        // The tree has one top-level row per category with its properties beneath. A property is
        // matched by its name in column 0 under the category of the same text, and column 1 holds
        // its value cell.
        for (int group = 0; group < grid->model()->rowCount() && !found.isValid(); ++group) {
            const QModelIndex category = grid->model()->index(group, 0);
            for (int row = 0; row < grid->model()->rowCount(category); ++row) {
                const QModelIndex name = grid->model()->index(row, 0, category);
                if (name.data().toString() == store.propertyTable().text(tableRow, FieldName)
                    && category.data().toString() == store.propertyTable().text(tableRow, FieldCategory))
                    found = grid->model()->index(row, 1, category);
            }
        }
        if (!found.isValid())
            return nullptr;
        // Scrolling first brings the cell's visual rectangle inside the viewport, so the clicks
        // land on it.
        grid->scrollTo(found);
        const QPoint centre = grid->visualRect(found).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QLineEdit *editor = nullptr;
        // qWaitFor polls until the grid has placed a QLineEdit on its viewport; a timeout gives
        // nullptr instead of an editor.
        if (!QTest::qWaitFor([&] { return (editor = grid->viewport()->findChild<QLineEdit *>()) != nullptr; }))
            return nullptr;
        // Selecting all lets typed keys replace the current value instead of adding to it.
        editor->selectAll();
        return editor;
    }

    // Edits a property value in the grid as a user does: double click, type, Enter.
    static void editProperty(WindowFixture &f, int fieldIndex, const QString &value)
    {
        QLineEdit *editor = openValueEditor(f, fieldIndex);
        QVERIFY(editor);
        // Characters that move the focus (a TAB) are pasted rather than typed.
        if (value.contains(u'\t'))
            editor->insert(value);
        else
            QTest::keyClicks(editor, value);
        // The QPointer goes null once the editor is deleted, which is how the wait below sees that
        // the grid has committed and closed it.
        const QPointer<QLineEdit> open(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid commits the value once the key has been handled, then closes the editor.
        QTRY_VERIFY(open.isNull());
    }

    static QColor swatchColor(const QAbstractItemModel *model, int row)
    {
        const QIcon swatch = model->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        // Samples the centre pixel of a 10 x 10 rendering of the row's decoration icon, giving the
        // swatch colour the list shows.
        return swatch.pixmap(10, 10).toImage().pixelColor(5, 5);
    }

    static QSize markerSize(WindowFixture &f)
    {
        const ImageRect marker = f.window->selectionMarker().markerRect();
        return {marker.width(), marker.height()};
    }

private slots:
    void theFirstTwoCascadesAreOfferedByNumberAndWritten()
    {
        WindowFixture f;
        f.start();
        QStringList offered;
        // Records the name each showing offers before answering OK.
        auto remember = [&](NewCascadeDialog &dialog) {
            offered << dialog.findChild<QLineEdit *>(QStringLiteral("edtCascadeName"))->text();
            pressOk(dialog);
        };
        createCascade(f, {remember});
        QCOMPARE(markerSize(f), QSize(8, 8));
        createCascade(f, {remember});
        QCOMPARE(offered, (QStringList{QStringLiteral("Cascade Number 0"), QStringLiteral("Cascade Number 1")}));
        QCOMPARE(f.child<QTableView>("cxGrid1")->model()->rowCount(), 2);
        // The newest cascade becomes the current row.
        QCOMPARE(f.child<QTableView>("cxGrid1")->currentIndex().row(), 1);

        // The list file is compared byte for byte. It holds a fixed header ending in the field
        // name CascadeName and a zero byte, then one record per cascade in creation order, each a
        // short prefix followed by the name.
        const QByteArray header = QByteArray::fromHex("5665728FC2F5285C8FFE3F01000000" "64000000" "0100" "0C00")
            + "CascadeName" + QByteArray(1, 0);
        QCOMPARE(bytes(CascadeFolder::cascadeListFile(f.exeFolder())),
            header + QByteArray::fromHex("0110000000") + "Cascade Number 0" + QByteArray::fromHex("0110000000")
                + "Cascade Number 1");
        const QByteArray properties = bytes(CascadeFolder(f.exeFolder(), QStringLiteral("Cascade Number 1")).propertyFile());
        // The property file is tab-separated text with CRLF line ends: a header naming the seven
        // columns, then one line per property, starting with index 1.
        QVERIFY(properties.startsWith(
            "FieldIndex\tFieldCategory\tFieldName\tFieldValue\tFieldHint\tFieldValueDefault\tFieldDisabled\r\n1\t"));
        // Property 4 is the width under the Cascade Property category, written with empty hint,
        // default and disabled cells.
        QVERIFY(properties.contains("\r\n4\tCascade Property\tWidth\t400\t\t\t\r\n"));
        QVERIFY(properties.contains("\r\n213\tTraining\th\t8\t"));
        QVERIFY(properties.endsWith("\r\n"));
    }

    void selectingACascadeLoadsItAndSizesTheMarker()
    {
        WindowFixture f;
        f.start();
        createCascade(f);
        // Typing 120 in the height box also puts 120 in the width box, so this cascade is 120 x
        // 120.
        createCascade(f, {[](NewCascadeDialog &dialog) {
            auto *height = dialog.findChild<QComboBox *>(QStringLiteral("edtHeight"));
            height->lineEdit()->selectAll();
            QTest::keyClicks(height->lineEdit(), QStringLiteral("120"));
            pressOk(dialog);
        }});
        QCOMPARE(markerSize(f), QSize(8, 8)); // 120 x 120 mirrored
        // Selecting the first cascade loads its properties: the marker takes its 400 x 400 size,
        // its name goes into the label box and panel 1 of the status line reports the loading.
        clickCascade(f, 0);
        QCOMPARE(markerSize(f), QSize(400, 400));
        QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("Cascade Number 0"));
        QVERIFY(f.window->statusLine().panelText(1).startsWith(QStringLiteral("Loading cascade properties: ")));
        clickCascade(f, 1);
        QCOMPARE(markerSize(f), QSize(120, 120));
        // The detail views show the focused property.
        f.window->catalogue().store().focusOrAddProperty(205);
        // After focusOrAddProperty moves the store's focus to property 205, the two labels and the
        // memo show that property's texts.
        QCOMPARE(f.child<QLabel>("cxDBLabel2")->text(), QStringLiteral("numStages"));
        QCOMPARE(f.child<QLabel>("cxDBLabel3")->text(), QStringLiteral("<number_of_stages>"));
        QCOMPARE(f.child<QPlainTextEdit>("DBMemo1")->toPlainText(), QStringLiteral("Number of cascade stages to be trained."));
    }

    void aDuplicateNameIsRefusedAndTheDialogComesBack()
    {
        WindowFixture f;
        f.start();
        createCascade(f);
        // Kept to show that the refused name writes nothing to the list file.
        const QByteArray list = bytes(CascadeFolder::cascadeListFile(f.exeFolder()));
        f.messages.expectMessage(QStringLiteral("Cascade already exists, please pick another name"));
        QString kept;
        // The first showing tries the taken name and is refused with the scripted message. The
        // dialog then comes back holding that name, which the second step records before
        // cancelling.
        createCascade(f, {typeName(QStringLiteral("Cascade Number 0")), [&](NewCascadeDialog &dialog) {
                              kept = dialog.findChild<QLineEdit *>(QStringLiteral("edtCascadeName"))->text();
                              pressCancel(dialog);
                          }});
        // No pending messages means the expected one was shown.
        QCOMPARE(f.messages.pending(), 0);
        QCOMPARE(kept, QStringLiteral("Cascade Number 0"));
        QCOMPARE(f.child<QTableView>("cxGrid1")->model()->rowCount(), 1);
        QCOMPARE(bytes(CascadeFolder::cascadeListFile(f.exeFolder())), list);
    }

    void renamingThroughTheNameProperty_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<bool>("labelsChanged");
        // OK renames the cascade and rewrites the labels in the image folder, Ignore renames the
        // cascade alone, and Cancel leaves both as they were.
        QTest::newRow("OK") << int(MessageButton::Ok) << true << true;
        QTest::newRow("Ignore") << int(MessageButton::Ignore) << true << false;
        QTest::newRow("Cancel") << int(MessageButton::Cancel) << false << false;
    }

    void renamingThroughTheNameProperty()
    {
        QFETCH(int, answer);
        QFETCH(bool, renamed);
        QFETCH(bool, labelsChanged);
        QTemporaryDir images;
        writeJpeg(images.filePath(QStringLiteral("a.jpg")), 8, 8);
        writeJpeg(images.filePath(QStringLiteral("b.jpg")), 8, 8);
        // One labels file is plain bytes. The other starts with a UTF-8 byte order mark and holds
        // a non-ASCII label, so the rewrite must keep each file's encoding and its other lines.
        const QByteArray ansi("Cascade Number 0\r\nOther\r\n");
        const QByteArray utf8("\xEF\xBB\xBF" "Cascade Number 0\r\nCaf\xC3\xA9\r\n");
        for (auto [name, content] : {std::pair{"a.bboxes.labels.tsv", ansi}, std::pair{"b.bboxes.labels.tsv", utf8}}) {
            QFile file(images.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        {
            // The shown image's boxes: the first labelled with the cascade's name.
            QFile boxes(images.filePath(QStringLiteral("a.bboxes.tsv")));
            QVERIFY(boxes.open(QIODevice::WriteOnly));
            boxes.write("1\t1\t4\t4\r\n2\t2\t6\t6\r\n");
        }

        WindowFixture f;
        f.start(images.path());
        createCascade(f);
        f.messages.expectQuestion(
            QStringLiteral("Annotation name has changed,\r\ndo you want to change name in directory images as well?"),
            MessageButton(answer));
        // Property 1 holds the cascade's name, so changing it asks the scripted question, which is
        // answered with this row's button.
        editProperty(f, 1, QStringLiteral("Autos"));
        QCOMPARE(f.messages.pending(), 0);
        // The labels are rewritten on a worker.
        QTRY_VERIFY(!f.window->fileJobs().isRunning());

        const QString expectedName = renamed ? QStringLiteral("Autos") : QStringLiteral("Cascade Number 0");
        QCOMPARE(f.child<QTableView>("cxGrid1")->model()->index(0, 0).data().toString(), expectedName);
        QCOMPARE(f.window->catalogue().store().propertyValue(1), expectedName);
        QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), expectedName);
        // A rename moves the cascade's folder: the property file exists under the new name and the
        // old folder is gone. Without a rename the old folder stays.
        QCOMPARE(QFileInfo(CascadeFolder(f.exeFolder(), QStringLiteral("Autos")).propertyFile()).isFile(), renamed);
        QCOMPARE(QFileInfo::exists(CascadeFolder(f.exeFolder(), QStringLiteral("Cascade Number 0")).path()), !renamed);
        QCOMPARE(bytes(images.filePath(QStringLiteral("a.bboxes.labels.tsv"))),
            labelsChanged ? QByteArray("Autos\r\nOther\r\n") : ansi);
        QCOMPARE(bytes(images.filePath(QStringLiteral("b.bboxes.labels.tsv"))),
            labelsChanged ? QByteArray("\xEF\xBB\xBF" "Autos\r\nCaf\xC3\xA9\r\n") : utf8);
        // The status line counts the two labels files that were rewritten.
        if (labelsChanged)
            QCOMPARE(f.window->statusLine().panelText(1), QStringLiteral("Total #2  *..bboxes.labels.tsv files were changed."));
        // The shown boxes follow their file, so a later save keeps what it holds.
        const QList<AnnotationBox> &shownBoxes = f.window->annotationBoxes().boxes();
        QCOMPARE(shownBoxes.size(), 2);
        QCOMPARE(shownBoxes[0].label, labelsChanged ? QStringLiteral("Autos") : QStringLiteral("Cascade Number 0"));
        QCOMPARE(shownBoxes[1].label, QStringLiteral("Other"));
        // The shown boxes match their file, so they are not marked as modified.
        QVERIFY(!f.window->annotationBoxes().isModified());
    }

    void aValueThePropertyCannotTakeIsRefusedAtEntry_data()
    {
        QTest::addColumn<int>("fieldIndex");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kept");
        // Each row names the property, the refused value, the message it must bring and the value
        // that must stay: property 205 keeps 20 and Width keeps 400.
        QTest::newRow("TAB") << 205 << QStringLiteral("3\t4")
                             << QStringLiteral("A property value cannot contain a TAB or a line break.") << QStringLiteral("20");
        QTest::newRow("not a whole number") << 4 << QStringLiteral("abc")
                                            << QStringLiteral("The property Width takes a whole number; 'abc' is not one.")
                                            << QStringLiteral("400");
    }

    void aValueThePropertyCannotTakeIsRefusedAtEntry()
    {
        QFETCH(int, fieldIndex);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, kept);
        WindowFixture f;
        f.start();
        createCascade(f);
        // Read before the edit, to show that a refused value writes nothing.
        const QByteArray before = bytes(CascadeFolder(f.exeFolder(), QStringLiteral("Cascade Number 0")).propertyFile());
        f.messages.expectMessage(message);
        editProperty(f, fieldIndex, value);
        QCOMPARE(f.messages.pending(), 0);
        QCOMPARE(f.window->catalogue().store().propertyValue(fieldIndex), kept);
        QCOMPARE(bytes(CascadeFolder(f.exeFolder(), QStringLiteral("Cascade Number 0")).propertyFile()), before);
    }

    void theValueEditorTakesNoMoreThanAValueHolds()
    {
        WindowFixture f;
        f.start();
        createCascade(f);
        // Property 1 is the cascade's name.
        QLineEdit *editor = openValueEditor(f, 1);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("A name of 25 characters!"));
        // Only the first 20 characters are taken, so the editor stops at "charact".
        QCOMPARE(editor->text(), QStringLiteral("A name of 25 charact"));
        // Escape leaves the editor without committing.
        QTest::keyClick(editor, Qt::Key_Escape);
    }

    void aCommitKeepsTheEditedRowInViewAndShowsNamesWhole()
    {
        WindowFixture f;
        f.start();
        createCascade(f);
        QTreeView *grid = f.child<QTreeView>("cxGrid2");
        // Column 0 is at least as wide as its widest name needs, so names show whole. The cast
        // reaches the public declaration in QAbstractItemView, and the virtual call still goes to
        // the tree view's override.
        QVERIFY(grid->header()->sectionSize(0) >= static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(0));
        // After the commit on property 220, "mode", the current row is still that property: the
        // tree has scrolled down and the row lies inside the viewport.
        editProperty(f, 220, QStringLiteral("BASIC"));
        QCOMPARE(grid->currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("mode"));
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
        QCOMPARE(f.window->catalogue().store().propertyValue(220), QStringLiteral("BASIC"));
    }

    void aNewCascadeShowsItsColourAtOnce()
    {
        WindowFixture f;
        f.start();
        const QAbstractItemModel *model = f.child<QTableView>("cxGrid1")->model();
        // The swatch of the newest row as the list was last told about it.
        QColor told;
        // Reads the last row, where the new cascade appears.
        auto remember = [&] { told = swatchColor(model, model->rowCount() - 1); };
        // Both signals update told, so it holds the colour as of the last notification the model
        // sent, not a colour read later.
        connect(model, &QAbstractItemModel::rowsInserted, this, remember);
        connect(model, &QAbstractItemModel::dataChanged, this, remember);
        createCascade(f);
        // A view that redraws on these signals shows the new cascade in green at once.
        QCOMPARE(told, QColor(0, 0x80, 0));
    }

    void aStartUpErrorLeavesTheListOnTheLoadedCascade()
    {
        QTemporaryDir exe;
        {
            // The first fixture lives in its own scope, so its window is closed before the file is
            // edited.
            WindowFixture f(exe.path());
            f.start();
            createCascade(f);
            createCascade(f);
        }
        QFile broken(CascadeFolder(exe.path(), QStringLiteral("Cascade Number 1")).propertyFile());
        QVERIFY(broken.open(QIODevice::ReadWrite));
        // Puts letters where the Width value of the second cascade was, so loading that cascade
        // fails.
        const QByteArray properties = broken.readAll().replace("\tWidth\t400\t", "\tWidth\tabc\t");
        broken.resize(0);
        broken.write(properties);
        broken.close();

        // The second argument lists the messages expected during start-up: the parse error names
        // the cascade, the property index and its name.
        WindowFixture f(exe.path(),
            {QStringLiteral("'abc' is not a valid integer value\nCascade \"Cascade Number 1\", property 4 \"Width\"")});
        f.start();
        CascadeStore &store = f.window->catalogue().store();
        // After the failed load, the list's current row is the store's current row.
        QCOMPARE(f.child<QTableView>("cxGrid1")->currentIndex().row(), store.cascadeList().currentRow());
        // Selecting the good cascade still loads it fully.
        clickCascade(f, 0);
        QCOMPARE(store.currentCascadeName(), QStringLiteral("Cascade Number 0"));
        QCOMPARE(store.propertyValue(1), QStringLiteral("Cascade Number 0"));
        QCOMPARE(f.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("Cascade Number 0"));
    }

    void aRestartKeepsTheListAndTheColours()
    {
        QTemporaryDir exe;
        {
            WindowFixture f(exe.path());
            f.start();
            for (int i = 0; i < 3; ++i)
                createCascade(f);
            // Selects the second cascade and sets its colour property 6 to clRed, which colorOf
            // gives as 0x0000FF.
            clickCascade(f, 1);
            editProperty(f, 6, QStringLiteral("clRed"));
            QCOMPARE(f.window->catalogue().store().colorOf(QString()), 0x0000FFu);
        }
        WindowFixture again(exe.path());
        again.start();
        QCOMPARE(again.child<QTableView>("cxGrid1")->model()->rowCount(), 3);
        // After the restart the list holds all three cascades with row 2 current, and each cascade
        // keeps the colour stored for it.
        QCOMPARE(again.child<QTableView>("cxGrid1")->currentIndex().row(), 2);
        QCOMPARE(again.window->catalogue().store().colorOf(QStringLiteral("Cascade Number 1")), 0x0000FFu);
        QCOMPARE(again.window->catalogue().store().colorOf(QStringLiteral("Cascade Number 2")), 0x008000u);
        // Start-up puts the current cascade's name into the label box; the settings then bring back
        // the label it held when the window closed.
        QCOMPARE(again.child<QLineEdit>("edtAnnotation")->text(), QStringLiteral("Cascade Number 1"));
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::CatalogueTest)
#include "catalogue_test.moc"
