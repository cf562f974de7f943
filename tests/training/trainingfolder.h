#pragma once

#include "base/cascadefolder.h"
#include "catalogue/memtable.h"
#include "catalogue/propertytable.h"
#include "support/cataloguefiles.h"

#include <QDir>
#include <QFile>
#include <QString>

// A program folder for training runs: cmd and the script template from the build, the stand-in
// tool under the names of the sample tool and the trainer, and a cascade with images.
namespace rastrel::training_folder {

inline void copyProgram(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// exeFolder ends with '/'.
inline void installTools(const QString &exeFolder)
{
    copyProgram(QStringLiteral(RASTREL_BIN_DIR "/cmd"), exeFolder + QStringLiteral("cmd"));
    copyProgram(QStringLiteral(RASTREL_BIN_DIR "/m.cmd.temp"), exeFolder + QStringLiteral("m.cmd.temp"));
    copyProgram(QStringLiteral(RASTREL_STANDIN), exeFolder + QStringLiteral("opencv_createsamples"));
    copyProgram(QStringLiteral(RASTREL_STANDIN), exeFolder + QStringLiteral("opencv_traincascade"));
}

// Small samples keep the files short: 4 x 4, three stages, five samples in all.
inline void setSmallTraining(MemTable &properties)
{
    for (int number : {113, 114, 212, 213})
        setProperty(properties, number, QStringLiteral("4"));
    setProperty(properties, 205, QStringLiteral("3"));
    setProperty(properties, 116, QStringLiteral("5"));
}

// The stand-in tool never decodes the images, so any bytes serve.
inline void addImages(const QString &cascadeFolder, const QStringList &positives, const QStringList &negatives)
{
    for (const QString &name : positives)
        writeBytes(CascadeFolder(cascadeFolder).positiveImages() + u'/' + name, "positive " + name.toUtf8());
    for (const QString &name : negatives)
        writeBytes(CascadeFolder(cascadeFolder).negativeImages() + u'/' + name, "negative " + name.toUtf8());
}

// A script template whose training never ends: it starts a child that records its process id and
// then waits for it.
inline void installEndlessTemplate(const QString &exeFolder)
{
    writeBytes(exeFolder + QStringLiteral("m.cmd.temp"),
        "sleep 600 &\r\necho $! > child.pid\r\necho started\r\nwait\r\n");
}

} // namespace rastrel::training_folder
