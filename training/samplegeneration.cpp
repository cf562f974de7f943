/*
 * Builds the sample tool's command lines. A PropertyDictionary collects the cascade's properties
 * plus its two folders; sampleCommandArguments fills the tool's template from it and puts one
 * job's paths, count and seed into the $ words. sampleShares splits the sample total over the
 * positive images, and negativesListLines draws the background list with the caller's random
 * choice.
 */
#include "training/samplegeneration.h"

#include "base/cascadefolder.h"
#include "base/commandline.h"
#include "catalogue/memtable.h"
#include "catalogue/propertytable.h"

namespace rastrel {

namespace {

// %name% words are filled from the dictionary, $ words from the job; the text is split at single
// blanks afterwards.
const QString kSampleTemplate = QStringLiteral(
    "opencv_createsamples -maxxangle %maxxangle%  -maxyangle %maxyangle% -maxzangle %maxzangle% -maxidev %maxidev% "
    "-bgthresh %bgthresh% -w %w% -h %h% -img $positivefile -bg $negativefile -vec $vec -num $num -rngseed $seed");

QString quotedWord(const QString &text)
{
    return QString::fromStdString(quoteCommandWord(text.toStdString()));
}

} // namespace

// Only the first entry whose name matches, ignoring case, is changed or removed, and it keeps its
// place and its first spelling. Example: set("w", "20") then set("W", "24") leaves one entry w=24.
void PropertyDictionary::set(const QString &name, const QString &value)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (value.isEmpty())
            m_entries.removeAt(i);
        else
            m_entries[i].second = value;
        return;
    }
    if (!value.isEmpty())
        m_entries.append({name, value});
}

PropertyDictionary sampleDictionary(const MemTable &properties, const QString &cascadeFolder)
{
    PropertyDictionary dictionary;
    for (int row = 0; row < properties.rowCount(); ++row)
        dictionary.set(properties.text(row, FieldName), properties.text(row, FieldValue));
    // Set after the rows, so these two replace any row of the same name.
    dictionary.set(QStringLiteral("cascadedir"), cascadeFolder);
    dictionary.set(QStringLiteral("classifier"), CascadeFolder(cascadeFolder).classifierFolder());
    return dictionary;
}

QStringList sampleCommandArguments(const PropertyDictionary &dictionary, const SampleJob &job)
{
    QString text = kSampleTemplate;
    for (const auto &[name, value] : dictionary.entries())
        text.replace(u'%' + name + u'%', value, Qt::CaseInsensitive);
    QStringList arguments{QStringLiteral("/c")};
    for (const QString &part : text.split(u' ')) {
        // A $ word is replaced only when a whole blank-separated part equals it; paths are quoted
        // as single words, numbers need no quoting.
        if (part == u"$negativefile")
            arguments.append(quotedWord(job.negativesList));
        else if (part == u"$vec")
            arguments.append(quotedWord(job.sampleFile));
        else if (part == u"$positivefile")
            arguments.append(quotedWord(job.positiveFile));
        else if (part == u"$num")
            arguments.append(QString::number(job.sampleCount));
        else if (part == u"$seed")
            arguments.append(QString::number(job.seed));
        else
            arguments.append(part);
    }
    return arguments;
}

std::vector<int> sampleShares(int total, int images)
{
    std::vector<int> shares;
    if (images <= 0)
        return shares;
    // Example: total 10 over 3 images gives 3 each, then the first 10 % 3 = 1 image gets one more:
    // 4, 3, 3.
    shares.assign(std::size_t(images), total / images);
    for (int i = 0; i < total % images; ++i)
        ++shares[std::size_t(i)];
    return shares;
}

QStringList negativesListLines(const QStringList &paths, const QString &exeFolder, int lines,
    const std::function<int(int count)> &pick)
{
    QStringList relative;
    relative.reserve(paths.size());
    for (QString path : paths) {
        const qsizetype at = path.indexOf(exeFolder);
        if (at >= 0)
            path.remove(at, exeFolder.size());
        relative.append(path);
    }
    QStringList result;
    if (relative.isEmpty())
        return result;
    result.reserve(lines);
    // pick must return an index below its count; it is called once per line, so a path may appear
    // many times or not at all.
    for (int i = 0; i < lines; ++i)
        result.append(relative.at(pick(int(relative.size()))));
    return result;
}

} // namespace rastrel
