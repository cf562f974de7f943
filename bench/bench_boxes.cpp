// Loading 5,000 labelled boxes (one widget each) onto the shown image, and saving them back.

#include "benchtiming.h"
#include "annotate/ui/annotationboxes.h"
#include "app/ui/mainwindow.h"
#include "base/ui/messageboxes.h"
#include "browse/ui/imagebrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir exe;
    rastrel::MessageBoxes messages;
    rastrel::MainWindow window(exe.path(), messages);
    window.show();

    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
    QImage image(1600, 1200, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    image.save(photo, "JPEG");
    QFile boxes(folder.filePath(QStringLiteral("photo.bboxes.tsv")));
    QFile labels(folder.filePath(QStringLiteral("photo.bboxes.labels.tsv")));
    if (!boxes.open(QIODevice::WriteOnly) || !labels.open(QIODevice::WriteOnly))
        return 1;
    constexpr int kBoxes = 5000;
    for (int i = 0; i < kBoxes; ++i) {
        const int x = (i * 37) % 1500;
        const int y = (i * 53) % 1100;
        boxes.write(QStringLiteral("%1\t%2\t%3\t%4\r\n").arg(x).arg(y).arg(x + 60).arg(y + 40).toLatin1());
        labels.write(i % 2 ? "car\r\n" : "dog\r\n");
    }
    boxes.close();
    labels.close();
    window.browser().openImage(photo);

    rastrel::AnnotationBoxes &shown = window.annotationBoxes();
    const double loaded = bestOf(5, [&] {
        shown.refreshAnnotations();
        QCoreApplication::processEvents(); // the boxes are painted too
    });
    const double saved = bestOf(5, [&] { shown.saveAnnotations(); });
    std::printf("%zu boxes: load and paint %.1f ms, save %.1f ms\n", size_t(shown.boxes().size()), loaded, saved);
    return 0;
}
