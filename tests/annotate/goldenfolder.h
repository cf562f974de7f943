#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace rastrel {

// Golden-file folders under tests/data: <case>/input holds the files a job starts from,
// <case>/expected every file as the job must leave it, "@FOLDER@" standing for the work folder.
struct GoldenFolder
{
    QString caseFolder;

    // Copies the input files into folder and adds an empty JPEG name for each image stem (the
    // jobs only list the images), plus the extra image names.
    void copyInputTo(const QString &folder, const QStringList &images) const
    {
        const QDir input(caseFolder + QStringLiteral("/input"));
        for (const QString &name : input.entryList(QDir::Files))
            QFile::copy(input.filePath(name), folder + u'/' + name);
        for (const QString &image : images) {
            QFile file(folder + u'/' + image);
            (void)file.open(QIODevice::WriteOnly);
        }
    }

    // The names of the expected files whose content differs in folder.
    QStringList differencesIn(const QString &folder) const
    {
        QStringList differing;
        const QDir expected(caseFolder + QStringLiteral("/expected"));
        for (const QString &name : expected.entryList(QDir::Files)) {
            QFile want(expected.filePath(name));
            QFile got(folder + u'/' + name);
            if (!want.open(QIODevice::ReadOnly) || !got.open(QIODevice::ReadOnly)
                || want.readAll().replace("@FOLDER@", folder.toUtf8()) != got.readAll())
                differing.append(name);
        }
        return differing;
    }
};

} // namespace rastrel
