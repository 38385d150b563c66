/*
 * Checks how putBlock draws packed image blocks onto a DisplaySurface: the combining actions, the
 * order of planes and rows, the limits of the surface and the blocks it refuses. Blocks come from
 * the reference helpers, which build the bytes apart from the surface, and go through putBlock to
 * be read back as one attribute a pixel. The fixture opens a new surface for each test, and
 * several tests count pixels over the whole of it, so a stray pixel anywhere fails them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "display/display_surface.h"
#include "support/error_matchers.h"
#include "support/layout_reference.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class ImageBlockTest : public ::testing::Test {
protected:
    ImageBlockTest() { surface.open(); }

    // Walks the whole surface, not just the block, so a count also shows pixels drawn where none
    // belong. Each comparison adds 1 or 0.
    int countOf(int attribute) const {
        int count = 0;
        for (const std::uint8_t a : surface.attributes()) count += a == attribute;
        return count;
    }

    DisplaySurface surface;
};

TEST_F(ImageBlockTest, ActionsCombineWholeAttributes) {
    const Bytes five =
        reference::blockWithData(1, 1, {0x80, 0x00, 0x80, 0x00});  // planes 0 and 2: attribute 5
    // The block is 5, so Xor on 7 gives 2, And on 10 gives 0 (no common bits) and Or on 8 gives
    // 13. InvertedCopy flips the block's own four bits, 5 to 10, whatever was there before.
    const struct {
        PutAction action;
        std::int16_t before;
        int after;
    } cases[] = {
        {PutAction::Xor, 5, 0},
        {PutAction::And, 10, 0},
        {PutAction::Copy, 12, 5},
        {PutAction::Xor, 7, 2},
        {PutAction::InvertedCopy, 3, 10},
        {PutAction::Or, 2, 7},
        {PutAction::Or, 8, 13},
        {PutAction::And, 7, 5},
        // Bits both hold: only here do Or and Xor part (Xor gives 2).
        {PutAction::Or, 7, 7},
    };
    for (const auto& c : cases) {
        // Every case uses the same pixel and sets it first, so no case depends on the one before.
        surface.setPixel(PointI{20, 30}, c.before);
        surface.putBlock(PointI{20, 30}, five, c.action);
        EXPECT_EQ(surface.attributeAt(20, 30), c.after) << static_cast<int>(c.action) << " on " << c.before;
    }
    // The last case leaves 7 on that one pixel; all others must still be 0.
    EXPECT_EQ(countOf(0), DisplaySurface::width * DisplaySurface::height - 1);
}

TEST_F(ImageBlockTest, PlanesAndRowsComeInOrder) {
    // Row 0: pixels 1, 2; row 1: pixels 4, 8.
    const Bytes bytes = reference::blockWithData(2, 2, {0x80, 0x40, 0x00, 0x00, 0x00, 0x00, 0x80, 0x40});
    // Each row holds its four planes one after another, one byte each at this width. In row 1 the
    // third byte, 0x80, gives the left pixel 4 and the fourth, 0x40, gives the right pixel 8.
    surface.putBlock(PointI{5, 7}, bytes, PutAction::Copy);
    EXPECT_EQ(surface.attributeAt(5, 7), 1);
    EXPECT_EQ(surface.attributeAt(6, 7), 2);
    EXPECT_EQ(surface.attributeAt(5, 8), 4);
    EXPECT_EQ(surface.attributeAt(6, 8), 8);
}

// Every attribute at every bit of a byte, in rows of one, two and three bytes a plane.
TEST_F(ImageBlockTest, PutsEachPixelAsTheLayoutSays) {
    for (const int width : {5, 9, 17}) {
        const int height = 3;
        Bytes attributes;
        for (int i = 0; i < width * height; ++i)
            attributes.push_back(static_cast<std::uint8_t>((i * 7 + i / 3) % 16));
        surface.clear();
        // The corner at x = 3 is no multiple of 8, so the bits of a block byte do not line up with
        // whole groups of eight columns.
        surface.putBlock(PointI{3, 5}, reference::imageBlock(width, height, attributes), PutAction::Copy);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(surface.attributeAt(3 + x, 5 + y),
                          attributes[static_cast<std::size_t>(y * width + x)])
                    << width << " wide, at " << x << "," << y;
    }
}

TEST_F(ImageBlockTest, NinePixelsWideUsesTwoBytesAndOnlyTheTopBitOfTheSecond) {
    // The background of 3 reaches past the block, to column 20, to show what the spare bits do.
    surface.fillBox(PointI{0, 0}, PointI{20, 1}, 3);
    // Row 0 sets only pixel 8 in plane 0, with the spare bits of its second byte set; row 1 is
    // all ones in every plane.
    const Bytes bytes = reference::blockWithData(
        9, 2,
        {0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    surface.putBlock(PointI{0, 0}, bytes, PutAction::Copy);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(surface.attributeAt(x, 0), 0) << x;
    EXPECT_EQ(surface.attributeAt(8, 0), 1);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(surface.attributeAt(x, 1), 15) << x;
    // The second byte's seven spare bits would fall on columns 9 to 15. Were they drawn, row 0
    // would show 1 there and row 1 would show 15 instead of 3.
    for (int y = 0; y < 2; ++y)
        for (int x = 9; x <= 20; ++x) EXPECT_EQ(surface.attributeAt(x, y), 3) << x << "," << y;
}

// A zero in the block is a colour to draw, not a transparent spot: 3 x 4 pixels turn from 9 to 0.
// The pixel (12,13) is the block's last corner and (13,13) lies just beyond it.
TEST_F(ImageBlockTest, CopyOverwritesWithZeros) {
    surface.fillBox(PointI{0, 0}, PointI{639, 479}, 9);
    surface.putBlock(PointI{10, 10}, reference::solidBlock(3, 4, 0), PutAction::Copy);
    EXPECT_EQ(countOf(0), 12);
    EXPECT_EQ(surface.attributeAt(12, 13), 0);
    EXPECT_EQ(surface.attributeAt(13, 13), 9);
}

// Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Cutting off the fraction would
// give row 3, and rounding halves up would give column 3.
TEST_F(ImageBlockTest, RealPointsRoundToPixels) {
    surface.putBlock(PointF{2.5f, 3.5f}, reference::solidBlock(1, 1, 6), PutAction::Copy);
    EXPECT_EQ(surface.attributeAt(2, 4), 6);
}

TEST_F(ImageBlockTest, FitCheckAcceptsBlocksWhollyOnTheSurface) {
    const Bytes tenByTen = reference::solidBlock(10, 10, 7);
    // These corners touch the edges exactly: 630 + 10 = 640 and 470 + 10 = 480.
    for (const PointI at : {PointI{630, 0}, PointI{0, 470}, PointI{630, 470}, PointI{0, 0}}) {
        surface.clear();
        surface.putBlock(at, tenByTen, PutAction::Copy);
        EXPECT_EQ(countOf(7), 100) << at.x << "," << at.y;
        EXPECT_EQ(surface.attributeAt(at.x + 9, at.y + 9), 7);
    }
}

TEST_F(ImageBlockTest, RefusesWithoutDrawing) {
    const Bytes tenByTen = reference::solidBlock(10, 10, 7);
    const Bytes wide = reference::solidBlock(641, 1, 7);
    const Bytes zeroWidth = reference::blockWithData(0, 5, {});
    const Bytes zeroHeight = reference::blockWithData(5, 0, {});
    const Bytes headerOnly = reference::blockWithData(10, 10, {});
    const Bytes shortHeader{1, 0, 1};
    const struct {
        PointI at;
        // Only a view of the bytes, so the blocks above are named variables that outlive the
        // table.
        std::span<const std::uint8_t> bytes;
        PutAction action;
    } cases[] = {
        {{631, 0}, tenByTen, PutAction::Copy},
        {{0, 471}, tenByTen, PutAction::Copy},
        {{-1, 0}, tenByTen, PutAction::Copy},
        {{0, -1}, tenByTen, PutAction::Copy},
        {{0, 0}, wide, PutAction::Copy},
        {{0, 0}, zeroWidth, PutAction::Copy},
        {{0, 0}, zeroHeight, PutAction::Copy},
        {{0, 0}, std::span(tenByTen).first(tenByTen.size() - 1), PutAction::Copy},
        {{0, 0}, headerOnly, PutAction::Copy},
        {{0, 0}, shortHeader, PutAction::Copy},
        {{0, 0}, tenByTen, static_cast<PutAction>(5)},
        {{0, 0}, tenByTen, static_cast<PutAction>(-1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y << " size " << c.bytes.size());
        EXPECT_ERROR_STOP(surface.putBlock(c.at, c.bytes, c.action), "Illegal function call");
    }
    // Nothing clears the surface between the cases, so one count at the end covers them all.
    EXPECT_EQ(countOf(0), DisplaySurface::width * DisplaySurface::height);
}

TEST_F(ImageBlockTest, BlockMayStartInsideALargerBuffer) {
    Bytes buffer(6, 0xEE);
    const Bytes one = reference::solidBlock(1, 1, 13);
    buffer.insert(buffer.end(), one.begin(), one.end());
    // Reading must begin at the span's first byte; from the start of the buffer, the 0xEE filler
    // would be taken for the header.
    surface.putBlock(PointI{1, 1}, std::span(buffer).subspan(6), PutAction::Copy);
    EXPECT_EQ(surface.attributeAt(1, 1), 13);
}

TEST_F(ImageBlockTest, MarksTheBlockChanged) {
    // Takes away whatever opening the surface recorded, so that the second take holds the block's
    // changes alone.
    surface.changes().takeTiles();
    surface.putBlock(PointI{200, 100}, reference::solidBlock(20, 3, 1), PutAction::Copy);
    const ChangedSpans tiles = surface.changes().takeTiles();
    // Columns 200..219 are spans 12 and 13, on rows 100..102 only.
    for (int y = 99; y <= 103; ++y) {
        // A span is 16 columns wide, one bit each: 200 / 16 is 12 and 219 / 16 is 13, so 3 shifted
        // by 12 sets both bits. Rows 99 and 103 must stay 0.
        const std::uint64_t expected = (y >= 100 && y <= 102) ? (std::uint64_t{3} << 12) : 0u;
        EXPECT_EQ(tiles.spanBits[static_cast<std::size_t>(y)], expected) << "row " << y;
    }
}

}  // namespace
