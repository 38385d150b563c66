/*
 * Checks a platform whose time is a count of ticks, 60 to the second, instead of a real clock.
 * Each wait, for the retrace or for sound progress, moves the count on by one, and the time of
 * day, the scripted keys and the rendered sound all follow from it. Within a tick the stop limit
 * is tested first, then the observer is called, then the scripted keys arrive. The tests therefore
 * set up the observer, limit or sound output, make a known number of waits and compare exact
 * results. Sound is rendered only between startSound and stopSound.
 */
#include "platform/virtual/virtual_platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "display/display_surface.h"
#include "music/note_queue.h"
#include "music/sound_output.h"

namespace {

// Counts hundredths of a second from midnight: 10:59:59.50 gives ((10 * 60 + 59) * 60 + 59) * 100
// + 50 = 3959950. The first factor is 64 bits wide, which carries the whole sum in that width.
constexpr std::int64_t hundredthsAt(int hour, int minute, int second, int hundredths) {
    return ((std::int64_t{hour} * 60 + minute) * 60 + second) * 100 + hundredths;
}

struct ClockCase {
    std::int64_t start;
    int ticks;
    TimeOfDay expected;
};

class VirtualClock : public ::testing::TestWithParam<ClockCase> {};

// A tick is 100 / 60 hundredths, and the rounding down is done on the total, not on each tick.
// Three ticks make 5 hundredths; rounding each one to 1 first would give 3.
TEST_P(VirtualClock, TimeOfDayAdvancesByWholeHundredthsOfTheTicks) {
    const ClockCase& c = GetParam();
    VirtualPlatform platform({.startHundredths = c.start});
    DisplaySurface surface;
    for (int i = 0; i < c.ticks; ++i) ASSERT_TRUE(platform.waitForRetrace(surface));
    EXPECT_EQ(platform.tick(), c.ticks);
    const TimeOfDay time = platform.timeOfDay();
    EXPECT_EQ(time.hour, c.expected.hour);
    EXPECT_EQ(time.minute, c.expected.minute);
    EXPECT_EQ(time.second, c.expected.second);
    EXPECT_EQ(time.hundredths, c.expected.hundredths);
}

// The last case starts one second before midnight and adds 120 * 100 / 60 = 200 hundredths, so it
// ends at 0:00:01.00.
INSTANTIATE_TEST_SUITE_P(
    Ticks, VirtualClock,
    ::testing::Values(ClockCase{hundredthsAt(12, 0, 0, 0), 0, {12, 0, 0, 0}},
                      ClockCase{hundredthsAt(12, 0, 0, 0), 1, {12, 0, 0, 1}},  // 1.67 -> 1
                      ClockCase{hundredthsAt(12, 0, 0, 0), 2, {12, 0, 0, 3}},  // 3.33 -> 3
                      ClockCase{hundredthsAt(12, 0, 0, 0), 3, {12, 0, 0, 5}},
                      ClockCase{hundredthsAt(12, 0, 0, 0), 60, {12, 0, 1, 0}},
                      ClockCase{hundredthsAt(10, 59, 59, 50), 60, {11, 0, 0, 50}},
                      ClockCase{hundredthsAt(23, 59, 59, 99), 1, {0, 0, 0, 0}},  // midnight wraps
                      ClockCase{hundredthsAt(23, 59, 59, 0), 120, {0, 0, 1, 0}}));

// Steady time has no wrap, so differences between two readings hold across midnight. 90 ticks are
// 1.5 seconds, giving 86400.5 where the time of day is back at 0:00:00.50.
TEST(VirtualPlatform, SteadySecondsRunOnPastMidnight) {
    VirtualPlatform platform({.startHundredths = hundredthsAt(23, 59, 59, 0)});
    DisplaySurface surface;
    EXPECT_DOUBLE_EQ(platform.steadySeconds(), 86399.0);
    for (int i = 0; i < 90; ++i) platform.waitForRetrace(surface);
    EXPECT_DOUBLE_EQ(platform.steadySeconds(), 86399.0 + 1.5);
}

TEST(VirtualPlatform, ScriptedKeysArriveAfterTheObserverOfTheirTick) {
    // The ticks are neither sorted nor distinct: tick 2 must deliver two keys and tick 5 one,
    // whatever their order in the list.
    VirtualPlatform platform({.keyTicks = {5, 2, 2}});
    DisplaySurface surface;
    std::vector<std::string> seenByObserver;
    // The observer polls too, so a key that arrived before it ran would be taken here and be
    // missing from keysAfterTick.
    platform.setTickObserver(
        [&](std::int64_t, const DisplaySurface&) { seenByObserver.push_back(platform.pollKey()); });

    std::vector<int> keysAfterTick;
    for (int tick = 1; tick <= 6; ++tick) {
        platform.waitForRetrace(surface);
        // The queue is drained after each tick, so a count holds only the keys of that tick. An
        // empty string means that no key is waiting.
        int keys = 0;
        while (!platform.pollKey().empty()) ++keys;
        keysAfterTick.push_back(keys);
    }
    EXPECT_EQ(keysAfterTick, (std::vector<int>{0, 2, 0, 0, 1, 0}));
    EXPECT_EQ(seenByObserver, std::vector<std::string>(6, ""));
}

TEST(VirtualPlatform, PressedKeysComeOutOldestFirstAndThenNothing) {
    VirtualPlatform platform;
    platform.pressKey("a");
    platform.pressKey("b");
    EXPECT_EQ(platform.pollKey(), "a");
    EXPECT_EQ(platform.pollKey(), "b");
    EXPECT_EQ(platform.pollKey(), "");
}

TEST(VirtualPlatform, ObserverSeesTheSurfaceAsEachTickBegins) {
    VirtualPlatform platform;
    DisplaySurface surface;
    surface.open();
    std::vector<std::pair<std::int64_t, int>> seen;
    platform.setTickObserver([&](std::int64_t tick, const DisplaySurface& shown) {
        EXPECT_EQ(&shown, &surface);
        seen.emplace_back(tick, shown.attributeAt(7, 3));
    });
    // Each colour is set before the wait that shows it, so the observer, called inside that wait,
    // must already see it. Ticks count from 1.
    for (std::int16_t colour : {std::int16_t{4}, std::int16_t{9}, std::int16_t{15}}) {
        surface.setPixel(PointI{7, 3}, colour);
        platform.waitForRetrace(surface);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, int>>{{1, 4}, {2, 9}, {3, 15}}));
}

