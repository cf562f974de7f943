// The window's input latency: the round trip of an event posted to the window's thread every 5 ms,
// at the 99th percentile, while a 12-megapixel photo is detected on with the frontal-face cascade
// and while a tool floods the log console with progress lines. The baseline is the same
// detection run on the window's thread, where every posted event waits for its end.
// Usage: bench_latency [LINES]   (the flood's line count, 200,000 by default).

#include "app/ui/mainwindow.h"
#include "base/cascadefolder.h"
#include "base/messages.h"
#include "base/ui/statusline.h"
#include "browse/ui/imagebrowser.h"
#include "detect/classifiercache.h"
#include "detect/picture.h"
#include "detect/ui/detectionview.h"
#include "support/cataloguefiles.h"
#include "training/commandrunner.h"
#include "training/ui/logconsole.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Answers every message box with its first button and prints its text.
class PrintedMessages : public rastrel::Messages
{
public:
    void showMessage(const QString &text) override { std::printf("message: %s\n", qPrintable(text)); }
    void ask(const QString &text, const QList<rastrel::MessageButton> &buttons, Answered answered) override
    {
        std::printf("question: %s\n", qPrintable(text));
        answered(buttons.value(0, rastrel::MessageButton::Ok));
    }
};

// Posts an event every 5 ms from a thread of its own, as input arrives from outside, and records
// how long each one waited for the window's thread.
class LatencyProbe : public QObject
{
public:
    LatencyProbe() { m_clock.start(); }
    ~LatencyProbe() override { stop(); }

    void start()
    {
        m_waits.clear();
        m_posting = true;
        m_poster = std::thread([this] {
            while (m_posting) {
                QCoreApplication::postEvent(this, new Posted(m_clock.nsecsElapsed()));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    void stop()
    {
        m_posting = false;
        if (m_poster.joinable())
            m_poster.join();
        // Events still on their way count too.
        QCoreApplication::sendPostedEvents(this);
    }

    // The quantile (0 to 1) of the waits, in milliseconds.
    double quantile(double q) const
    {
        if (m_waits.empty())
            return 0;
        std::vector<double> sorted = m_waits;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
    }
    size_t count() const { return m_waits.size(); }

protected:
    void customEvent(QEvent *event) override
    {
        m_waits.push_back((m_clock.nsecsElapsed() - static_cast<Posted *>(event)->postedAt) / 1e6);
    }

private:
    struct Posted : QEvent
    {
        explicit Posted(qint64 at)
            : QEvent(QEvent::User)
            , postedAt(at)
        {
        }
        qint64 postedAt;
    };

    QElapsedTimer m_clock;
    std::atomic<bool> m_posting = false;
    std::thread m_poster;
    std::vector<double> m_waits;
};

void runUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void report(const char *what, const LatencyProbe &probe, double seconds)
{
    std::printf("%s: %.1f s, %zu posted events, round trip p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", what, seconds,
        probe.count(), probe.quantile(0.5), probe.quantile(0.99), probe.quantile(1.0));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--print-lines") == 0) {
        const int lines = std::atoi(argv[2]);
        for (int i = 1; i <= lines; ++i)
            std::printf("POS current samples: %d\r\n", i % 1000);
        return 0;
    }
    QApplication application(argc, argv);
    const int floodLines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;

    QTemporaryDir exe;
    const QString exeFolder = exe.path() + u'/';
    rastrel::writeCatalogue(exeFolder, {{QStringLiteral("Faces"), QStringLiteral("True"), QStringLiteral("clRed"), rastrel::kFaceCascade}});
    const QString photo = exe.filePath(QStringLiteral("photo12mp.jpg"));
    QImage(rastrel::kMessiPhoto).scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(photo, "JPEG", 90);

    PrintedMessages messages;
    rastrel::MainWindow window(exeFolder, messages);
    window.show();
    LatencyProbe probe;

    // Baseline: the photo decoded and detected on the window's thread, as a handler would.
    rastrel::ClassifierCache classifiers;
    const QString cascadeFile = rastrel::CascadeFolder(exeFolder, QStringLiteral("Faces")).classifierFile();
    classifiers.detect(cascadeFile, rastrel::DecodedImage());
    probe.start();
    QElapsedTimer clock;
    clock.start();
    const size_t baselineCount = classifiers.detect(cascadeFile, rastrel::DecodedImage::fromFile(photo)).size();
    const double baselineSeconds = clock.elapsed() / 1000.0;
    probe.stop();
    report("detection on the window's thread (baseline)", probe, baselineSeconds);
    std::printf("  %zu detections\n", baselineCount);
    const double baselineP99 = probe.quantile(0.99);

    // The window shows the photo: decoding and detection run on a worker.
    probe.start();
    clock.restart();
    window.browser().setPathText(photo);
    window.browser().loadPathBoxTarget();
    runUntil([&] { return !window.detection().isDetecting(); });
    const double detectSeconds = clock.elapsed() / 1000.0;
    probe.stop();
    report("window showing the photo with the face cascade", probe, detectSeconds);
    std::printf("  %d detections; p99 latency ratio to the baseline %.4f\n", window.detection().detections().size(),
        probe.quantile(0.99) / std::max(baselineP99, 0.001));

    // A tool floods the log console through the command runner, as a trainer does.
    rastrel::CommandRunner runner(exeFolder, [&](const QString &line) { window.logConsole().appendLine(line); });
    bool ended = false;
    QObject::connect(&runner, &rastrel::CommandRunner::finished, [&ended](const rastrel::CommandEnd &) { ended = true; });
    probe.start();
    clock.restart();
    runner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-lines"), QString::number(floodLines)});
    runUntil([&] { return ended; });
    const double floodSeconds = clock.elapsed() / 1000.0;
    probe.stop();
    report(qPrintable(QStringLiteral("log console taking %1 lines of a tool").arg(floodLines)), probe, floodSeconds);
    std::printf("  %.0f lines/s\n", floodLines / floodSeconds);
    return 0;
}
