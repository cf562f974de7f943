#pragma once

#include "app/ui/maintoolbar.h"
#include "app/ui/mainwindow.h"
#include "base/ui/statusline.h"
#include "browse/ui/imagebrowser.h"
#include "catalogue/ui/cataloguepanel.h"
#include "picture/ui/picturecanvas.h"
#include "training/ui/logconsole.h"
#include "catalogue/ui/newcascadedialog.h"
#include "support/scriptedmessages.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace rastrel {

// A main window started on an executable folder (a temporary one unless given), wired as the
// program wires it.
struct WindowFixture
{
    // startupMessages: the message boxes the window's creation is expected to show; then those
    // that start with startupMessageStarts (the rest names a time, say).
    explicit WindowFixture(const QString &exeFolder = QString(), const QStringList &startupMessages = {},
        const QStringList &startupMessageStarts = {});
    ~WindowFixture();

    QString exeFolder() const { return folder; }
    // Starts the window as the program does: the path box takes the argument, then it loads; waits
    // until the image shown first has been detected on.
    void start(const QString &argument = QString());
    // Waits until the image shown last has been decoded and detected on; false after 30 s.
    bool waitForDetection() const;

    // The window's widget with that designed name; fails the test when there is none.
    template<typename Widget>
    Widget *child(const char *name) const
    {
        auto *found = window->findChild<Widget *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }

    QTemporaryDir exe;
    QString folder;
    ScriptedMessages messages;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<NewCascadeDialog> newCascade;
};

// Writes a JPEG of the given size filled with the colour; returns its path.
QString writeJpeg(const QString &path, int width, int height, QColor colour = Qt::darkCyan, bool grey = false);

} // namespace rastrel
