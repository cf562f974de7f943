/*
 * Builds the path strip (path box and load button), the image list over a string model, a
 * non-native load dialog and next/previous actions, and routes every way of picking an image
 * through one path. Enter in the path box, the dialog's answer, a list selection and the two
 * actions each end in loadPathBoxTarget, openImage or showNeighbour, which ask whenLeaving before
 * anything changes. Only after the leave check lets go does showImage emit imageLoading, store the
 * path in the hidden box and emit imageOpened. m_selectingEntry is set around every selection the
 * program makes itself, so only a user's pick opens an image.
 */
#include "browse/ui/imagebrowser.h"

#include "base/error.h"
#include "base/folderpath.h"
#include "base/messages.h"
#include "base/ui/toolaction.h"
#include "browse/filelist.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

namespace rastrel {

ImageBrowser::ImageBrowser(const QString &exeFolder, Messages &messages, QWidget *parent)
    : QObject(parent)
    , m_exeFolder(exeFolder)
    , m_messages(messages)
{
    m_pathStrip = new QWidget(parent);
    m_pathStrip->setObjectName(QStringLiteral("Panel4"));
    m_pathStrip->setFixedHeight(29);
    auto *layout = new QHBoxLayout(m_pathStrip);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_pathBox = new QLineEdit(m_pathStrip);
    m_pathBox->setObjectName(QStringLiteral("Edit1"));
    m_pathBox->setToolTip(QStringLiteral(
        "Enter Directory or .jpg file to load -- when done writing press ENTER to load the Directory/file"));
    // Lets eventFilter see key presses in the path box, so Enter can load what it names.
    m_pathBox->installEventFilter(this);
    m_currentFileBox = new QLineEdit(m_pathStrip);
    m_currentFileBox->setObjectName(QStringLiteral("edtCurrentFilename"));
    // Never shown; currentFile reads the current image's full path back from its text.
    m_currentFileBox->hide();
    m_loadButton = new QPushButton(QStringLiteral("Load File/Directory"), m_pathStrip);
    m_loadButton->setObjectName(QStringLiteral("Button1"));
    m_loadButton->setFixedWidth(123);
    // chooseAndLoad only opens the dialog; the loading happens in loadChosenFile once the dialog
    // finishes.
    connect(m_loadButton, &QPushButton::clicked, this, [this] { guarded(m_messages, [this] { chooseAndLoad(); }); });
    layout->addWidget(m_pathBox, 1);
    layout->addWidget(m_loadButton);

    m_imageList = new QListView(parent);
    m_imageList->setObjectName(QStringLiteral("ListBox1"));
    m_imageList->setToolTip(QStringLiteral("List of .jpg files to view (Pick on the upper editbox a directory)"));
    m_imageList->setUniformItemSizes(true);
    m_imageList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_imageList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_entries = new QStringListModel(this);
    // The selection model to connect to exists only once the model is set; a later setModel would
    // replace it and drop this connection.
    m_imageList->setModel(m_entries);
    // The list's click: any change of the selected entry, by pointer or keyboard.
    connect(m_imageList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Replacing the entries or selecting from code also changes the selection; the flag keeps
        // those changes from opening an image.
        if (!m_selectingEntry)
            guarded(m_messages, [this] { openSelectedEntry(); });
    });

    m_loadDialog = new QFileDialog(parent, QStringLiteral("Select jpeg file to load, or a directory"));
    m_loadDialog->setObjectName(QStringLiteral("OpenDialog1"));
    m_loadDialog->setNameFilter(QStringLiteral("jpeg (*.jpg *.jpeg)"));
    m_loadDialog->setDefaultSuffix(QStringLiteral("jpg"));
    m_loadDialog->setFileMode(QFileDialog::ExistingFile);
    m_loadDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The lookups of the dialog's fileNameEdit and its QCompleter children depend on Qt's own
    // dialog widgets, which this option keeps.
    m_loadDialog->setOption(QFileDialog::DontUseNativeDialog);
    connect(m_loadDialog, &QDialog::finished, this,
        [this](int result) { guarded(m_messages, [&] { loadChosenFile(result == QDialog::Accepted); }); });

