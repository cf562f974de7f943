#pragma once

#include "base/jobprogress.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace rastrel {

// The four list files of an export, in the folder, in the order they are cleared.
QStringList trainingListFiles(const QString &folder);

struct TidiedBoxFile
{
    QStringList lines;
    // False when the file already was in its tidy form and was left alone.
    bool rewritten = false;
};

// Removes one TAB before each line end of a box file and writes it back in its encoding, line
// ends made CR LF.
TidiedBoxFile tidyBoxFile(const QString &boxFile);

struct ExportProgress
{
    // A box file was tidied and had to be rewritten.
    std::function<void(const QString &)> boxFileRewritten;
    // A label file is being read.
    std::function<void(const QString &)> labelFileRead;
    // Told before each listed image; a stop asked through it ends the export like an error.
    JobProgress job;
};

// Writes the training lists of the folder's listed images: for each image with at least one box,
// in list order and numbered from 0, one line in each of the four list files, all of them
// appended by the append rule. colorLines are the cascade colour list's "name=colour" lines; their
// names, in order, are the classes after the background class. A box on box-file line k takes the
// class named by label-file line k (no such class: none), or the first class when the label file
// is shorter. Only lines that give a box get a class vector, so rois, counts and vectors agree.
// The four lists replace the old ones together once every image is done; an error stops the export
// and leaves the earlier lists as they were. Without any image with a box the lists are removed.
void exportTrainingLists(const QString &folder, const QStringList &entries, const QStringList &colorLines,
    const ExportProgress &progress = {});

} // namespace rastrel
