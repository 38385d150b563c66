#include "intro/intro_sequence.h"

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "display/picture_step.h"
#include "effects/palette_ramps.h"
#include "effects/scenes.h"
#include "intro/error_report.h"
#include "intro/hand_off.h"
#include "intro/runtime.h"
#include "intro/settings_file.h"
#include "music/phrase_cycler.h"
#include "numeric/error_stop.h"
#include "numeric/memory_reserve.h"
#include "numeric/numeric_conventions.h"
#include "text/bitmap_font.h"

namespace {

constexpr const char* fontFileName = run_files::font;

// Step 20 after the check: the sound silenced and emptied, the display returned. Without a
// runtime (it could not be made) only the platform is there to shut down.
void shutDown(Platform& platform, Runtime* runtime) {
    platform.stopSound();
    if (runtime != nullptr) runtime->sound.silenceAndEmpty();
    platform.restoreDisplay();
}
void shutDown(Runtime& runtime) { shutDown(runtime.platform, &runtime); }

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
    if (mode == HandOffMode::Return || !startsPrograms) {
        shutDown(runtime);
        return 0;
    }
    checkGameProgram();
    shutDown(runtime);
    // A signal that came while the intro shut down still ends it instead of starting the game.
    runtime.platform.service(runtime.surface);
    return execGameProgram(gameArguments);
}

// One step of the driver with where it stands in the sequence: the error stop reports that place
// for a failure that has no place of its own (an allocation or a thread that could not be had, a
// display that cannot be opened).
struct Step {
    std::function<void()> run;
    std::source_location where;
};

Step step(std::function<void()> run, std::source_location where = std::source_location::current()) {
    return {std::move(run), where};
}

void perform(Runtime& runtime, const Step& step) {
    runtime.runningStep = step.where;
    step.run();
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
        step([&] { rt.objectCount = objectCountOf(rt.objectCount); }),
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
        perform(rt, each);
    }
    pollEvents(rt);
    int status = 0;
    perform(rt, step([&] { status = handOff(rt, gameArguments, mode); }));
    return status;
}

namespace {

// A resource the C++ library could not get (a thread, above all): descriptors, or memory.
std::string_view messageFor(const std::system_error& failure) {
    const std::error_code code = failure.code();
    if (code == std::errc::too_many_files_open || code == std::errc::too_many_files_open_in_system)
        return errors::tooManyFiles;
    return errors::outOfMemory;
}

// The error stop after the report and its cause: the sound silenced, the prompt on a console, the
// display returned, status 255. Nothing allocates before the display is returned but the cause
// and a page's viewer; the memory reserve is back in the heap for what SDL needs on its way out.
int endWithReport(Platform& platform, Runtime* runtime, std::string_view message, std::string_view location,
                  const ReportViewer& showReport, const std::optional<StopCause>& why) {
    releaseMemoryReserve();
    if (const int status = platform.signalledExitStatus(); status != 0) {  // a signal first: its status
        shutDown(platform, runtime);
        return status;
    }
    const std::string cause = why ? causeLine(*why, currentFolder()) : std::string();
    writeErrorReport(message, location, cause);
    platform.stopSound();
    if (runtime != nullptr) runtime->sound.silenceAndEmpty();
    if (showReport && runtime != nullptr)
        showReport(*runtime, reportLine(std::string(message), std::string(location)), cause);
    if (platform.consoleIsInteractive()) {
        writeToStandardOutput("\r\nHit any key to return to system");
        try {
            platform.waitForAnyKey();
        } catch (const ProgramInterrupted& interrupted) {
            // Closing the window answers the prompt as well; a signal ends the program with its
            // own status.
            if (interrupted.exitStatus != 0) {
                platform.restoreDisplay();
                return interrupted.exitStatus;
            }
        }
        writeToStandardOutput("\r\n");
    }
    platform.restoreDisplay();
    return 255;
}

// A failure without a location of its own reports the driver's step that was running; before any
// step ran, where it was caught.
int endWithReport(Platform& platform, Runtime* runtime, std::string_view message,
                  const ReportViewer& showReport, const std::optional<StopCause>& cause = std::nullopt,
                  std::source_location where = std::source_location::current()) {
    if (runtime != nullptr && runtime->runningStep) where = *runtime->runningStep;
    return endWithReport(platform, runtime, message, ErrorStop::locationOf(where), showReport, cause);
}

}  // namespace

int runIntroProgram(Platform& platform, const std::vector<std::string>& gameArguments, HandOffMode mode,
                    const ReportViewer& showReport) {
    // On the heap: its surface alone is too large for a stack that may not grow any more.
    std::unique_ptr<Runtime> runtime;
    try {
        runtime = std::make_unique<Runtime>(platform);
        return IntroSequence::run(*runtime, gameArguments, mode);
    } catch (const ErrorStop& stop) {
        return endWithReport(platform, runtime.get(), stop.message(), stop.location(), showReport,
                             stop.cause());
    } catch (const std::bad_alloc&) {
        return endWithReport(platform, runtime.get(), errors::outOfMemory, showReport);
    } catch (const std::system_error& failure) {
        return endWithReport(platform, runtime.get(), messageFor(failure), showReport);
    } catch (const DisplayUnavailable& unavailable) {
        return endWithReport(platform, runtime.get(), unavailable.what(), showReport, unavailable.cause);
    } catch (const ProgramInterrupted& interrupted) {
        shutDown(platform, runtime.get());
        return interrupted.exitStatus;
    } catch (...) {
        // The end of a virtual run, or anything unforeseen: the platform is shut down all the same.
        shutDown(platform, runtime.get());
        throw;
    }
}

int reportOutOfMemoryAtStart(std::source_location where) {
    writeErrorReport(errors::outOfMemory, ErrorStop::locationOf(where));
    return 255;
}
