/*
 * A name-to-colour list in insertion order, with a hash from case-folded name to the list node.
 * std::list iterators stay valid when other nodes are inserted or erased, so the hash entries
 * never go stale while the order is kept.
 */
#include "catalogue/colorlist.h"

#include "catalogue/colortext.h"

namespace rastrel {

QString ColorList::colorText(QStringView name) const
{
    // The key is folded the same way as in setColorText, so "Cars" finds a line stored as "cars".
    const auto found = m_byFoldedName.constFind(name.toString().toCaseFolded());
    return found == m_byFoldedName.cend() ? QString() : (*found)->colorText;
}

void ColorList::setColorText(const QString &name, const QString &colorText)
{
    const QString key = name.toCaseFolded();
    const auto found = m_byFoldedName.find(key);
    if (colorText.isEmpty()) {
        if (found != m_byFoldedName.end()) {
            // Both the node and its hash entry are erased together, so neither ever points past
            // the other.
            m_lines.erase(*found);
            m_byFoldedName.erase(found);
        }
    } else if (found != m_byFoldedName.end()) {
        (*found)->colorText = colorText;
    } else {
        // The new line keeps the spelling it was given; only its hash key is folded.
        m_byFoldedName.insert(key, m_lines.insert(m_lines.end(), Line{name, colorText}));
    }
}

QStringList ColorList::lines() const
{
    QStringList result;
    result.reserve(qsizetype(m_lines.size()));
    for (const Line &line : m_lines)
        result.append(line.name + u'=' + line.colorText);
    return result;
}

quint32 cascadeColor(const ColorList &colors, const QString &name)
{
    const QString found = colors.colorText(name);
    // A colour line that cannot be read as a colour also falls back to yellow.
    if (!found.isEmpty())
        return colorFromText(found).value_or(clYellow);
    // Only the lower-case spelling is an alias; "Pink" has no colour of its own.
    const QString colorName = name == u"pink" ? QStringLiteral("Fuchsia") : name;
    return colorFromText(QStringLiteral("cl") + colorName).value_or(clYellow);
}

} // namespace rastrel
