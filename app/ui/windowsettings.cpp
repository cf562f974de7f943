/*
 * Keeps the main window's placement and the values of its named controls in an INI file in the
 * program's folder. The constructor registers each control as a key with a getter and a setter, in
 * a fixed order. restoreOnce reads the placement, then those values, then the image list, and then
 * reopens the current image. saveOnce writes all of it back, and it does nothing until restoreOnce
 * has run. Errors are caught one step at a time and sent out as problem lines, so one bad value
 * does not stop the rest from being restored.
 */
#include "app/ui/windowsettings.h"

#include "base/error.h"
#include "base/integertext.h"
#include "base/messages.h"
#include "browse/ui/imagebrowser.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QScreen>
#include <QSignalBlocker>
#include <QAction>
#include <QSlider>
#include <QSplitter>

#include <stdexcept>

namespace rastrel {

namespace {

// The name serves twice: it is the file joined to the program folder, and it starts every problem
// line.
const QString kFileName = QStringLiteral("rastrel.ini");

// Window show commands and the placement flag of a window minimised from the maximised state.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
constexpr int kRestoreToMaximized = 2;

// This needs a primary screen, because the pointer is dereferenced without a check.
QScreen &desktop()
{
    return *QGuiApplication::primaryScreen();
}

// This is stored on save and compared on restore; a saved 96 against a current 96 lets the saved
// rectangle apply.
int pixelsPerInch()
{
    return qRound(desktop().logicalDotsPerInch());
}

// The key of a placement value for this desktop's size, which is read in preference to the plain one.
QString desktopKey(const QString &key)
{
    // On a 1920x1080 primary screen, "NormPos" becomes "NormPos(1920x1080)", so each desktop size
    // keeps its own placement.
    return QStringLiteral("%1(%2x%3)").arg(key).arg(desktop().size().width()).arg(desktop().size().height());
}

bool holdsLineBreak(const QString &text)
{
    // A CR or LF would split a value across lines of the file, so such text is kept out of the
    // save.
    return text.contains(u'\r') || text.contains(u'\n');
}

QString fourNumbers(int a, int b, int c, int d)
{
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

// "left,top,right,bottom", the right and bottom edges just outside the rectangle.
QRect rectangleOf(const QString &text)
{
    const QStringList parts = text.split(u',');
    // Any count other than four parts raises Error, and the calling reading step reports it.
    if (parts.size() != 4)
        throw Error(QStringLiteral("'%1' is not a valid rectangle").arg(text));
    const int left = toInteger(parts[0]);
    const int top = toInteger(parts[1]);
    const int right = toInteger(parts[2]);
    const int bottom = toInteger(parts[3]);
    // The stored edges are exclusive: "10,20,110,220" gives a QRect from (10,20) to (109,219),
    // which is 100 by 200 pixels.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool onSomeScreen(const QPoint &point)
{
    // A point counts as visible when any connected screen contains it.
    return QGuiApplication::screenAt(point) != nullptr;
}

// Gives the pane of a splitter its extent; the neighbouring pane takes up the difference.
void setPaneExtent(QWidget *pane, int extent)
{
    auto *splitter = qobject_cast<QSplitter *>(pane->parentWidget());
    QList<int> sizes = splitter->sizes();
    const int at = splitter->indexOf(pane);
    // The pane after this one takes up the change; when this pane is the last, the one before it
    // does.
    const int neighbour = at + 1 < sizes.size() ? at + 1 : at - 1;
    extent = qMax(0, extent);
    // With sizes 300,500, the pane at index 0 and an extent of 200, the sizes become 200,600; the
    // neighbour never drops below zero.
    sizes[neighbour] = qMax(0, sizes[neighbour] + sizes[at] - extent);
    sizes[at] = extent;
    splitter->setSizes(sizes);
}

} // namespace

// exeFolder is joined to the file name with no separator, so it must already end in one. The list
// section sits under the window's section: a window "W" with a list "L" gives "W\L_Items".
WindowSettings::WindowSettings(QMainWindow &window, ImageBrowser &browser, const QString &exeFolder, Messages &messages)
    : QObject(&window)
    , m_window(window)
    , m_browser(browser)
    , m_messages(messages)
    , m_file(exeFolder + kFileName)
    , m_section(window.objectName())
    , m_listSection(m_section + u'\\' + browser.imageList()->objectName() + QStringLiteral("_Items"))
{
    // The order in which the values are written and read back.
    addText(QStringLiteral("edtCurrentFilename"));
    // Each of these names must exist in the window as a QAction, or component throws while the
    // window is being built.
    for (const char *button : {"tbAdd", "tbAnnotation", "tbDel", "tbDesign", "tbDetect", "tbRemoveAnnotation",
             "tbRunTraining", "tbSaveCrop", "tbSaveVirtualAnnotations", "tbScanImagesForBBox", "tbShow",
             "tbShrinkToDimensions"})
        addPressedState(QString::fromLatin1(button));
    addText(QStringLiteral("edtAnnotation"));
    addPosition(QStringLiteral("trbDetectionPrecentage"));
    addText(QStringLiteral("Edit1"));
    // The first two panes store widths and the last two store heights; each pane must sit directly
    // in a QSplitter.
    addPaneExtent(QStringLiteral("ScrollBox1"), Qt::Horizontal);
    addPaneExtent(QStringLiteral("ListBox1"), Qt::Horizontal);
    addPaneExtent(QStringLiteral("Memo1"), Qt::Vertical);
    addPaneExtent(QStringLiteral("Panel3"), Qt::Vertical);

    // These two are kept for afterRestore and reapplyView; the checked state of tbDetect chooses
    // between the results view and the design view.
    m_currentFileBox = component<QLineEdit>(QStringLiteral("edtCurrentFilename"));
    m_resultsViewAction = component<QAction>(QStringLiteral("tbDetect"));
}

template<typename Widget>
Widget *WindowSettings::component(const QString &name) const
{
    // findChild matches both the type and the object name, so a control that is missing or has the
    // wrong type fails at construction rather than at restore or save.
    auto *found = m_window.findChild<Widget *>(name);
    if (!found)
        throw std::logic_error("the window has no component " + name.toStdString());
    return found;
}

void WindowSettings::addText(const QString &name)
{
    auto *box = component<QLineEdit>(name);
    // Each kind of value adds its own suffix to the key, as in "Edit1_Text".
    m_values.append({name + QStringLiteral("_Text"), [box] { return box->text(); },
        [box](const QString &text) { box->setText(text); }});
}

void WindowSettings::addPressedState(const QString &name)
{
    // The command, not its tool button: the button shows the command's state.
    auto *button = component<QAction>(name);
    // Only the state: no handler runs. A plain button has no pressed state to take.
    m_values.append({name + QStringLiteral("_Down"), [button] { return iniBooleanText(button->isChecked()); },
        [button](const QString &text) {
            // The text is converted before the blocker exists, so text that fails conversion
            // leaves the action's state unchanged.
            const bool pressed = iniBoolean(text);
            const QSignalBlocker quiet(button);
            button->setChecked(pressed);
        }});
}

void WindowSettings::addPosition(const QString &name)
{
    auto *slider = component<QSlider>(name);
    // A new position runs the slider's change handler.
    m_values.append({name + QStringLiteral("_Position"), [slider] { return QString::number(slider->value()); },
        [slider](const QString &text) { slider->setValue(toInteger(text)); }});
}

void WindowSettings::addPaneExtent(const QString &name, Qt::Orientation orientation)
{
    auto *pane = component<QWidget>(name);
    if (!qobject_cast<QSplitter *>(pane->parentWidget()))
        throw std::logic_error("the pane " + name.toStdString() + " is not in a splitter");
    const bool horizontal = orientation == Qt::Horizontal;
    // The getter reads the pane's size as laid out when the save happens, and the setter goes
    // through setPaneExtent.
    m_values.append({name + (horizontal ? QStringLiteral("_Width") : QStringLiteral("_Height")),
        [pane, horizontal] { return QString::number(horizontal ? pane->width() : pane->height()); },
        [pane](const QString &text) { setPaneExtent(pane, toInteger(text)); }});
}

void WindowSettings::reading(const QString &what, const std::function<void()> &step)
{
    try {
        // Only std::exception types are caught; the report reads "rastrel.ini: what: error text".
        step();
    } catch (const std::exception &error) {
        emit problem(kFileName + QStringLiteral(": ") + what + QStringLiteral(": ") + errorText(error));
    }
}

void WindowSettings::restoreOnce()
{
    if (m_restored)
        return;
    // The flag is set before any reading, so a throw or a later show cannot run the restore again,
    // and it also lets saveOnce proceed.
    m_restored = true;
    try {
        // A failed reload is reported, and the restore goes on with whatever the file object
        // already holds.
        m_file.reloadIfChanged();
    } catch (const std::exception &error) {
        emit problem(kFileName + QStringLiteral(": ") + errorText(error));
    }
    // Lines that are not settings are reported once, either as the single line or as a count with
    // the first line number.
    if (m_file.skippedLineCount() == 1)
        emit problem(QStringLiteral("%1: line %2 is no setting and was skipped").arg(kFileName).arg(m_file.firstSkippedLine()));
    else if (m_file.skippedLineCount() > 1)
        emit problem(QStringLiteral("%1: %2 lines that are no settings were skipped, the first is line %3")
                         .arg(kFileName)
                         .arg(m_file.skippedLineCount())
                         .arg(m_file.firstSkippedLine()));
    restorePlacement();
    for (const StoredValue &stored : std::as_const(m_values))
        if (const std::optional<QString> text = m_file.value(m_section, stored.key))
            reading(stored.key, [&] { stored.apply(*text); });
    restoreImageList();
    guarded(m_messages, [this] { afterRestore(); });
}

std::optional<QString> WindowSettings::placementValue(const QString &key) const
{
    // The value saved for this desktop size wins, and the plain key is the fallback, for example
    // for a file last written on another screen size.
    if (std::optional<QString> forThisDesktop = m_file.value(m_section, desktopKey(key)))
        return forThisDesktop;
    return m_file.value(m_section, key);
}

void WindowSettings::restorePlacement()
{
    // The rectangle only fits a screen of the same pixel density, and only when it can be seen.
    bool sameDensity = false;
    // sameDensity stays false when PixelsPerInch is missing or unreadable, which keeps the saved
    // rectangle from applying.
    reading(QStringLiteral("PixelsPerInch"), [this, &sameDensity] {
        if (const std::optional<QString> text = m_file.value(m_section, QStringLiteral("PixelsPerInch")))
            sameDensity = toInteger(*text) == pixelsPerInch();
    });
    reading(QStringLiteral("NormPos"), [this, sameDensity] {
        const std::optional<QString> text = placementValue(QStringLiteral("NormPos"));
        if (!text)
            return;
        const QRect normal = rectangleOf(*text);
        // "100,100,900,700" at the same density, with (100,100) and (899,699) both on a screen,
        // becomes the geometry; "5,0,5,10" fails, because its right edge of 4 lies left of 5.
        if (sameDensity && normal.left() <= normal.right() && onSomeScreen(normal.topLeft())
            && onSomeScreen(normal.bottomRight()))
            m_window.setGeometry(normal);
    });
    reading(QStringLiteral("ShowCmd"), [this] {
        const std::optional<QString> text = m_file.value(m_section, QStringLiteral("ShowCmd"));
        if (!text)
            return;
        const int command = toInteger(*text);
        // Any other number, kShowNormal included, leaves the window state as it is.
        if (command == kShowMaximized)
            m_window.setWindowState(Qt::WindowMaximized);
        else if (command == kShowMinimized)
            m_window.setWindowState(Qt::WindowMinimized); // shown normally first, then minimised
    });
}

void WindowSettings::restoreImageList()
{
    // Errors while reading the list are reported under the section's Count key.
    reading(QStringLiteral("[%1] Count").arg(m_listSection), [this] {
        const std::optional<IniList> list = m_file.list(m_listSection);
        if (!list)
            return;
        m_browser.setImageListEntries(list->entries);
        // The entries that were found are applied even when there are fewer than Count: Count 5
        // with 3 found reports 5 and 3.
        if (list->missing > 0)
            emit problem(QStringLiteral("%1: [%2] Count is %3, but %4 entries were found")
                             .arg(kFileName, m_listSection)
                             .arg(list->missing + list->entries.size())
                             .arg(list->entries.size()));
    });
}

void WindowSettings::afterRestore()
{
    reapplyView();
    const QString current = m_currentFileBox->text();
    // A name that is not an existing file, such as an empty box, opens nothing and selects
    // nothing.
    if (QFileInfo(current).isFile()) {
        m_browser.openImage(current);
        m_browser.selectEntryOfFile(current);
    }
    // The status bar and the gauge strip above it stay the lowest controls: the window's layout
    // places them there.
}

void WindowSettings::reapplyView()
{
    emit viewRestored(m_resultsViewAction->isChecked());
}

void WindowSettings::saveOnce()
{
    if (!m_restored || m_saved)
        return;
    // m_saved is set before the work starts, so if the write throws partway, a later call does not
    // retry it.
    m_saved = true;
    guarded(m_messages, [this] {
        // Keeps what another program wrote to the file since it was read.
        m_file.reloadIfChanged();
        writePlacement();
        // A value with a line break cannot be a line of the file: that one value is left out and
        // reported, the rest is saved.
        for (const StoredValue &stored : std::as_const(m_values)) {
            const QString text = stored.written();
            if (holdsLineBreak(text))
                emit problem(QStringLiteral("%1: %2 holds a line break and was not saved").arg(kFileName, stored.key));
            else
                m_file.setValue(m_section, stored.key, text);
        }
        QStringList entries;
        for (const QString &entry : m_browser.imageListEntries()) {
            // The name in the report has its CR and LF replaced by spaces, so the log entry stays
            // on one line.
            if (holdsLineBreak(entry))
                emit problem(QStringLiteral("%1: the image name \"%2\" holds a line break and was left out of the saved list")
                                 .arg(kFileName, QString(entry).replace(u'\r', u' ').replace(u'\n', u' ')));
            else
                entries.append(entry);
        }
        m_file.setList(m_listSection, entries);
        // Values, placement and list all reach the disk in this one save at the end.
        m_file.save();
    });
}

void WindowSettings::writePlacement()
{
    const Qt::WindowStates state = m_window.windowState();
    const bool minimized = state.testFlag(Qt::WindowMinimized);
    const bool maximized = state.testFlag(Qt::WindowMaximized);
    // A window that is both minimised and maximised is stored as minimised, and Flags records that
    // it restores to maximised.
    const int command = minimized ? kShowMinimized : maximized ? kShowMaximized : kShowNormal;
    // normalGeometry gives the restored rectangle even while the window is maximised or minimised,
    // so NormPos keeps a usable size.
    const QRect normal = m_window.normalGeometry();
    // The windowing system keeps no positions for minimised and maximised windows: -1 says "none".
    const QString minMaxPosition = fourNumbers(-1, -1, -1, -1);
    // Right and bottom are written one past the edge: a 100x200 window at (10,20) gives
    // "10,20,110,220", which rectangleOf reads back unchanged.
    const QString normalPosition = fourNumbers(normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1);
    m_file.setValue(m_section, QStringLiteral("FormVersion"), QStringLiteral("0"));
    m_file.setValue(m_section, QStringLiteral("ShowCmd"), QString::number(command));
    m_file.setValue(m_section, QStringLiteral("Flags"), QString::number(minimized && maximized ? kRestoreToMaximized : 0));
    m_file.setValue(m_section, QStringLiteral("PixelsPerInch"), QString::number(pixelsPerInch()));
    // Each value is written under both the plain key and this desktop size's key, so
    // restorePlacement finds this size's own value and other sizes fall back to the latest save.
    for (const auto &[key, value] : {std::pair{QStringLiteral("MinMaxPos"), minMaxPosition},
             std::pair{QStringLiteral("NormPos"), normalPosition}}) {
        m_file.setValue(m_section, key, value);
        m_file.setValue(m_section, desktopKey(key), value);
    }
}

} // namespace rastrel
