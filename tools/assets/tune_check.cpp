#include "tune_check.h"

#include <atomic>
#include <cmath>
#include <iostream>
#include <optional>

#include "asset_problem.h"
#include "maker_sources.h"
#include "music/music_player.h"
#include "music/note_queue.h"
#include "music/sound_output.h"
#include "numeric/error_stop.h"
#include "output_file.h"

namespace {

// The timer fires timerHz times a second and a tick lasts timerPeriodsPerTick of those periods, so
// the quotient converts queued ticks to seconds.
constexpr double ticksPerSecond =
    static_cast<double>(SoundOutput::timerHz) / static_cast<double>(SoundOutput::timerPeriodsPerTick);

// The player wired to its queue and output as the intro wires them. Where the player waits for
// room, the output is taken to have played the entry at the queue's head: the player waits for as
// long as that entry sounds.
struct OffLinePlayer {
    NoteQueue queue;
    std::atomic<bool> checkFlag{false};
    SoundOutput output{queue, checkFlag};
    MusicPlayer player{output, [this] { waitedTicks += take(); }};

    // What the last string queued: its entries, its tone entries (notes and rests), its ticks,
    // and the ticks the player waited for room in the queue.
    int entries = 0;
    int tones = 0;
    long ticks = 0;
    long waitedTicks = 0;
    void start() { entries = tones = 0, ticks = waitedTicks = 0; }
    // One entry out of the queue, counted; its ticks (0 when the queue was empty).
    long take() {
        const auto taken = queue.pop();
        if (!taken) return 0;
        ++entries;
        tones += taken->entry.kind == EntryKind::Tone ? 1 : 0;
        ticks += taken->entry.ticks;
        return taken->entry.ticks;
    }
    void takeQueued() {
        while (queue.size() > 0) take();
    }
};

// Ticks as seconds, to the hundredth.
std::string seconds(long ticks) {
    return problem_text::number(std::round(static_cast<double>(ticks) / ticksPerSecond * 100.0) / 100.0);
}

class TuneChecker {
public:
    explicit TuneChecker(std::string sourceName) : sourceName_(std::move(sourceName)) {}

    void check(const SourceLine& phrase, int number) {
        const std::string where =
            "line " + std::to_string(phrase.line) + ": phrase " + std::to_string(number);
        offLine_.start();
        try {
            offLine_.player.play(phrase.text);
        } catch (const ErrorStop& stop) {
            // The player's own cause: the command it refused, by its place, and what it takes.
            const std::string refused = stop.cause() ? " " + stop.cause()->problem : " is refused";
            report({where + refused, stop.cause() ? stop.cause()->advice : "", stop.message(),
                    "when it plays phrase " + std::to_string(number)});
            return;
        }
        const bool background = offLine_.player.state().background;
        offLine_.takeQueued();
        if (!background) {
            report({where + " plays in the foreground", "start it with MB", "",
                    "the intro's pictures stand still until the phrase has sounded"});
        } else if (offLine_.tones == 0) {
            report({where + " plays no note", "add a note, or a rest (N0)", "",
                    "the next phrase is never queued, and the tune ends there"});
        } else if (offLine_.waitedTicks > 0) {
            report({where + " queues " + std::to_string(offLine_.entries) +
                        " entries (a note takes two, its tone " + "and the gap after it), more than the " +
                        std::to_string(NoteQueue::capacity) + " the note queue holds",
                    "split it in two phrases", "",
                    "the intro's pictures stand still for " + seconds(offLine_.waitedTicks) +
                        " s while the phrase waits for room"});
        }
        tones_ += offLine_.tones;
        ticks_ += offLine_.ticks;
    }

    const std::vector<std::string>& problems() const { return problems_; }
    std::string summary() const {
        return sourceName_ + ": 4 phrases, " + std::to_string(tones_) + " notes and rests, one pass " +
               std::to_string(ticks_) + " ticks (" + seconds(ticks_) + " s); then the tune starts again";
    }

private:
    void report(const AssetProblem& problem) { problems_.push_back(describeProblem(sourceName_, problem)); }

    std::string sourceName_;
    OffLinePlayer offLine_;
    std::vector<std::string> problems_;
    int tones_ = 0;
    long ticks_ = 0;
};

}  // namespace

std::vector<std::string> tuneSourceProblems(const std::string& sourceName, std::string* summary) {
    const std::vector<std::uint8_t> bytes = readTextSource(sourceName, largestMakerSource, "a tune source");
    const std::vector<SourceLine> phrases = readTunePhrases(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), sourceName);
    TuneChecker checker(sourceName);
    for (std::size_t i = 0; i < phrases.size(); ++i) checker.check(phrases[i], static_cast<int>(i + 1));
    if (summary != nullptr) *summary = checker.summary();
    return checker.problems();
}

int checkTuneSource(const CommandLine& line) {
    std::string summary;
    const std::vector<std::string> problems = tuneSourceProblems(line.operands[0], &summary);
    for (const std::string& problem : problems) std::cout << problem << '\n';
    if (!problems.empty()) return 1;
    std::cout << summary << '\n';
    return 0;
}
