/*
 * Paints the surface's attributes into a pixel buffer the caller lends. drawRegions and drawRegion
 * convert every visible pixel of the regions they are given, while drawChangedPixels compares
 * marked spans with a record of what was converted last and writes only the pixels that differ.
 * Both paths pick a template by bytes per pixel and then by scale, so the inner loops work with
 * constants, and both clip with visiblePart before forming block addresses. The spans
 * drawChangedPixels returns have the form collectTileRuns takes, whose regions are still in
 * surface pixels until windowArea converts them. Nothing is kept here between calls: the caller
 * owns the target, the layout and the shown attributes, and must keep them in step.
 */
#include "platform/sdl/window_pixels.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int surfaceWidth = DisplaySurface::width;
constexpr int surfaceHeight = DisplaySurface::height;
// Bits above the last column are masked off with this before a row's bits are walked, since a span
// past the last column would be read from the next surface row.
constexpr std::uint64_t allTileColumns = (std::uint64_t{1} << ChangedSpans::columns) - 1;

// One pixel value, as SDL stores a pixel of that many bytes: the value itself in the machine's
// byte order, of which a 3-byte pixel keeps the low three bytes.
template <int bytes>
void storePixel(std::uint8_t* out, std::uint32_t value) {
    if constexpr (bytes == 4) {
        // memcpy, because the address is a plain byte pointer that need not be aligned for a
        // 32-bit store.
        std::memcpy(out, &value, sizeof value);
    } else if constexpr (bytes == 2) {
        // Narrowed by value first: copying the first two bytes of the 32-bit value would take its
        // high half on a big-endian machine.
        const auto narrow = static_cast<std::uint16_t>(value);
        std::memcpy(out, &narrow, sizeof narrow);
    } else if constexpr (bytes == 1) {
        *out = static_cast<std::uint8_t>(value);
    } else {
        static_assert(bytes == 3);
        // There is no 3-byte integer to copy, so the order is spelled out. The value 0x112233 is
        // stored as 33 22 11 on a little-endian machine and as 11 22 33 on a big-endian one.
        const bool little = std::endian::native == std::endian::little;
        out[0] = static_cast<std::uint8_t>(little ? value : value >> 16);
        out[1] = static_cast<std::uint8_t>(value >> 8);
        out[2] = static_cast<std::uint8_t>(little ? value >> 16 : value);
    }
}

// Rows are stepped by the pitch, not by width times bytes, as a row may end in padding. The
// products are widened first so that they are not computed in int.
std::uint8_t* pixelAddress(const PixelTarget& target, int x, int y, int bytes) {
    return target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch +
           static_cast<std::ptrdiff_t>(x) * bytes;
}

// Each surface pixel of the region as a block of scale x scale window pixels. The common scales
// are compiled apart, so that their inner loops are unrolled; any other scale widens a row once
// into the first window row of its blocks and copies that into the others.
template <int bytes, int fixedScale>
void drawRows(const DisplaySurface::Attributes& attributes, const PixelPalette& colours,
              const DirtyRegion& visible, const SurfaceLayout& layout, const PixelTarget& target) {
    // With a fixed scale this is a compile-time constant; 0 stands for a scale known only at run
    // time.
    const int scale = fixedScale != 0 ? fixedScale : layout.scale;
    // The region must not be empty: with x1 below x0 - 1 the count would wrap to a huge number.
    // drawVisibleParts checks this before calling.
    const auto count = static_cast<std::size_t>(visible.x1 - visible.x0 + 1);
    const std::ptrdiff_t pitch = target.pitch;
    for (int y = visible.y0; y <= visible.y1; ++y) {
        const std::uint8_t* in = &attributes[static_cast<std::size_t>(y * surfaceWidth + visible.x0)];
        std::uint8_t* out =
            pixelAddress(target, layout.left + visible.x0 * scale, layout.top + y * scale, bytes);
        std::uint8_t* at = out;
        for (std::size_t i = 0; i < count; ++i, at += scale * bytes) {
            // The mask keeps the index within the 16 palette entries whatever the attribute's high
            // bits hold.
            const std::uint32_t value = colours[in[i] & 0x0Fu];
            for (int row = 0; row < (fixedScale != 0 ? scale : 1); ++row)
                for (int k = 0; k < scale; ++k) storePixel<bytes>(at + row * pitch + k * bytes, value);
        }
        // The loop above wrote only the top window row of these blocks. At scale 4 it is copied to
        // the three rows below; just the region's own bytes are copied, so neighbouring pixels
        // stay as they are.
        if constexpr (fixedScale == 0) {
            const std::size_t rowBytes = count * static_cast<std::size_t>(scale * bytes);
            for (int k = 1; k < scale; ++k) std::memcpy(out + k * pitch, out, rowBytes);
        }
    }
}

