#include "catalogue/cascadestore.h"

#include "base/ansi.h"
#include "base/error.h"
#include "base/integertext.h"
#include "base/messages.h"
#include "base/textfile.h"
#include "catalogue/catalogueview.h"
#include "catalogue/propertytable.h"
#include "catalogue/sizelist.h"
#include "catalogue/tablecolumns.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rastrel {

namespace {

// Property 1 holds at most this many characters, so a longer name could never match it again.
constexpr int kMaxNameLength = 20;

const QString kAlreadyExists = QStringLiteral("Cascade already exists, please pick another name");

// Why a new name (created, or given by a rename) cannot be taken, or empty text when it can.
QString nameProblem(const QString &name)
{
    if (const QString problem = folderNameProblem(name); !problem.isEmpty())
        return problem;
    if (name.size() > kMaxNameLength)
        return QStringLiteral("A cascade name can be at most %1 characters long.").arg(kMaxNameLength);
    if (!isAnsiRepresentable(name))
        return QStringLiteral("A cascade name can only hold characters of the Windows-1252 code page.");
    return {};
}

// Renames a damaged file to path + "." + what + "-" + the time, never over an existing file; returns
// the new path.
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

QString folderNameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Please enter a name for the cascade.");
    if (name.contains(u'/'))
        return QStringLiteral("A cascade name cannot contain the path delimiter \"/\".");
    if (name.count(u'.') == name.size())
        return QStringLiteral("A cascade name cannot be made only of dots.");
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return QStringLiteral("A cascade name cannot contain control characters.");
    return {};
}

CascadeStore::CascadeStore(const QString &exeFolder, CatalogueView &view)
    : m_exeFolder(exeFolder.endsWith(u'/') ? exeFolder : exeFolder + u'/')
    , m_view(view)
    , m_propertyTable(propertyTableColumns())
    , m_cascadeList(cascadeListColumns())
{
    fillBuiltinProperties(m_propertyTable);
    QObject::connect(&m_cascadeList, &MemTable::currentRowChanged, [this] { m_listPastEnd = false; });
}

QString CascadeStore::cascadePath(const QString &value) const
{
    return CascadeFolder(m_exeFolder, value).path();
}

int CascadeStore::findProperty(int fieldIndex) const
{
    return propertyRow(m_propertyTable, fieldIndex);
}

QString CascadeStore::cascadeProperty(int fieldIndex)
{
    const int row = findProperty(fieldIndex);
    if (row >= 0) {
        m_propertyTable.setCurrentRow(row);
        return m_propertyTable.text(row, FieldValue);
    }
    const QString number = QString::number(fieldIndex);
    // Reading never renames: a missing name is the list's, and the file is saved as it stands.
    const QString value = fieldIndex == kNameProperty ? currentCascadeName() : number;
    m_propertyTable.appendRow({Cell(std::int64_t{fieldIndex}), Cell(), Cell(QStringLiteral("Index-") + number), Cell(value)});
    if (m_cascadeList.currentRow() >= 0)
        m_propertyTable.saveToTextFile(propertyFile(currentCascadeName()));
    return {};
}

int CascadeStore::integerProperty(int fieldIndex)
{
    const QString text = cascadeProperty(fieldIndex);
    try {
        return toInteger(text);
    } catch (const Error &error) {
        const int row = findProperty(fieldIndex);
        const QString name = row >= 0 ? m_propertyTable.text(row, FieldName) : QString();
        QString where = QStringLiteral("Cascade \"%1\", property %2").arg(currentCascadeName()).arg(fieldIndex);
        if (!name.isEmpty())
            where += QStringLiteral(" \"%1\"").arg(name);
        throw Error(error.message() + u'\n' + where);
    }
}

void CascadeStore::setCascadeProperty(int fieldIndex, const QString &value)
{
    const int row = findProperty(fieldIndex);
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
        m_propertyTable.saveToBinaryFile(defaultCascadeFile());
        m_defaultsWritten = true;
    } catch (const Error &error) {
        m_view.messages().showMessage(error.message());
    }
    const QString cascades = cascadePath(QString());
    if (!QDir().mkpath(cascades))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(cascades));
    if (QFileInfo::exists(cascadeListFile()))
        loadCascadeList();
}

