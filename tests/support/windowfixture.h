#pragma once

#include "app/ui/form2.h"
#include "app/ui/myinternalobject.h"
#include "catalogue/ui/frmnewcascade.h"
#include "support/scriptedmessages.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace rastrel {

// A main window started on an executable folder (a temporary one unless given), wired as the
// program wires it.
struct WindowFixture
{
    // startupMessages: the message boxes the window's creation is expected to show.
    explicit WindowFixture(const QString &exeFolder = QString(), const QStringList &startupMessages = {});
    ~WindowFixture();

    QString exeFolder() const { return folder; }
    // Starts the window as the program does: the path box takes the argument, then it loads.
    void start(const QString &argument = QString());

    QTemporaryDir exe;
    QString folder;
    ScriptedMessages messages;
    TMyInternalObject internalObject;
    std::unique_ptr<TForm2> window;
    std::unique_ptr<TfrmNewCascade> newCascade;
};

// Writes a JPEG of the given size filled with the colour; returns its path.
QString writeJpeg(const QString &path, int width, int height, QColor colour = Qt::darkCyan, bool grey = false);

} // namespace rastrel