TEST(VirtualPlatform, StopsWithTheFirstTickPastTheLimitBeforeObservingIt) {
    VirtualPlatform platform;
    DisplaySurface surface;
    std::vector<std::int64_t> observed;
    platform.setTickObserver([&](std::int64_t tick, const DisplaySurface&) { observed.push_back(tick); });
    // The limit itself is still a full tick: waits 1 to 3 return, and the fourth throws out of
    // waitForRetrace with the tick it had reached.
    platform.stopAfterTick(3);
    for (int i = 0; i < 3; ++i) platform.waitForRetrace(surface);
    try {
        platform.waitForRetrace(surface);
        FAIL() << "the fourth wait went on";
    } catch (const VirtualRunStopped& stopped) {
        EXPECT_EQ(stopped.tick, 4);
    }
    // Tick 4 is missing because the exception leaves the wait before the observer is called.
    EXPECT_EQ(observed, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(VirtualPlatform, WaitingForSoundProgressIsATickShowingTheOpenedSurface) {
    VirtualPlatform platform({.keyTicks = {1}});
    DisplaySurface surface;
    std::vector<const DisplaySurface*> observed;
    platform.setTickObserver([&](std::int64_t, const DisplaySurface& shown) { observed.push_back(&shown); });

    platform.waitForSoundProgress();  // no surface known yet: time moves, nobody is shown anything
    EXPECT_EQ(platform.tick(), 1);
    // A scripted key arrives as a space, and it does so even when there is no surface to show.
    EXPECT_EQ(platform.pollKey(), " ");
    EXPECT_TRUE(observed.empty());

    // waitForSoundProgress takes no surface, so it shows the one handed over here, and that object
    // has to outlive the waits.
    platform.openDisplay(surface);
    platform.waitForSoundProgress();
    EXPECT_EQ(platform.tick(), 2);
    EXPECT_EQ(observed, std::vector<const DisplaySurface*>{&surface});
}

TEST(VirtualPlatform, ReportsTheDisplayOpenedAndRestored) {
    VirtualPlatform platform;
    DisplaySurface surface;
    EXPECT_FALSE(platform.displayOpen());
    platform.openDisplay(surface);
    EXPECT_TRUE(platform.displayOpen());
    EXPECT_FALSE(platform.displayRestored());
    platform.restoreDisplay();
    EXPECT_TRUE(platform.displayRestored());
    EXPECT_FALSE(platform.displayOpen());
}

// The sound output on a fixture of its own queue and check flag.
class VirtualSound : public ::testing::Test {
protected:
    std::atomic<bool> checkFlag{false};
    NoteQueue queue;
    // Declared after the queue and the flag it is built on, so they are constructed before it and
    // destroyed after it.
    SoundOutput output{queue, checkFlag};
    DisplaySurface surface;

    // The entry goes in before start(), so the output has something to play. A failed assertion
    // leaves only this helper, not the test that called it.
    void queueTone(std::uint16_t ticks, std::uint16_t frequency) {
        ASSERT_TRUE(queue.tryPush(NoteEntry{EntryKind::Tone, ticks, frequency}));
        output.start();
    }
};

struct SampleCountCase {
    int sampleRate;
    int ticks;
};

class VirtualSampleCount : public VirtualSound, public ::testing::WithParamInterface<SampleCountCase> {};

TEST_P(VirtualSampleCount, TicksRenderTheSamplesOfTheirTimeWithoutDrift) {
    const auto [rate, ticks] = GetParam();
    VirtualPlatform platform({.sampleRate = rate, .keepSamples = true});
    platform.startSound(output);
    for (int i = 0; i < ticks; ++i) platform.waitForRetrace(surface);
    EXPECT_EQ(platform.samples().size(), static_cast<std::size_t>(std::int64_t{ticks} * rate / 60));
}

INSTANTIATE_TEST_SUITE_P(Rates, VirtualSampleCount,
                         ::testing::Values(SampleCountCase{48000, 1}, SampleCountCase{48000, 61},
                                           SampleCountCase{44100, 7}, SampleCountCase{22050, 1},
                                           SampleCountCase{22050, 2}, SampleCountCase{22050, 3},
                                           SampleCountCase{11025, 5}, SampleCountCase{11025, 119}));

TEST_F(VirtualSound, NothingIsRenderedBeforeTheSoundStartsOrWithoutKeepingSamples) {
    VirtualPlatform keeping({.keepSamples = true});
    keeping.waitForRetrace(surface);
    EXPECT_TRUE(keeping.samples().empty());
    keeping.startSound(output);
    keeping.waitForRetrace(surface);
    // 800 is 48000 / 60, one tick at the default rate; the wait made before startSound added
    // nothing.
    EXPECT_EQ(keeping.samples().size(), 800u);

    VirtualPlatform discarding;
    discarding.startSound(output);
    discarding.waitForRetrace(surface);
    EXPECT_TRUE(discarding.samples().empty());
}

TEST_F(VirtualSound, VirtualTimeDrivesTheOutputThroughItsEntries) {
    VirtualPlatform platform({.keepSamples = true});
    platform.startSound(output);
    queueTone(5, 440);  // 5 output ticks: well inside one retrace tick of about 9.7
    platform.waitForRetrace(surface);
    EXPECT_FALSE(output.running()) << "the output did not play its one entry and stop";
    EXPECT_EQ(queue.size(), 0);
    int loud = 0;
    // Each comparison adds 0 or 1, so this counts the samples well away from zero in either
    // direction.
    for (std::int16_t sample : platform.samples()) loud += sample > 1000 || sample < -1000;
    EXPECT_GT(loud, 0) << "the tone was silent";
}

TEST_F(VirtualSound, WithoutKeepingSamplesTheOutputTicksAllTheSame) {
    VirtualPlatform platform;
    platform.startSound(output);
    queueTone(15, 440);  // past the first retrace tick, inside the second
    platform.waitForRetrace(surface);
    EXPECT_TRUE(output.running());
    // An entry leaves the queue when it begins to play, so an empty queue does not mean that the
    // output has finished; running() tells that.
    EXPECT_EQ(queue.size(), 0);
    platform.waitForRetrace(surface);
    EXPECT_FALSE(output.running()) << "the output did not play its entry through";
}

TEST_F(VirtualSound, AfterStopSoundTheOutputNoLongerTicks) {
    VirtualPlatform platform({.keepSamples = true});
    platform.startSound(output);
    platform.waitForRetrace(surface);
    platform.stopSound();
    queueTone(5, 440);
    for (int i = 0; i < 10; ++i) platform.waitForRetrace(surface);
    // The entry queued after stopSound is never taken, and the 800 samples of the one tick before
    // it are kept without growing.
    EXPECT_EQ(queue.size(), 1);
    EXPECT_EQ(platform.samples().size(), 800u);
}

}  // namespace
