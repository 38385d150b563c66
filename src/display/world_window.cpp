#include "display/world_window.h"

#include <algorithm>

#include "numeric/error_stop.h"

namespace {

// The surface's last column and row: the window maps onto 0..639 and 0..479.
constexpr int lastColumn = 639;
constexpr int lastRow = 479;

// One world axis to a pixel coordinate. The subtraction and the product stay in extended
// precision: rounding the product to double would move world x 0 from column 319 to 320.
std::int16_t worldToPixel(long double world, double minimum, double scale, std::source_location where) {
    return roundToInt((world - static_cast<long double>(minimum)) * static_cast<long double>(scale), where);
}

}  // namespace

void WorldWindow::AxisCache::setMapping(double minimum, double scale) {
    if (!pixels_.empty() && minimum == minimum_ && scale == scale_) return;
    minimum_ = minimum;
    scale_ = scale;
    pixels_.assign(std::size_t{2 * reach}, notCached);
}

// An integer coordinate becomes a single-precision real first; 16-bit values convert exactly.
// A coordinate that overflows is never stored, so it stops the program every time it is met.
std::int16_t WorldWindow::AxisCache::computePixel(std::int16_t world, std::source_location where) const {
    return worldToPixel(static_cast<float>(world), minimum_, scale_, where);
}

std::int16_t WorldWindow::AxisCache::computeAndStore(std::int16_t world, std::uint32_t slot,
                                                     std::source_location where) {
    const std::int16_t pixel = computePixel(world, where);
    pixels_[slot] = pixel;
    return pixel;
}

SurfacePixel WorldWindow::resolve(PointF point, std::source_location where) const {
    if (!on_) return {roundToInt(point.x, where), roundToInt(point.y, where)};
    const long double x = point.x;
    const long double y = point.y;
    return {worldToPixel(x, xmin_, sx_, where), worldToPixel(y, ymin_, sy_, where)};
}

void WorldWindow::set(float x1, float y1, float x2, float y2, std::source_location where) {
    const double wx1 = x1, wy1 = y1, wx2 = x2, wy2 = y2;
    if (wx1 == wx2 || wy1 == wy2) stopWithError(errors::illegalFunctionCall, where);
    const double xmin = std::min(wx1, wx2), xmax = std::max(wx1, wx2);
    const double ymin = std::min(wy1, wy2), ymax = std::max(wy1, wy2);
    const long double xSpan = static_cast<long double>(xmax) - static_cast<long double>(xmin);
    const long double ySpan = static_cast<long double>(ymax) - static_cast<long double>(ymin);
    xmin_ = xmin;
    ymin_ = ymin;
    sx_ = static_cast<double>(static_cast<long double>(lastColumn) / xSpan);
    sy_ = static_cast<double>(static_cast<long double>(lastRow) / ySpan);
    columns_.setMapping(xmin_, sx_);
    rows_.setMapping(ymin_, sy_);
    on_ = true;
}
