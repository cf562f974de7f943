#include "catalogue/cascadestore.h"

#include "base/messages.h"
#include "catalogue/cascadenames.h"
#include "catalogue/catalogueview.h"
#include "catalogue/propertytable.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rastrel {

void CascadeStore::applyPropertyEdit(int editedProperty, const std::function<void(bool recolored)> &applied)
{
    const QString name = currentCascadeName();
    // Only the user's own edit of the name renames; a name that differs for any other reason (a
    // damaged or foreign property file) is saved as it stands.
    if (editedProperty == kNameProperty) {
        const QString newName = focusOrAddProperty(kNameProperty);
        if (newName != name) {
            renameCascade(name, newName, [this, applied](bool renamed) { applied(renamed && saveProperties()); });
            return;
        }
    }
    applied(saveProperties());
}

bool CascadeStore::saveProperties()
{
    const QString name = currentCascadeName();
    m_propertyTable.saveToTextFile(propertyFile(name));
    const QString colorText = focusOrAddProperty(kColorProperty);
    if (m_cascadeColors.colorText(name) == colorText)
        return false;
    m_cascadeColors.setColorText(name, colorText);
    return true;
}

void CascadeStore::revertRename(const QString &oldName, const QString &message)
{
    if (!message.isEmpty())
        m_view.messages().showMessage(message);
    setCurrentCascadeName(oldName);
    setCascadeProperty(kNameProperty, oldName);
}

void CascadeStore::renameCascade(
    const QString &oldName, const QString &newName, const std::function<void(bool renamed)> &done)
{
    // Without a cascade the rename would move the cascades folder into itself.
    if (m_cascadeList.currentRow() < 0) {
        revertRename(oldName, QStringLiteral("There is no cascade to rename; create a cascade first."));
        done(false);
        return;
    }
    // A name no folder can take is refused before anything is asked.
    if (const QString problem = newNameProblem(newName); !problem.isEmpty()) {
        revertRename(oldName, problem);
        done(false);
        return;
    }
    m_view.messages().ask(
        QStringLiteral("Annotation name has changed,\r\ndo you want to change name in directory images as well?"),
        {MessageButton::Ok, MessageButton::Cancel, MessageButton::Ignore},
        [this, oldName, newName, done](MessageButton answer) { done(finishRename(oldName, newName, answer)); });
}

bool CascadeStore::finishRename(const QString &oldName, const QString &newName, MessageButton answer)
{
    // The cascade asked about must still be the current one.
    if (currentCascadeName() != oldName)
        return false;
    if (answer == MessageButton::Cancel) {
        revertRename(oldName, QString());
        return false;
    }
    if (cascadeNameInUse(newName, m_exeFolder, m_cascadeList)) {
        revertRename(oldName, nameInUseMessage());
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
    m_listFile.save(m_cascadeList);
    setCascadeProperty(kNameProperty, newName);
    m_view.showCascadeLabel(newName);
    if (answer == MessageButton::Ok) {
        m_view.renameLabelInImageFiles(oldName, newName, [this](int changed) {
            m_view.setStatus(QStringLiteral("Total #%1  *..bboxes.labels.tsv files were changed.").arg(changed));
        });
    }
    return true;
}

} // namespace rastrel
