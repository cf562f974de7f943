#pragma once

#include "base/inifile.h"

#include <QList>
#include <QObject>

#include <functional>

class QLineEdit;
class QMainWindow;
class QAction;
class QWidget;

namespace rastrel {

class ImageBrowser;
class Messages;

// The main window's placement and the values of its designed controls, kept in "rastrel.ini" in
// the program's folder: read back once when the window is first shown, written once when it
// closes. Controls are found by their designed names, which also make the keys.
class WindowSettings : public QObject
{
    Q_OBJECT

public:
    WindowSettings(QMainWindow &window, ImageBrowser &browser, const QString &exeFolder, Messages &messages);

    // Reads the file back into the window, then re-applies the view and re-opens the current
    // image. A value that cannot be read leaves its control as it is and is reported once.
    // Only the first call does anything.
    void restoreOnce();
    // Writes the whole file; only the first call after the restore does anything, so settings
    // the window never showed are not written over the user's.
    void saveOnce();

signals:
    // A line for the log console about a part of the file that could not be read.
    void problem(const QString &line);
    // After the values are back: the view to show again, the results view or the design view.
    void viewRestored(bool resultsView);

private:
    // One control value: its key, its text as written, and how a read text is applied (raising
    // the conversion error for text that does not fit).
    struct StoredValue
    {
        QString key;
        std::function<QString()> written;
        std::function<void(const QString &)> apply;
    };

    template<typename Widget>
    Widget *component(const QString &name) const;
    void addText(const QString &name);
    void addPressedState(const QString &name);
    void addPosition(const QString &name);
    void addPaneExtent(const QString &name, Qt::Orientation orientation);

    // Runs one reading step; an error it raises is reported under what.
    void reading(const QString &what, const std::function<void()> &step);
    std::optional<QString> placementValue(const QString &key) const;
    void restorePlacement();
    void restoreImageList();
    void afterRestore();
    // Asks for the view the restored view buttons name (viewRestored).
    void reapplyView();
    void writePlacement();

    QMainWindow &m_window;
    ImageBrowser &m_browser;
    Messages &m_messages;
    IniFile m_file;
    const QString m_section;
    const QString m_listSection;
    QList<StoredValue> m_values;
    QLineEdit *m_currentFileBox;
    QAction *m_resultsViewAction;
    bool m_restored = false;
    bool m_saved = false;
};

} // namespace rastrel