// The parts of the regions that lie in `visible`, each drawn as drawRows does.
template <int bytes, int fixedScale>
void drawVisibleParts(const DisplaySurface::Attributes& attributes, const PixelPalette& colours,
                      std::span<const DirtyRegion> regions, const DirtyRegion& visible,
                      const SurfaceLayout& layout, const PixelTarget& target) {
    for (const DirtyRegion& region : regions) {
        const DirtyRegion part{std::max(region.x0, visible.x0), std::max(region.y0, visible.y0),
                               std::min(region.x1, visible.x1), std::min(region.y1, visible.y1)};
        if (!part.empty()) drawRows<bytes, fixedScale>(attributes, colours, part, layout, target);
    }
}

// Turns the run-time scale into a template argument. Each fixed case must pass its own number,
// because drawRows then ignores layout.scale.
template <int bytes>
void drawAtScale(const DisplaySurface::Attributes& attributes, const PixelPalette& colours,
                 std::span<const DirtyRegion> regions, const DirtyRegion& visible,
                 const SurfaceLayout& layout, const PixelTarget& target) {
    switch (layout.scale) {
        case 1: drawVisibleParts<bytes, 1>(attributes, colours, regions, visible, layout, target); break;
        case 2: drawVisibleParts<bytes, 2>(attributes, colours, regions, visible, layout, target); break;
        case 3: drawVisibleParts<bytes, 3>(attributes, colours, regions, visible, layout, target); break;
        default: drawVisibleParts<bytes, 0>(attributes, colours, regions, visible, layout, target); break;
    }
}

// Bit i set where byte i of the two 16-byte spans differs.
unsigned differingBytes(const std::uint8_t* a, const std::uint8_t* b) {
#if defined(__SSE2__)
    const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    // The comparison sets equal bytes to FFh and movemask gathers one bit from each, so the result
    // is inverted. If only byte 3 differs, the mask is FFF7h and the result 0008h; the final AND
    // drops the upper bits that the inversion set.
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(left, right))) & 0xFFFFu;
#else
    unsigned bits = 0;
    for (unsigned i = 0; i < ChangedSpans::size; ++i) bits |= (a[i] != b[i] ? 1u : 0u) << i;
    return bits;
#endif
}

// One surface pixel as its block of scale x scale window pixels.
template <int bytes, int fixedScale>
void drawBlock(std::uint8_t* at, std::ptrdiff_t pitch, int scale, std::uint32_t value) {
    const int size = fixedScale != 0 ? fixedScale : scale;
    for (int row = 0; row < size; ++row)
        for (int k = 0; k < size; ++k) storePixel<bytes>(at + row * pitch + k * bytes, value);
}

// Only a difference in attribute causes a pixel to be drawn. After a change of palette, layout or
// target memory the attributes may still match `shown`, so the picture then has to be drawn
// through drawRegions or drawRegion, which neither read nor update `shown`.
template <int bytes, int fixedScale>
ChangedSpans drawChangedAtScale(const DisplaySurface::Attributes& attributes, ShownAttributes& shown,
                                const PixelPalette& colours, const ChangedSpans& changed,
                                const SurfaceLayout& layout, const PixelTarget& target) {
    constexpr int size = ChangedSpans::size;
    ChangedSpans converted;
    const DirtyRegion visible = visiblePart(wholeSurface(), layout, target);
    const int scale = fixedScale != 0 ? fixedScale : layout.scale;
    for (int y = 0; y < surfaceHeight; ++y) {
        std::uint64_t spans = changed.spanBits[static_cast<std::size_t>(y)] & allTileColumns;
        const bool rowVisible = y >= visible.y0 && y <= visible.y1;
        while (spans != 0) {
            const int column = std::countr_zero(spans);
            spans &= spans - 1;
            const auto first = static_cast<std::size_t>(y * surfaceWidth + column * size);
            // Compared before the copy on the next line, which makes both sides equal. The copy
            // also comes before the visibility test, so hidden pixels are recorded as shown
            // without having been drawn.
            unsigned differing = differingBytes(&attributes[first], &shown[first]);
            std::memcpy(&shown[first], &attributes[first], size);
            if (!rowVisible) continue;
            const int x0 = column * size;
            // Drops the pixels left of the visible part. With the first visible column at 20, the
            // span starting at 16 loses bits 0 to 3. The shift is capped at 16, which clears all
            // the span's bits when it lies wholly outside.
            if (x0 < visible.x0) differing &= ~0u << std::min(visible.x0 - x0, size);
            // Drops the pixels right of the visible part. With the last visible column at 619, the
            // span starting at 608 keeps its low 12 bits; a span wholly beyond keeps none.
            if (x0 + size - 1 > visible.x1) differing &= (1u << std::max(visible.x1 - x0 + 1, 0)) - 1u;
            if (differing == 0) continue;
            // Marked only once a visible difference is left, so spans that were marked but hold
            // the same attributes are not uploaded.
            converted.markSpan(column, y);
            std::uint8_t* row = pixelAddress(target, layout.left, layout.top + y * scale, bytes);
            while (differing != 0) {
                const int i = std::countr_zero(differing);
                differing &= differing - 1;
                const int x = x0 + i;
                drawBlock<bytes, fixedScale>(
                    row + static_cast<std::ptrdiff_t>(x) * scale * bytes, target.pitch, scale,
                    colours[attributes[first + static_cast<std::size_t>(i)] & 0x0Fu]);
            }
        }
    }
    return converted;
}

