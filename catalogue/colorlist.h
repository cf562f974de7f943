#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <list>

namespace rastrel {

// The name-to-colour-text list of the cascades: ordered "name=colour" lines, at most one per
// name without regard to letter case. Lines are indexed by their case-folded name so that
// looking up and setting stay constant-time with thousands of cascades.
class ColorList
{
public:
    // The colour text of the line whose name equals name in any letter case; empty if none.
    QString colorText(QStringView name) const;

    // Replaces the colour of name's line, or adds a line at the end; empty text removes the line.
    // A replaced line keeps the spelling of its name.
    void setColorText(const QString &name, const QString &colorText);

    // The lines in order, each as name + "=" + colour text.
    QStringList lines() const;

private:
    struct Line
    {
        QString name;
        QString colorText;
    };

    std::list<Line> m_lines;
    QHash<QString, std::list<Line>::iterator> m_byFoldedName;
};

// The colour of a label or cascade name; never fails, falling back to yellow. name is already
// the current cascade's name when the caller was given empty text. A name without a colour line
// that reads as a fixed colour name without its "cl" ("Red", "SkyBlue") gets that colour.
quint32 cascadeColor(const ColorList &colors, const QString &name);

} // namespace rastrel
