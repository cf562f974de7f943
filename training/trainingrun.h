#pragma once

#include "base/cascadefolder.h"
#include "base/error.h"
#include "catalogue/memtable.h"
#include "training/commandrunner.h"
#include "training/progress.h"

#include <QColor>
#include <QDateTime>
#include <QString>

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
    // The pipeline steps run between setBusy(true) and setBusy(false).
    virtual void setBusy(bool busy) = 0;
    // The elapsed-time display runs from the start of the run to its end, however it ends.
    virtual void startElapsedTimer(const QDateTime &started) = 0;
    virtual void stopElapsedTimer() = 0;
    // The run counted the images and stored the count as a property of the cascade.
    virtual void propertyCounted(int fieldIndex, const QString &value) = 0;
};

// Raised when the user stopped the run.
class TrainingStopped : public Error
{
public:
    TrainingStopped();
};

// One training of a cascade from its image folders: the training script filled in from the
// template beside the program, the image lists, one sample command per positive image, the merged
// samples, the training script, and the adjusted cascade file. The run works on the property table
// it was given, so selecting another cascade meanwhile does not change what it trains.
class TrainingRun
{
public:
    // exeFolder and cascadeFolder end with a path delimiter.
    TrainingRun(const QString &exeFolder, const QString &cascadeFolder, const MemTable &properties,
        TrainingOutput &output);

    // The whole run. A refusal (no positive or no negative image) or a failure raises an Error
    // with the user's text; a stop raises TrainingStopped.
    void run();
    // Ends the running tool and its children, and the run with them.
    void stop();

    static const QColor kRunningColour;
    static const QColor kDoneColour;

private:
    // The row of the property with that number, or -1; its value, empty when there is none.
    int propertyRow(int fieldIndex) const;
    QString property(int fieldIndex) const;
    int gaugeMaximum(int fieldIndex) const;
    // The first placeholders of the script, those filled from the properties.
    QString expandPlaceholders(QString text) const;
    // Counts the folder's .jpg images and stores the count as the property; refuses when there is none.
    int countImages(const QString &folder, int fieldIndex, const QString &refusal);
    void runPipeline();
    void writeImageList(const QString &folder, const QString &listFile);
    void createSamples();
    void mergeSamples();
    void clearClassifierFolder();
    void adjustTrainedCascade();
    void throwIfStopped() const;

    QString m_exeFolder;
    CascadeFolder m_cascade;
    MemTable m_properties;
    TrainingOutput &m_output;
    CommandRunner m_runner;
    bool m_stopRequested = false;
};

// Files directly in the folder whose extension, lowercased, is extension (given with its dot);
// 0 when the folder does not exist.
int countFilesWithExtension(const QString &folder, const QString &extension);

} // namespace rastrel
