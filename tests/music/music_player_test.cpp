/*
 * Plays music strings through a MusicRig and checks what comes out at three levels: the note
 * entries queued, the player's state, and the frequency sounded at each tick. Strings whose
 * entries are inspected switch to background mode with "mb", because a foreground play returns
 * only after the queue has drained. The later tests tick the output by hand to check when it
 * starts, stops, waits and raises the low-queue event.
 */
#include "music/music_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/phrase_cycler.h"
#include "music_rig.h"
#include "support/error_matchers.h"

namespace {

// A fresh rig for each string, so no tempo, octave or length carries over from another case.
std::vector<NoteEntry> entriesOf(std::string_view music) {
    MusicRig rig;
    rig.player.play(music);
    return rig.takeAll();
}

// 0xFFFF matches no expected pitch, so a string that queued nothing fails the comparison.
std::uint16_t firstFrequencyOf(std::string_view music) {
    const std::vector<NoteEntry> entries = entriesOf(music);
    return entries.empty() ? 0xFFFF : entries.front().frequency;
}

}  // namespace

// The numbers fit a whole note of 96000/tempo units, 7/8 tone and 1/8 gap, each rounded down
// before it becomes 1.5 ticks per unit. For a6 at tempo 183: 524 / 6 = 87 units, tone 76 and gap
// 10, so 114 and 15 ticks. A rest has no gap: 87 units give 130.
TEST(MusicPlayerDurations, FollowTempoLengthDotsAndArticulation) {
    const struct {
        const char* music;
        std::vector<NoteEntry> expected;
    } cases[] = {
        {"mbt183o2a4", {tone(171, 440), gap(24)}},
        {"mbt183o2a6", {tone(114, 440), gap(15)}},
        {"mbt183l6n0", {tone(130, 0)}},
        {"mbt183o2a4.", {tone(256, 440), gap(36)}},   // 196 units: tone 171, gap 24
        {"mbt183o2a4..", {tone(298, 440), gap(42)}},  // 131 + 65 + 32 units
        {"mbt183l6o2a", {tone(114, 440), gap(15)}},   // the default length
        {"mbt255o2a64", {tone(6, 440)}},              // a gap of no units is not queued
        {"mbt32o2a1", {tone(3937, 440), gap(562)}},
        {"mbt120n0", {tone(300, 0)}},
    };
    for (const auto& c : cases) EXPECT_EQ(entriesOf(c.music), c.expected) << c.music;
}

TEST(MusicPlayerDurations, ARestBeforeAnyLengthIsAQuarter) {
    EXPECT_EQ(entriesOf("mbt183n0"), std::vector<NoteEntry>{tone(196, 0)});
}

// Lower octaves are halvings of the top one: c is 4186 in octave 6, 4186 / 32 = 130.8 gives 131 in
// octave 1, and 4186 / 64 = 65.4 gives 65 in octave 0. N counts semitones from 1, so n34 is 2 * 12
// + 10, the a of octave 2.
TEST(MusicPlayerPitches, HalveTheTopOctaveWithRounding) {
    const struct {
        const char* music;
        std::uint16_t frequency;
    } cases[] = {
        {"mbo2a", 440},  {"mbo1c", 131},   {"mbo0c", 65},    {"mbo6b", 7902},
        {"mbo6c", 4186}, {"mbo4g#", 1661}, {"mbo4g+", 1661}, {"mbo4a-", 1661},
        {"mbo3f#", 740}, {"mbo5b-", 3730}, {"mbo2b", 494},   {"mbo0d", 73},
        {"mbn34", 440},  {"mbn1", 65},     {"mbn13", 131},   {"mbn84", 7902},
    };
    for (const auto& c : cases) EXPECT_EQ(firstFrequencyOf(c.music), c.frequency) << c.music;
}

TEST(MusicPlayerParsing, IgnoresCaseAndBlanksBetweenCommands) {
    EXPECT_EQ(entriesOf("MB T183\tO2 A4  L6 N0 "), entriesOf("mbt183o2a4l6n0"));
}

TEST(MusicPlayerParsing, TakesNumbersOfUpToFiveDigits) {
    MusicRig rig;
    rig.player.play("mbt00183l00006");
    EXPECT_EQ(rig.player.state().tempo, 183);
    EXPECT_EQ(rig.player.state().defaultLength, 6);
}

// Steps past an end are dropped, not remembered: "o0<<>" ends at 1. The lone ">" shows that the
// player starts in octave 4.
TEST(MusicPlayerParsing, OctaveStepsStopAtTheEnds) {
    const struct {
        const char* music;
        int octave;
    } cases[] = {{"o0<", 0}, {"o0<<>", 1}, {"o6>", 6}, {"o6>><", 5}, {"o3<", 2}, {">", 5}};
    for (const auto& c : cases) {
        MusicRig rig;
        rig.player.play(c.music);
        EXPECT_EQ(rig.player.state().octave, c.octave) << c.music;
    }
}

// The "<" leaves octave 0 behind and the next string's ">" returns to 1, hence 131 again at the
// old tempo.
TEST(MusicPlayerParsing, KeepsItsStateFromOneStringToTheNext) {
    MusicRig rig;
    rig.player.play("mbt183o1c4<");
    rig.takeAll();
    rig.player.play("mb>c4");
    EXPECT_EQ(rig.takeAll(), (std::vector<NoteEntry>{tone(171, 131), gap(24)}));
    rig.player.play("l6");
    rig.player.play("mbn0");
    EXPECT_EQ(rig.takeAll(), std::vector<NoteEntry>{tone(130, 0)});
}