template <int bytes>
ChangedSpans drawChangedAtDepth(const DisplaySurface::Attributes& attributes, ShownAttributes& shown,
                                const PixelPalette& colours, const ChangedSpans& changed,
                                const SurfaceLayout& layout, const PixelTarget& target) {
    switch (layout.scale) {
        case 1: return drawChangedAtScale<bytes, 1>(attributes, shown, colours, changed, layout, target);
        case 2: return drawChangedAtScale<bytes, 2>(attributes, shown, colours, changed, layout, target);
        case 3: return drawChangedAtScale<bytes, 3>(attributes, shown, colours, changed, layout, target);
        default: return drawChangedAtScale<bytes, 0>(attributes, shown, colours, changed, layout, target);
    }
}

// Builds the top row pixel by pixel and copies it to the others, leaving any padding at the row
// ends untouched. An empty target returns at once, before its possibly null pixels are used.
template <int bytes>
void fillRows(const PixelTarget& target, std::uint32_t value) {
    if (target.width <= 0 || target.height <= 0) return;
    std::uint8_t* first = target.pixels;
    for (int x = 0; x < target.width; ++x) storePixel<bytes>(first + x * bytes, value);
    const auto rowBytes = static_cast<std::size_t>(target.width * bytes);
    for (int y = 1; y < target.height; ++y) std::memcpy(pixelAddress(target, 0, y, bytes), first, rowBytes);
}

}  // namespace

// Alpha sits in the top byte, then red, green and blue, the same layout as
// WaylandBuffers::pixelOf. Attribute i takes entry i.
PixelPalette argbPalette(const DisplaySurface::Palette& palette) {
    PixelPalette colours{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rgb6& entry = palette[i];
        colours[i] = 0xFF000000u | (std::uint32_t{shownComponent(entry.red)} << 16) |
                     (std::uint32_t{shownComponent(entry.green)} << 8) |
                     std::uint32_t{shownComponent(entry.blue)};
    }
    return colours;
}

// The tighter direction decides: 1920 x 1080 gives min(3, 2) = 2. A smaller window would give 0,
// which is raised to 1 so that visiblePart never divides by zero.
int largestIntegerScale(int availableWidth, int availableHeight) {
    return std::max(1, std::min(availableWidth / surfaceWidth, availableHeight / surfaceHeight));
}

SurfaceLayout layoutSurface(int windowWidth, int windowHeight) {
    const int scale = largestIntegerScale(windowWidth, windowHeight);
    // At 1920 x 1080 and scale 2 the offsets are 320 and 60. An odd pixel left over goes to the
    // right or bottom border.
    return SurfaceLayout{scale, (windowWidth - surfaceWidth * scale) / 2,
                         (windowHeight - surfaceHeight * scale) / 2};
}

DirtyRegion visiblePart(const DirtyRegion& region, const SurfaceLayout& layout, const PixelTarget& target) {
    const int scale = layout.scale;
    // The first and last surface column and row whose whole block lies in the window.
    const int firstColumn = layout.left >= 0 ? 0 : (scale - 1 - layout.left) / scale;
    // Rounded up, so a block cut by the edge is left out: with an offset of -5 and scale 2, (1 +
    // 5) / 2 = 3, whose block starts at 1, while block 2 would start at -1.
    const int firstRow = layout.top >= 0 ? 0 : (scale - 1 - layout.top) / scale;
    // Rounded down for the same reason at the far edge. A 600-pixel window has left = -20 at scale
    // 1, so the last column is 620 - 1 = 619.
    const int lastColumn = (target.width - layout.left) / scale - 1;
    const int lastRow = (target.height - layout.top) / scale - 1;
    return DirtyRegion{std::max(region.x0, firstColumn), std::max(region.y0, firstRow),
                       std::min({region.x1, lastColumn, surfaceWidth - 1}),
                       std::min({region.y1, lastRow, surfaceHeight - 1})};
}

