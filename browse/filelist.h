#pragma once

#include <QString>
#include <QStringList>

namespace rastrel {

// The JPEG files (extension ".jpg" or ".jpeg", ASCII letters in any case) directly in the folder,
// without folder, in natural name order; hidden files included, folders excluded. An unreadable
// folder lists nothing. A name that is not valid UTF-8 has no text that opens the file again: it
// is left out, and added (with replacement characters) to unopenable when that is given.
QStringList listJpegFiles(const QString &folder, QStringList *unopenable = nullptr);

// The line that reports one such image, given its path (with replacement characters).
QString unopenableImageMessage(const QString &path);

// Natural name order: runs of digits compare by value (img2 before img10), letters without regard
// to case; names that still tie compare by their characters, so the order is total.
bool naturalNameLess(QStringView a, QStringView b);

// The bytes whose plain order is the natural order of the names (ties aside).
QByteArray naturalSortKey(QStringView name);

// Position of the entry equal to name without regard to letter case, or -1.
int indexOfFileName(const QStringList &entries, QStringView name);

} // namespace rastrel
