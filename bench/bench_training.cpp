// The training pipeline's own work: merging sample files against `cat` of the same files, and a
// tool printing 100,000 progress lines through the command runner into the log console.
// Usage: bench_training [MEGABYTES]   (the size of the sample files to merge, 1024 by default);
// BENCH_HIDDEN=1 keeps the console's window hidden, which leaves the painting out.

#include "base/samplefileformat.h"
#include "base/ui/statusline.h"
#include "training/commandrunner.h"
#include "training/samplefiles.h"
#include "training/ui/gauge.h"
#include "training/ui/logconsole.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr int kLines = 100000;
constexpr int kVectorSize = 24 * 24;
// One sample is a single byte plus two bytes per value of the 24 x 24 vector: 1 + 1,152 = 1,153
// bytes.
constexpr qint64 kSampleBytes = 1 + 2 * kVectorSize;

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// ru_maxrss is the process's peak and never goes down, so a difference between two readings shows
// only growth above the earlier peak.
long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Sample files of 64 MB each (the last one smaller) that hold megabytes in all.
QStringList writeSampleFiles(const QString &folder, qint64 megabytes)
{
    QStringList files;
    // 64 MiB / 1,153 gives 58,203 samples per file; the default 1,024 MB gives 931,259 samples,
    // which is 16 full files plus a 17th holding 11 samples.
    const qint64 samplesPerFile = (64ll << 20) / kSampleBytes;
    qint64 samplesLeft = (megabytes << 20) / kSampleBytes;
    const QByteArray sample(kSampleBytes, '\x5a');
    for (int index = 0; samplesLeft > 0; ++index) {
        const qint64 count = std::min(samplesLeft, samplesPerFile);
        // The index is padded to three digits, so the files are named image000.jpg.vec,
        // image001.jpg.vec and so on.
        QFile file(QStringLiteral("%1/image%2.jpg.vec").arg(folder).arg(index, 3, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        // Each file begins with a header that gives its own sample count and the vector size,
        // followed by the samples.
        file.write(QByteArray::fromStdString(rastrel::samplefile::encodeHeader({qint32(count), kVectorSize})));
        for (qint64 i = 0; i < count; ++i)
            file.write(sample);
        files.append(file.fileName());
        samplesLeft -= count;
    }
    return files;
}

void benchMerge(qint64 megabytes)
{
    QTemporaryDir dir;
    const QStringList files = writeSampleFiles(dir.path(), megabytes);
    const QString merged = dir.filePath(QStringLiteral("samples.vec"));
    const QString catted = dir.filePath(QStringLiteral("cat.vec"));
    // cat joins the same files into one output, which gives the raw copying speed used as the
    // reference.
    const auto runCat = [&] {
        QProcess cat;
        cat.setStandardOutputFile(catted);
        cat.start(QStringLiteral("cat"), files);
        cat.waitForFinished(-1);
    };
    // cat runs as a child process, so RUSAGE_SELF counts only the memory used by the in-process
    // merge.
    const long residentBefore = peakResidentKilobytes();
    double mergeBest = 1e300;
    double catBest = 1e300;
    // The best of three rounds is kept for each, and both outputs are deleted after each round so
    // the next round writes new files.
    for (int round = 0; round < 3; ++round) {
        mergeBest = std::min(mergeBest, secondsOf([&] { rastrel::mergeSampleFiles(files, merged); }));
        catBest = std::min(catBest, secondsOf(runCat));
        QFile::remove(merged);
        QFile::remove(catted);
    }
    // The ratio is cat's time divided by the merge's time, so a value above 1 means the merge was
    // faster than cat.
    std::printf("merge %lld MB in %d files: %.2f s (%.0f MB/s), cat %.2f s (%.0f MB/s); throughput ratio to cat %.2f\n",
        megabytes, int(files.size()), mergeBest, megabytes / mergeBest, catBest, megabytes / catBest,
        catBest / mergeBest);
    std::printf("merge peak memory grew by %ld kB\n", peakResidentKilobytes() - residentBefore);
}

void benchLog(const QString &self)
{
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(RASTREL_BIN_DIR "/cmd"), dir.filePath(QStringLiteral("cmd")));
    QWidget window;
    rastrel::StatusLine status(&window);
    rastrel::LogConsole console(status, &window);
    if (!qEnvironmentVariableIsSet("BENCH_HIDDEN")) window.show();
    int lines = 0;
    // Every line the runner hands over is added to the console and counted, so the count can be
    // compared with kLines.
    rastrel::CommandRunner runner(dir.path(), [&](const QString &line) {
        console.appendLine(line);
        ++lines;
    });
    const long residentBefore = peakResidentKilobytes();
    bool ended = false;
    QObject::connect(&runner, &rastrel::CommandRunner::finished, [&ended](const rastrel::CommandEnd &) { ended = true; });
    const double seconds = secondsOf([&] {
        // The runner starts cmd from its own folder with /c, this same program and --print-lines.
        runner.start(QStringLiteral("cmd"), {QStringLiteral("/c"), self, QStringLiteral("--print-lines")});
        // Events are processed until finished fires; each wait lasts at most 50 ms.
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        // The flush is part of the timed work, so its cost is included in the lines-per-second
        // figure.
        console.flushLines();
    });
    std::printf("log: %d lines in %.2f s, %.0f lines/s; gauge at %d; peak memory %ld kB (grew by %ld kB)\n", lines,
        seconds, lines / seconds, console.positiveGauge()->progress(), peakResidentKilobytes(),
        peakResidentKilobytes() - residentBefore);
}

} // namespace

int main(int argc, char *argv[])
{
    // This program is also the tool: with --print-lines it prints its lines and exits before any
    // QApplication is created.
    if (argc > 1 && std::strcmp(argv[1], "--print-lines") == 0) {
        // The tool: progress lines rewritten in place, as a trainer prints them.
        for (int i = 1; i <= kLines; ++i)
            std::printf("POS current samples: %d\r\n", i);
        return 0;
    }
    QApplication application(argc, argv);
    // atoi returns 0 for text that is not a number, which the clamp turns into 1 MB.
    const qint64 megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1024;
    benchMerge(megabytes);
    benchLog(QCoreApplication::applicationFilePath());
    return 0;
}
