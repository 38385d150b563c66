#include "intro/intro_sequence.h"

#include <functional>
#include <new>

#include "display/picture_step.h"
#include "effects/palette_ramps.h"
#include "effects/scenes.h"
#include "intro/error_report.h"
#include "intro/hand_off.h"
#include "intro/runtime.h"
#include "intro/settings_file.h"
#include "music/phrase_cycler.h"
#include "numeric/error_stop.h"
#include "numeric/numeric_conventions.h"
#include "text/bitmap_font.h"

namespace {

constexpr const char* fontFileName = "obli.fnt";

// Step 20 after the check: the sound silenced and emptied, the display returned.
void shutDown(Runtime& runtime) {
    runtime.platform.stopSound();
    runtime.sound.silenceAndEmpty();
    runtime.platform.restoreDisplay();
}

std::string handOffLine(const std::vector<std::string>& gameArguments) {
    std::string line = std::string("hand-off: ") + gameProgramPath;
    for (const auto& argument : gameArguments) line += " " + argument;
    return line + "\n";
}

int handOff(Runtime& runtime, const std::vector<std::string>& gameArguments, HandOffMode mode) {
    if (mode == HandOffMode::Report) {
        shutDown(runtime);
        writeToStandardOutput(handOffLine(gameArguments));
        return 0;
    }
    checkGameProgram();
    shutDown(runtime);
    return execGameProgram(gameArguments);
}

}  // namespace

int IntroSequence::run(Runtime& runtime, const std::vector<std::string>& gameArguments, HandOffMode mode) {
    Runtime& rt = runtime;
    SceneContext scene = rt.scene();
    // The steps in their order. The event poll runs before each one and once more before the
    // hand-off; inside a step it runs where time passes (see Runtime).
    const std::function<void()> steps[] = {
        [&] { rt.random.reseed(static_cast<double>(scene.secondsSinceMidnight())); },
        [&] {
            rt.surface.open();
            rt.platform.openDisplay(rt.surface);
            rt.platform.startSound(rt.sound);
        },
        [&] { rt.font = loadFont(fontFileName); },
        [&] { rt.objectCount = readSettings(); },
        [&] { rt.objectCount = roundToInt(static_cast<float>(rt.objectCount) / 5.0f); },
        [&] { rt.phraseCounter = 1.0f; },
        [&] { PhraseCycler::queueNextPhrase(rt.music, rt.phraseCounter); },
        [&] { rt.eventTrap.enable(); },
        [&] {
            rt.eventTrap.setHandler(1, [&rt] { PhraseCycler::queueNextPhrase(rt.music, rt.phraseCounter); });
        },
        [&] { runStarfield(scene, rt.objectCount, rt.credits, rt.font); },
        [&] { rt.surface.clear(); },
        [&] { blackOut(rt.surface); },
        [&] { putPicture(rt.surface, rt.picture); },
        [&] { showGradient(rt.surface); },
        [&] { runOrbitDots(scene, rt.objectCount); },
        [&] { rt.surface.resetWindow(); },
        [&] { rt.eventTrap.suspend(); },
        [&] {
            const std::int16_t firstWipeColour = 0;
            runCurtainWipe(scene, firstWipeColour);
        },
        [&] {
            const std::int16_t secondWipeColour = 15;
            runCurtainWipe(scene, secondWipeColour);
        },
    };
    for (const auto& step : steps) {
        pollEvents(rt);
        step();
    }
    pollEvents(rt);
    return handOff(rt, gameArguments, mode);
}

namespace {

// The error stop after the report: the sound silenced, the prompt on a console, the display
// returned, status 255.
int endWithReport(Runtime& runtime, const std::string& message, const std::string& location) {
    writeToStandardOutput(errorReport(message, location));
    runtime.platform.stopSound();
    runtime.sound.silenceAndEmpty();
    if (runtime.platform.consoleIsInteractive()) {
        writeToStandardOutput("\r\nHit any key to return to system");
        try {
            runtime.platform.waitForAnyKey();
        } catch (const ProgramInterrupted&) {
            // Closing the window answers the prompt as well.
        }
        writeToStandardOutput("\r\n");
    }
    runtime.platform.restoreDisplay();
    return 255;
}

}  // namespace

int runIntroProgram(Platform& platform, const std::vector<std::string>& gameArguments, HandOffMode mode) {
    Runtime runtime(platform);
    try {
        return IntroSequence::run(runtime, gameArguments, mode);
    } catch (const ErrorStop& stop) {
        return endWithReport(runtime, stop.message(), stop.location());
    } catch (const std::bad_alloc&) {
        const ErrorStop stop(std::string(errors::outOfMemory), std::source_location::current());
        return endWithReport(runtime, stop.message(), stop.location());
    } catch (const DisplayUnavailable& unavailable) {
        const ErrorStop stop(unavailable.what(), std::source_location::current());
        return endWithReport(runtime, stop.message(), stop.location());
    } catch (const ProgramInterrupted& interrupted) {
        shutDown(runtime);
        return interrupted.exitStatus;
    } catch (...) {
        // The end of a virtual run, or anything unforeseen: the platform is shut down all the same.
        shutDown(runtime);
        throw;
    }
}
