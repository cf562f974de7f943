/*
 * Runs one training of a cascade as a chain of external commands. start takes a lock file in the
 * program folder, writes the training script m.cmd from m.cmd.temp, counts the images, sets the
 * gauges, writes the image and background lists and starts the sample tool for the first positive
 * image. Each command's end reaches commandEnded, which, guided by m_step, starts the next sample,
 * or merges the samples, sets the old cascade aside and starts the script, or ends the run through
 * finish. finish keeps or restores the cascade, reports the outcome, releases the lock and emits
 * finished.
 */
#include "training/trainingrun.h"

#include "base/integertext.h"
#include "base/textfile.h"
#include "base/folderpath.h"
#include "browse/filelist.h"
#include "catalogue/propertytable.h"
#include "training/preflight.h"
#include "training/samplefiles.h"
#include "training/samplegeneration.h"

#include <QDir>
#include <QLockFile>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <limits>

namespace rastrel {

namespace {

// The negatives list for the sample tool always holds this many lines.
constexpr int kNegativesListLines = 1501;

// The placeholders filled from the cascade's folder and properties, in the order they are applied.
struct Placeholder
{
    // The placeholder as it stands in the template; it is replaced ignoring case.
    const char16_t *text;
    int fieldIndex; // 0: the cascade folder; -1: the classifier folder
};

// Applied one after another to the whole line, so a value put in by an earlier entry is searched
// by every later one. The other numbers are field indexes of the property table.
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
    {u"%featureType%", 211},
    {u"%samples%", kSamplesProperty},
    {u"%classifier%", -1},
    {u"%bgthresh%", 105},
};

// The script takes every value as one line of text; a line break inside a value would end that
// line early and hand the rest to the shell as commands.
QString scriptValue(QStringView placeholder, const QString &value)
{
    // Only the message shows the value, with its line breaks turned into blanks.
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw Error(QStringLiteral("The training script cannot be written: the value for %1 holds a line break (\"%2\").")
                        .arg(placeholder, QString(value).replace(u'\r', u' ').replace(u'\n', u' ')));
    return value;
}

QString withoutTrailingDelimiter(QString path)
{
    // At least one character stays, so "/" is kept, while "a//" becomes "a".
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
    // A missing folder is refused here rather than giving an empty list.
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("Cannot list the folder \"%1\".").arg(QDir::toNativeSeparators(folder)));
    QStringList paths;
    for (const QString &name : listJpegFiles(folder))
        paths.append(pathInFolder(folder, name));
    return paths;
}

// Only the name is lowercased, so extension must be given in lowercase, as the callers do.
QFileInfoList filesWithExtension(const QString &folder, const QString &extension)
{
    QFileInfoList found;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().toLower().endsWith(extension))
            found.append(entry);
    }
    return found;
}

void removeFile(const QString &path)
{
    QFile file(path);
    if (!file.remove())
        throw Error(QStringLiteral("Cannot delete file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void removeFilesWithExtension(const QString &folder, const QString &extension)
{
    for (const QFileInfo &entry : filesWithExtension(folder, extension))
        removeFile(entry.filePath());
}

// Moves every .xml file of the folder into target, replacing what target held; returns how many.
int moveCascadeFiles(const QString &folder, const QString &target)
{
    const QFileInfoList files = filesWithExtension(folder, QStringLiteral(".xml"));
    // With nothing to move the target is left as it is, not even created, and 0 tells the caller
    // nothing was set aside.
    if (files.isEmpty())
        return 0;
    if (!QDir().mkpath(target))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(target)));
    // QFile::rename does not overwrite an existing file, so the target's older .xml files are
    // removed first.
    removeFilesWithExtension(target, QStringLiteral(".xml"));
    for (const QFileInfo &file : files) {
        const QString moved = target + u'/' + file.fileName();
        if (!QFile::rename(file.filePath(), moved))
            throw Error(QStringLiteral("Cannot move file \"%1\" to \"%2\".")
                            .arg(QDir::toNativeSeparators(file.filePath()), QDir::toNativeSeparators(moved)));
    }
    return int(files.size());
}

// A property read as a whole number; the error names the property, also when its row is missing.
int wholeNumberProperty(const MemTable &properties, int fieldIndex)
{
    const int row = rastrel::propertyRow(properties, fieldIndex);
    if (row < 0)
        throw Error(QStringLiteral("The cascade has no property %1; it needs one with a whole number.").arg(fieldIndex));
    try {
        return toInteger(properties.text(row, FieldValue));
    } catch (const Error &error) {
        // The conversion's own message is kept, with the property's number and name added below
        // it.
        throw Error(QStringLiteral("%1\nProperty %2 \"%3\"").arg(error.message()).arg(fieldIndex).arg(properties.text(row, FieldName)));
    }
}

} // namespace

