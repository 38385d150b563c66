// The cost of the tone output: one second of audio at 48 kHz rendered while the tune plays,
// in blocks of 10 ms as a sound device asks for them. Target: well under 1 ms per second.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include "music/music_player.h"
#include "music/note_queue.h"
#include "music/phrase_cycler.h"
#include "music/sound_output.h"
#include "music/square_wave_synthesiser.h"

namespace {

void BM_RenderOneSecondOfTheTune(benchmark::State& state) {
    constexpr int rate = 48000;
    NoteQueue queue;
    std::atomic<bool> checkFlag{false};
    SoundOutput output(queue, checkFlag);
    MusicPlayer player(output, [] {});  // the queue never fills: a phrase is at most 13 entries
    SquareWaveSynthesiser synth(rate);
    output.arm();
    output.setThreshold(1);
    std::size_t phrase = 0;
    player.play(PhraseCycler::phrases[phrase]);

    std::vector<std::int16_t> block(rate / 100);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            synth.render(output, block);
            if (output.takeLowQueueEvent()) {
                phrase = (phrase + 1) % PhraseCycler::phrases.size();
                player.play(PhraseCycler::phrases[phrase]);
            }
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * rate);
}

}  // namespace

BENCHMARK(BM_RenderOneSecondOfTheTune)->Unit(benchmark::kMicrosecond);
