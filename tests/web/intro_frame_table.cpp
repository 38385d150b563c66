// Writes the whole intro as a table: on virtual time, for a few start clocks, a hash of what is
// shown at every tick where it changes, and of the sound at the end. Run in a folder with the
// intro's files; built natively and for Node.js, the two tables must be the same: the sequence's
// arithmetic (single-precision reals, the library's sine, the world window) gives the web page
// the native pixels and samples.

#include <cstdint>
#include <cstdio>
#include <span>

#include "display/display_surface.h"
#include "intro/intro_sequence.h"
#include "platform/virtual/virtual_platform.h"

namespace {

// FNV-1a, 64 bits.
std::uint64_t hashOf(std::span<const std::uint8_t> bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (const std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::uint64_t hashOf(const DisplaySurface& surface) {
    const auto& palette = surface.palette();
    const std::uint64_t colours =
        hashOf(std::span(reinterpret_cast<const std::uint8_t*>(palette.data()), sizeof palette));
    return hashOf(surface.attributes(), colours);
}

}  // namespace

int main() {
    // The intro writes its hand-off line straight to the file: ours go out line by line beside it.
    std::setvbuf(stdout, nullptr, _IOLBF, 1024);
    // Midnight, noon and a moment with every digit of the clock in use: each seeds other stars.
    for (const std::int64_t startHundredths : {0LL, 4320000LL, 7654321LL}) {
        VirtualPlatformOptions options;
        options.startHundredths = startHundredths;
        options.keyTicks = {400, 900};
        options.keepSamples = true;
        VirtualPlatform platform(options);
        std::uint64_t last = 0;
        platform.setTickObserver([&last](std::int64_t tick, const DisplaySurface& surface) {
            const std::uint64_t hash = hashOf(surface);
            if (hash != last)
                std::printf("%lld %016llx\n", static_cast<long long>(tick),
                            static_cast<unsigned long long>(hash));
            last = hash;
        });
        const int status = runIntroProgram(platform, {}, HandOffMode::Report);
        const auto& samples = platform.samples();
        const std::span<const std::uint8_t> sound(reinterpret_cast<const std::uint8_t*>(samples.data()),
                                                  samples.size() * sizeof(std::int16_t));
        std::printf("clock %lld: status %d after %lld ticks, %zu samples %016llx\n",
                    static_cast<long long>(startHundredths), status, static_cast<long long>(platform.tick()),
                    samples.size(), static_cast<unsigned long long>(hashOf(sound)));
    }
    return 0;
}
