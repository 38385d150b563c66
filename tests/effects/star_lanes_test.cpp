#include "effects/star_lanes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/display_surface.h"
#include "effects/star_step.h"
#include "numeric/error_stop.h"
#include "numeric/numeric_conventions.h"

namespace {

// The scene's world window on an open, black surface with a block of text-coloured pixels, which
// stars pass behind.
DisplaySurface starSurface() {
    DisplaySurface surface;
    surface.open();
    surface.setWindow(-200.0f, -200.0f, 200.0f, 200.0f);
    surface.fillBox(PointI{20, 30}, PointI{120, 60}, 9);
    return surface;
}

struct Stop {
    std::string message;
    std::string location;
};

// One side of the comparison: its own surface, generator and stars, and where it stopped.
struct Side {
    DisplaySurface surface = starSurface();
    RandomGenerator random;
    std::optional<Stop> stop;

    template <typename Step>
    void step(Step&& body) {
        if (stop) return;
        try {
            body();
        } catch (const ErrorStop& error) {
            stop = Stop{error.message(), error.location()};
        }
    }
};

// updateStar and drawStar star by star, against the lanes, frame by frame: the same stars, the
// same pixels, the same random draws and the same stop.
// Every width, so that each path is checked whatever the processor picks for the scene.
constexpr StarLanes::Width widths[] = {StarLanes::Width::widest, StarLanes::Width::four,
                                       StarLanes::Width::one};

std::string nameOf(StarLanes::Width width) {
    switch (width) {
        case StarLanes::Width::widest: return "widest";
        case StarLanes::Width::four: return "four";
        case StarLanes::Width::one: return "one";
    }
    return "?";
}

void expectSameFramesAt(StarLanes::Width width, const std::vector<Star>& start, int frames,
                        const std::string& label) {
    Side one;
    Side lanes;
    std::vector<Star> stars = start;
    StarLanes field(width);
    field.assign(start);
    for (int frame = 1; frame <= frames; ++frame) {
        // A drift that changes now and then, as the scene's does.
        const Drift drift{static_cast<std::int16_t>((frame / 7) % 5 * 9 - 18),
                          static_cast<std::int16_t>((frame / 5) % 3 * 13 - 13)};
        one.step([&] {
            for (Star& star : stars) updateStar(star, drift, one.surface, one.random);
        });
        lanes.step([&] { field.update(drift, lanes.surface, lanes.random); });
        one.step([&] {
            for (Star& star : stars) drawStar(star, one.surface);
        });
        lanes.step([&] { field.draw(lanes.surface); });

        const std::string at = label + ", frame " + std::to_string(frame);
        ASSERT_EQ(one.stop.has_value(), lanes.stop.has_value()) << at;
        if (one.stop) {
            EXPECT_EQ(lanes.stop->message, one.stop->message) << at;
            EXPECT_EQ(lanes.stop->location, one.stop->location) << at;
            EXPECT_EQ(lanes.random.seed(), one.random.seed()) << at;
            return;
        }
        ASSERT_EQ(field.size(), stars.size());
        for (std::size_t i = 0; i < stars.size(); ++i) {
            const Star got = field.star(i);
            const Star& want = stars[i];
            ASSERT_EQ(got.x, want.x) << at << ", star " << i;
            ASSERT_EQ(got.y, want.y) << at << ", star " << i;
            ASSERT_EQ(got.z, want.z) << at << ", star " << i;
            ASSERT_EQ(got.screenX, want.screenX) << at << ", star " << i;
            ASSERT_EQ(got.screenY, want.screenY) << at << ", star " << i;
            ASSERT_EQ(got.prevX, want.prevX) << at << ", star " << i;
            ASSERT_EQ(got.prevY, want.prevY) << at << ", star " << i;
            ASSERT_EQ(got.under, want.under) << at << ", star " << i;
        }
        ASSERT_EQ(lanes.random.seed(), one.random.seed()) << at;
        ASSERT_TRUE(lanes.surface.attributes() == one.surface.attributes()) << at;
        // Written where they were written, black on black included: the same spans to show.
        ASSERT_TRUE(lanes.surface.changes().tiles().spanBits == one.surface.changes().tiles().spanBits) << at;
    }
    EXPECT_FALSE(one.stop.has_value()) << label;
}

void expectSameFrames(const std::vector<Star>& start, int frames, const std::string& name) {
    for (const StarLanes::Width width : widths) {
        expectSameFramesAt(width, start, frames, name + " (" + nameOf(width) + ")");
    }
}

std::vector<Star> placedStars(std::size_t count) {
    RandomGenerator random;
    random.reseed(43210.5);
    std::vector<Star> stars(count);
    for (Star& star : stars) star = placeStar(random);
    return stars;
}

}  // namespace

