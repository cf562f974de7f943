#pragma once

#include "base/cascadefolder.h"
#include "base/error.h"
#include "catalogue/memtable.h"
#include "training/commandrunner.h"
#include "training/progress.h"
#include "training/runoutcome.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;

namespace rastrel {

// What a training run reports to whoever shows it: the window or the command line.
class TrainingOutput
{
public:
    virtual ~TrainingOutput() = default;

    // A log line: the run's own lines and every line the tools print. Reads the progress it names;
    // an unreadable progress value raises its error, which ends the run.
    virtual void outLine(const QString &line) = 0;
    virtual void setStatus(const QString &text) = 0;
    // A maximum of -1 keeps the gauge's maximum.
    virtual void resetGauge(GaugeId gauge, const QColor &colour, int maximum) = 0;
    // The gauge keeps its value and maximum and takes the colour.
    virtual void colourGauge(GaugeId gauge, const QColor &colour) = 0;
    // The pipeline steps run between setBusy(true) and setBusy(false).
    virtual void setBusy(bool busy) = 0;
    // The elapsed-time display runs from the start of the run to its end, however it ends.
    virtual void startElapsedTimer(const QDateTime &started) = 0;
    virtual void stopElapsedTimer() = 0;
    // The run counted the images and stored the count as a property of the cascade.
    virtual void propertyCounted(int fieldIndex, const QString &value) = 0;
};

// The file beside the program that one training run at a time holds.
QString trainingLockFile(const QString &exeFolder);

// One training of a cascade from its image folders: the training script filled in from the
// template beside the program, the image lists, one sample command per positive image, the merged
// samples, the training script, and the adjusted cascade file. The run works on the property table
// it was given, so selecting another cascade meanwhile does not change what it trains.
//
// The run is a chain of steps driven by the tools' QProcess signals: start() prepares and starts
// the first tool and returns; each tool's end starts the next step; finished() reports the end.
// The files a run shares in the program folder (m.cmd, the lists, samples/, samples.vec) belong to
// one run at a time: a lock file beside the program, held from start to end, refuses a second run
// from this or another process.
class TrainingRun : public QObject
{
    Q_OBJECT

public:
    // exeFolder and cascadeFolder end with a path delimiter.
    TrainingRun(const QString &exeFolder, const QString &cascadeFolder, const MemTable &properties,
        TrainingOutput &output, QObject *parent = nullptr);
    ~TrainingRun() override;

    // Takes the lock, writes the script and the lists and starts the first sample command. A
    // refusal (another run holds the lock, no positive or no negative image) or an error before any
    // tool ran raises an Error with the user's text; nothing runs then and no finished() follows.
    void start();
    // Ends the running tool and its children, and the run with them; finished() follows.
    void stop();
    bool isRunning() const { return m_step != Step::Idle; }

    static const QColor kRunningColour;
    static const QColor kDoneColour;

signals:
    void finished(const rastrel::RunOutcome &outcome);

private:
    enum class Step { Idle, Samples, Training };

    // The row of the property with that number, or -1; its value, empty when there is none.
    int propertyRow(int fieldIndex) const;
    QString property(int fieldIndex) const;
    int gaugeMaximum(int fieldIndex) const;
    // The rngseed property: the seed of the background list and of the sample tool; kDefaultSeed
    // when it is empty (catalogues from before the property), an Error when it is not a number.
    quint32 randomSeed() const;
    static constexpr quint32 kDefaultSeed = 1;
    // The first placeholders of the script, those filled from the properties.
    QString expandPlaceholders(QString text) const;
    // Counts the folder's .jpg images and stores the count as the property; refuses when there is none.
    int countImages(const QString &folder, int fieldIndex, const QString &refusal);
    void takeLock();
    void prepare();
    void writeImageList(const QString &folder, const QString &listFile);
    void prepareSamples();
    void startNextSample();
    void mergeSamples();
    void setClassifiersAside();
    void startTraining();
    void commandEnded(const CommandEnd &end);
    // Puts the set-aside cascade back when the run made none, adjusts the one it made, and ends.
    void finish(RunOutcome outcome);
    void endRun();
    void restorePreviousClassifiers();
    void adjustTrainedCascade();

    QString m_exeFolder;
    CascadeFolder m_cascade;
    MemTable m_properties;
    TrainingOutput &m_output;
    CommandRunner m_runner;
    std::unique_ptr<QLockFile> m_lock;
    Step m_step = Step::Idle;
    // The sample commands: each positive image with its share of the samples.
    QStringList m_positives;
    std::vector<int> m_sampleShares;
    quint32 m_seed = kDefaultSeed; // this run's, from randomSeed()
    int m_nextSample = 0;
    bool m_classifiersSetAside = false;
    TrainerOutputReader m_trainerOutput;
};

// Files directly in the folder whose extension, lowercased, is extension (given with its dot);
// 0 when the folder does not exist.
int countFilesWithExtension(const QString &folder, const QString &extension);

} // namespace rastrel