    m_nextImageAction = makeToolAction(this, QStringLiteral("actNextImage"), tr("Next image"),
        {QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_D)});
    m_previousImageAction = makeToolAction(this, QStringLiteral("actPreviousImage"), tr("Previous image"),
        {QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::Key_A)});
    connect(m_nextImageAction, &QAction::triggered, this, [this] { guarded(m_messages, [this] { showNeighbour(1); }); });
    connect(m_previousImageAction, &QAction::triggered, this,
        [this] { guarded(m_messages, [this] { showNeighbour(-1); }); });
}

QString ImageBrowser::pathText() const
{
    return m_pathBox->text();
}

void ImageBrowser::setPathText(const QString &text)
{
    m_pathBox->setText(text);
}

QString ImageBrowser::currentFile() const
{
    return m_currentFileBox->text();
}

QStringList ImageBrowser::imageListEntries() const
{
    return m_entries->stringList();
}

void ImageBrowser::setImageListEntries(const QStringList &entries)
{
    // Replacing the string list resets the selection, which would otherwise reach the selection
    // handler and open an entry.
    m_selectingEntry = true;
    m_entries->setStringList(entries);
    m_selectingEntry = false;
}

void ImageBrowser::selectEntryOfFile(const QString &path)
{
    // Only the file name part is matched, ignoring case; the folder in path is not compared with
    // the listed folder.
    const int index = indexOfFileName(m_entries->stringList(), QFileInfo(path).fileName());
    if (index >= 0) {
        selectEntry(index);
        return;
    }
    // No entry matches, so none stays selected, again without opening anything.
    m_selectingEntry = true;
    m_imageList->selectionModel()->clearSelection();
    m_selectingEntry = false;
}

bool ImageBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pathBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and the keypad's Enter both load; returning true keeps the line edit from
        // handling the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded(m_messages, [this] { loadPathBoxTarget(); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ImageBrowser::chooseAndLoad()
{
    const QString typed = m_pathBox->text();
    // The dialog offers the typed file, or no file at all: never the one chosen last time.
    const bool namesFile = QFileInfo(typed).isFile();
    // An empty name clears the dialog's pick from its previous use.
    m_loadDialog->selectFile(namesFile ? typed : QString());
    if (!namesFile)
        if (auto *nameBox = m_loadDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameBox->clear();
    const QString typedFolder = folderPart(typed);
    // Falls back to m_exeFolder when the typed text has no folder part or that part is not a
    // directory.
    m_loadDialog->setDirectory(!typedFolder.isEmpty() && QFileInfo(typedFolder).isDir() ? typedFolder : m_exeFolder);
    m_loadDialog->open(); // answered in loadChosenFile
}

void ImageBrowser::loadChosenFile(bool accepted)
{
    // The name completion's popup would stay over the window and swallow the next click.
    for (QCompleter *completer : m_loadDialog->findChildren<QCompleter *>())
        completer->popup()->hide();
    // Cancelling, or accepting with nothing selected, leaves the list and image untouched.
    if (!accepted || m_loadDialog->selectedFiles().isEmpty())
        return;
    try {
        const QString chosen = m_loadDialog->selectedFiles().constFirst();
        // The box gets the chosen file's folder, so loadPathBoxTarget lists that folder and
        // selects the chosen file in it rather than showing it alone.
        m_pathBox->setText(folderPart(chosen));
        loadPathBoxTarget(chosen);
    } catch (const std::exception &error) {
        // Errors from loading are reported through logLine instead of leaving this method.
        emit logLine(QStringLiteral("Error: ") + errorText(error));
    }
}

void ImageBrowser::loadPathBoxTarget(const QString &fileName)
{
    // The box's text decides: a file is shown, a folder is listed, and anything else does nothing.
    const QFileInfo named(m_pathBox->text());
    if (named.isFile())
        openImage(m_pathBox->text());
    else if (named.isDir())
        fillFileList(fileName);
}

void ImageBrowser::whenLeaving(const std::function<void()> &leave, const std::function<void()> &stay)
{
    // Without a check the move goes ahead at once and stay is never called.
    if (m_leaveCheck)
        m_leaveCheck(leave, stay);
    else
        leave();
}

void ImageBrowser::fillFileList(const QString &fileName)
{
    // The folder is captured now, since the check may answer later, when the path box may hold
    // other text.
    whenLeaving([this, folder = m_pathBox->text(), fileName] { listFolder(folder, fileName); });
}

void ImageBrowser::listFolder(const QString &folder, const QString &fileName)
{
    QStringList unopenable;
    // Entries arrive in natural name order; names that could not reopen their file are only
    // logged.
    setImageListEntries(listJpegFiles(folder, &unopenable));
    if (!unopenable.isEmpty())
        emit logLine(QStringLiteral("Left out of the image list, their names are not valid UTF-8: ")
            + unopenable.join(QStringLiteral(", ")));
    const QStringList entries = m_entries->stringList();
    // With no fileName the first entry is shown without being selected; a fileName that is not
    // among the entries gives -1, and nothing is shown. Example: fileName "/x/IMG3.JPG" with
    // entries img1.jpg and img3.jpg gives 1, selected and shown.
    int chosen = 0;
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        chosen = indexOfFileName(entries, QFileInfo(fileName).fileName());
        if (chosen >= 0)
            selectEntry(chosen);
    }
    // Also guards the empty folder, where the default 0 is out of range.
    if (chosen >= 0 && chosen < entries.size())
        openImage(pathInFolder(folder, entries[chosen]));
}

