#pragma once

#include <QPoint>
#include <QSize>

namespace rastrel {

// Free resize of annotation mode: the size grows by the pointer's move.
QSize freelyResized(QSize size, QPoint move);

// Stepped resize of crop mode: one side steps by one pixel (+1 for a move to the right, -1
// otherwise) and the other becomes a whole multiple of it. With r = height / width as a 4-byte
// float: r <= 1 steps the height and makes the width round(1 / r) times it; r > 1 steps the width
// and makes the height round(r) times it; rounding halves to even. So only whole-number side
// ratios keep their shape. A size without area stays as it is.
QSize steppedResized(QSize size, bool movedRight);

} // namespace rastrel
