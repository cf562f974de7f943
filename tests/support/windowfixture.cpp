/*
 * Builds the main window on a folder ending in a slash, with the scripted boxes queued before the
 * window exists so that boxes shown during its construction are matched. start loads the path box
 * target, then waits for exposure and detection.
 */
#include "support/windowfixture.h"

#include "browse/ui/imagebrowser.h"
#include "detect/ui/detectionview.h"

#include <QTest>

namespace rastrel {

WindowFixture::WindowFixture(
    const QString &exeFolder, const QStringList &startupMessages, const QStringList &startupMessageStarts)
    : folder((exeFolder.isEmpty() ? exe.path() : exeFolder) + u'/')
{
    // Exact texts are queued before the prefixes, so the window must show them in that order.
    for (const QString &text : startupMessages)
        messages.expectMessage(text);
    for (const QString &start : startupMessageStarts)
        messages.expectMessageStartingWith(start);
    window = std::make_unique<MainWindow>(folder, messages);
    newCascade = std::make_unique<NewCascadeDialog>(messages, window.get());
    window->setNewCascadeDialog(newCascade.get());
}

WindowFixture::~WindowFixture()
{
    // The dialog is destroyed before the window it was created with; then any queued box left
    // unshown fails the test.
    newCascade.reset();
    window.reset();
    if (messages.pending() != 0)
        QTest::qFail("a queued message box answer was never used", __FILE__, __LINE__);
}

void WindowFixture::start(const QString &argument)
{
    if (!argument.isEmpty())
        window->browser().setPathText(argument);
    guarded(messages, [this] { window->browser().loadPathBoxTarget(); });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(waitForDetection());
}

bool WindowFixture::waitForDetection() const
{
    // Polls until detection stops, for at most 30000 ms.
    return QTest::qWaitFor([this] { return !window->detection().isDetecting(); }, 30000);
}

QString writeJpeg(const QString &path, int width, int height, QColor colour, bool grey)
{
    QImage image(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    image.fill(colour);
    if (!image.save(path, "JPEG"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace rastrel
