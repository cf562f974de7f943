#pragma once

#include "app/ui/form2.h"
#include "app/ui/myinternalobject.h"
#include "support/scriptedmessages.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace rastrel {

// A main window started on a temporary executable folder, wired as the program wires it.
struct WindowFixture
{
    WindowFixture();
    ~WindowFixture();

    QString exeFolder() const { return exe.path() + u'/'; }
    // Starts the window as the program does: the path box takes the argument, then it loads.
    void start(const QString &argument = QString());

    QTemporaryDir exe;
    ScriptedMessages messages;
    TMyInternalObject internalObject;
    std::unique_ptr<TForm2> window;
};

// Writes a JPEG of the given size filled with the colour; returns its path.
QString writeJpeg(const QString &path, int width, int height, QColor colour = Qt::darkCyan, bool grey = false);

} // namespace rastrel
