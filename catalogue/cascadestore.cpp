#include "catalogue/cascadestore.h"

#include "annotate/boxfiles.h"
#include "base/ansi.h"
#include "base/error.h"
#include "base/integertext.h"
#include "base/messages.h"
#include "base/textfile.h"
#include "browse/filelist.h"
#include "catalogue/catalogueview.h"
#include "catalogue/propertytable.h"
#include "catalogue/sizelist.h"
#include "catalogue/tablecolumns.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rastrel {

namespace {

constexpr int kNameProperty = 1;
constexpr int kWidthProperty = 4;
constexpr int kHeightProperty = 5;
constexpr int kColorProperty = 6;
// Property 1 holds at most this many characters, so a longer name could never match it again.
constexpr int kMaxNameLength = 20;

const QString kAlreadyExists = QStringLiteral("Cascade already exists, please pick another name");

// Why a name cannot name a cascade folder, or empty text when it can.
QString nameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Please enter a name for the cascade.");
    if (name.contains(u'/'))
        return QStringLiteral("A cascade name cannot contain the path delimiter \"/\".");
    if (name.count(u'.') == name.size())
        return QStringLiteral("A cascade name cannot be made only of dots.");
    if (name.size() > kMaxNameLength)
        return QStringLiteral("A cascade name can be at most %1 characters long.").arg(kMaxNameLength);
    if (!isAnsiRepresentable(name))
        return QStringLiteral("A cascade name can only hold characters of the Windows-1252 code page.");
    return {};
}

int propertyRow(const MemTable &table, int fieldIndex)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        const Cell &number = table.cell(row, FieldIndex);
        if (const auto *value = std::get_if<std::int64_t>(&number); value && *value == fieldIndex)
            return row;
    }
    return -1;
}

} // namespace

CascadeStore::CascadeStore(const QString &exeFolder, CatalogueView &view)
    : m_propertyTable(propertyTableColumns())
    , m_cascadeList(cascadeListColumns())
    , m_exeFolder(exeFolder.endsWith(u'/') ? exeFolder : exeFolder + u'/')
    , m_view(view)
{
    fillBuiltinProperties(m_propertyTable);
    QObject::connect(&m_cascadeList, &MemTable::currentRowChanged, [this] { m_listPastEnd = false; });
}

QString CascadeStore::cascadePath(const QString &value) const
{
    QString path = m_exeFolder + QStringLiteral("cascades");
    if (!path.endsWith(u'/'))
        path += u'/';
    path += value;
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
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
    m_propertyTable.appendRow({Cell(std::int64_t{fieldIndex}), Cell(), Cell(QStringLiteral("Index-") + number), Cell(number)});
    applyPropertyEdit();
    return {};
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
    m_propertyTable.saveToBinaryFile(defaultCascadeFile());
    const QString cascades = cascadePath(QString());
    if (!QDir().mkpath(cascades))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(cascades));
    if (QFileInfo::exists(cascadeListFile()))
        m_cascadeList.loadFromBinaryFile(cascadeListFile());
}

void CascadeStore::loadCascadeColors()
{
    // Each file is read into a table of its own; only the last one found is loaded for real.
    MemTable properties(propertyTableColumns());
    int lastWithFile = -1;
    for (int row = 0; row < m_cascadeList.rowCount(); ++row) {
        const QString name = m_cascadeList.text(row, 0);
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
        const int height = toInteger(cascadeProperty(kHeightProperty));
        const int width = toInteger(cascadeProperty(kWidthProperty));
        m_view.setMarkerSize(width, height);
        m_cascadeColors.setColorText(name, cascadeProperty(kColorProperty));
    }
    m_view.showCascadeLabel(name);
}

void CascadeStore::checkNewCascade(const QString &name, const QString &widthText, const QString &heightText) const
{
    if (const QString problem = nameProblem(name); !problem.isEmpty())
        throw Error(problem);
    if (QFileInfo::exists(cascadePath(name)))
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
    m_propertyTable.loadFromBinaryFile(defaultCascadeFile());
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

    const QString folder = cascadePath(QString()) + name + u'/';
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(folder));
    m_propertyTable.saveToTextFile(folder + QStringLiteral("cascade.txt"));
    m_cascadeList.saveToBinaryFile(cascadeListFile());
    m_cascadeColors.setColorText(name, QStringLiteral("clGreen"));
}

void CascadeStore::revertRename(const QString &oldName, const QString &message)
{
    if (!message.isEmpty())
        m_view.messages().showMessage(message);
    setCurrentCascadeName(oldName);
    setCascadeProperty(kNameProperty, oldName);
}

bool CascadeStore::applyPropertyEdit()
{
    QString oldName = currentCascadeName();
    const QString newName = cascadeProperty(kNameProperty);
    if (newName != oldName) {
        // A name no folder can take is refused before anything is asked.
        if (m_cascadeList.currentRow() < 0) {
            // Without a cascade the rename would move the cascades folder into itself.
            revertRename(oldName, QStringLiteral("There is no cascade to rename; create a cascade first."));
            return false;
        }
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
        if (QFileInfo::exists(cascadePath(newName))) {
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
        m_cascadeList.saveToBinaryFile(cascadeListFile());
        setCascadeProperty(kNameProperty, newName);
        if (answer == MessageButton::Ok) {
            const int changed = renameLabelInFiles(oldName, newName);
            m_view.setStatus(QStringLiteral("Total #%1  *..bboxes.labels.tsv files were changed.").arg(changed));
        }
        oldName = newName;
    }
    m_propertyTable.saveToTextFile(propertyFile(oldName));
    const QString colorText = cascadeProperty(kColorProperty);
    if (m_cascadeColors.colorText(newName) == colorText)
        return false;
    m_cascadeColors.setColorText(newName, colorText);
    return true;
}

int CascadeStore::renameLabelInFiles(const QString &oldName, const QString &newName)
{
    int changedFiles = 0;
    const QString folder = m_view.imageFolderText();
    for (const QString &entry : m_view.imageListEntries()) {
        const QString labelFile = labelFileOf(pathInFolder(folder, entry));
        if (!QFileInfo(labelFile).isFile())
            continue;
        TextFileContent content = readTextFile(labelFile);
        bool replaced = false;
        for (QString &line : content.lines) {
            if (line == oldName) {
                line = newName;
                replaced = true;
            }
        }
        if (replaced) {
            writeTextFile(labelFile, content.lines, content.encoding);
            ++changedFiles;
        }
    }
    return changedFiles;
}

} // namespace rastrel
