#include "annotate/clamping.h"

#include "annotate/boxfiles.h"
#include "base/fields.h"
#include "base/integertext.h"
#include "base/textfile.h"
#include "base/folderpath.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace rastrel {

QString clampedCoordinate(QStringView text)
{
    return QString::number(std::clamp(toInteger(text), kClampLow, kClampHigh));
}

QString clampedBoxLine(const QString &line)
{
    std::array<QStringView, 4> fields;
    if (splitFields(line, FieldSeparators::Tab, fields) < 4)
        return line;
    return clampedCoordinate(fields[0]) + u'\t' + clampedCoordinate(fields[1]) + u'\t' + clampedCoordinate(fields[2])
        + u'\t' + clampedCoordinate(fields[3]);
}

void clampBoxFile(const QString &boxFile)
{
    TextFileContent content = readTextFile(boxFile);
    for (QString &line : content.lines)
        line = clampedBoxLine(line);
    writeTextFile(boxFile, content.lines, content.encoding);
}

void clampBoxFiles(const QString &folder, const QStringList &entries, const std::function<void(const QString &)> &onFile)
{
    for (const QString &entry : entries) {
        const QString boxFile = boxFileOf(pathInFolder(folder, entry));
        if (!QFileInfo(boxFile).isFile())
            continue;
        clampBoxFile(boxFile);
        onFile(boxFile);
    }
}

} // namespace rastrel
