#pragma once

#include "base/imagerect.h"

#include <QString>

namespace rastrel {

// What the sample cropper needs from the view of the shown picture's detections.
class CropDetections
{
public:
    virtual ~CropDetections() = default;

    // The start of crop file names: the shown image's name, or the time stamp of a marker crop.
    virtual QString cropPrefix() const = 0;
    virtual void setCropPrefix(const QString &prefix) = 0;
    // The detection under the pointer, -1 for none.
    virtual int currentDetection() const = 0;
    virtual ImageRect detectionRect(int index) const = 0;
    // Marks the detection saved as a crop; an index the view no longer has changes nothing.
    virtual void markDetectionSaved(int index) = 0;
};

} // namespace rastrel
