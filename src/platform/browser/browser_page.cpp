/*
 * Carries calls from C++ to JavaScript: the EM_JS bodies run in the page, and the BrowserPage
 * functions wrap them in C++ types. Pixels and samples are passed as bare addresses in the wasm
 * memory, strings are decoded or encoded as UTF-8 on the way. Only the wait for a frame suspends
 * the C++ code.
 */
#include "platform/browser/browser_page.h"

#include <cstdlib>

#include <emscripten.h>

// Every call goes to the page script's `zarizudaPage` object; see web/zarizuda-page.js. The
// bodies are JavaScript, which clang-format would take apart as C++.
// clang-format off

EM_JS(void, zarizuda_show_surface, (const std::uint8_t* rgba), { zarizudaPage.showSurface(rgba); });
EM_JS(void, zarizuda_put_rows, (int first, int last), { zarizudaPage.putRows(first, last); });
EM_JS(std::uint32_t, zarizuda_tick_serial, (), { return zarizudaPage.tickSerial(); });
// The C++ stack is suspended until the promise resolves, and the page runs its own work meanwhile;
// page state read before this call may be out of date after it.
EM_ASYNC_JS(void, zarizuda_wait_for_frame, (), { await zarizudaPage.nextFrame(); });
// Gives null for no key, otherwise a UTF-8 copy on the wasm heap that the caller must free. The
// extra byte holds the terminator, which lengthBytesUTF8 does not count.
EM_JS(char*, zarizuda_pop_key, (), {
    const key = zarizudaPage.popKey();
    if (key === "") return 0;
    const size = lengthBytesUTF8(key) + 1;
    const text = _malloc(size);
    stringToUTF8(key, text, size);
    return text;
});
EM_JS(double, zarizuda_time_of_day, (), { return zarizudaPage.timeOfDayHundredths(); });
// Unlike the time of day, this clock never runs backwards.
EM_JS(double, zarizuda_steady_ms, (), { return performance.now(); });
EM_JS(int, zarizuda_start_sound, (), { return zarizudaPage.startSound(); });
EM_JS(int, zarizuda_samples_due, (), { return zarizudaPage.samplesDue(); });
EM_JS(void, zarizuda_play_samples, (const std::int16_t* samples, int count),
      { zarizudaPage.playSamples(samples, count); });
EM_JS(void, zarizuda_stop_sound, (), { zarizudaPage.stopSound(); });
// Decoding here gives the page strings of its own, which outlast the C++ buffers.
EM_JS(void, zarizuda_show_report, (const char* report, const char* cause, int drawn),
      { zarizudaPage.showReport(UTF8ToString(report), UTF8ToString(cause), drawn !== 0); });
EM_JS(void, zarizuda_go_to_game, (), { zarizudaPage.goToGame(); });
// clang-format on

namespace BrowserPage {

void showSurface(const std::uint8_t* rgba) { zarizuda_show_surface(rgba); }
void putRows(int firstRow, int lastRow) { zarizuda_put_rows(firstRow, lastRow); }
std::uint32_t tickSerial() { return zarizuda_tick_serial(); }
void waitForFrame() { zarizuda_wait_for_frame(); }

std::string popKey() {
    char* text = zarizuda_pop_key();
    if (text == nullptr) return "";
    std::string key(text);
    // Pairs with the _malloc in zarizuda_pop_key; the std::string has its own copy by now.
    std::free(text);
    return key;
}

// The cast drops any fraction of a hundredth.
std::int64_t timeOfDayHundredths() { return static_cast<std::int64_t>(zarizuda_time_of_day()); }
double steadyMilliseconds() { return zarizuda_steady_ms(); }
int startSound() { return zarizuda_start_sound(); }
int samplesDue() { return zarizuda_samples_due(); }
void playSamples(const std::int16_t* samples, int count) { zarizuda_play_samples(samples, count); }
void stopSound() { zarizuda_stop_sound(); }

void showReport(const std::string& report, const std::string& cause, bool drawnOnCanvas) {
    zarizuda_show_report(report.c_str(), cause.c_str(), drawnOnCanvas ? 1 : 0);
}

void goToGame() { zarizuda_go_to_game(); }

}  // namespace BrowserPage
