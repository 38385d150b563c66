// The surface's record of changed 16-pixel spans and 16 x 16 tiles, which the window converts
// and uploads: what each drawing operation marks, and that taking the record clears it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/display_surface.h"

namespace {

using Span = std::pair<int, int>;  // span column (x / 16), row y

// One word holds one pixel row, and its bit number `column` stands for pixels column * 16 to
// column * 16 + 15 of that row. rows * size turns tile rows into pixel rows: 30 * 16 = 480.
std::set<Span> spansOf(const ChangedSpans& tiles) {
    std::set<Span> spans;
    for (int y = 0; y < ChangedSpans::rows * ChangedSpans::size; ++y)
        for (int column = 0; column < ChangedSpans::columns; ++column)
            if ((tiles.spanBits[static_cast<std::size_t>(y)] >> column) & 1u) spans.insert({column, y});
    return spans;
}

// Asks contains() instead of reading the span bits, so the tile view of the record is checked
// apart from the span view. The second number of a pair is a tile row here but a pixel row in
// spansOf.
std::set<Span> tilesOf(const ChangedSpans& tiles) {
    std::set<Span> marked;
    for (int row = 0; row < ChangedSpans::rows; ++row)
        for (int column = 0; column < ChangedSpans::columns; ++column)
            if (tiles.contains(column, row)) marked.insert({column, row});
    return marked;
}

// Every span of columns c0..c1 and rows y0..y1.
std::set<Span> spanBlock(int c0, int c1, int y0, int y1) {
    // Both ends are included: spanBlock(0, 1, 10, 40) gives 2 * 31 = 62 spans.
    std::set<Span> spans;
    for (int y = y0; y <= y1; ++y)
        for (int c = c0; c <= c1; ++c) spans.insert({c, y});
    return spans;
}

// Spans and tiles are both written out, not worked out one from the other, so an error in either
// view fails the case.
struct DrawingCase {
    std::string name;
    std::function<void(DisplaySurface&)> draw;
    std::set<Span> spans;
    std::set<Span> tiles;
    friend void PrintTo(const DrawingCase& c, std::ostream* out) { *out << c.name; }
};

// A planar block of 20 x 2 pixels, all attribute 15: 3 bytes per plane row.
std::vector<std::uint8_t> solidBlock() {
    // The first four bytes are the width and height, 16 bits each with the low byte first. 20
    // pixels need 20 bits per plane, rounded up to 3 bytes, so 2 rows of 4 planes add 24 bytes.
    std::vector<std::uint8_t> block{20, 0, 2, 0};
    block.resize(4 + 2 * 4 * 3, 0xFF);
    return block;
}

class ChangeSpans : public ::testing::TestWithParam<DrawingCase> {
protected:
    void SetUp() override {
        surface = std::make_unique<DisplaySurface>();
        surface->open();
        // open() marks the whole surface, so the record is emptied here; otherwise each case would
        // find all 40 * 480 spans marked.
        surface->changes().takeTiles();
    }
    std::unique_ptr<DisplaySurface> surface;
};

TEST_P(ChangeSpans, MarkExactlyThePixelsDrawn) {
    const DrawingCase& c = GetParam();
    c.draw(*surface);
    // Taking the record empties it, so this one result serves the three checks and the second call
    // must find nothing.
    const ChangedSpans tiles = surface->changes().takeTiles();
    EXPECT_EQ(spansOf(tiles), c.spans);
    EXPECT_EQ(tilesOf(tiles), c.tiles);
    EXPECT_EQ(tiles.empty(), c.spans.empty());
    EXPECT_TRUE(surface->changes().takeTiles().empty()) << "taking the tiles did not clear them";
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, ChangeSpans,
    ::testing::Values(
        DrawingCase{"FirstPixel",
                    [](DisplaySurface& s) {
                        s.setPixel(PointI{0, 0}, 3);
                    },
                    {{0, 0}},
                    {{0, 0}}},
        DrawingCase{"LastPixel",
                    [](DisplaySurface& s) {
                        s.setPixel(PointI{639, 479}, 3);
                    },
                    {{39, 479}},
                    {{39, 29}}},
        DrawingCase{"PixelsEitherSideOfATileCorner",
                    [](DisplaySurface& s) {
                        // The pixels touch only at a corner: 15 / 16 = 0 and 16 / 16 = 1 in both
                        // directions. Spans (1, 15) and (0, 16) must stay unmarked.
                        s.setPixel(PointI{15, 15}, 3);
                        s.setPixel(PointI{16, 16}, 3);
                    },
                    {{0, 15}, {1, 16}},
                    {{0, 0}, {1, 1}}},
        DrawingCase{"TwoPixelsOfOneSpan",
                    [](DisplaySurface& s) {
                        s.setPixel(PointI{32, 7}, 3);
                        s.setPixel(PointI{47, 7}, 3);
                    },
                    {{2, 7}},
                    {{2, 0}}},
        DrawingCase{"PixelOffTheSurface",
                    [](DisplaySurface& s) {
                        // Integer division would turn x = -1 into column 0, so the bounds check
                        // has to come before the span is worked out.
                        s.setPixel(PointI{-1, 5}, 3);
                    },
                    {},
                    {}},
        DrawingCase{"PixelThroughTheWorldWindow",
                    [](DisplaySurface& s) {
                        // x = 319 is the last pixel of span 19 (304 to 319), so a mapping one
                        // pixel too far right would mark span 20.
                        s.setWindow(-200.0f, -200.0f, 200.0f, 200.0f);
                        s.setPixel(PointI{0, 0}, 3);  // pixel (319, 240)
                    },
                    {{19, 240}},
                    {{19, 15}}},
        DrawingCase{"BoxAcrossTiles",
                    [](DisplaySurface& s) {
                        // x crosses the tile edge at 16 and y those at 16 and 32, giving 2 x 3
                        // tiles. The spans still cover only rows 10 to 40, not the whole tiles.
                        s.fillBox(PointI{10, 10}, PointI{20, 40}, 2);
                    },
                    spanBlock(0, 1, 10, 40),
                    {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
        DrawingCase{"BoxCutAtTheEdges",
                    [](DisplaySurface& s) {
                        // Only x 630 to 639 and y 470 to 479 remain after cutting, all inside tile
                        // (39, 29), which starts at (624, 464).
                        s.fillBox(PointI{630, 470}, PointI{700, 500}, 2);
                    },
                    spanBlock(39, 39, 470, 479),
                    {{39, 29}}},
        DrawingCase{"BoxOffTheSurface",
                    [](DisplaySurface& s) {
                        s.fillBox(PointI{650, 10}, PointI{700, 20}, 2);
                    },
                    {},
                    {}},
        DrawingCase{"Block",
                    [](DisplaySurface& s) {
                        const std::vector<std::uint8_t> block = solidBlock();
                        s.putBlock(PointI{30, 100}, block, PutAction::Copy);  // columns 30..49
                    },
                    spanBlock(1, 3, 100, 101),
                    {{1, 6}, {2, 6}, {3, 6}}},
        DrawingCase{"PaletteChangeMarksNoPixel", [](DisplaySurface& s) { s.setPalette(3, 63); }, {}, {}}),
    [](const auto& test) { return test.param.name; });

class ChangeTiles : public ::testing::Test {
protected:
    void SetUp() override { surface->open(); }
    std::unique_ptr<DisplaySurface> surface = std::make_unique<DisplaySurface>();
};

TEST_F(ChangeTiles, OpenAndClearMarkTheWholeSurface) {
    EXPECT_EQ(tilesOf(surface->changes().takeTiles()).size(), 40u * 30u);
    surface->clear();
    // The take two lines up emptied the record, so these 19200 spans come from clear() alone.
    EXPECT_EQ(spansOf(surface->changes().takeTiles()).size(), 40u * 480u);
}

TEST_F(ChangeTiles, AFillMarksWhatItCovered) {
    surface->changes().takeTiles();
    surface->fillBox(PointI{0, 0}, PointI{639, 479}, 5);
    surface->changes().takeTiles();
    surface->fillBox(PointI{100, 100}, PointI{110, 110}, 0);
    surface->changes().takeTiles();
    // The box of attribute 0 lies in a field of 5, which is also the border, so the fill stops at
    // x and y 100 to 110. Those columns all fall in span 6 (96 to 111).
    surface->floodFill(PointI{105, 105}, 5, 5);
    EXPECT_EQ(spansOf(surface->changes().takeTiles()), spanBlock(6, 6, 100, 110));
}

TEST(ChangedSpansRecord, MarksSpansAndWholeTiles) {
    ChangedSpans tiles;
    EXPECT_TRUE(tiles.empty());
    tiles.markSpan(39, 479);
    tiles.markTile(2, 1);
    EXPECT_FALSE(tiles.empty());
    std::set<Span> expected = spanBlock(2, 2, 16, 31);
    expected.insert({39, 479});
    EXPECT_EQ(spansOf(tiles), expected);
    EXPECT_EQ(tilesOf(tiles), (std::set<Span>{{2, 1}, {39, 29}}));
    // A tile row is a mask with one bit per tile column. 40 columns do not fit in 32 bits, hence
    // the 64-bit one being shifted.
    EXPECT_EQ(tiles.tileRow(1), std::uint64_t{1} << 2);
    EXPECT_EQ(tiles.tileRow(0), 0u);
}

}  // namespace
