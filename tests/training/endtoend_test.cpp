// A whole training with the real tools: rastrel-cli train runs cmd, the sample generator and the
// trainer through the default script, and rastrel-cli detect then finds the object with the new
// cascade.

#include "base/cascadefolder.h"
#include "catalogue/cascadestore.h"
#include "support/cataloguefiles.h"
#include "support/clirun.h"
#include "training/trainingfolder.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rastrel {
namespace {

using namespace training_folder;

// OpenCV's sample images supply the object, the negative photos and the scene.
const QString kData = QStringLiteral("/usr/share/doc/opencv-doc/examples/data/");
// The object is scaled to 64 by 64, so this box is exactly where it is pasted in the scene.
const QRect kObjectInScene(120, 90, 64, 64);

QImage object()
{
    // The logo is drawn onto a white canvas so that any transparent areas become white before the
    // image is saved as JPEG, which keeps no alpha.
    QImage logo(kData + QStringLiteral("opencv-logo.png"));
    QImage flat(logo.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, logo);
    // The aspect ratio is ignored so the object exactly fills the 64 by 64 box used for the
    // overlap check.
    return flat.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

using CliResult = testdata::CliRun;

// A whole training takes minutes.
CliResult runCli(const QString &exe, const QStringList &arguments)
{
    return testdata::runCli(exe + QStringLiteral("rastrel-cli"), arguments, exe, 300);
}

// Runs with each value of the featureType property (211); empty leaves the trainer's default.
class EndToEndTraining : public testing::TestWithParam<const char *>
{
};

TEST_P(EndToEndTraining, TheTrainedCascadeFindsTheObject)
{
    QTemporaryDir dir;
    const QString exe = dir.path() + u'/';
    // Every tool the script calls is copied next to rastrel-cli in the temporary folder, which
    // serves as the program directory for all runs.
    for (const char *program : {"cmd", "m.cmd.temp", "opencv_createsamples", "opencv_traincascade", "rastrel-cli"})
        copyProgram(QStringLiteral(RASTREL_BIN_DIR "/") + QLatin1String(program), exe + QLatin1String(program));

    // The catalogue: one cascade, small and quick to train.
    writeCatalogue(exe, {{QStringLiteral("logo"), QStringLiteral("True"), QStringLiteral("clGreen"), QString()}});
    const QString folder = CascadeFolder(exe, QStringLiteral("logo")).path();
    MemTable properties(propertyTableColumns());
    // The property table is loaded first and then changed only in the listed entries, so every
    // other property keeps the value it had in the file.
    properties.loadFromTextFile(CascadeFolder(folder).propertyFile());
    for (const auto &[number, value] : std::initializer_list<std::pair<int, const char *>>{
             {113, "16"}, {114, "16"}, {212, "16"}, {213, "16"}, {116, "400"}, {205, "10"}, {220, "BASIC"}})
        setProperty(properties, number, QString::fromLatin1(value));
    const QString featureType = QString::fromLatin1(GetParam());
    // Setting the value even when it is empty lets the empty case leave the choice to the trainer.
    setProperty(properties, 211, featureType);
    properties.saveToTextFile(CascadeFolder(folder).propertyFile());
    QDir().mkpath(CascadeFolder(folder).positiveImages());
    QDir().mkpath(CascadeFolder(folder).negativeImages());

    // Positives: the object; negatives: photos without it. One photo is kept back for the scene.
    const QImage item = object();
    // Two copies of the same object image are saved as the positive images.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(item.save(CascadeFolder(folder).positiveImages() + QStringLiteral("/logo%1.jpg").arg(i), "JPEG", 95));
    // The photo used for the scene later is left out of this list, so the cascade never sees it as
    // a negative.
    const QStringList photos{"baboon", "building", "fruits", "home", "aero1", "aero3", "board", "blox", "orange",
        "apple", "butterfly", "starry_night", "stuff", "squirrel_cls", "leuvenA", "left01", "right01", "pca_test1"};
    for (const QString &name : photos)
        ASSERT_TRUE(QFile::copy(kData + name + QStringLiteral(".jpg"), CascadeFolder(folder).negativeImages() + u'/' + name + QStringLiteral(".jpg")));

    const CliResult trained = runCli(exe, {QStringLiteral("train"), QStringLiteral("logo")});
    // On failure, only the last 3000 characters of output are printed, because a training log is
    // long.
    ASSERT_EQ(trained.exitCode, 0) << trained.out.right(3000).toStdString() << trained.err.toStdString();
    ASSERT_TRUE(QFile::exists(CascadeFolder(folder).classifierFile()));
    EXPECT_TRUE(trained.out.contains(QStringLiteral("Random seed: 1\n"))) << trained.out.left(3000).toStdString();

    // The same seed and images give the same cascade, byte for byte.
    QFile first(CascadeFolder(folder).classifierFile());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray firstCascade = first.readAll();
    first.close();
    // A second training with the same seed and images must rewrite the classifier file byte for
    // byte.
    const CliResult again = runCli(exe, {QStringLiteral("train"), QStringLiteral("logo")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    QFile second(CascadeFolder(folder).classifierFile());
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), firstCascade);

    // The scene: a held-out photo with the object pasted in.
    QImage scene(kData + QStringLiteral("messi5.jpg"));
    // The image is converted to RGB32 so that QPainter can draw on it, whatever format the JPEG
    // loaded in.
    scene = scene.convertToFormat(QImage::Format_RGB32);
    QPainter(&scene).drawImage(kObjectInScene.topLeft(), item);
    const QString scenePath = exe + QStringLiteral("scene.jpg");
    ASSERT_TRUE(scene.save(scenePath, "JPEG", 95));

    const CliResult detected = runCli(exe, {QStringLiteral("detect"), QStringLiteral("--cascade"), QStringLiteral("logo"), scenePath});
    ASSERT_EQ(detected.exitCode, 0) << detected.err.toStdString();
    bool found = false;
    for (const QString &line : detected.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        // Each detection line has six tab-separated fields; fields 2 to 5 are taken as x, y, width
        // and height.
        ASSERT_EQ(fields.size(), 6) << line.toStdString();
        const QRect box(fields[2].toInt(), fields[3].toInt(), fields[4].toInt(), fields[5].toInt());
        const QRect overlap = box & kObjectInScene;
        // A detection counts when it covers more than half the object. The object area is 64 × 64
        // = 4096, so the overlap must exceed 2048; a 48 by 48 overlap gives 2304 × 2 = 4608 >
        // 4096.
        if (overlap.width() * overlap.height() * 2 > kObjectInScene.width() * kObjectInScene.height())
            found = true;
    }
    EXPECT_TRUE(found) << detected.out.toStdString();
    // With the property left empty, the trainer log must report HAAR as the feature type.
    const QString shown = featureType.isEmpty() ? QStringLiteral("HAAR") : featureType;
    EXPECT_TRUE(trained.out.contains(QStringLiteral("featureType: ") + shown)) << trained.out.left(3000).toStdString();
}

// Runs once with the trainer's default feature type and once with LBP.
INSTANTIATE_TEST_SUITE_P(Features, EndToEndTraining, testing::Values("", "LBP"));

} // namespace
} // namespace rastrel