void CascadeStore::loadCascadeList()
{
    const QString file = cascadeListFile();
    // Read apart first, so the list (and the selection that follows it) only ever sees usable names.
    MemTable loaded(cascadeListColumns());
    QString damage;
    QString keptAs;
    try {
        if (!loaded.loadFromBinaryFile(file)) {
            damage = QStringLiteral("The cascade list %1 is cut short; the %2 cascades before the cut were loaded.")
                         .arg(file)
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
            damage += QStringLiteral("\nThe file was kept as %1.").arg(keepAside(file, keptAs));
        } catch (const Error &error) {
            damage += u'\n' + error.message();
        }
    }

    MemTable usable(cascadeListColumns());
    m_unusableListNames.clear();
    for (int row = 0; row < loaded.rowCount(); ++row) {
        const QString name = loaded.text(row, 0);
        if (folderNameProblem(name).isEmpty())
            usable.appendRow({Cell(name)});
        else
            m_unusableListNames.append(name);
    }
    m_cascadeList.loadBinaryForm(usable.binaryForm());

    if (!damage.isEmpty())
        m_view.messages().showMessage(damage);
    if (!m_unusableListNames.isEmpty()) {
        QStringList quoted;
        for (const QString &name : m_unusableListNames)
            quoted.append(u'"' + name + u'"');
        m_view.messages().showMessage(
            QStringLiteral("The cascade list %1 names cascades that cannot be a folder in the cascades folder; "
                           "they were left out and stay in the file: %2")
                .arg(file, quoted.join(QStringLiteral(", "))));
    }
}

void CascadeStore::saveCascadeList()
{
    if (m_unusableListNames.isEmpty()) {
        m_cascadeList.saveToBinaryFile(cascadeListFile());
        return;
    }
    MemTable saved(cascadeListColumns());
    saved.loadBinaryForm(m_cascadeList.binaryForm());
    for (const QString &name : m_unusableListNames)
        saved.appendRow({Cell(name)});
    saved.saveToBinaryFile(cascadeListFile());
}

bool CascadeStore::nameInUse(const QString &name) const
{
    // The file system the catalogue was designed on ignores letter case: "Cars" and "cars" would
    // be one folder. Any entry counts, a plain file too, and the list's file before it is written.
    if (name.compare(QFileInfo(cascadeListFile()).fileName(), Qt::CaseInsensitive) == 0)
        return true;
    const QStringList entries = QDir(cascadePath(QString()))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    auto sameName = [&name](const QString &other) { return other.compare(name, Qt::CaseInsensitive) == 0; };
    if (std::any_of(entries.cbegin(), entries.cend(), sameName))
        return true;
    for (int row = 0; row < m_cascadeList.rowCount(); ++row)
        if (sameName(m_cascadeList.text(row, 0)))
            return true;
    return false;
}

void CascadeStore::loadCascadeColors()
{
    // Each file is read into a table of its own; only the last one found is loaded for real.
    MemTable properties(propertyTableColumns());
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
    if (m_cascadeList.rowCount() == 0)
        return;
    const QSignalBlocker quietList(&m_cascadeList);
    m_cascadeList.setCurrentRow(lastWithFile >= 0 ? lastWithFile : m_cascadeList.rowCount() - 1);
    if (lastWithFile >= 0)
        selectCurrentCascade();
    m_cascadeList.setCurrentRow(m_cascadeList.rowCount() - 1);
    m_view.showCascadeLabel(currentCascadeName());
    m_listPastEnd = true;
}

quint32 CascadeStore::colorOf(const QString &name) const
{
    const QString looked = name.isEmpty() && !m_listPastEnd ? currentCascadeName() : name;
    return cascadeColor(m_cascadeColors, looked);
}

void CascadeStore::selectCurrentCascade()
{
    const QString name = currentCascadeName();
    const QString file = propertyFile(name);
    m_view.setStatus(QStringLiteral("Loading cascade properties: ") + file);
    if (QFileInfo::exists(file)) {
        m_propertyTable.loadFromTextFile(file);
        const int height = integerProperty(kHeightProperty);
        const int width = integerProperty(kWidthProperty);
        m_view.setMarkerSize(width, height);
        m_cascadeColors.setColorText(name, cascadeProperty(kColorProperty));
    }
    m_view.showCascadeLabel(name);
}

void CascadeStore::checkNewCascade(const QString &name, const QString &widthText, const QString &heightText) const
{
    if (const QString problem = nameProblem(name); !problem.isEmpty())
        throw Error(problem);
    if (nameInUse(name))
        throw Error(kAlreadyExists);
    const auto width = parseInteger(widthText);
    const auto height = parseInteger(heightText);
    if (!width || !height || *width <= 0 || *height <= 0)
        throw Error(QStringLiteral("Width and height must be positive numbers."));
    sampleSize(*width, *height);
}

