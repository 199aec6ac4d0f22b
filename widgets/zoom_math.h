#pragma once

namespace widgets {

// The zoom of the canvas: screen pixels per canvas unit.
struct ZoomLimits {
    static constexpr double minimum = 0.5;
    static constexpr double maximum = 2.0;
    static constexpr double step = 0.1;
};

double clampZoom(double zoom);

// zoom + delta brought to the nearest tenth and clamped, so that repeated steps land
// on exact tenths (1.2, never 1.2000000000000002).
double steppedZoom(double zoom, double delta);

// The scroll offset that keeps content point `focal` (content pixels at `oldZoom`)
// where it is on screen after zooming to `newZoom`.
double offsetKeepingFocal(double newZoom, double oldZoom, double focal, double offset);

// "100%" for 1.0, "50%" for 0.5.
int zoomPercent(double zoom);

} // namespace widgets