DirtyRegion windowArea(const DirtyRegion& visible, const SurfaceLayout& layout) {
    if (visible.empty()) return DirtyRegion{};
    const int scale = layout.scale;
    // Bounds are inclusive, hence the step to the next block and back by one: columns 0 to 15 at
    // scale 2 and left = 320 cover window columns 320 to 351.
    return DirtyRegion{layout.left + visible.x0 * scale, layout.top + visible.y0 * scale,
                       layout.left + (visible.x1 + 1) * scale - 1, layout.top + (visible.y1 + 1) * scale - 1};
}

void drawRegions(const DisplaySurface::Attributes& attributes, const PixelPalette& colours,
                 std::span<const DirtyRegion> regions, const SurfaceLayout& layout,
                 const PixelTarget& target) {
    const DirtyRegion visible = visiblePart(wholeSurface(), layout, target);
    if (visible.empty()) return;
    switch (target.bytesPerPixel) {
        case 4: drawAtScale<4>(attributes, colours, regions, visible, layout, target); break;
        case 3: drawAtScale<3>(attributes, colours, regions, visible, layout, target); break;
        case 2: drawAtScale<2>(attributes, colours, regions, visible, layout, target); break;
        case 1: drawAtScale<1>(attributes, colours, regions, visible, layout, target); break;
        default: break;
    }
}

DirtyRegion drawRegion(const DisplaySurface::Attributes& attributes, const PixelPalette& colours,
                       const DirtyRegion& region, const SurfaceLayout& layout, const PixelTarget& target) {
    // drawRegions draws nothing at other depths, so no area may be reported as written.
    if (target.bytesPerPixel < 1 || target.bytesPerPixel > 4) return DirtyRegion{};
    drawRegions(attributes, colours, std::span<const DirtyRegion>(&region, 1), layout, target);
    return windowArea(visiblePart(region, layout, target), layout);
}

ChangedSpans drawChangedPixels(const DisplaySurface::Attributes& attributes, ShownAttributes& shown,
                               const PixelPalette& colours, const ChangedSpans& changed,
                               const SurfaceLayout& layout, const PixelTarget& target) {
    switch (target.bytesPerPixel) {
        case 4: return drawChangedAtDepth<4>(attributes, shown, colours, changed, layout, target);
        case 3: return drawChangedAtDepth<3>(attributes, shown, colours, changed, layout, target);
        case 2: return drawChangedAtDepth<2>(attributes, shown, colours, changed, layout, target);
        case 1: return drawChangedAtDepth<1>(attributes, shown, colours, changed, layout, target);
        // At an unsupported depth `shown` is left alone too, so the differences are not lost.
        default: return ChangedSpans{};
    }
}

void fillTarget(const PixelTarget& target, std::uint32_t value) {
    switch (target.bytesPerPixel) {
        case 4: fillRows<4>(target, value); break;
        case 3: fillRows<3>(target, value); break;
        case 2: fillRows<2>(target, value); break;
        case 1: fillRows<1>(target, value); break;
        default: break;
    }
}

void collectTileRuns(const ChangedSpans& tiles, std::vector<DirtyRegion>& runs) {
    runs.clear();
    constexpr int size = ChangedSpans::size;
    for (int row = 0; row < ChangedSpans::rows; ++row) {
        const int top = row * size;
        std::uint64_t bits = tiles.tileRow(row) & allTileColumns;
        while (bits != 0) {
            const int first = std::countr_zero(bits);
            // Bits 01101100 give first = 2 and length = 2, thus run = 00001100 and surface columns
            // 32 to 63; the next pass finds the run at 5. The shift by length is defined because
            // the mask keeps runs shorter than 64.
            const int length = std::countr_one(bits >> first);
            const std::uint64_t run = ((std::uint64_t{1} << length) - 1) << first;
            bits &= ~run;
            // Only the pixel rows of the run that hold a change: the server copies every pixel it
            // is given, and a star changes one or two rows of its tile.
            int y0 = top + size - 1;
            // The bounds start inverted and close in on the changed rows. With changes in rows 35
            // and 37 of the tile row at 32, the region spans 35 to 37, including the unchanged row
            // 36.
            int y1 = top;
            for (int y = top; y < top + size; ++y) {
                if ((tiles.spanBits[static_cast<std::size_t>(y)] & run) == 0) continue;
                y0 = std::min(y0, y);
                y1 = y;
            }
            runs.push_back(DirtyRegion{first * size, y0, (first + length) * size - 1, y1});
        }
    }
}
