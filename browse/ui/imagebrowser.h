#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QFileDialog;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;
class QWidget;

namespace rastrel {

class Messages;

// The path box with its load button and dialog, the image list and the current image. Showing an
// image announces it first (imageLoading: the picture is decoded and detected on), then tells
// that it is the current one (imageOpened).
class ImageBrowser : public QObject
{
    Q_OBJECT

public:
    // exeFolder is where the load dialog starts when the path box names no folder.
    ImageBrowser(const QString &exeFolder, Messages &messages, QWidget *parent);

    // The strip with the path box and the load button.
    QWidget *pathStrip() const { return m_pathStrip; }
    QLineEdit *pathBox() const { return m_pathBox; }
    QListView *imageList() const { return m_imageList; }

    QString pathText() const;
    void setPathText(const QString &text);
    // The full path of the image shown last; empty before the first one.
    QString currentFile() const;
    QStringList imageListEntries() const;
    // Replaces the list's entries as they are, without listing the folder or opening an entry.
    void setImageListEntries(const QStringList &entries);
    // Selects the entry equal to the file name part of path, without regard to letter case, as the
    // program's own choice rather than a click; no entry is selected when none matches.
    void selectEntryOfFile(const QString &path);

    // Loads what the path box names: a file is shown, a folder is listed (and fileName, when it is
    // one of the folder's images, selected and shown; otherwise the first image).
    void loadPathBoxTarget(const QString &fileName = QString());
    void fillFileList(const QString &fileName);
    // Shows the image once the leave check lets the current one go.
    void openImage(const QString &fileName);
    // The load button: asks for a file, then loads its folder with it selected.
    void chooseAndLoad();
    // Shows the image step entries below (or above, for a negative step) the selected one.
    void showNeighbour(int step);

    // Asked before the current image is left (another image shown, a folder loaded): calls the
    // first function to go on, the second (which may be empty) to stay, now or once answered.
    using LeaveCheck = std::function<void(const std::function<void()> &leave, const std::function<void()> &stay)>;
    void setLeaveCheck(const LeaveCheck &leaveCheck) { m_leaveCheck = leaveCheck; }
    // Runs the leave check (without one, leaves at once); also for jobs that rewrite the shown
    // image's files.
    void whenLeaving(const std::function<void()> &leave, const std::function<void()> &stay = {});
    QAction *nextImageAction() const { return m_nextImageAction; }
    QAction *previousImageAction() const { return m_previousImageAction; }

signals:
    void imageLoading(const QString &fileName);
    void imageOpened(const QString &fileName);
    // A line for the log console.
    void logLine(const QString &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the image, the leave check passed.
    void showImage(const QString &fileName);
    void openSelectedEntry();
    void selectEntry(int index);
    void listFolder(const QString &folder, const QString &fileName);
    void loadChosenFile(bool accepted);

    const QString m_exeFolder;
    Messages &m_messages;
    QWidget *m_pathStrip;
    QLineEdit *m_pathBox;
    QPushButton *m_loadButton;
    // Hidden; holds the full path of the current image.
    QLineEdit *m_currentFileBox;
    QListView *m_imageList;
    QStringListModel *m_entries;
    QFileDialog *m_loadDialog;
    QAction *m_nextImageAction;
    QAction *m_previousImageAction;
    LeaveCheck m_leaveCheck;
    // Set while the program itself selects a list entry, which is not a click.
    bool m_selectingEntry = false;
};

} // namespace rastrel
