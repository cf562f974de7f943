/*
 * Turns colour texts into 0x00BBGGRR values and resolves the special values into a colour to draw
 * with. Fixed names come from one table, folded into a hash on first use, so a lookup ignores
 * letter case; text that is no name is read as an integer. System colours carry 0xFF in the top
 * byte and keep their desktop index in the low byte; resolveColor maps that index through a
 * palette table, and toQColor unpacks the result into a QColor.
 */
#include "catalogue/colortext.h"

#include "base/integertext.h"

#include <QHash>

namespace rastrel {
namespace {

struct NamedColor
{
    const char *name;
    quint32 value;
};

// The values are stored blue-green-red, so clRed has 0xFF in its low byte. Of the 52 names, 20 are
// plain colours, 30 are system colours and 2 are special; no name uses index 25.
constexpr NamedColor fixedColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},

    {"clScrollBar", systemColorFlag | 0}, {"clBackground", systemColorFlag | 1},
    {"clActiveCaption", systemColorFlag | 2}, {"clInactiveCaption", systemColorFlag | 3},
    {"clMenu", systemColorFlag | 4}, {"clWindow", systemColorFlag | 5}, {"clWindowFrame", systemColorFlag | 6},
    {"clMenuText", systemColorFlag | 7}, {"clWindowText", systemColorFlag | 8},
    {"clCaptionText", systemColorFlag | 9}, {"clActiveBorder", systemColorFlag | 10},
    {"clInactiveBorder", systemColorFlag | 11}, {"clAppWorkSpace", systemColorFlag | 12},
    {"clHighlight", systemColorFlag | 13}, {"clHighlightText", systemColorFlag | 14},
    {"clBtnFace", systemColorFlag | 15}, {"clBtnShadow", systemColorFlag | 16},
    {"clGrayText", systemColorFlag | 17}, {"clBtnText", systemColorFlag | 18},
    {"clInactiveCaptionText", systemColorFlag | 19}, {"clBtnHighlight", systemColorFlag | 20},
    {"cl3DDkShadow", systemColorFlag | 21}, {"cl3DLight", systemColorFlag | 22},
    {"clInfoText", systemColorFlag | 23}, {"clInfoBk", systemColorFlag | 24},
    {"clHotLight", systemColorFlag | 26}, {"clGradientActiveCaption", systemColorFlag | 27},
    {"clGradientInactiveCaption", systemColorFlag | 28}, {"clMenuHighlight", systemColorFlag | 29},
    {"clMenuBar", systemColorFlag | 30},

    {"clNone", clNone}, {"clDefault", clDefault},
};

// Keyed by the case-folded name, so that a lookup ignores letter case.
const QHash<QString, quint32> &colorsByFoldedName()
{
    // The hash is built once, on the first call, from fixedColors; C++ makes this initialisation
    // of a function-local static thread-safe.
    static const QHash<QString, quint32> table = [] {
        QHash<QString, quint32> byName;
        for (const NamedColor &color : fixedColors)
            byName.insert(QString::fromLatin1(color.name).toCaseFolded(), color.value);
        return byName;
    }();
    return table;
}

