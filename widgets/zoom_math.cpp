#include "widgets/zoom_math.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace widgets {

double clampZoom(double zoom)
{
    return std::clamp(zoom, ZoomLimits::minimum, ZoomLimits::maximum);
}

double steppedZoom(double zoom, double delta)
{
    // Through one-decimal text and back: the same rounding the operator reads.
    const double rounded = QString::number(zoom + delta, 'f', 1).toDouble();
    return clampZoom(rounded);
}

double offsetKeepingFocal(double newZoom, double oldZoom, double focal, double offset)
{
    return newZoom / oldZoom * focal - (focal - offset);
}

int zoomPercent(double zoom)
{
    return int(std::lround(zoom * 100.0));
}

} // namespace widgets