TEST(StarLanes, MatchStarByStarStepsOverManyFrames) {
    // Counts that fill four lanes and counts that leave one to three stars over.
    for (const std::size_t count : {1u, 3u, 4u, 7u, 401u}) {
        expectSameFrames(placedStars(count), 150, std::to_string(count) + " stars");
    }
}

TEST(StarLanes, MatchStarByStarStepsOnOddStars) {
    // Each case puts an odd star fourth and seventh in a field of eight: in the first four and in
    // the second, and in both halves of the eight.
    const struct {
        const char* what;
        Star star;
    } cases[] = {
        {"a depth whose colour is 6 + 42, capped to 15", Star{.x = 100, .y = 50, .z = 300.0f}},
        {"a depth whose colour is worked out: 6 + 257, low byte 7", Star{.x = 100, .y = 50, .z = 1800.0f}},
        {"a depth whose colour is worked out: 6 + 285, capped to 15", Star{.x = 100, .y = 50, .z = 2000.0f}},
        {"a negative depth: too close", Star{.x = 100, .y = 50, .z = -5.0f}},
        {"a depth that steps to 1.0 exactly: too close", Star{.x = 30, .y = 40, .z = 1.2f}},
        {"drawn where it stood, unlike the field",
         Star{.x = 10, .y = 10, .z = 5.0f, .screenX = 2, .under = 0}},
        {"not drawn last frame: nothing erased", Star{.x = 10, .y = 10, .z = 5.0f, .prevX = 3, .under = 9}},
        {"a projection that wraps the position", Star{.x = 32760, .y = 0, .z = 200.0f}},
        {"the projection overflows", Star{.x = 32000, .y = 0, .z = 0.5f}},
        {"a depth of 0", Star{.x = 1, .y = 0, .z = 0.0f}},
        {"the place of a projection overflows", Star{.x = 32000, .y = 0, .z = 1.5f}},
        {"too close, then the draw's place overflows", Star{.x = 0, .y = 32000, .z = 1.1f}},
        {"the colour of the depth overflows", Star{.x = 100, .y = 50, .z = 1.0e6f}},
    };
    for (const auto& c : cases) {
        std::vector<Star> stars = placedStars(8);
        stars[3] = c.star;
        stars[6] = c.star;
        expectSameFrames(stars, 3, c.what);
    }
}

TEST(StarLanes, StopWhereTheStarByStarStepsStop) {
    // The stop itself, apart from the comparison above: the same message at the same step.
    const struct {
        const char* what;
        Star star;
        bool inUpdate;
    } cases[] = {
        {"projection", Star{.x = 32000, .y = 0, .z = 0.5f}, true},
        {"place of the projection", Star{.x = 32000, .y = 0, .z = 1.5f}, true},
        {"draw's place", Star{.x = 0, .y = 32000, .z = 1.1f}, false},
    };
    for (const auto& c : cases) {
        std::vector<Star> stars = placedStars(16);
        stars[5] = c.star;
        DisplaySurface surface = starSurface();
        RandomGenerator random;
        StarLanes field;
        field.assign(stars);
        std::optional<Stop> stop;
        try {
            field.update(Drift{}, surface, random);
            if (c.inUpdate) ADD_FAILURE() << c.what << ": the update went on";
            field.draw(surface);
        } catch (const ErrorStop& error) {
            stop = Stop{error.message(), error.location()};
        }
        ASSERT_TRUE(stop.has_value()) << c.what;
        EXPECT_EQ(stop->message, "Overflow") << c.what;
    }
}

TEST(StarLanes, MatchStarByStarStepsWhenUpdatesAndDrawsDoNotAlternate) {
    // u: an update, d: a draw. The scene alternates them; the steps do not rely on it.
    for (const StarLanes::Width width : widths) {
        for (const std::string schedule : {"uduuddud", "ddudud", "uuuddd", "udduudu"}) {
            const std::string label = schedule + " (" + nameOf(width) + ")";
            Side one;
            Side lanes;
            std::vector<Star> stars = placedStars(61);
            stars[7] = Star{.x = 10, .y = 10, .z = 1.3f};  // too close in the second update, on the surface
            StarLanes field(width);
            field.assign(stars);
            for (const char step : schedule) {
                if (step == 'u') {
                    for (Star& star : stars) updateStar(star, Drift{5, -3}, one.surface, one.random);
                    field.update(Drift{5, -3}, lanes.surface, lanes.random);
                } else {
                    for (Star& star : stars) drawStar(star, one.surface);
                    field.draw(lanes.surface);
                }
            }
            for (std::size_t i = 0; i < stars.size(); ++i) {
                EXPECT_EQ(field.star(i).under, stars[i].under) << label << ", star " << i;
                EXPECT_EQ(field.star(i).screenX, stars[i].screenX) << label << ", star " << i;
            }
            EXPECT_TRUE(lanes.surface.attributes() == one.surface.attributes()) << label;
            EXPECT_TRUE(lanes.surface.changes().tiles().spanBits == one.surface.changes().tiles().spanBits)
                << label;
        }
    }
}