// The palette group and role that stand in for one desktop colour index.
struct PaletteEntry
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The palette entry that plays the part of each desktop colour index; index 25 is unused.
constexpr std::optional<PaletteEntry> systemColorEntries[] = {
    PaletteEntry{QPalette::Active, QPalette::Button},          // 0 scroll bar
    PaletteEntry{QPalette::Active, QPalette::Dark},            // 1 desktop background
    PaletteEntry{QPalette::Active, QPalette::Highlight},       // 2 active caption
    PaletteEntry{QPalette::Inactive, QPalette::Highlight},     // 3 inactive caption
    PaletteEntry{QPalette::Active, QPalette::Window},          // 4 menu
    PaletteEntry{QPalette::Active, QPalette::Base},            // 5 window
    PaletteEntry{QPalette::Active, QPalette::Shadow},          // 6 window frame
    PaletteEntry{QPalette::Active, QPalette::WindowText},      // 7 menu text
    PaletteEntry{QPalette::Active, QPalette::Text},            // 8 window text
    PaletteEntry{QPalette::Active, QPalette::HighlightedText}, // 9 caption text
    PaletteEntry{QPalette::Active, QPalette::Button},          // 10 active border
    PaletteEntry{QPalette::Inactive, QPalette::Button},        // 11 inactive border
    PaletteEntry{QPalette::Active, QPalette::Dark},            // 12 application work space
    PaletteEntry{QPalette::Active, QPalette::Highlight},       // 13 highlight
    PaletteEntry{QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
    PaletteEntry{QPalette::Active, QPalette::Button},          // 15 button face
    PaletteEntry{QPalette::Active, QPalette::Dark},            // 16 button shadow
    PaletteEntry{QPalette::Disabled, QPalette::Text},          // 17 grey text
    PaletteEntry{QPalette::Active, QPalette::ButtonText},      // 18 button text
    PaletteEntry{QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
    PaletteEntry{QPalette::Active, QPalette::Light},           // 20 button highlight
    PaletteEntry{QPalette::Active, QPalette::Shadow},          // 21 3-D dark shadow
    PaletteEntry{QPalette::Active, QPalette::Midlight},        // 22 3-D light
    PaletteEntry{QPalette::Active, QPalette::ToolTipText},     // 23 info text
    PaletteEntry{QPalette::Active, QPalette::ToolTipBase},     // 24 info background
    std::nullopt,                                              // 25
    PaletteEntry{QPalette::Active, QPalette::Link},            // 26 hot-tracked item
    PaletteEntry{QPalette::Active, QPalette::Highlight},       // 27 active caption gradient
    PaletteEntry{QPalette::Inactive, QPalette::Highlight},     // 28 inactive caption gradient
    PaletteEntry{QPalette::Active, QPalette::Highlight},       // 29 menu highlight
    PaletteEntry{QPalette::Active, QPalette::Window},          // 30 menu bar
};

quint32 fromQColor(const QColor &color)
{
    // The alpha channel is dropped; example: QColor(255, 128, 0) packs to 0x0080FF.
    return quint32(color.blue()) << 16 | quint32(color.green()) << 8 | quint32(color.red());
}

} // namespace

std::optional<quint32> colorFromText(QStringView text)
{
    const auto &table = colorsByFoldedName();
    // A name is tried before a number, so a text that is a fixed name is never read as an integer.
    if (const auto found = table.constFind(text.toString().toCaseFolded()); found != table.cend())
        return *found;
    // The parsed number is cast to 32 bits and used as the colour value as it stands, system flag
    // and special values included.
    if (const auto number = parseInteger(text))
        return static_cast<quint32>(*number);
    return std::nullopt;
}

quint32 resolveColor(quint32 color, const QPalette &palette)
{
    // clDefault and clNone are tested first; neither has 0xFF in its top byte, so neither would
    // pass the system test anyway.
    if (color == clDefault)
        return fromQColor(palette.color(QPalette::Active, QPalette::WindowText));
    if (color == clNone)
        return clBlack;
    // The system test needs all eight top bits; a value such as 0x1200FF00 fails it and falls
    // through to the masking at the end.
    if ((color & systemColorFlag) == systemColorFlag) {
        // Only the low byte picks the entry and bits 8 to 23 are ignored; example: 0xFF00120D
        // gives index 0x0D, 13, the active highlight colour.
        const quint32 index = color & 0xFF;
        // Index 25 and any index from 31 up have no palette entry and draw as black.
        if (index >= std::size(systemColorEntries) || !systemColorEntries[index])
            return clBlack;
        const PaletteEntry &entry = *systemColorEntries[index];
        return fromQColor(palette.color(entry.group, entry.role));
    }
    // Any other value loses its top byte; example: 0x1200FF00 gives 0x00FF00, lime.
    return color & 0xFFFFFF;
}

QColor toQColor(quint32 color, const QPalette &palette)
{
    const quint32 rgb = resolveColor(color, palette);
    // Red is unpacked from the low byte, blue from the third; the QColor is always opaque.
    return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

} // namespace rastrel
