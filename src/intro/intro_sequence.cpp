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
    // A signal that came while the intro shut down still ends it instead of starting the game.
    runtime.platform.service(runtime.surface);
    return execGameProgram(gameArguments);
}

// One step of the driver with where it stands in the sequence: the error stop reports that place
// for a failure that has no place of its own, an allocation that fails or a display that cannot
// be opened.
struct Step {
    std::function<void()> run;
    std::source_location where;
};

Step step(std::function<void()> run, std::source_location where = std::source_location::current()) {
    return {std::move(run), where};
}

void perform(const Step& step) {
    try {
        step.run();
    } catch (const std::bad_alloc&) {
        stopWithError(errors::outOfMemory, step.where);
    } catch (const DisplayUnavailable& unavailable) {
        stopWithError(unavailable.what(), step.where);
    }
}

}  // namespace

int IntroSequence::run(Runtime& runtime, const std::vector<std::string>& gameArguments, HandOffMode mode) {
    Runtime& rt = runtime;
    SceneContext scene = rt.scene();
    // The steps in their order. The event poll runs before each one and once more before the
    // hand-off; inside a step it runs where time passes (see Runtime).
    const Step steps[] = {
        step([&] { rt.random.reseed(static_cast<double>(scene.secondsSinceMidnight())); }),
        step([&] {
            rt.surface.open();
            rt.platform.openDisplay(rt.surface);
            rt.platform.startSound(rt.sound);
        }),
        step([&] { rt.font = loadFont(fontFileName); }),
        step([&] { rt.objectCount = readSettings(); }),
        step([&] { rt.objectCount = roundToInt(static_cast<float>(rt.objectCount) / 5.0f); }),
        step([&] { rt.phraseCounter = 1.0f; }),
        step([&] { PhraseCycler::queueNextPhrase(rt.music, rt.phraseCounter); }),
        step([&] { rt.eventTrap.enable(); }),
        step([&] {
            rt.eventTrap.setHandler(1, [&rt] { PhraseCycler::queueNextPhrase(rt.music, rt.phraseCounter); });
        }),
        step([&] { runStarfield(scene, rt.objectCount, rt.credits, rt.font); }),
        step([&] { rt.surface.clear(); }),
        step([&] { blackOut(rt.surface); }),
        step([&] { putPicture(rt.surface, rt.picture); }),
        step([&] { showGradient(rt.surface); }),
        step([&] { runOrbitDots(scene, rt.objectCount); }),
        step([&] { rt.surface.resetWindow(); }),
        step([&] { rt.eventTrap.suspend(); }),
        step([&] {
            const std::int16_t firstWipeColour = 0;
            runCurtainWipe(scene, firstWipeColour);
        }),
        step([&] {
            const std::int16_t secondWipeColour = 15;
            runCurtainWipe(scene, secondWipeColour);
        }),
    };
    for (const Step& each : steps) {
        pollEvents(rt);
        perform(each);
    }
    pollEvents(rt);
    int status = 0;
    perform(step([&] { status = handOff(rt, gameArguments, mode); }));
    return status;
}

namespace {

// The error stop after the report: the sound silenced, the prompt on a console, the display
// returned, status 255. A signal that came first wins: no report, its own status.
int endWithReport(Runtime& runtime, const std::string& message, const std::string& location) {
    if (const int status = runtime.platform.signalledExitStatus(); status != 0) {
        shutDown(runtime);
        return status;
    }
    writeToStandardOutput(errorReport(message, location));
    runtime.platform.stopSound();
    runtime.sound.silenceAndEmpty();
    if (runtime.platform.consoleIsInteractive()) {
        writeToStandardOutput("\r\nHit any key to return to system");
        try {
            runtime.platform.waitForAnyKey();
        } catch (const ProgramInterrupted& interrupted) {
            // Closing the window answers the prompt as well; a signal ends the program with its
            // own status.
            if (interrupted.exitStatus != 0) {
                runtime.platform.restoreDisplay();
                return interrupted.exitStatus;
            }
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
