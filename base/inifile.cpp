/*
 * Keeps an INI file as a vector of sections with case-folded hash indexes beside it, so lookups
 * are hashed while text writes sections and keys in the order they first appeared. reloadIfChanged
 * and save record the file's modification time, and parse runs again only when the stamp differs
 * or nothing was read yet. parse rebuilds all state and counts the lines it drops. setValue and
 * setList edit in place and keep each index pointing at the right positions. Lists are a Count key
 * plus ItemN keys, whose accepted spelling itemNumber fixes.
 */
#include "base/inifile.h"

#include "base/error.h"
#include "base/integertext.h"
#include "base/textfile.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace rastrel {
namespace {

QStringList decodeLines(const QByteArray &bytes)
{
    // With a byte-order mark, or with bytes that do not decode as UTF-8, decodeText decides the
    // encoding; otherwise the UTF-8 reading is used as it is.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!marked) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes);
        if (!utf8.hasError())
            return splitLines(text);
    }
    return decodeText(bytes).lines;
}

QDateTime fileStamp(const QString &path)
{
    const QFileInfo file(path);
    // A missing file gives an invalid stamp, which reloadIfChanged reads as an empty file.
    return file.exists() ? file.lastModified() : QDateTime();
}

QString folded(QStringView name)
{
    return name.toString().toCaseFolded();
}

// The N of an "ItemN" key written by setList: decimal digits without a leading zero.
std::optional<qint64> itemNumber(QStringView key)
{
    constexpr QStringView prefix = u"Item";
    if (!key.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView digits = key.mid(prefix.size());
    // At most ten digits keeps the number within qint64, and refusing a leading zero gives each N
    // one spelling, so "Item01" is no list key and setList never erases it.
    if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == u'0'))
        return std::nullopt;
    qint64 number = 0;
    for (const QChar digit : digits) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        number = number * 10 + (digit.unicode() - u'0');
    }
    return number;
}

