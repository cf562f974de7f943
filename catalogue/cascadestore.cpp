/*
 * Start-up, property access, colour collection and selection of the cascade catalogue. The
 * constructor fills the property table with the built-in rows and clears m_listPastEnd whenever
 * the list's current row changes. startUp writes the defaults, makes the cascades folder and loads
 * the list; loadCascadeColors then reads every listed cascade's property file into a scratch
 * table, collecting colours into m_cascadeColors, and leaves the list on its last row with
 * m_listPastEnd set. Property reads go through focusOrAddProperty, which adds a missing row and
 * saves the file, so the first read of a missing property returns empty text.
 */
#include "catalogue/cascadestore.h"

#include "base/error.h"
#include "base/integertext.h"
#include "base/messages.h"
#include "catalogue/cascadenames.h"
#include "catalogue/catalogueview.h"
#include "catalogue/propertytable.h"
#include "catalogue/tablecolumns.h"

#include <QDir>
#include <QFileInfo>

namespace rastrel {

// m_exeFolder gets a trailing "/" because file paths are built by plain concatenation; m_listFile
// is built from the normalised m_exeFolder, which works only because m_exeFolder is declared
// before m_listFile.
CascadeStore::CascadeStore(const QString &exeFolder, CatalogueView &view)
    : m_exeFolder(exeFolder.endsWith(u'/') ? exeFolder : exeFolder + u'/')
    , m_view(view)
    , m_propertyTable(propertyTableColumns())
    , m_cascadeList(cascadeListColumns())
    , m_listFile(CascadeFolder::cascadeListFile(m_exeFolder))
{
    fillBuiltinProperties(m_propertyTable);
    // Any row change, from the user or from code, ends the past-end state, so hasCurrentCascade
    // and colorOf use the current row again.
    QObject::connect(&m_cascadeList, &MemTable::currentRowChanged, [this] { m_listPastEnd = false; });
}

QString CascadeStore::cascadePath(const QString &value) const
{
    return CascadeFolder(m_exeFolder, value).path();
}

QString CascadeStore::propertyValue(int fieldIndex) const
{
    return rastrel::propertyValue(m_propertyTable, fieldIndex);
}

QString CascadeStore::focusOrAddProperty(int fieldIndex)
{
    const int row = propertyRow(m_propertyTable, fieldIndex);
    if (row >= 0) {
        m_propertyTable.setCurrentRow(row);
        return m_propertyTable.text(row, FieldValue);
    }
    const QString number = QString::number(fieldIndex);
    // Reading never renames: a missing name is the list's, and the file is saved as it stands.
    const QString value = fieldIndex == kNameProperty ? currentCascadeName() : number;
    // Example: a missing property 7 becomes the row {7, empty cell, "Index-7", "7"}, and this call
    // returns empty text; the next call returns "7".
    m_propertyTable.appendRow({Cell(std::int64_t{fieldIndex}), Cell(), Cell(QStringLiteral("Index-") + number), Cell(value)});
    // Without a current row there is no cascade whose property file could take the new row, so it
    // is kept only in memory.
    if (m_cascadeList.currentRow() >= 0)
        m_propertyTable.saveToTextFile(propertyFile(currentCascadeName()));
    return {};
}

int CascadeStore::integerProperty(int fieldIndex)
{
    const QString text = focusOrAddProperty(fieldIndex);
    try {
        return toInteger(text);
    } catch (const Error &error) {
        // The row is looked up again because focusOrAddProperty may just have added it; a message
        // reads like "...\nCascade \"Cars\", property 5", plus the property's name when it has
        // one.
        const int row = propertyRow(m_propertyTable, fieldIndex);
        const QString name = row >= 0 ? m_propertyTable.text(row, FieldName) : QString();
        QString where = QStringLiteral("Cascade \"%1\", property %2").arg(currentCascadeName()).arg(fieldIndex);
        if (!name.isEmpty())
            where += QStringLiteral(" \"%1\"").arg(name);
        throw Error(error.message() + u'\n' + where);
    }
}

void CascadeStore::setCascadeProperty(int fieldIndex, const QString &value)
{
    const int row = propertyRow(m_propertyTable, fieldIndex);
    // Unlike focusOrAddProperty, a missing property is not added; the call does nothing.
    if (row < 0)
        return;
    m_propertyTable.setCurrentRow(row);
    m_propertyTable.setCell(row, FieldValue, value);
}

QString CascadeStore::currentCascadeName() const
{
    const int row = m_cascadeList.currentRow();
    return row >= 0 ? m_cascadeList.text(row, 0) : QString();
}

void CascadeStore::setCurrentCascadeName(const QString &name)
{
    const int row = m_cascadeList.currentRow();
    if (row >= 0)
        m_cascadeList.setCell(row, 0, name);
}

void CascadeStore::startUp()
{
    try {
        // A defaults file that cannot be written only shows a message and leaves m_defaultsWritten
        // false; start-up goes on.
        m_propertyTable.saveToBinaryFile(defaultCascadeFile());
        m_defaultsWritten = true;
    } catch (const Error &error) {
        m_view.messages().showMessage(error.message());
    }
    const QString cascades = cascadePath(QString());
    // Failing to create the cascades folder is the only step that stops start-up.
    if (!QDir().mkpath(cascades))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(cascades));
    // With no saved list file the list is left as it is.
    if (!QFileInfo::exists(cascadeListFile()))
        return;
    for (const QString &message : m_listFile.load(m_cascadeList))
        m_view.messages().showMessage(message);
}