const QColor TrainingRun::kRunningColour(0xA6, 0xCA, 0xF0);
const QColor TrainingRun::kDoneColour(0x00, 0x80, 0x00);

// exeFolder is joined without a separator, as in every path of this file, so it must end in a
// delimiter.
QString trainingLockFile(const QString &exeFolder)
{
    return exeFolder + QStringLiteral("training.lock");
}

int countFilesWithExtension(const QString &folder, const QString &extension)
{
    int count = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // Only the text from the last dot counts, compared ignoring case: "a.JPG" and ".jpg"
        // count, "a.jpg.txt" and "jpg" do not.
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot >= 0 && name.mid(dot).toLower() == extension.toLower())
            ++count;
    }
    return count;
}

TrainingRun::TrainingRun(const QString &exeFolder, const QString &cascadeFolder, const MemTable &properties,
    TrainingOutput &output, QObject *parent)
    : QObject(parent)
    , m_exeFolder(exeFolder)
    , m_cascade(cascadeFolder)
    , m_properties(properties.columns())
    , m_output(output)
    , m_runner(exeFolder, [this](const QString &line) {
        m_output.outLine(line);
        // Every line of every command goes to the output; only lines seen while m_step is Training
        // feed m_trainerOutput, so the sample tool's output cannot change the outcome.
        if (m_step == Step::Training)
            m_trainerOutput.readLine(line);
    })
{
    // The run works on its own copy of the properties, rebuilt from the columns and the binary
    // form; the counts countImages writes stay in this copy.
    m_properties.loadBinaryForm(properties.binaryForm());
    connect(&m_runner, &CommandRunner::finished, this, &TrainingRun::commandEnded);
}

TrainingRun::~TrainingRun() = default;

int TrainingRun::propertyRow(int fieldIndex) const
{
    for (int row = 0; row < m_properties.rowCount(); ++row) {
        // Rows whose index cell does not hold an int64 are passed over; the first matching row
        // wins.
        const auto *number = std::get_if<std::int64_t>(&m_properties.cell(row, FieldIndex));
        if (number && *number == fieldIndex)
            return row;
    }
    return -1;
}

QString TrainingRun::property(int fieldIndex) const
{
    const int row = propertyRow(fieldIndex);
    // A missing property reads as empty text, which expandPlaceholders then puts in.
    return row >= 0 ? m_properties.text(row, FieldValue) : QString();
}

quint32 TrainingRun::randomSeed() const
{
    const QString text = property(kSeedProperty);
    // Blank text means the default seed; otherwise the number must fit quint32, 0 to 4294967295.
    if (text.trimmed().isEmpty())
        return kDefaultSeed;
    const std::optional<std::int64_t> seed = parseInteger64(text);
    if (!seed || *seed < 0 || *seed > std::numeric_limits<quint32>::max()) {
        throw Error(QStringLiteral("The random seed \"%1\" (property rngseed) is not a whole number from 0 to %2.")
                        .arg(text)
                        .arg(std::numeric_limits<quint32>::max()));
    }
    return quint32(*seed);
}

// Throws for a missing row, text that is not a whole number, or a negative value.
int TrainingRun::gaugeMaximum(int fieldIndex) const
{
    const int maximum = wholeNumberProperty(m_properties, fieldIndex);
    if (maximum < 0)
        throw Error(QStringLiteral("The gauge maximum %1 (property %2) is out of range.").arg(maximum).arg(fieldIndex));
    return maximum;
}

QString TrainingRun::expandPlaceholders(QString text) const
{
    for (const Placeholder &placeholder : kPlaceholders) {
        QString value;
        // Fields 0 and -1 are not looked up: they stand for the cascade's two folders.
        if (placeholder.fieldIndex == 0)
            value = m_cascade.path();
        else if (placeholder.fieldIndex == -1)
            value = m_cascade.classifierFolder();
        else
            value = property(placeholder.fieldIndex);
        const QString name = QString::fromUtf16(placeholder.text);
        text.replace(name, scriptValue(name, value), Qt::CaseInsensitive);
    }
    return text;
}

void TrainingRun::stop()
{
    if (m_runner.isRunning())
        m_runner.stop();
}