TEST(MusicPlayerParsing, RefusesWhatTheLanguageDoesNotAllow) {
    for (const char* refused :
         {"mbt31", "mbt256", "mbl0", "mbl65", "mbo7",  "mbb#",      "mbb+",      "mbc-",
          "mbe#",  "mbf-",   "mbe+", "mbn85", "mbt",   "mbo",       "mbl",       "mbn",
          "mbtx",  "mbx",    "mbh",  "mbc0",  "mbc65", "mbt000183", "mbl000004", "m",
          "mx",    "mn",     "ml",   "mbc 4", "mb.",   "mbc#-",     "mb#",       "mbp4"}) {
        // A new rig each time, since commands ahead of the refused one may already have changed
        // the state.
        MusicRig rig;
        EXPECT_ERROR_STOP(rig.player.play(refused), "Illegal function call");
    }
}

TEST(MusicPlayerQueueing, WaitsWhenFullAndPlacesTheNextEntryAsSoonAsOneIsTaken) {
    MusicRig rig;
    struct Seen {
        int queued;
        bool running;
    };
    std::vector<Seen> seen;
    // Records the state before each waiting tick, so seen[0] is the moment the queue first filled
    // up.
    rig.beforeWaitTick = [&] { seen.push_back({rig.queue.size(), rig.output.running()}); };

    rig.player.play("mbt183" + std::string(20, 'c'));  // 40 entries

    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].queued, 38) << "full at the 38th entry, not before";
    EXPECT_TRUE(seen[0].running) << "a full queue starts the stopped output";
    EXPECT_EQ(seen[1].queued, 38) << "the 39th went in after the first entry was taken";
    // The 40th has to wait for the second entry: the first lasts 171 ticks.
    EXPECT_EQ(rig.waits, 1 + 171);
    EXPECT_EQ(rig.queue.size(), 38);
    // The first note's tone and gap are gone; the 38 entries left are 19 tones and 19 gaps, and
    // gaps do not count.
    EXPECT_EQ(rig.queue.toneCount(), 19);
}

TEST(MusicPlayerQueueing, StartsTheOutputOnlyForAStringWithTones) {
    MusicRig rig;
    rig.player.play("mbt183o2");
    EXPECT_FALSE(rig.output.running());
    rig.player.play("a4");
    EXPECT_TRUE(rig.output.running());
    EXPECT_EQ(rig.waits, 0) << "background mode does not wait";
}

TEST(MusicPlayerQueueing, TheOutputStopsByItselfAndTheNextStringRestartsIt) {
    MusicRig rig;
    rig.player.play("mbt183o2a4");
    const std::vector<std::uint16_t> sounded = rig.tickUntilStopped();
    // The extra tick is the one that finds the queue empty and stops the output.
    ASSERT_EQ(sounded.size(), 171u + 24u + 1u);
    EXPECT_EQ(sounded[170], 440);
    EXPECT_EQ(sounded[171], 0);
    EXPECT_FALSE(rig.output.running());

    rig.player.play("mbb4");
    EXPECT_TRUE(rig.output.running());
    EXPECT_EQ(rig.output.tick(), 494);
}

TEST(MusicPlayerQueueing, ForegroundWaitsUntilTheQueueHasDrained) {
    MusicRig rig;
    EXPECT_FALSE(rig.player.state().background);
    rig.player.play("t183o2a4");
    EXPECT_EQ(rig.queue.size(), 0);
    // Play returns as the gap begins, not when it ends.
    EXPECT_EQ(rig.waits, 1 + 171) << "until the gap, the last entry, was taken";
    rig.player.play("mbmfmba4");
    EXPECT_TRUE(rig.player.state().background);
}

namespace {

struct EventRun {
    std::vector<int> eventTicks;
    std::vector<std::uint16_t> sounded;
};

// Arming and threshold come before play, so the event can be caught from the first tick. The
// string must select background mode, or the ticks would pass inside play. Event ticks count from
// 1, as the size is taken after the push.
EventRun playArmedWithThresholdOne(std::string_view music) {
    MusicRig rig;
    rig.output.arm();
    rig.output.setThreshold(1);
    rig.player.play(music);
    EventRun run;
    while (rig.output.running()) {
        run.sounded.push_back(rig.output.tick());
        if (rig.output.takeLowQueueEvent()) run.eventTicks.push_back(static_cast<int>(run.sounded.size()));
    }
    return run;
}

}  // namespace

// The event comes at tick 1 + 780 + 129 = 910, which is index 909 in sounded. With threshold 1 it
// marks the start of the last note, not the moment one note is still waiting.
TEST(MusicPlayerLowQueueEvent, FiresOnceWhenTheSixthOfSixNotesStarts) {
    const EventRun run = playArmedWithThresholdOne(PhraseCycler::phrases[0]);
    const int sixthNoteStarts = 1 + 4 * 195 + 129;  // four quarters and one sixth, with gaps
    ASSERT_EQ(run.eventTicks, std::vector<int>{sixthNoteStarts});
    EXPECT_EQ(run.sounded[sixthNoteStarts - 2], 0) << "the fifth note's gap";
    EXPECT_EQ(run.sounded[sixthNoteStarts - 1], 65);
}

// The rest sounds 0 like a gap, yet its start at tick 130 raises the event.
TEST(MusicPlayerLowQueueEvent, ARestCountsAsANote) {
    const EventRun run = playArmedWithThresholdOne("mbt183l6o2an0");
    EXPECT_EQ(run.eventTicks, std::vector<int>{114 + 15 + 1});
    EXPECT_EQ(run.sounded.size(), 114u + 15u + 130u + 1u);
}
