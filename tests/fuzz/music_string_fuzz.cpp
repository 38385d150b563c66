// The music string player on any string: it queues and plays or stops with "Illegal function
// call". The output is ticked from the player's wait, so a full queue or the foreground mode
// never blocks; every tick sounds silence or a pitch of the seven octaves.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "music/music_player.h"
#include "music/note_queue.h"
#include "music/sound_output.h"

namespace {

// Octave 0's C and octave 6's B, the lowest and highest pitches of the language.
constexpr std::uint16_t lowestPitch = 65;
constexpr std::uint16_t highestPitch = 7902;

void tickOnce(SoundOutput& output) {
    const std::uint16_t frequency = output.tick();
    requireThat(frequency == 0 || (frequency >= lowestPitch && frequency <= highestPitch),
                "the output sounded a pitch outside the octaves");
    requireThat(output.queue().size() <= NoteQueue::capacity, "the queue holds more than it can");
}

// Ticks until an entry has left the queue or the output stopped by itself.
void tickUntilProgress(SoundOutput& output) {
    const int before = output.queue().size();
    while (output.running() && output.queue().size() >= before) tickOnce(output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::atomic<bool> checkFlag{false};
    NoteQueue queue;
    SoundOutput output(queue, checkFlag);
    output.arm();
    MusicPlayer player(output, [&output] { tickUntilProgress(output); });
    try {
        player.play(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const ErrorStop& stop) {
        requireMessageAmong(stop, {errors::illegalFunctionCall});
        // The error stop silences the output and empties the queue, whatever the string left.
        output.silenceAndEmpty();
        return 0;
    }
    // A played string has started the output for what it queued; it plays out and stops.
    while (output.running()) tickOnce(output);
    requireThat(queue.size() == 0 && queue.toneCount() == 0, "the output stopped with entries queued");
    return 0;
}
