/*
 * Changes the surface's pixels, palette and foreground, and marks in the change record what a
 * platform has to convert again. Points first go through the world window; a box is then clipped
 * to the surface, while a flood fill starts only from a point on it. Refused arguments end in
 * stopWithError before anything is altered. Every colour is brought into 0..15 before it is
 * stored, so a pixel can index the 16-entry palette directly.
 */
#include "display/display_surface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "numeric/error_stop.h"
#include "numeric/numeric_conventions.h"

namespace {

constexpr std::uint8_t lastAttribute = 15;
constexpr int lastColumn = DisplaySurface::width - 1;
constexpr int lastRow = DisplaySurface::height - 1;
// The only bits a palette value may carry: red 0..5, green 8..13, blue 16..21.
constexpr PaletteColor paletteFieldBits = 0x3F3F3F;
constexpr PaletteColor unchangedColour = -1;

// Scans of a row for the flood fill, eight pixels at a time: a whole-surface fill reads every
// pixel three times.
int firstByteEqualTo(const std::uint8_t* bytes, int count, std::uint8_t value) {
    const void* found = std::memchr(bytes, value, static_cast<std::size_t>(count));
    // No match gives count, one past the last byte, so callers can use the result as the end of a
    // run.
    return found == nullptr ? count : static_cast<int>(static_cast<const std::uint8_t*>(found) - bytes);
}

// Gives count when every byte equals value. XOR with the value repeated in all eight bytes leaves
// zero exactly where a byte matches; the last count % 8 bytes are compared singly, so nothing past
// the end is read.
int firstByteOtherThan(const std::uint8_t* bytes, int count, std::uint8_t value) {
    const std::uint64_t repeated = 0x0101010101010101ull * value;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        // Copied because bytes + i need not be aligned for a 64-bit read.
        std::memcpy(&word, bytes + i, sizeof word);
        const std::uint64_t differences = word ^ repeated;
        static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
        // The lowest set bit lies in the first differing byte: if bytes 0..2 match and byte 3
        // differs, countr_zero gives 24..31, and the division gives 3.
        if (differences != 0) return i + std::countr_zero(differences) / 8;
    }
    while (i < count && bytes[i] == value) ++i;
    return i;
}

}  // namespace

const DisplaySurface::Palette& DisplaySurface::defaultPalette() {
    static const Palette standard = {{
        {0, 0, 0},
        {0, 0, 42},
        {0, 42, 0},
        {0, 42, 42},
        {42, 0, 0},
        {42, 0, 42},
        {42, 21, 0},
        {42, 42, 42},
        {21, 21, 21},
        {21, 21, 63},
        {21, 63, 21},
        {21, 63, 63},
        {63, 21, 21},
        {63, 21, 63},
        {63, 63, 21},
        {63, 63, 63},
    }};
    return standard;
}

// Unlike clear, this also restores the palette, foreground and world window. Everything is marked
// without comparing, so the next refresh converts the whole surface.
void DisplaySurface::open() {
    pixels_.fill(0);
    palette_ = defaultPalette();
    foreground_ = lastAttribute;
    window_.reset();
    changes_.markBox(0, 0, lastColumn, lastRow);
    changes_.markPalette();
}

void DisplaySurface::clear() {
    pixels_.fill(0);
    changes_.markBox(0, 0, lastColumn, lastRow);
}

void DisplaySurface::setForeground(std::int16_t attribute, std::source_location where) {
    // -1 is refused here, although the fills accept it as the current foreground.
    if (attribute < 0 || attribute > lastAttribute) stopWithError(errors::illegalFunctionCall, where);
    foreground_ = static_cast<std::uint8_t>(attribute);
}

void DisplaySurface::setPalette(std::int16_t attribute, PaletteColor colour, std::source_location where) {
    // Only the low byte picks the entry: 259 addresses entry 3, while -1 becomes 255 and is
    // refused below.
    const auto entry = static_cast<std::uint16_t>(attribute) & 0xFFu;
    if (entry > lastAttribute) stopWithError(errors::illegalFunctionCall, where);
    // Has to precede the field test, which would refuse -1 because all its bits are set.
    if (colour == unchangedColour) return;
    // A component above 63 sets a bit outside its field: red 64 is 40h, so it is refused instead
    // of being cut to 0.
    if ((colour & ~paletteFieldBits) != 0) stopWithError(errors::illegalFunctionCall, where);
    const auto bits = static_cast<std::uint32_t>(colour);
    // For example, 2A002Ah unpacks to red 42, green 0, blue 42.
    const Rgb6 value{static_cast<std::uint8_t>(bits & 0x3Fu), static_cast<std::uint8_t>((bits >> 8) & 0x3Fu),
                     static_cast<std::uint8_t>((bits >> 16) & 0x3Fu)};
    if (palette_[entry] == value) return;
    palette_[entry] = value;
    changes_.markPalette();
}

// -1 stands for the foreground; other values keep their low byte, capped at 15, so 16 gives 15 and
// 256 gives 0.
std::uint8_t DisplaySurface::settleColour(std::int16_t colour) const {
    if (colour == -1) return foreground_;
    return lowByteCapped(colour);
}

void DisplaySurface::setPixel(PointF point, std::int16_t colour, std::source_location where) {
    // There is no foreground default for single pixels: -1 has the low byte 255 and is drawn as
    // 15.
    drawPixel(resolve(point, where), lowByteCapped(colour));
}

