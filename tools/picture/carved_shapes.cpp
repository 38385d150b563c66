/*
 * Builds the slab's outline and three letters from a picture size, then measures how far a point
 * lies from them. layOutCarving sets the edges and the stroke width and has each letter made as a
 * box plus the centre lines of its strokes. slabDistance needs only the edges; letterDistance goes
 * through each letter's paths and segments, takes off half the stroke width and cuts the result
 * with the box. Both only read the layout, so one layout serves every pixel.
 */
#include "carved_shapes.h"

#include <algorithm>
#include <cmath>

namespace {

float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Projects p on the line through a and b and clamps the foot to the segment, so beyond an end the
// distance is to that end. With a (0, 0), b (10, 0) and p (13, 4), t is 1.3, clamped to 1, and the
// result is 5.
float segmentDistance(Point2 p, Point2 a, Point2 b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    // Coinciding ends would divide by zero; t = 0 turns the segment into a point, which
    // pathDistance relies on for its first value.
    const float t = lengthSquared > 0.0f
                        ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0f, 1.0f)
                        : 0.0f;
    return length(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Points on a circle from quarter turn `fromQuarter` to `toQuarter` (0 points right, 1 down, as
// y grows downwards), ends included, in steps of 15 degrees. The points come from a fixed
// table of the quarter circle, so the letters do not depend on the maths library.
void appendArc(StrokePath& path, Point2 centre, float radius, int fromQuarter, int toQuarter) {
    // cos and sin of k * (pi / 2) / 6 for k = 0..6, the quarter circle in 6 steps.
    static constexpr float cosines[7] = {1.0f, 0.96592583f, 0.86602540f, 0.70710678f,
                                         0.5f, 0.25881905f, 0.0f};
    // Tied to the table above, which needs one entry more than this.
    const int stepsPerQuarter = 6;
    const int direction = toQuarter >= fromQuarter ? 1 : -1;
    // Stopping one step past the end includes the last point: quarters -1 to 1 run from step -6 to
    // 6, 13 points.
    for (int step = fromQuarter * stepsPerQuarter; step != toQuarter * stepsPerQuarter + direction;
         step += direction) {
        // The remainder of a negative number is negative in C++, so a full turn is added: step -6
        // becomes 18, quarter 3 with k 0, the top of the circle.
        const int within = ((step % (4 * stepsPerQuarter)) + 4 * stepsPerQuarter) % (4 * stepsPerQuarter);
        const int quarter = within / stepsPerQuarter;
        const int k = within % stepsPerQuarter;
        const float c = cosines[k];
        const float s = cosines[stepsPerQuarter - k];
        // Rotate (c, s) by the quarter turns.
        const float x = quarter == 0 ? c : quarter == 1 ? -s : quarter == 2 ? -c : s;
        const float y = quarter == 0 ? s : quarter == 1 ? c : quarter == 2 ? -s : -c;
        path.points.push_back({centre.x + radius * x, centre.y + radius * y});
    }
}

// Leaves the paths empty for the caller. The letters run their open strokes past this box on
// purpose, and letterDistance trims them to it.
LetterShape boxOf(float left, float top, float width, float height) {
    LetterShape shape;
    shape.left = left;
    shape.top = top;
    shape.right = left + width;
    shape.bottom = top + height;
    return shape;
}

// R: a stem, a bowl over the upper part, and a leg from the bowl's foot to the bottom right.
LetterShape letterR(float left, float top, float width, float height, float half) {
    LetterShape r = boxOf(left, top, width, height);
    const float stemX = left + half;
    // Half a stroke beyond the box at both ends keeps the rounded ends out of sight.
    r.paths.push_back({{{stemX, top - half}, {stemX, top + height + half}}});
    const float bowlTop = top + half;
    const float bowlFoot = top + height * 0.56f;
    const float bowlRadius = (bowlFoot - bowlTop) / 2.0f;
    // Puts the bowl's rightmost centre line half a stroke inside the box, so its outer edge just
    // touches the right side.
    const float bowlCentreX = left + width - half - bowlRadius;
    StrokePath bowl{{{stemX, bowlTop}}};
    // From the top through the right to the bottom; the straight pieces back to the stem come from
    // the points before and after the arc.
    appendArc(bowl, {bowlCentreX, bowlTop + bowlRadius}, bowlRadius, -1, 1);
    bowl.points.push_back({stemX, bowlFoot});
    r.paths.push_back(bowl);
    r.paths.push_back({{{bowlCentreX - half * 0.6f, bowlFoot}, {left + width - half, top + height + half}}});
    return r;
}

// U: two stems joined by a half circle.
LetterShape letterU(float left, float top, float width, float height, float half) {
    LetterShape u = boxOf(left, top, width, height);
    const float radius = width / 2.0f - half;
    const float centreY = top + height - half - radius;
    StrokePath path{{{left + half, top - half}}};
    // Counting down from 2 to 0 goes from left through the bottom to right. The radius makes both
    // ends fall exactly on the stems' centre lines.
    appendArc(path, {left + width / 2.0f, centreY}, radius, 2, 0);
    path.points.push_back({left + width - half, top - half});
    u.paths.push_back(path);
    return u;
}

// K: a stem and two arms that meet it a little above the middle.
LetterShape letterK(float left, float top, float width, float height, float half) {
    LetterShape k = boxOf(left, top, width, height);
    const float stemX = left + half;
    k.paths.push_back({{{stemX, top - half}, {stemX, top + height + half}}});
    const Point2 joint{stemX + half * 0.5f, top + height * 0.56f};
    const Point2 upperEnd{left + width - half * 0.6f, top - half};
    k.paths.push_back({{joint, upperEnd}});
    // The lower arm branches off the upper one three tenths of the way along it, not at the stem.
    const Point2 armStart{joint.x + (upperEnd.x - joint.x) * 0.3f, joint.y + (upperEnd.y - joint.y) * 0.3f};
    k.paths.push_back({{armStart, {left + width - half * 0.6f, top + height + half}}});
    return k;
}

// The path must hold at least one point, as front() on an empty vector is undefined.
float pathDistance(const StrokePath& path, Point2 p) {
    float nearest = segmentDistance(p, path.points.front(), path.points.front());
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        nearest = std::min(nearest, segmentDistance(p, path.points[i - 1], path.points[i]));
    }
    return nearest;
}

// The larger overshoot of the two axes, not the true distance past a corner: 3 to the right and 4
// below gives 4. The sign is still exact, which is what the cut needs.
float boxDistance(const LetterShape& shape, Point2 p) {
    const float dx = std::max(shape.left - p.x, p.x - shape.right);
    const float dy = std::max(shape.top - p.y, p.y - shape.bottom);
    return std::max(dx, dy);
}

}  // namespace

CarvingLayout layOutCarving(int width, int height) {
    CarvingLayout layout{};
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    layout.slabLeft = 3.0f;
    layout.slabTop = 3.0f;
    layout.slabRight = w - 4.0f;
    layout.slabBottom = h - 4.0f;
    layout.slabCornerRadius = 16.0f;
    layout.strokeWidth = 24.0f;
    const float half = layout.strokeWidth / 2.0f;
    const float letterHeight = h * 0.56f;
    const float letterWidth = w * 0.215f;
    const float gap = w * 0.075f;
    // Centres three letters and two gaps. At 320 wide, letters are 68.8 and gaps 24, so R starts
    // at 32.8 and K ends at 287.2. Stroke width and corner radius stay fixed in pixels and do not
    // scale with the picture.
    const float left = (w - 3.0f * letterWidth - 2.0f * gap) / 2.0f;
    const float top = (h - letterHeight) / 2.0f;
    layout.letters.push_back(letterR(left, top, letterWidth, letterHeight, half));
    layout.letters.push_back(letterU(left + letterWidth + gap, top, letterWidth, letterHeight, half));
    layout.letters.push_back(
        letterK(left + 2.0f * (letterWidth + gap), top, letterWidth, letterHeight, half));
    return layout;
}

// Measures to a rectangle shrunk by the corner radius, then takes the radius off, which rounds the
// corners. At 320 x 240 the point (3, 3) has qx = qy = 16, so about 22.6 - 16 = 6.6, outside the
// stone.
float slabDistance(const CarvingLayout& layout, Point2 p) {
    const float r = layout.slabCornerRadius;
    const float centreX = (layout.slabLeft + layout.slabRight) / 2.0f;
    const float centreY = (layout.slabTop + layout.slabBottom) / 2.0f;
    const float qx = std::abs(p.x - centreX) - ((layout.slabRight - layout.slabLeft) / 2.0f - r);
    const float qy = std::abs(p.y - centreY) - ((layout.slabBottom - layout.slabTop) / 2.0f - r);
    const float outside = length(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float letterDistance(const CarvingLayout& layout, Point2 p) {
    const float half = layout.strokeWidth / 2.0f;
    float nearest = 1.0e9f;
    for (const LetterShape& letter : layout.letters) {
        float strokes = 1.0e9f;
        for (const StrokePath& path : letter.paths) strokes = std::min(strokes, pathDistance(path, p) - half);
        // The maximum keeps only what is in both strokes and box: on R's stem 2 pixels above its
        // box, -12 and 2 give 2. Cutting before the minimum over letters keeps one box from
        // trimming another letter.
        nearest = std::min(nearest, std::max(strokes, boxDistance(letter, p)));
    }
    return nearest;
}
