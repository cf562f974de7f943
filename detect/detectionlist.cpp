/*
 * Keeps the detections of the shown image with their highlight colours and saved flags, and finds
 * the one under a point for the pointer handling.
 */
#include "detect/detectionlist.h"

#include <array>

namespace rastrel {

namespace {

constexpr std::array<quint32, 6> kDetectTypeColors = {0x0000FF, 0x008000, 0xFF0000, 0xF0FBFF, 0x00FFFF, 0xFF00FF};
// Type 0 has no entry of its own; aqua stands out against the default green boxes.
constexpr quint32 kOtherTypeColor = 0xFFFF00;

} // namespace

quint32 detectTypeColor(int detectType)
{
    // Types 1 to 6 pick entries 0 to 5 of the table, so type 3 picks the third; type 0, negative
    // types and types from 7 up fall through.
    if (detectType >= 1 && detectType <= static_cast<int>(kDetectTypeColors.size()))
        return kDetectTypeColors[static_cast<size_t>(detectType - 1)];
    return kOtherTypeColor;
}

void DetectionList::add(const ImageRect &rect, int detectType)
{
    m_rects.push_back({rect, detectTypeColor(detectType), false, detectType});
}

void DetectionList::clear()
{
    m_rects.clear();
    // Without this, the current index would point past an empty list.
    m_current = -1;
}

void DetectionList::markSaved(int index)
{
    if (index >= 0 && index < size())
        m_rects[static_cast<size_t>(index)].isSaved = true;
}

int DetectionList::indexAt(int x, int y) const
{
    // A linear scan in insertion order, so where boxes overlap, the one added earlier wins.
    for (size_t i = 0; i < m_rects.size(); ++i) {
        if (m_rects[i].rect.containsStrictly(x, y))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace rastrel