void CascadeStore::createCascade(const QString &name, const QString &widthText, const QString &heightText)
{
    checkNewCascade(name, widthText, heightText);
    const QSize sample = sampleSize(toInteger(widthText), toInteger(heightText));

    m_cascadeList.appendRow({Cell(name)});
    if (m_defaultsWritten)
        m_propertyTable.loadFromBinaryFile(defaultCascadeFile());
    else
        fillBuiltinProperties(m_propertyTable); // what the file would have held
    setCascadeProperty(kNameProperty, name);
    setCascadeProperty(kWidthProperty, widthText);
    setCascadeProperty(kHeightProperty, heightText);
    const QString sampleWidth = QString::number(sample.width());
    const QString sampleHeight = QString::number(sample.height());
    for (int property : {113, 212})
        setCascadeProperty(property, sampleWidth);
    for (int property : {114, 213})
        setCascadeProperty(property, sampleHeight);
    m_view.setMarkerSize(sample.width(), sample.height());

    const CascadeFolder folder(m_exeFolder, name);
    if (!QDir().mkpath(folder.path()))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(folder.path()));
    m_propertyTable.saveToTextFile(folder.propertyFile());
    saveCascadeList();
    m_cascadeColors.setColorText(name, QStringLiteral("clGreen"));
}

void CascadeStore::revertRename(const QString &oldName, const QString &message)
{
    if (!message.isEmpty())
        m_view.messages().showMessage(message);
    setCurrentCascadeName(oldName);
    setCascadeProperty(kNameProperty, oldName);
}

void CascadeStore::checkPropertyValue(int tableRow, const QString &value) const
{
    // The property file has one line per property and TABs between its fields.
    if (value.contains(u'\t') || value.contains(u'\r') || value.contains(u'\n'))
        throw Error(QStringLiteral("A property value cannot contain a TAB or a line break."));
    const int fieldIndex = m_propertyTable.text(tableRow, FieldIndex).toInt();
    // Read as whole numbers later: the size when the cascade is selected, the stage count when
    // training starts, and the sample counters, which may be empty ("count the files").
    const bool counter = fieldIndex == kPositiveCountProperty || fieldIndex == kNegativeCountProperty;
    const bool wholeNumber = counter || fieldIndex == kWidthProperty || fieldIndex == kHeightProperty
        || fieldIndex == kStageCountProperty;
    if (!wholeNumber || parseInteger(value) || (counter && value.trimmed().isEmpty()))
        return;
    throw Error(QStringLiteral("The property %1 takes a whole number; '%2' is not one.")
                    .arg(m_propertyTable.text(tableRow, FieldName), value));
}

bool CascadeStore::applyPropertyEdit(int editedProperty)
{
    QString name = currentCascadeName();
    // Only the user's own edit of the name renames; a name that differs for any other reason (a
    // damaged or foreign property file) is saved as it stands.
    if (editedProperty == kNameProperty) {
        const QString newName = cascadeProperty(kNameProperty);
        if (newName != name) {
            if (!renameCascade(name, newName))
                return false;
            name = newName;
        }
    }
    m_propertyTable.saveToTextFile(propertyFile(name));
    const QString colorText = cascadeProperty(kColorProperty);
    if (m_cascadeColors.colorText(name) == colorText)
        return false;
    m_cascadeColors.setColorText(name, colorText);
    return true;
}

bool CascadeStore::renameCascade(const QString &oldName, const QString &newName)
{
    // Without a cascade the rename would move the cascades folder into itself.
    if (m_cascadeList.currentRow() < 0) {
        revertRename(oldName, QStringLiteral("There is no cascade to rename; create a cascade first."));
        return false;
    }
    // A name no folder can take is refused before anything is asked.
    if (const QString problem = nameProblem(newName); !problem.isEmpty()) {
        revertRename(oldName, problem);
        return false;
    }
    const MessageButton answer = m_view.messages().ask(
        QStringLiteral("Annotation name has changed,\r\ndo you want to change name in directory images as well?"),
        {MessageButton::Ok, MessageButton::Cancel, MessageButton::Ignore});
    if (answer == MessageButton::Cancel) {
        revertRename(oldName, QString());
        return false;
    }
    if (nameInUse(newName)) {
        revertRename(oldName, kAlreadyExists);
        return false;
    }
    // One rename on the same file system: either everything moved or nothing did.
    const QByteArray from = QFile::encodeName(cascadePath(oldName).chopped(1));
    const QByteArray to = QFile::encodeName(cascadePath(newName).chopped(1));
    if (std::rename(from.constData(), to.constData()) != 0) {
        revertRename(oldName, QStringLiteral("Error renaming cascade: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    setCurrentCascadeName(newName);
    saveCascadeList();
    setCascadeProperty(kNameProperty, newName);
    m_view.showCascadeLabel(newName);
    if (answer == MessageButton::Ok) {
        const int changed = m_view.renameLabelInImageFiles(oldName, newName);
        m_view.setStatus(QStringLiteral("Total #%1  *..bboxes.labels.tsv files were changed.").arg(changed));
    }
    return true;
}

} // namespace rastrel