void ImageBrowser::selectEntry(int index)
{
    m_selectingEntry = true;
    const QModelIndex entry = m_entries->index(index);
    // Makes the entry both current and the only one selected; showNeighbour reads the current
    // index.
    m_imageList->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    m_imageList->scrollTo(entry);
    m_selectingEntry = false;
}

void ImageBrowser::openSelectedEntry()
{
    const QModelIndexList selected = m_imageList->selectionModel()->selectedIndexes();
    if (selected.isEmpty() || selected.first().row() >= m_entries->rowCount())
        return;
    // The entry's folder is taken from the path box, which must still name the listed folder.
    openImage(pathInFolder(m_pathBox->text(), selected.first().data().toString()));
}

void ImageBrowser::openImage(const QString &fileName)
{
    // A path that is not a file is dropped before the leave check is asked.
    if (!QFileInfo(fileName).isFile())
        return;
    whenLeaving([this, fileName] { showImage(fileName); },
        // The list shows the image that stays.
        [this] { selectEntryOfFile(currentFile()); });
}

void ImageBrowser::showImage(const QString &fileName)
{
    // imageLoading comes before the hidden box is set, so during it currentFile still gives the
    // previous image.
    emit imageLoading(fileName);
    m_currentFileBox->setText(fileName);
    emit imageOpened(fileName);
}

void ImageBrowser::showNeighbour(int step)
{
    const QStringList entries = m_entries->stringList();
    const QModelIndex selected = m_imageList->currentIndex();
    // Without a selected entry (a folder just loaded), the shown image's entry counts.
    const qsizetype current =
        selected.isValid() ? selected.row() : indexOfFileName(entries, QFileInfo(currentFile()).fileName());
    // With no current entry, step 1 starts at the first row and -1 at the last; current 3 with
    // step 1 gives 4. An empty list gives -1 and returns.
    const qsizetype row = current >= 0 ? current + step : (step > 0 ? 0 : entries.size() - 1);
    if (row < 0 || row >= entries.size() || row == current)
        return;
    // Row and path are fixed now, since the leave check may answer later.
    whenLeaving([this, row = int(row), path = pathInFolder(m_pathBox->text(), entries[row])] {
        selectEntry(row);
        // The file may be gone since the folder was listed; then only the selection moves.
        if (QFileInfo(path).isFile())
            showImage(path);
    });
}

} // namespace rastrel