// The corners may come in any order, and both belong to the box.
void DisplaySurface::drawBox(Pixel a, Pixel b, std::uint8_t attribute) {
    const int left = std::min(a.x, b.x);
    const int right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int bottom = std::max(a.y, b.y);
    // A box wholly outside must leave here: clipped, its right could lie left of its left, and
    // runLength would wrap to a huge count.
    if (right < 0 || left > lastColumn || bottom < 0 || top > lastRow) return;
    const int x0 = std::max(left, 0);
    const int x1 = std::min(right, lastColumn);
    const int y0 = std::max(top, 0);
    const int y1 = std::min(bottom, lastRow);
    const auto runLength = static_cast<std::size_t>(x1 - x0 + 1);
    for (int row = y0; row <= y1; ++row) std::memset(&pixels_[index(x0, row)], attribute, runLength);
    changes_.markBox(x0, y0, x1, y1);
}

void DisplaySurface::fillBox(PointI corner1, PointI corner2, std::int16_t colour,
                             std::source_location where) {
    const Pixel a = resolve(corner1, where);
    const Pixel b = resolve(corner2, where);
    drawBox(a, b, settleColour(colour));
}

void DisplaySurface::fillBox(PointF corner1, PointF corner2, std::int16_t colour,
                             std::source_location where) {
    const Pixel a = resolve(corner1, where);
    const Pixel b = resolve(corner2, where);
    drawBox(a, b, settleColour(colour));
}

// Works from a stack of seeds instead of recursion. Each seed popped is widened to the full open
// run of its row, the run is painted, and the rows above and below are seeded where open pixels
// touch it. Only columns left..right are searched there, so the fill does not leak through
// diagonal gaps.
void DisplaySurface::floodFill(PointI start, std::int16_t paint, std::int16_t border,
                               std::source_location where) {
    const std::uint8_t paintAttribute = settleColour(paint);
    // Without a border of its own, the fill stops at pixels that already have the paint's
    // attribute.
    const std::uint8_t borderAttribute = border == -1 ? paintAttribute : lowByteCapped(border);
    const Pixel origin = resolve(start, where);
    // A start off the surface, or on the border colour, paints nothing and marks no change.
    if (!onSurface(origin)) return;
    if (pixels_[index(origin.x, origin.y)] == borderAttribute) return;

    // When paint and border differ, a painted pixel still looks open to the border test, so
    // covered pixels are remembered apart from their colour. When they are the same (the only
    // fill the intro makes), the paint itself closes what it covered.
    const bool trackCovered = paintAttribute != borderAttribute;
    std::vector<std::uint8_t> covered(trackCovered ? pixels_.size() : 0, 0);
    // One row of the surface and, when tracked, of the covered marks.
    struct Row {
        std::uint8_t* pixels;
        std::uint8_t* covered;
        std::uint8_t border;
        bool open(int x) const { return pixels[x] != border && (covered == nullptr || covered[x] == 0); }
        // The first open pixel in x..right, or right + 1.
        int nextOpen(int x, int right) const {
            // x may already be right + 1 when seedRow calls again; the count is then 0 and x comes
            // back unchanged.
            if (covered == nullptr) return x + firstByteOtherThan(pixels + x, right - x + 1, border);
            while (x <= right && !open(x)) ++x;
            return x;
        }
        // The first closed pixel in x..right, or right + 1.
        int nextClosed(int x, int right) const {
            if (covered == nullptr) return x + firstByteEqualTo(pixels + x, right - x + 1, border);
            while (x <= right && open(x)) ++x;
            return x;
        }
    };
    auto rowAt = [&](int y) {
        return Row{&pixels_[index(0, y)], trackCovered ? &covered[index(0, y)] : nullptr, borderAttribute};
    };
    struct Seed {
        std::int16_t x;
        std::int16_t y;
    };
    std::vector<Seed> seeds;
    seeds.push_back({static_cast<std::int16_t>(origin.x), static_cast<std::int16_t>(origin.y)});
    int changedLeft = origin.x, changedRight = origin.x, changedTop = origin.y, changedBottom = origin.y;

    // From a covered run, one seed per stretch of open pixels in a neighbouring row.
    auto seedRow = [&](int left, int right, int y) {
        if (y < 0 || y > lastRow) return;
        const Row row = rowAt(y);
        // With open pixels at 3..5 and 8 in a run 2..9, seeds go in at 3 and 8: nextClosed moves x
        // from 3 to 6, and nextOpen goes on from there to 8.
        for (int x = row.nextOpen(left, right); x <= right; x = row.nextOpen(x, right)) {
            seeds.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
            x = row.nextClosed(x, right);
        }
    };

    while (!seeds.empty()) {
        const Seed seed = seeds.back();
        seeds.pop_back();
        const Row row = rowAt(seed.y);
        // Different runs can seed the same stretch before it is painted; the later seed finds its
        // pixel closed and is dropped.
        if (!row.open(seed.x)) continue;
        int left = seed.x;
        int right = seed.x;
        while (left > 0 && row.open(left - 1)) --left;
        // nextClosed gives one past the run, or 640 when the run reaches the edge, hence the - 1.
        right = row.nextClosed(right, lastColumn) - 1;
        const auto length = static_cast<std::size_t>(right - left + 1);
        std::memset(row.pixels + left, paintAttribute, length);
        // Where the paint differs from the border, this mark is what closes the run; without it
        // neighbouring rows would seed each other without end.
        if (row.covered != nullptr) std::memset(row.covered + left, 1, length);
        changedLeft = std::min(changedLeft, left);
        changedRight = std::max(changedRight, right);
        changedTop = std::min(changedTop, int{seed.y});
        changedBottom = std::max(changedBottom, int{seed.y});
        seedRow(left, right, seed.y - 1);
        seedRow(left, right, seed.y + 1);
    }
    // One box round all painted runs, so it may take in pixels the fill left alone.
    changes_.markBox(changedLeft, changedTop, changedRight, changedBottom);
}
