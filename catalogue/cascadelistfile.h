#pragma once

#include <QString>
#include <QStringList>

namespace rastrel {

class MemTable;

// The file of the cascade list, a binary table of names. Listed names that cannot name a folder
// are left out of the list when it is read and written back after it, so the file loses none.
class CascadeListFile
{
public:
    explicit CascadeListFile(const QString &path);

    const QString &path() const { return m_path; }

    // Loads the file into list. A file that cannot be read, or ends inside a row, is renamed aside
    // before anything can save over it, and the rows read before the damage are loaded. Returns
    // the messages for the user: the damage, and the names that were left out; none when the
    // whole file was usable.
    QStringList load(MemTable &list);
    // Writes the list, followed by the names load left out.
    void save(const MemTable &list) const;

private:
    QString m_path;
    QStringList m_unusableNames;
};

} // namespace rastrel
