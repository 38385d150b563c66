#pragma once
// The star scene's stars kept field by field: the update then moves, projects and steps four or
// eight stars at a time, and each star's point goes through the world window once a frame
// instead of three times. Star by star it does what updateStar and drawStar do, in the same
// single-precision operations, with the same random draws, pixels, changes and error stops.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "display/display_surface.h"
#include "effects/star_step.h"
#include "numeric/numeric_conventions.h"

class StarLanes {
public:
    // How many stars the update moves at a time: the widest the processor has, four (SSE2), or
    // one (updateStar itself). Each gives the same stars.
    enum class Width { widest, four, one };
    explicit StarLanes(Width width = Width::widest) : width_(width) {}

    // The stars as they stand, in order.
    void assign(std::span<const Star> stars);
    // Releases the stars and their memory.
    void clear();

    // updateStar for every star in order; the window must stay the same until draw.
    void update(Drift drift, const DisplaySurface& surface, RandomGenerator& random);
    // drawStar for every star in order: a star reads the pixels the stars before it drew.
    void draw(DisplaySurface& surface);

    std::size_t size() const { return x_.size(); }
    Star star(std::size_t index) const;

private:
    // A pixel coordinate kept as 16 bits, which every resolved point fits.
    struct Place {
        std::int16_t x;
        std::int16_t y;
    };
    // A point not resolved yet: the step that needs it resolves it. A resolved coordinate of
    // -32768, off the surface, is taken for this and resolved again, to the same place.
    static constexpr std::int16_t unresolved = std::numeric_limits<std::int16_t>::min();
    // An attribute the update could not work out exactly in its lanes: the draw does.
    static constexpr std::int16_t attributeUnknown = -1;

    void updateOne(std::size_t index, Drift drift, const DisplaySurface& surface, RandomGenerator& random);
    bool updateFour(std::size_t first, Drift drift, const DisplaySurface& surface, RandomGenerator& random);
    bool updateEight(std::size_t first, Drift drift, const DisplaySurface& surface, RandomGenerator& random);
    std::size_t updateInEights(Drift drift, const DisplaySurface& surface, RandomGenerator& random);
    void finishLanes(std::size_t first, int lanes, int farEnough, const DisplaySurface& surface,
                     RandomGenerator& random);
    int keepColours(std::size_t first);
    void listSpecial(std::size_t first, int lanes, int special);
    void respawn(std::size_t index, RandomGenerator& random);
    void drawResolved(std::size_t begin, std::size_t end, DisplaySurface& surface);
    void drawAny(std::size_t index, DisplaySurface& surface);
    // The attribute the update kept, or else worked out from the depth.
    std::int16_t colourOf(std::int16_t kept, std::size_t index) const;

    Width width_;
    std::vector<std::int16_t> x_;
    std::vector<std::int16_t> y_;
    std::vector<float> z_;
    // This frame's projection and place, and last frame's; an update swaps them.
    std::vector<std::int16_t> screenX_;
    std::vector<std::int16_t> screenY_;
    std::vector<std::int16_t> prevX_;
    std::vector<std::int16_t> prevY_;
    std::vector<Place> place_;
    std::vector<Place> prevPlace_;
    std::vector<std::int16_t> under_;      // as Star::under
    std::vector<std::int16_t> attribute_;  // the colour of this frame's depth
    // The stars, in order, whose place this frame is not resolved or whose colour is not kept.
    std::vector<std::uint32_t> special_;
    // Whether last frame's places were all resolved: a draw resolves every place of its frame.
    bool prevResolved_ = false;
    bool drawnSinceUpdate_ = false;
};