int TrainingRun::countImages(const QString &folder, int fieldIndex, const QString &refusal)
{
    // Counts .jpg files of any case; zero refuses the run with the caller's message. The count
    // goes into this run's property copy, when the row exists, so gaugeMaximum reads it later.
    const int count = countFilesWithExtension(folder, QStringLiteral(".jpg"));
    if (count == 0)
        throw Error(refusal);
    const QString text = QString::number(count);
    if (const int row = propertyRow(fieldIndex); row >= 0)
        m_properties.setCell(row, FieldValue, text);
    m_output.propertyCounted(fieldIndex, text);
    return count;
}

void TrainingRun::takeLock()
{
    auto lock = std::make_unique<QLockFile>(trainingLockFile(m_exeFolder));
    // A run may last for days; only a holder that no longer runs makes the lock stale.
    lock->setStaleLockTime(0);
    // tryLock(0) does not wait, so a lock held by another live process fails at once. Its holder
    // is named when the lock file can be read; otherwise a general message is thrown.
    if (!lock->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &application))
            throw Error(QStringLiteral("Another training run is going on in this program folder: %1 (process %2 on %3) "
                                       "holds %4. Wait until it ends, or stop it first.")
                            .arg(application)
                            .arg(pid)
                            .arg(host, QDir::toNativeSeparators(trainingLockFile(m_exeFolder))));
        throw Error(QStringLiteral("Cannot take the training lock %1.")
                        .arg(QDir::toNativeSeparators(trainingLockFile(m_exeFolder))));
    }
    // Held until endRun resets m_lock.
    m_lock = std::move(lock);
}

void TrainingRun::start()
{
    if (isRunning())
        return;
    // The lock comes before any file is written, so a second run in the same folder is refused
    // before it touches the first run's files.
    takeLock();
    m_output.startElapsedTimer(QDateTime::currentDateTime());
    try {
        prepare();
        prepareSamples();
        m_step = Step::Samples;
        startNextSample();
    } catch (...) {
        m_step = Step::Idle;
        endRun();
        throw;
    }
}

