#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace rastrel {

class MemTable;

// Ordered name=value entries; names compare without regard to case. Setting a present name
// replaces its value in place; setting a name to empty text removes it.
class PropertyDictionary
{
public:
    void set(const QString &name, const QString &value);
    const QList<QPair<QString, QString>> &entries() const { return m_entries; }

private:
    QList<QPair<QString, QString>> m_entries;
};

// Every row of the property table in table order, so a later row wins, plus "cascadedir" (the
// cascade folder, with its trailing delimiter) and "classifier" (that folder + "classifier").
PropertyDictionary sampleDictionary(const MemTable &properties, const QString &cascadeFolder);

// What one sample command writes: the image's path, the list of backgrounds, the sample file,
// how many samples to make and the seed of their random distortions.
struct SampleJob
{
    QString positiveFile;
    QString negativesList;
    QString sampleFile;
    int sampleCount = 0;
    quint32 seed = 0;
};

// The arguments of one sample command for cmd: "/c", then the template with the dictionary's
// placeholders filled in, split at every blank, the job's paths quoted so they arrive as one
// word each whatever they hold.
QStringList sampleCommandArguments(const PropertyDictionary &dictionary, const SampleJob &job);

// Equal shares of total over images, the first images one more where it does not divide.
std::vector<int> sampleShares(int total, int images);

// The background list for the sample tool: lines paths picked by pick(count) (an index below
// count), each with the first occurrence of the program's folder removed so it is relative to
// where the tool runs.
QStringList negativesListLines(const QStringList &paths, const QString &exeFolder, int lines,
    const std::function<int(int count)> &pick);

} // namespace rastrel
