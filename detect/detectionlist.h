#pragma once

#include "base/imagerect.h"

#include <QtGlobal>

#include <vector>

namespace rastrel {

// One detection of the shown image.
struct DetectionRect
{
    ImageRect rect;
    // Highlight colour, 0x00BBGGRR, from the detect type.
    quint32 color = 0;
    // Saved as a sample crop since the image was shown.
    bool isSaved = false;
    int detectType = 0;
};

// The highlight colour of a detect type: types 1 to 6 are red, green, blue, cream, yellow and
// fuchsia; every other type, among them the type 0 of detections made on image load, is aqua.
quint32 detectTypeColor(int detectType);

// The detections of the shown image in the order they were found, and the one under the pointer.
class DetectionList
{
public:
    void add(const ImageRect &rect, int detectType);
    // Empties the list; no detection is under the pointer then.
    void clear();

    int size() const { return static_cast<int>(m_rects.size()); }
    const DetectionRect &at(int index) const { return m_rects.at(static_cast<size_t>(index)); }
    // Marks the detection saved; an index the list no longer has (another image was shown
    // meanwhile) changes nothing.
    void markSaved(int index);

    // The first detection, in list order, that holds the point strictly inside; -1 for none.
    int indexAt(int x, int y) const;

    // The detection under the pointer, -1 for none.
    int current() const { return m_current; }
    void setCurrent(int index) { m_current = index; }

private:
    std::vector<DetectionRect> m_rects;
    int m_current = -1;
};

} // namespace rastrel