QString itemKey(qsizetype number)
{
    return QStringLiteral("Item") + QString::number(number);
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

bool IniFile::reloadIfChanged()
{
    const QDateTime stamp = fileStamp(m_path);
    // A file removed after a reading has an invalid stamp, which differs from the stored one, so
    // it reloads as empty.
    if (m_everRead && stamp == m_readStamp)
        return false;
    parse(stamp.isValid() ? readWholeFile(m_path) : QByteArray());
    m_readStamp = stamp;
    m_everRead = true;
    return true;
}

void IniFile::save()
{
    replaceFile(m_path, text());
    // Taking the stamp after writing keeps the next reloadIfChanged from reading this program's
    // own write again.
    m_readStamp = fileStamp(m_path);
    m_everRead = true;
}

QByteArray IniFile::text() const
{
    QString text;
    for (const Section &section : m_sections) {
        text += u'[' + section.name + QStringLiteral("]\r\n");
        for (const Entry &entry : section.entries)
            text += entry.key + u'=' + entry.value + QStringLiteral("\r\n");
        // An empty section still writes its header, so it survives a save and parse.
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

void IniFile::parse(const QByteArray &bytes)
{
    m_sections.clear();
    m_sectionAt.clear();
    m_skippedLineCount = 0;
    m_firstSkippedLine = 0;
    Section *current = nullptr;
    int number = 0;
    for (const QString &line : decodeLines(bytes)) {
        ++number;
        const QStringView trimmed = QStringView(line).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        // A header creates or reopens the section by case-folded name, so later headers with the
        // same name add to the first section.
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            current = &sectionNamed(trimmed.mid(1, trimmed.size() - 2).toString());
            continue;
        }
        // The first '=' splits the line. The key is trimmed but the value keeps its surrounding
        // blanks, so "a = b " stores " b ".
        const qsizetype equals = line.indexOf(u'=');
        const QString key = equals < 0 ? QString() : line.left(equals).trimmed();
        const QString foldedKey = folded(key);
        // A line without '=' gives an empty key. Such a line, a key before any section, or a
        // repeated key is dropped and only counted, so the first value of a key wins.
        if (!current || key.isEmpty() || current->entryAt.contains(foldedKey)) {
            noteSkippedLine(number);
            continue;
        }
        current->entryAt.insert(foldedKey, qsizetype(current->entries.size()));
        current->entries.push_back({key, line.mid(equals + 1)});
    }
}

void IniFile::noteSkippedLine(int number)
{
    if (m_skippedLineCount++ == 0)
        m_firstSkippedLine = number;
}

const IniFile::Section *IniFile::findSection(QStringView name) const
{
    const auto at = m_sectionAt.constFind(folded(name));
    return at == m_sectionAt.cend() ? nullptr : &m_sections[std::size_t(*at)];
}

IniFile::Section &IniFile::sectionNamed(const QString &name)
{
    const QString key = folded(name);
    const auto at = m_sectionAt.constFind(key);
    if (at != m_sectionAt.cend())
        return m_sections[std::size_t(*at)];
    m_sectionAt.insert(key, qsizetype(m_sections.size()));
    // The first spelling of a name is the one kept and written back.
    m_sections.push_back({name, {}, {}});
    return m_sections.back();
}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const
{
    const Section *found = findSection(section);
    if (!found)
        return std::nullopt;
    const auto at = found->entryAt.constFind(folded(key));
    if (at == found->entryAt.cend())
        return std::nullopt;
    return found->entries[std::size_t(*at)].value;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // A line break would end the value early and let the rest read as lines of their own.
    if (value.contains(u'\r') || value.contains(u'\n'))
        throw Error(QStringLiteral("The setting %1 cannot hold a line break").arg(key));
    Section &target = sectionNamed(section);
    const QString foldedKey = folded(key);
    const auto at = target.entryAt.constFind(foldedKey);
    if (at != target.entryAt.cend()) {
        // An existing key keeps its position and its original spelling; only the value changes.
        target.entries[std::size_t(*at)].value = value;
        return;
    }
    target.entryAt.insert(foldedKey, qsizetype(target.entries.size()));
    target.entries.push_back({key, value});
}

std::optional<IniList> IniFile::list(QStringView section) const
{
    const std::optional<QString> countText = value(section, u"Count");
    if (!countText)
        return std::nullopt;
    const std::int32_t count = toInteger(*countText);
    if (count < 0)
        throw Error(QStringLiteral("'%1' is not a valid number of entries").arg(*countText));
    // Walks the keys the section holds rather than counting up to Count, which the file may overstate.
    std::vector<std::pair<qint64, QString>> items;
    // value found Count, so the section exists and findSection returns it here.
    for (const Entry &entry : findSection(section)->entries) {
        const std::optional<qint64> number = itemNumber(entry.key);
        if (number && *number < count)
            items.emplace_back(*number, entry.value);
    }
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    IniList result;
    for (auto &item : items)
        result.entries.append(std::move(item.second));
    // Example: Count=3 with Item0 and Item2 gives two entries and missing 1, and an Item5 in the
    // section is ignored.
    result.missing = count - result.entries.size();
    return result;
}

void IniFile::setList(const QString &section, const QStringList &entries)
{
    setValue(section, QStringLiteral("Count"), QString::number(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        setValue(section, itemKey(i), entries[i]);
    Section &target = sectionNamed(section);
    // Example: a list that held five items, rewritten with three, loses Item3 and Item4.
    std::erase_if(target.entries, [&](const Entry &entry) {
        const std::optional<qint64> number = itemNumber(entry.key);
        return number && *number >= entries.size();
    });
    // Erasing shifted later entries, so every index is rebuilt to match the new positions.
    target.entryAt.clear();
    for (qsizetype i = 0; i < qsizetype(target.entries.size()); ++i)
        target.entryAt.insert(folded(target.entries[std::size_t(i)].key), i);
}

QString iniBooleanText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

bool iniBoolean(QStringView text)
{
    for (QStringView yes : {u"TRUE", u"YES", u"Y"})
        if (text.compare(yes, Qt::CaseInsensitive) == 0)
            return true;
    for (QStringView no : {u"FALSE", u"NO", u"N"})
        if (text.compare(no, Qt::CaseInsensitive) == 0)
            return false;
    // So "2" and "-1" read as true and "0" as false.
    return toInteger(text) != 0;
}

} // namespace rastrel
