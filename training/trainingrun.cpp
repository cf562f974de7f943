#include "training/trainingrun.h"

#include "base/integertext.h"
#include "base/textfile.h"
#include "base/folderpath.h"
#include "browse/filelist.h"
#include "catalogue/propertytable.h"
#include "training/samplefiles.h"
#include "training/samplegeneration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace rastrel {

namespace {

// The negatives list for the sample tool always holds this many lines.
constexpr int kNegativesListLines = 1501;

// The placeholders filled from the cascade's folder and properties, in the order they are applied.
struct Placeholder
{
    const char16_t *text;
    int fieldIndex; // 0: the cascade folder; -1: the classifier folder
};

constexpr Placeholder kPlaceholders[] = {
    {u"%cascadedir%", 0},
    {u"%w%", 113},
    {u"%h%", 114},
    {u"%bgcolor%", 104},
    {u"%maxxangle%", 109},
    {u"%maxyangle%", 110},
    {u"%maxzangle%", 111},
    {u"%maxidev%", 108},
    {u"%minHitRate%", 215},
    {u"%maxFalseAlarmRate%", 216},
    {u"%precalcValBufSize%", 206},
    {u"%precalcIdxBufSize%", 207},
    {u"%acceptanceRatioBreakValue%", 209},
    {u"%mode%", 220},
    {u"%samples%", kSamplesProperty},
    {u"%classifier%", -1},
    {u"%bgthresh%", 105},
};

QString withoutTrailingDelimiter(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Lists of paths for the tools: UTF-8, the file system's encoding, CR LF after every line.
void writePathList(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    replaceFile(path, bytes);
}

QStringList imagePaths(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("Cannot list the folder \"%1\".").arg(QDir::toNativeSeparators(folder)));
    QStringList paths;
    for (const QString &name : listJpegFiles(folder))
        paths.append(pathInFolder(folder, name));
    return paths;
}

void removeFilesWithExtension(const QString &folder, const QString &extension)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (!entry.fileName().toLower().endsWith(extension))
            continue;
        QFile file(entry.filePath());
        if (!file.remove())
            throw Error(QStringLiteral("Cannot delete file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(entry.filePath()), file.errorString()));
    }
}

} // namespace

const QColor TrainingRun::kRunningColour(0xA6, 0xCA, 0xF0);
const QColor TrainingRun::kDoneColour(0x00, 0x80, 0x00);

TrainingStopped::TrainingStopped()
    : Error(QStringLiteral("Training stopped by the user."))
{
}

int countFilesWithExtension(const QString &folder, const QString &extension)
{
    int count = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot >= 0 && name.mid(dot).toLower() == extension.toLower())
            ++count;
    }
    return count;
}

TrainingRun::TrainingRun(
    const QString &exeFolder, const QString &cascadeFolder, const MemTable &properties, TrainingOutput &output)
    : m_exeFolder(exeFolder)
    , m_cascade(cascadeFolder)
    , m_properties(properties.columns())
    , m_output(output)
    , m_runner(exeFolder, [this](const QString &line) { m_output.outLine(line); })
{
    m_properties.loadBinaryForm(properties.binaryForm());
}

int TrainingRun::propertyRow(int fieldIndex) const
{
    for (int row = 0; row < m_properties.rowCount(); ++row) {
        const auto *number = std::get_if<std::int64_t>(&m_properties.cell(row, FieldIndex));
        if (number && *number == fieldIndex)
            return row;
    }
    return -1;
}

QString TrainingRun::property(int fieldIndex) const
{
    const int row = propertyRow(fieldIndex);
    return row >= 0 ? m_properties.text(row, FieldValue) : QString();
}

int TrainingRun::gaugeMaximum(int fieldIndex) const
{
    const int maximum = toInteger(property(fieldIndex));
    if (maximum < 0)
        throw Error(QStringLiteral("The gauge maximum %1 (property %2) is out of range.").arg(maximum).arg(fieldIndex));
    return maximum;
}

