#pragma once

#include "base/imagerect.h"
#include "base/jobprogress.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace rastrel {

struct Annotation
{
    QString label;
    ImageRect rect;
};

// The image's path with its extension (from the last "." after the last "/") replaced by the
// suffix; a path without extension gets the suffix appended.
QString withExtensionReplaced(const QString &imagePath, QStringView suffix);
QString boxFileOf(const QString &imagePath);
QString labelFileOf(const QString &imagePath);

// Replaces, in the label files of the folder's listed images, every line equal to oldName by
// newName, keeping each file's encoding; returns how many files were rewritten. A stop asked
// through progress ends the run; the files finished before it stay rewritten.
int renameLabelInFiles(const QString &folder, const QStringList &entries, const QString &oldName,
    const QString &newName, const JobProgress &progress = {});

// A box-file line: left, top, right and bottom (the last two just past the box), split at TABs
// and blanks. Fewer than four fields give no box; further fields are ignored; each of the first
// four must be integer text, or the conversion error is thrown.
std::optional<ImageRect> readBoxLine(QStringView line);
// The line the program writes for a box: the four edges joined by TABs.
QString boxLineText(const ImageRect &box);

// Reads the image's labelled boxes in file order and hands each to onBox. Line k of the label
// file labels the k-th box; missing lines give empty labels. A missing box file gives no boxes.
// A bad box line throws after the boxes before it were handed over.
void readAnnotations(const QString &imagePath, const std::function<void(const Annotation &)> &onBox);

// Appends one labelled box to the image's two files, both or neither, each by the append rule.
void appendAnnotation(const QString &imagePath, const Annotation &annotation);

// Replaces both files of the image with these boxes, both or neither. The box file is ANSI; the
// label file too unless a label holds a character ANSI cannot, then it is UTF-8 with a mark.
void saveAnnotations(const QString &imagePath, const QList<Annotation> &annotations);

} // namespace rastrel