void CascadeStore::loadCascadeColors()
{
    // Each file is read into a table of its own; only the last one found is loaded for real.
    MemTable properties(propertyTableColumns());
    // Row of the last cascade whose property file exists; -1 when none has one.
    int lastWithFile = -1;
    for (int row = 0; row < m_cascadeList.rowCount(); ++row) {
        const QString name = m_cascadeList.text(row, 0);
        // A list read without start-up's checks may name no folder; such a name is never a path.
        if (!folderNameProblem(name).isEmpty())
            continue;
        const QString file = propertyFile(name);
        if (!QFileInfo::exists(file))
            continue;
        properties.loadFromTextFile(file);
        const int colorRow = propertyRow(properties, kColorProperty);
        m_cascadeColors.setColorText(name, colorRow >= 0 ? properties.text(colorRow, FieldValue) : QString());
        lastWithFile = row;
    }
    // With an empty list no row is chosen and m_listPastEnd stays as it was.
    if (m_cascadeList.rowCount() == 0)
        return;
    // Blocking the list's signals keeps the row moves below from clearing m_listPastEnd or
    // reaching anything else connected to the list.
    const QSignalBlocker quietList(&m_cascadeList);
    m_cascadeList.setCurrentRow(lastWithFile >= 0 ? lastWithFile : m_cascadeList.rowCount() - 1);
    if (lastWithFile >= 0)
        selectCurrentCascade();
    // Example: three rows with property files only for rows 0 and 1; row 1's properties are
    // loaded, then the current row becomes 2, the label shows row 2's name and m_listPastEnd is
    // set.
    m_cascadeList.setCurrentRow(m_cascadeList.rowCount() - 1);
    m_view.showCascadeLabel(currentCascadeName());
    m_listPastEnd = true;
}

quint32 CascadeStore::colorOf(const QString &name) const
{
    // Past the end, empty text is passed to cascadeColor unchanged instead of the current row's
    // name.
    const QString looked = name.isEmpty() && !m_listPastEnd ? currentCascadeName() : name;
    return cascadeColor(m_cascadeColors, looked);
}

void CascadeStore::selectCurrentCascade()
{
    const QString name = currentCascadeName();
    const QString file = propertyFile(name);
    m_view.setStatus(QStringLiteral("Loading cascade properties: ") + file);
    // Without a property file the table keeps whatever it held before and only the label changes.
    if (QFileInfo::exists(file)) {
        m_propertyTable.loadFromTextFile(file);
        // integerProperty can throw here, which leaves the marker and the colour untouched.
        const int height = integerProperty(kHeightProperty);
        const int width = integerProperty(kWidthProperty);
        m_view.setMarkerSize(width, height);
        // A colour property that had to be added returns empty text, which removes the cascade's
        // colour line.
        m_cascadeColors.setColorText(name, focusOrAddProperty(kColorProperty));
    }
    m_view.showCascadeLabel(name);
}

} // namespace rastrel
