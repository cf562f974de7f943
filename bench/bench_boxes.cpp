// 5,000 labelled boxes on one photo: loading and saving them, and what each frame costs: painting
// the picture with every box, and finding the box under the pointer. The frame figures are set
// against one widget per box, the way of drawing boxes the canvas replaced, measured in the same run.

#include "benchtiming.h"
#include "annotate/ui/annotationboxes.h"
#include "app/ui/mainwindow.h"
#include "base/ui/messageboxes.h"
#include "base/ui/rectangleshape.h"
#include "browse/ui/imagebrowser.h"
#include "detect/ui/detectionview.h"
#include "picture/ui/picturecanvas.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kBoxes = 5000;
constexpr int kProbes = 1000;

QRect boxBounds(int i)
{
    return QRect((i * 37) % 1500, (i * 53) % 1100, 60, 40);
}

QPoint probe(int i)
{
    return QPoint((i * 7) % 1600, (i * 11) % 1200);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir exe;
    rastrel::MessageBoxes messages;
    rastrel::MainWindow window(exe.path(), messages);
    window.resize(1200, 900);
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
    for (int i = 0; i < kBoxes; ++i) {
        const QRect r = boxBounds(i);
        boxes.write(QStringLiteral("%1\t%2\t%3\t%4\r\n").arg(r.left()).arg(r.top()).arg(r.right() + 1).arg(r.bottom() + 1).toLatin1());
        labels.write(i % 2 ? "car\r\n" : "dog\r\n");
    }
    boxes.close();
    labels.close();
    // The picture arrives from the detection worker.
    QEventLoop decoded;
    QObject::connect(&window.detection(), &rastrel::DetectionView::detectionFinished, &decoded, &QEventLoop::quit);
    window.browser().openImage(photo);
    if (window.detection().isDetecting())
        decoded.exec();

    rastrel::AnnotationBoxes &shown = window.annotationBoxes();
    rastrel::PictureCanvas &canvas = window.canvas();
    const double loaded = bestOf(5, [&] {
        shown.refreshAnnotations();
        canvas.repaint();
    });
    const double saved = bestOf(5, [&] { shown.saveAnnotations(); });
    std::printf("%zu boxes: load and paint %.1f ms, save %.1f ms\n", size_t(shown.boxes().size()), loaded, saved);

    // The canvas, fitted and at 1:1.
    int hits = 0;
    const double probed = bestOf(5, [&] {
        for (int i = 0; i < kProbes; ++i)
            hits += shown.boxAt(QPointF(probe(i))) >= 0;
    }) / kProbes;
    const double fittedPaint = bestOf(20, [&] { canvas.grab(); });
    canvas.showActualSize();
    const double actualPaint = bestOf(20, [&] { canvas.grab(); });

    // One widget per box over the picture, in a view of the canvas's size at 1:1.
    QWidget area;
    area.resize(1600, 1200);
    QLabel picture(&area);
    picture.setPixmap(QPixmap::fromImage(image));
    picture.setGeometry(0, 0, 1600, 1200);
    for (int i = 0; i < kBoxes; ++i) {
        auto *box = new rastrel::RectangleShape(&area);
        box->setPen(i % 2 ? Qt::red : Qt::blue, Qt::SolidLine, 3);
        box->setGeometry(boxBounds(i));
    }
    area.show();
    int widgetHits = 0;
    const double widgetProbed = bestOf(5, [&] {
        for (int i = 0; i < kProbes; ++i)
            widgetHits += area.childAt(probe(i)) != &picture && area.childAt(probe(i)) != nullptr;
    }) / kProbes;
    area.resize(canvas.size());
    const double widgetPaint = bestOf(20, [&] { area.grab(); });

    std::printf("view %dx%d; canvas paint per frame: fitted %.2f ms, 1:1 %.2f ms; one widget per box: %.2f ms "
                "(%.2fx the canvas at 1:1)\n",
        canvas.width(), canvas.height(), fittedPaint, actualPaint, widgetPaint, widgetPaint / actualPaint);
    std::printf("hit test per pointer move: canvas %.4f ms (%d hits), one widget per box %.4f ms (%d hits, %.2fx)\n",
        probed, hits / 5, widgetProbed, widgetHits / 5, widgetProbed / probed);
    return 0;
}
