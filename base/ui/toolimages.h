#pragma once

#include <QIcon>
#include <QList>

namespace rastrel {

// The tool bar's 16 x 16 images, drawn at start, by index:
// 0 positive crop, 1 negative crop, 2 new cascade, 3 detections shown, 4 detections hidden,
// 5 run training, 6 marker crop / shrink boxes, 7 new annotation, 8 scan images, 9 save annotations,
// 10 remove annotation, 11 design view, 12 results view, 13 filter.
QList<QIcon> makeToolImages();

} // namespace rastrel
