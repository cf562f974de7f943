/*
 * Adapts DetectionView to CropDetections. The crop prefix is the view's default prefix, the
 * current detection and the rectangles come from its detection list, and saved marks go to
 * markSaved.
 */
#pragma once

#include "annotate/ui/cropdetections.h"
#include "detect/ui/detectionview.h"

namespace rastrel {

// The detection view as the sample cropper sees it.
class DetectionCrops : public CropDetections
{
public:
    explicit DetectionCrops(DetectionView &view)
        : m_view(view)
    {
    }

    QString cropPrefix() const override { return m_view.defaultPrefix(); }
    void setCropPrefix(const QString &prefix) override { m_view.setDefaultPrefix(prefix); }
    int currentDetection() const override { return m_view.detections().current(); }
    ImageRect detectionRect(int index) const override { return m_view.detections().at(index).rect; }
    void markDetectionSaved(int index) override { m_view.markSaved(index); }

private:
    DetectionView &m_view;
};

} // namespace rastrel
