#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rastrel {

// A list kept in its own section: key Count, then Item0 up to Item<Count - 1>.
struct IniList
{
    QStringList entries; // the ItemN values found, in N order
    qint64 missing = 0;  // ItemN keys below Count that the section does not hold
};

// An INI file held in memory: sections in file order, each with its keys in order. Section and
// key names compare without regard to letter case; a value is everything after the first "=".
// Read as UTF-8 (a byte-order mark decides first; bytes that are no UTF-8 are read as
// Windows-1252); written whole as UTF-8 without byte-order mark, CR LF after every line and an
// empty line after every section. Comments (";") are not kept.
class IniFile
{
public:
    explicit IniFile(QString path);

    // Reads the file again when its time stamp changed since it was last read or written, or
    // when it never was; a missing file reads as empty. Returns whether it read.
    bool reloadIfChanged();
    // Writes the whole file at once through a temporary file.
    void save();

    // The file's text as save writes it, and the reading of such text.
    QByteArray text() const;
    void parse(const QByteArray &bytes);

    // Lines of the last reading that were neither a section, a key with its value, a comment nor
    // empty (also a key outside any section, or a key repeated in its section); they are dropped.
    int skippedLineCount() const { return m_skippedLineCount; }
    // 1-based number of the first such line, 0 when there was none.
    int firstSkippedLine() const { return m_firstSkippedLine; }

    std::optional<QString> value(QStringView section, QStringView key) const;
    // Adds the section at the end of the file and the key at the end of its section when new.
    // A value cannot hold a line break.
    void setValue(const QString &section, const QString &key, const QString &value);

    // The list in the section, none when the section holds no Count. A Count that is no integer
    // or is negative raises the conversion error.
    std::optional<IniList> list(QStringView section) const;
    // Writes Count and Item0 to Item<n - 1>, and removes the ItemN keys beyond them.
    void setList(const QString &section, const QStringList &entries);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        std::vector<Entry> entries;
        QHash<QString, qsizetype> entryAt; // case-folded key -> position in entries
    };

    const Section *findSection(QStringView name) const;
    Section &sectionNamed(const QString &name);
    void noteSkippedLine(int number);

    QString m_path;
    std::vector<Section> m_sections;
    QHash<QString, qsizetype> m_sectionAt; // case-folded name -> position in m_sections
    QDateTime m_readStamp; // of the file last read or written; invalid when there was none
    bool m_everRead = false;
    int m_skippedLineCount = 0;
    int m_firstSkippedLine = 0;
};

// Booleans are written "TRUE" or "FALSE".
QString iniBooleanText(bool value);
// "TRUE", "YES", "Y" and "FALSE", "NO", "N" in any letter case; any other text is read as an
// integer, non-zero meaning true, and raises the conversion error when it is none.
bool iniBoolean(QStringView text);

} // namespace rastrel