QString TrainingRun::expandPlaceholders(QString text) const
{
    for (const Placeholder &placeholder : kPlaceholders) {
        QString value;
        if (placeholder.fieldIndex == 0)
            value = m_cascade.path();
        else if (placeholder.fieldIndex == -1)
            value = m_cascade.classifierFolder();
        else
            value = property(placeholder.fieldIndex);
        text.replace(QString::fromUtf16(placeholder.text), value, Qt::CaseInsensitive);
    }
    return text;
}

void TrainingRun::throwIfStopped() const
{
    if (m_stopRequested || m_runner.wasStopped())
        throw TrainingStopped();
}

void TrainingRun::stop()
{
    m_stopRequested = true;
    m_runner.stop();
}

int TrainingRun::countImages(const QString &folder, int fieldIndex, const QString &refusal)
{
    const int count = countFilesWithExtension(folder, QStringLiteral(".jpg"));
    if (count == 0)
        throw Error(refusal);
    const QString text = QString::number(count);
    if (const int row = propertyRow(fieldIndex); row >= 0)
        m_properties.setCell(row, FieldValue, text);
    m_output.propertyCounted(fieldIndex, text);
    return count;
}

void TrainingRun::run()
{
    m_output.startElapsedTimer(QDateTime::currentDateTime());
    struct EndOfRun
    {
        TrainingOutput &output;
        ~EndOfRun()
        {
            output.stopElapsedTimer();
            output.setBusy(false);
        }
    } endOfRun{m_output};

    TextFileContent script = readTextFile(m_exeFolder + QStringLiteral("m.cmd.temp"));
    for (const QString &folder : {m_cascade.classifierFolder(), m_cascade.positiveImages(), m_cascade.negativeImages()}) {
        if (!QDir().mkpath(folder))
            throw Error(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    }
    for (QString &line : script.lines)
        line = expandPlaceholders(line);

    const int positives = countImages(m_cascade.positiveImages(), kPositiveCountProperty, QStringLiteral("No positive images found.\r\nYou must add positive images to run training!"));
    for (QString &line : script.lines)
        line.replace(QStringLiteral("%numPos%"), QString::number(positives), Qt::CaseInsensitive);
    const int negatives = countImages(m_cascade.negativeImages(), kNegativeCountProperty, QStringLiteral("No negative images found.\r\nYou must add negative images to run training!"));
    for (QString &line : script.lines) {
        line.replace(QStringLiteral("%numNeg%"), QString::number(negatives), Qt::CaseInsensitive);
        line.replace(QStringLiteral("%numStages%"), property(kStageCountProperty), Qt::CaseInsensitive);
    }
    writeTextFile(m_exeFolder + QStringLiteral("m.cmd"), script.lines, script.encoding);

    runPipeline();
}

void TrainingRun::runPipeline()
{
    m_output.setBusy(true);
    m_output.resetGauge(GaugeId::Total, kRunningColour, gaugeMaximum(kStageCountProperty));
    m_output.resetGauge(GaugeId::Pos, kRunningColour, gaugeMaximum(kPositiveCountProperty));
    m_output.resetGauge(GaugeId::Neg, kRunningColour, gaugeMaximum(kNegativeCountProperty));
    m_output.resetGauge(GaugeId::Sample, kRunningColour, gaugeMaximum(kPositiveCountProperty));

    writeImageList(m_cascade.negativeImages(), m_exeFolder + QStringLiteral("negatives.txt"));
    writeImageList(m_cascade.positiveImages(), m_exeFolder + QStringLiteral("positives.txt"));
    throwIfStopped();
    createSamples();
    mergeSamples();
    throwIfStopped();

    clearClassifierFolder();
    m_output.setStatus(QStringLiteral("Running training procedure.."));
    m_runner.run(QStringLiteral("cmd"), {QStringLiteral("/c"), QStringLiteral("m.cmd")});
    throwIfStopped();

    for (GaugeId gauge : {GaugeId::Total, GaugeId::Pos, GaugeId::Neg, GaugeId::Sample})
        m_output.resetGauge(gauge, kDoneColour, -1);
    adjustTrainedCascade();
    m_output.setBusy(false);
    m_output.setStatus(QStringLiteral("Done training procedure."));
}

void TrainingRun::writeImageList(const QString &folder, const QString &listFile)
{
    m_output.setStatus(QStringLiteral("Getting ") + withoutTrailingDelimiter(folder) + QStringLiteral(" files list"));
    writePathList(listFile, imagePaths(folder));
}

void TrainingRun::createSamples()
{
    m_output.setStatus(QStringLiteral("Creating sample vec images..."));
    const PropertyDictionary dictionary = sampleDictionary(m_properties, m_cascade.path());
    const QString samplesFolder = m_exeFolder + QStringLiteral("samples");
    if (!QDir().mkpath(samplesFolder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(samplesFolder)));
    removeFilesWithExtension(samplesFolder, QStringLiteral(".vec"));

    const QString negativesList = m_exeFolder + QStringLiteral("samplesneg.txt");
    writePathList(negativesList,
        negativesListLines(imagePaths(m_cascade.negativeImages()), m_exeFolder,
            kNegativesListLines, [](int count) { return int(QRandomGenerator::global()->bounded(count)); }));
    struct RemoveList
    {
        const QString &path;
        ~RemoveList() { QFile::remove(path); }
    } removeList{negativesList};

    const QStringList positives = imagePaths(m_cascade.positiveImages());
    const int samples = toInteger(property(kSamplesProperty));
    if (samples < 0)
        throw Error(QStringLiteral("The number of samples to generate (%1) cannot be negative.").arg(samples));
    const std::vector<int> shares = sampleShares(samples, int(positives.size()));
    for (int i = 0; i < positives.size(); ++i) {
        const QString &positive = positives.at(i);
        const SampleJob job{positive, negativesList,
            samplesFolder + u'/' + QFileInfo(positive).fileName() + QStringLiteral(".vec"), shares[std::size_t(i)]};
        m_output.outLine(QStringLiteral("Processing sample #") + QString::number(i));
        m_runner.run(QStringLiteral("cmd"), sampleCommandArguments(dictionary, job));
        throwIfStopped();
    }
}

void TrainingRun::mergeSamples()
{
    m_output.setStatus(QStringLiteral("Merging vec files to one file..."));
    const QString samplesFolder = m_exeFolder + QStringLiteral("samples");
    const QStringList files = mergeableSampleFiles(samplesFolder);
    try {
        if (files.isEmpty())
            throw Error(QStringLiteral("Error: Vec files to be mereged could not be found from directory: ") + samplesFolder);
        const SampleMergeResult merged = mergeSampleFiles(
            files, m_exeFolder + QStringLiteral("samples.vec"), m_exeFolder + QStringLiteral("samples.header"));
        m_output.outLine(QStringLiteral("Log: Merged %1 samples of vector size %2 from %3 files into samples.vec")
                             .arg(merged.sampleCount)
                             .arg(merged.vectorSize)
                             .arg(merged.fileCount));
    } catch (const Error &refusal) {
        // The log keeps the reason; the run ends rather than train on an older samples.vec.
        m_output.outLine(refusal.message());
        throw;
    }
}

void TrainingRun::clearClassifierFolder()
{
    m_output.setStatus(QStringLiteral("Clearing classifier file path..."));
    removeFilesWithExtension(m_cascade.classifierFolder(), QStringLiteral(".xml"));
}

void TrainingRun::adjustTrainedCascade()
{
    const QString path = m_cascade.classifierFile();
    TextFileContent cascade = readTextFile(path);
    for (QString &line : cascade.lines)
        line.replace(QStringLiteral("<cascade>"), QStringLiteral("<cascade type_id=\"opencv-haar-classifier\">"));
    writeTextFile(path, cascade.lines, cascade.encoding);
}

} // namespace rastrel