void TrainingRun::prepare()
{
    // The template is read first, so a missing template fails before any folder is made.
    TextFileContent script = readTextFile(m_exeFolder + QStringLiteral("m.cmd.temp"));
    for (const QString &folder : {m_cascade.classifierFolder(), m_cascade.positiveImages(), m_cascade.negativeImages()}) {
        if (!QDir().mkpath(folder))
            throw Error(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    }
    for (QString &line : script.lines)
        line = expandPlaceholders(line);

    // Counting comes before the gauges: countImages stores the counts that gaugeMaximum reads at
    // the end of this method.
    const int positives = countImages(m_cascade.positiveImages(), kPositiveCountProperty, QStringLiteral("No positive images found.\r\nYou must add positive images to run training!"));
    for (QString &line : script.lines)
        line.replace(QStringLiteral("%numPos%"), QString::number(positives), Qt::CaseInsensitive);
    const int negatives = countImages(m_cascade.negativeImages(), kNegativeCountProperty, QStringLiteral("No negative images found.\r\nYou must add negative images to run training!"));
    // The preflight sees the negative count; a refusal stops the run, warnings only go to the log.
    const PreflightFindings findings = checkBeforeTraining(m_properties, negatives);
    if (!findings.refusal.isEmpty())
        throw Error(findings.refusal);
    for (const QString &warning : findings.warnings)
        m_output.outLine(warning);
    for (QString &line : script.lines) {
        line.replace(QStringLiteral("%numNeg%"), QString::number(negatives), Qt::CaseInsensitive);
        line.replace(QStringLiteral("%numStages%"), scriptValue(u"%numStages%", property(kStageCountProperty)),
            Qt::CaseInsensitive);
    }
    // UTF-8 with its mark whatever the template's encoding: the paths in it must reach the tools as
    // the file system spells them.
    writeTextFile(m_exeFolder + QStringLiteral("m.cmd"), script.lines, TextEncoding::Utf8Bom);

    m_output.setBusy(true);
    m_output.resetGauge(GaugeId::Total, kRunningColour, gaugeMaximum(kStageCountProperty));
    m_output.resetGauge(GaugeId::Pos, kRunningColour, gaugeMaximum(kPositiveCountProperty));
    m_output.resetGauge(GaugeId::Neg, kRunningColour, gaugeMaximum(kNegativeCountProperty));
    // The sample gauge counts positive images, one sample command each.
    m_output.resetGauge(GaugeId::Sample, kRunningColour, gaugeMaximum(kPositiveCountProperty));

    writeImageList(m_cascade.negativeImages(), m_exeFolder + QStringLiteral("negatives.txt"));
    writeImageList(m_cascade.positiveImages(), m_exeFolder + QStringLiteral("positives.txt"));
}

void TrainingRun::writeImageList(const QString &folder, const QString &listFile)
{
    m_output.setStatus(QStringLiteral("Getting ") + withoutTrailingDelimiter(folder) + QStringLiteral(" files list"));
    writePathList(listFile, imagePaths(folder));
}

void TrainingRun::prepareSamples()
{
    m_output.setStatus(QStringLiteral("Creating sample vec images..."));
    const QString samplesFolder = m_exeFolder + QStringLiteral("samples");
    if (!QDir().mkpath(samplesFolder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(samplesFolder)));
    clearSampleFolder(samplesFolder);

    // This seed drives the background list and, through startNextSample, the seed of every image's
    // command, so the same seed gives the same list and the same tool seeds.
    m_seed = randomSeed();
    m_output.outLine(QStringLiteral("Random seed: %1").arg(m_seed));
    QRandomGenerator random(m_seed);
    // kNegativesListLines lines are drawn with repetition from the negative images, each by an
    // index below the image count.
    writePathList(m_exeFolder + QStringLiteral("samplesneg.txt"),
        negativesListLines(imagePaths(m_cascade.negativeImages()), m_exeFolder,
            kNegativesListLines, [&random](int count) { return int(random.bounded(count)); }));

    m_positives = imagePaths(m_cascade.positiveImages());
    const int samples = wholeNumberProperty(m_properties, kSamplesProperty);
    if (samples < 0)
        throw Error(QStringLiteral("The number of samples to generate (%1) cannot be negative.").arg(samples));
    // One share per positive image, in the order imagePaths gives them; startNextSample uses the
    // same index i for both.
    m_sampleShares = sampleShares(samples, int(m_positives.size()));
    m_nextSample = 0;
}

void TrainingRun::startNextSample()
{
    // m_nextSample then names the image after this one, which commandEnded compares with the image
    // count to choose between another sample and training.
    const int i = m_nextSample++;
    // Example: positive ".../cat.jpg" writes samples/cat.jpg.vec with seed m_seed + i, which wraps
    // past the quint32 maximum.
    const QString &positive = m_positives.at(i);
    // Each image its own seed, so that no two images get the same distortions.
    const SampleJob job{positive, m_exeFolder + QStringLiteral("samplesneg.txt"),
        m_exeFolder + QStringLiteral("samples/") + QFileInfo(positive).fileName() + QStringLiteral(".vec"),
        m_sampleShares[std::size_t(i)], m_seed + quint32(i)};
    m_output.outLine(QStringLiteral("Processing sample #") + QString::number(i));
    // The dictionary is built anew for each image from this run's property copy.
    m_runner.start(QStringLiteral("cmd"), sampleCommandArguments(sampleDictionary(m_properties, m_cascade.path()), job));
}

void TrainingRun::mergeSamples()
{
    m_output.setStatus(QStringLiteral("Merging vec files to one file..."));
    const QString samplesFolder = m_exeFolder + QStringLiteral("samples");
    // Files of a header alone are left out here, so a folder holding only empty sample files also
    // ends in the refusal below.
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

void TrainingRun::setClassifiersAside()
{
    // The working cascade stays until the run has made a new one: its files wait in previous/.
    m_output.setStatus(QStringLiteral("Clearing classifier file path..."));
    const QString classifier = m_cascade.classifierFolder();
    // Moving every .xml file out of classifier means a cascade.xml found there after the run can
    // only come from this training.
    const int moved = moveCascadeFiles(classifier, m_cascade.previousClassifierFolder());
    // Remembered so finish knows whether there is a previous cascade to put back or to mention.
    m_classifiersSetAside = moved > 0;
    if (m_classifiersSetAside)
        m_output.outLine(QStringLiteral("Log: Moved the previous cascade files (%1) to %2")
                             .arg(moved)
                             .arg(QDir::toNativeSeparators(m_cascade.previousClassifierFolder())));
}

void TrainingRun::startTraining()
{
    // All sample commands are done, so the background list is no longer needed.
    QFile::remove(m_exeFolder + QStringLiteral("samplesneg.txt"));
    // The merge comes before the cascade is set aside: a refused merge throws out of here and
    // leaves the working cascade in place.
    mergeSamples();
    setClassifiersAside();
    m_output.setStatus(QStringLiteral("Running training procedure.."));
    // Set before the script starts so its first line already feeds m_trainerOutput.
    m_step = Step::Training;
    m_runner.start(QStringLiteral("cmd"), {QStringLiteral("/c"), QStringLiteral("m.cmd")});
}

void TrainingRun::commandEnded(const CommandEnd &end)
{
    RunOutcome outcome;
    // The stage count was read for the gauges before any tool ran.
    outcome.stagesAsked = gaugeMaximum(kStageCountProperty);
    try {
        // A stop takes precedence over a failure and over any step.
        if (end.stopped) {
            outcome.kind = RunOutcome::Kind::Stopped;
        } else if (end.failure) {
            // Rethrown so the catch below turns it into a Failed outcome like every other error.
            std::rethrow_exception(end.failure);
        } else if (m_step == Step::Samples) {
            // A failed sample command is seen in the log and in the merge, as every other.
            if (m_nextSample < m_positives.size())
                startNextSample();
            else
                startTraining();
            // Between commands the run goes on without reaching finish; an error from
            // startNextSample or startTraining falls to the catch and ends the run.
            return;
        } else {
            // Whether cascade.xml exists tells the reader whether the trainer wrote a cascade.
            const bool written = QFileInfo(m_cascade.classifierFile()).isFile();
            outcome = m_trainerOutput.outcome(end.exitCode, written, outcome.stagesAsked);
        }
    } catch (const std::exception &error) {
        outcome.kind = RunOutcome::Kind::Failed;
        outcome.reason = errorText(error);
    }
    finish(outcome);
}

void TrainingRun::finish(RunOutcome outcome)
{
    // The background list is only left behind when the run ends while samples are being made.
    if (m_step == Step::Samples)
        QFile::remove(m_exeFolder + QStringLiteral("samplesneg.txt"));
    const bool trainerRan = m_step == Step::Training;
    // Reset before the cascade is handled, so an error below still leaves the run idle.
    m_step = Step::Idle;
    try {
        if (trainerRan) {
            // The file decides, not the outcome: a run stopped or ended early may still have
            // written a cascade.xml, and it is kept.
            if (QFileInfo(m_cascade.classifierFile()).isFile()) {
                adjustTrainedCascade();
                if (m_classifiersSetAside)
                    m_output.outLine(QStringLiteral("Log: The new cascade.xml replaces the previous one, which is kept in ")
                        + QDir::toNativeSeparators(m_cascade.previousClassifierFolder()));
            } else {
                restorePreviousClassifiers();
            }
        }
    } catch (const std::exception &error) {
        // An error while keeping or restoring the cascade turns any outcome into Failed.
        outcome.kind = RunOutcome::Kind::Failed;
        outcome.reason = errorText(error);
    }
    if (outcome.succeeded()) {
        for (GaugeId gauge : {GaugeId::Total, GaugeId::Pos, GaugeId::Neg, GaugeId::Sample})
            m_output.colourGauge(gauge, kDoneColour);
        m_output.setBusy(false);
        m_output.setStatus(QStringLiteral("Done training procedure."));
    }
    // For GoalReached this replaces the status just set with the outcome's sentence; a whole
    // training keeps "Done training procedure.".
    if (outcome.kind != RunOutcome::Kind::Trained) {
        // The log's last line and the status say the same.
        m_output.outLine(outcome.sentence());
        m_output.setStatus(outcome.sentence());
    }
    endRun();
    emit finished(outcome);
}

void TrainingRun::endRun()
{
    m_output.stopElapsedTimer();
    m_output.setBusy(false);
    // Releasing the lock lets the next run in this program folder start.
    m_lock.reset();
}

void TrainingRun::restorePreviousClassifiers()
{
    const QString classifier = m_cascade.classifierFolder();
    // Nothing was set aside, so whatever .xml files the run left stay in classifier.
    if (!m_classifiersSetAside) {
        m_output.outLine(QStringLiteral("Log: No cascade.xml was made; there was no previous cascade to put back."));
        return;
    }
    // What the run left besides (stage files of a run that made no cascade) makes room for it.
    removeFilesWithExtension(classifier, QStringLiteral(".xml"));
    // The move empties previous/ of its .xml files, so a later run can set a cascade aside there
    // again.
    moveCascadeFiles(m_cascade.previousClassifierFolder(), classifier);
    m_output.outLine(QStringLiteral("Log: No cascade.xml was made; the previous cascade files are back in ")
        + QDir::toNativeSeparators(classifier));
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
