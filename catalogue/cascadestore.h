#pragma once

#include "base/messages.h"
#include "base/cascadefolder.h"
#include "catalogue/cascadelistfile.h"
#include "catalogue/colorlist.h"
#include "catalogue/memtable.h"

#include <QString>

#include <functional>

namespace rastrel {

class CatalogueView;

// The cascade catalogue: the list of cascades in the data folder, the property table of the
// current cascade and the cascades' colours. Start-up, selection and colours are in
// cascadestore.cpp, a new cascade in cascadecreation.cpp, committing edits and renaming in
// cascaderename.cpp.
class CascadeStore
{
public:
    CascadeStore(const QString &exeFolder, CatalogueView &view);

    // The property table of the current cascade, the list of cascades and their colours.
    MemTable &propertyTable() { return m_propertyTable; }
    MemTable &cascadeList() { return m_cascadeList; }
    const MemTable &cascadeList() const { return m_cascadeList; }
    const ColorList &cascadeColors() const { return m_cascadeColors; }

    // The folder of the cascade named value, with a trailing delimiter; the cascades folder
    // itself for empty text. The value is used unchanged.
    QString cascadePath(const QString &value) const;
    QString defaultCascadeFile() const { return m_exeFolder + QStringLiteral("defaultcascade.dat"); }
    QString cascadeListFile() const { return m_listFile.path(); }
    QString propertyFile(const QString &name) const { return CascadeFolder(m_exeFolder, name).propertyFile(); }

    // The value of the property with that number; empty text when the table has none.
    QString propertyValue(int fieldIndex) const;
    // Makes the property with that number the table's current row, so the detail views show it,
    // and returns its value. A missing property is added first (its value is its number; a
    // missing name takes the list's name) and the property file saved with it, and empty text is
    // returned this once.
    QString focusOrAddProperty(int fieldIndex);
    // focusOrAddProperty's value read as a whole number; the conversion error names the cascade
    // and the property.
    int integerProperty(int fieldIndex);
    // Sets the value of the property with that number and focuses it, when there is one.
    void setCascadeProperty(int fieldIndex, const QString &value);

    // The name of the list's current row; empty with an empty list.
    QString currentCascadeName() const;
    // Whether the list stands on a cascade: it is not empty and has not moved past its last row.
    bool hasCurrentCascade() const { return m_cascadeList.currentRow() >= 0 && !m_listPastEnd; }

    // Start-up: writes the built-in table as defaultcascade.dat, creates the cascades folder and
    // loads the list when it was saved before. None of these stops the others: a defaults file
    // that cannot be written, a list file that cannot be read or ends inside a row (renamed aside
    // before anything can save over it) and listed names that cannot name a folder (left out of
    // the list, kept in its file) are each reported in a message.
    void startUp();
    // Collects every cascade's colour from its property file. The last cascade with a file ends
    // up loaded, as if each had been selected in turn.
    void loadCascadeColors();
    // The colour (0x00BBGGRR) of a label or cascade name; empty text means the current cascade.
    quint32 colorOf(const QString &name) const;

    // The list's current row changed: load the cascade's properties and apply them.
    void selectCurrentCascade();

    // Refuses, with the message the user sees, a name or size a new cascade cannot take.
    void checkNewCascade(const QString &name, const QString &widthText, const QString &heightText) const;
    // Adds the cascade to the list and gives it a folder and a property file made from the defaults.
    void createCascade(const QString &name, const QString &widthText, const QString &heightText);

    // Commits an edit of the property with that number: renames the cascade when the user changed
    // its name (property 1), saves the property file and takes over a changed colour. Then calls
    // `applied` with whether the colour changed: at once, or once the user has answered the
    // rename's question. A refused rename saves nothing and calls it with false.
    void applyPropertyEdit(int editedProperty, const std::function<void(bool recolored)> &applied);

private:
    void setCurrentCascadeName(const QString &name);
    // Puts the old name back in the list and in property 1, after showing message if any.
    void revertRename(const QString &oldName, const QString &message);
    // Checks and asks, then moves the folder and calls `done` with whether the cascade now has
    // the new name.
    void renameCascade(const QString &oldName, const QString &newName, const std::function<void(bool renamed)> &done);
    bool finishRename(const QString &oldName, const QString &newName, MessageButton answer);
    // Writes the current cascade's property file and takes over its colour; returns whether the
    // colour changed.
    bool saveProperties();

    const QString m_exeFolder;
    CatalogueView &m_view;
    MemTable m_propertyTable;
    MemTable m_cascadeList;
    CascadeListFile m_listFile;
    ColorList m_cascadeColors;
    // When start-up could not write defaultcascade.dat, new cascades start from the built-in table.
    bool m_defaultsWritten = false;
    // After the colour walk the list stands past its last row until a row is focused again.
    bool m_listPastEnd = false;
};

} // namespace rastrel
