// The intro in a web page: the same twenty steps on the browser platform. The page has fetched
// the intro's files into the current folder before it starts the program.

#include <string>
#include <vector>

#include "intro/intro_sequence.h"
#include "intro/runtime.h"
#include "numeric/error_stop.h"
#include "platform/browser/browser_page.h"
#include "platform/browser/browser_platform.h"
#include "text/text_line_renderer.h"

namespace {

// The row of the report's line: centred on the screen's middle row, in a font 15 rows high.
constexpr float reportRow = 232.0f;

bool fontLoaded(const BitmapFont& font) { return font.upperBound() > 1; }

// The report on a cleared screen in the default colours, in the intro's own font; false where
// that cannot be done (no font yet, or one that lacks letters).
bool drawReport(BrowserPlatform& platform, Runtime& runtime, const std::string& report) {
    if (!fontLoaded(runtime.font)) return false;
    try {
        runtime.surface.open();
        drawCentredLine(runtime.surface, runtime.font, report, reportRow);
        platform.showNow(runtime.surface);
        return true;
    } catch (const ErrorStop&) {
        return false;
    }
}

}  // namespace

int main() {
    BrowserPlatform platform;
    const ReportViewer showReport = [&platform](Runtime& runtime, const std::string& report,
                                                const std::string& cause) {
        BrowserPage::showReport(report, cause, drawReport(platform, runtime, report));
    };
    // The game's arguments are the page's query string, which the page passes on itself.
    const int status = runIntroProgram(platform, {}, HandOffMode::Return, showReport);
    if (status == 0) BrowserPage::goToGame();
    return status;
}
