#pragma once
// The shapes cut into the slab, as signed distances in pixels (negative inside): the slab's
// outline and the letters of the game's name, cut right through the stone.

#include <vector>

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;
};

// A chain of straight strokes of one width; curves are chains of short strokes.
struct StrokePath {
    std::vector<Point2> points;
};

struct LetterShape {
    std::vector<StrokePath> paths;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct CarvingLayout {
    float slabLeft;
    float slabTop;
    float slabRight;
    float slabBottom;
    float slabCornerRadius;
    float strokeWidth;
    std::vector<LetterShape> letters;
};

// The letters R, U and K side by side in the slab of a picture of the given size.
CarvingLayout layOutCarving(int width, int height);

// Distance to the slab's rounded rectangle: negative inside the stone.
float slabDistance(const CarvingLayout& layout, Point2 p);

// Distance to the nearest letter: negative inside a letter's opening. Strokes have flat ends
// where they meet the letter's box, as a chisel would leave them.
float letterDistance(const CarvingLayout& layout, Point2 p);
