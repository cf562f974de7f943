#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

namespace rastrel {

// Colours are 32-bit values 0x00BBGGRR. A system colour is 0xFF0000nn, nn being the index of a
// desktop colour that is looked up only when drawing; clNone and clDefault are special values.
inline constexpr quint32 clBlack = 0x000000;
inline constexpr quint32 clYellow = 0x00FFFF;
inline constexpr quint32 clNone = 0x1FFFFFFF;
inline constexpr quint32 clDefault = 0x20000000;
inline constexpr quint32 systemColorFlag = 0xFF000000;

// A colour text: one of the 52 fixed colour names (any letter case), or else an integer in the
// program's integer syntax taken as the colour value itself. Anything else gives no colour.
std::optional<quint32> colorFromText(QStringView text);

// The concrete 0x00BBGGRR colour to draw with. System colours come from the palette's matching
// role; clDefault draws as the palette's window text and clNone as black, so that a drawing
// always has a visible colour. Unknown system indexes give black.
quint32 resolveColor(quint32 color, const QPalette &palette);

// resolveColor as a QColor.
QColor toQColor(quint32 color, const QPalette &palette);

} // namespace rastrel
