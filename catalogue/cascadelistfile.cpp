#include "catalogue/cascadelistfile.h"

#include "base/error.h"
#include "catalogue/cascadenames.h"
#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace rastrel {

namespace {

// Renames a damaged file to path + "." + what + "-" + the time, never over an existing file;
// returns the new path.
QString keepAside(const QString &path, const QString &what)
{
    const QString stem = path + u'.' + what + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1;; ++attempt) {
        const QString target = attempt == 1 ? stem : stem + u'-' + QString::number(attempt);
        QFile file(path);
        if (file.rename(target))
            return target;
        // QFile::rename never replaces a file; only a name already taken is worth another try.
        if (!QFileInfo(target).exists() && !QFileInfo(target).isSymLink())
            throw Error(QStringLiteral("%1 could not be kept aside as %2: %3").arg(path, target, file.errorString()));
    }
}

} // namespace

CascadeListFile::CascadeListFile(const QString &path)
    : m_path(path)
{
}

QStringList CascadeListFile::load(MemTable &list)
{
    // Read apart first, so the list (and the selection that follows it) only ever sees usable names.
    MemTable loaded(cascadeListColumns());
    QString damage;
    QString keptAs;
    try {
        if (!loaded.loadFromBinaryFile(m_path)) {
            damage = QStringLiteral("The cascade list %1 is cut short; the %2 cascades before the cut were loaded.")
                         .arg(m_path)
                         .arg(loaded.rowCount());
            keptAs = QStringLiteral("incomplete");
        }
    } catch (const Error &error) {
        damage = error.message();
        keptAs = QStringLiteral("unreadable");
    }
    if (!damage.isEmpty()) {
        // The next save of the list would replace the file; the whole of it is kept first.
        try {
            damage += QStringLiteral("\nThe file was kept as %1.").arg(keepAside(m_path, keptAs));
        } catch (const Error &error) {
            damage += u'\n' + error.message();
        }
    }

    MemTable usable(cascadeListColumns());
    m_unusableNames.clear();
    for (int row = 0; row < loaded.rowCount(); ++row) {
        const QString name = loaded.text(row, 0);
        if (folderNameProblem(name).isEmpty())
            usable.appendRow({Cell(name)});
        else
            m_unusableNames.append(name);
    }
    list.loadBinaryForm(usable.binaryForm());

    QStringList messages;
    if (!damage.isEmpty())
        messages.append(damage);
    if (!m_unusableNames.isEmpty()) {
        QStringList quoted;
        for (const QString &name : std::as_const(m_unusableNames))
            quoted.append(u'"' + name + u'"');
        messages.append(
            QStringLiteral("The cascade list %1 names cascades that cannot be a folder in the cascades folder; "
                           "they were left out and stay in the file: %2")
                .arg(m_path, quoted.join(QStringLiteral(", "))));
    }
    return messages;
}

void CascadeListFile::save(const MemTable &list) const
{
    if (m_unusableNames.isEmpty()) {
        list.saveToBinaryFile(m_path);
        return;
    }
    MemTable saved(cascadeListColumns());
    saved.loadBinaryForm(list.binaryForm());
    for (const QString &name : m_unusableNames)
        saved.appendRow({Cell(name)});
    saved.saveToBinaryFile(m_path);
}

} // namespace rastrel
