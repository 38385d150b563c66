// The built programs under the limits a container or a shared host sets: an address space
// (`ulimit -v`) swept from where the program cannot even load its libraries to where it runs,
// and 3 to 12 descriptors (`ulimit -n`). Every run either runs normally or ends with its one-line
// error; never a signal, never a line of the C++ runtime. The intro's error is the report with the
// message of what ran short and status 255; it leaves "ruk.set" as it was and starts no game.
//
// The intro gets its keys from a preloaded event poll (early_keys.cpp), so it goes from start to
// the hand-off on SDL's dummy drivers, and in a private X server where it also uses the X
// shared-memory image. Under AddressSanitizer a limited address space cannot even hold the
// shadow memory, and its runtime refuses the preloaded poll: the sweeps are skipped in sanitizer
// builds.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "limited_run.h"
#include "support/intro_folder.h"
#include "support/temporary_directory.h"
#include "support/text_pattern.h"
#include "support/xvfb_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

constexpr rlim_t megabyte = 1024 * 1024;
// The address space is swept in these steps: coarse up to where the loader succeeds, then fine.
constexpr rlim_t coarseStep = megabyte;
constexpr rlim_t fineStep = megabyte / 8;
// The sweep ends after this many normal runs in a row.
constexpr int normalRunsToEnd = 8;
// It gives up this far above the first limit at which the program loaded.
constexpr rlim_t sweepSpan = 128 * megabyte;
constexpr auto runDeadline = 30s;

const std::string reportLine =
    std::string("(Out of memory|Too many files) in module ZARIZUDA at address ") + text_pattern::address;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// ---- What a run came to ------------------------------------------------------------------------

enum class Outcome {
    NotLoaded,  // the dynamic loader could not map or open the program's libraries
    Ran,        // ran to its normal end
    Failed,     // ended with its own one-line error
};

// One run's verdict: its outcome, or what was wrong with it.
struct Verdict {
    std::optional<Outcome> outcome;
    std::string problem;
};

Verdict wrong(std::string problem) { return {std::nullopt, std::move(problem)}; }

// Common to every program: no signal, no hang, nothing of the C++ runtime, and the loader's own
// refusal (status 127, before any of our code) recognised as such.
std::optional<Verdict> commonVerdict(const RunResult& r) {
    if (!r.finished) return wrong("still running at the deadline");
    if (r.signalled) return wrong("ended by signal " + std::to_string(r.signal));
    for (const char* runtimeText : {"terminate called", "what():"})
        if (r.errors.find(runtimeText) != std::string::npos ||
            r.output.find(runtimeText) != std::string::npos)
            return wrong(std::string("the C++ runtime wrote \"") + runtimeText + "\"");
    if (r.status == 127 && r.output.empty()) return Verdict{Outcome::NotLoaded, {}};
    return std::nullopt;
}

// The intro's report: exactly one line on standard output, with the message of what ran short.
std::optional<std::string> reportProblem(const RunResult& r, const std::string& message) {
    const auto lines = linesOf(r.output);
    if (lines.size() != 1) return "not one report line: \"" + r.output + "\"";
    if (!text_pattern::matches(lines[0], reportLine)) return "not a report: \"" + lines[0] + "\"";
    if (!lines[0].starts_with(message + " in")) return "the wrong message: \"" + lines[0] + "\"";
    return std::nullopt;
}

// ---- The sweep ---------------------------------------------------------------------------------

struct Point {
    rlim_t limit;
    RunResult result;
    Verdict verdict;
};

std::string describe(const std::string& what, const Point& p) {
    std::ostringstream text;
    text << what << " at limit " << p.limit << ": " << p.verdict.problem << " (status " << p.result.status
         << ", output \"" << p.result.output << "\", errors \"" << p.result.errors << "\")";
    return text.str();
}

// Runs and judges a batch of runs, one at each of the limits.
using Runner = std::function<std::vector<Point>(const std::vector<rlim_t>&)>;

std::vector<rlim_t> limitsFrom(rlim_t first, rlim_t step, std::size_t count) {
    std::vector<rlim_t> limits;
    for (std::size_t i = 0; i < count; ++i) limits.push_back(first + i * step);
    return limits;
}

// The address space from where nothing loads, upwards in fine steps from just below the first
// limit that loaded, to a row of normal runs.
std::vector<Point> sweepAddressSpace(const Runner& runBatch) {
    const std::size_t batch = 12;
    std::vector<Point> points;
    rlim_t loaded = 0;
    for (rlim_t first = coarseStep; loaded == 0 && first < 1024 * megabyte; first += batch * coarseStep) {
        for (Point& p : runBatch(limitsFrom(first, coarseStep, batch))) {
            if (loaded == 0 && p.verdict.outcome != Outcome::NotLoaded) loaded = p.limit;
            points.push_back(std::move(p));
        }
    }
    if (loaded == 0) return points;
    int normalInARow = 0;
    for (rlim_t first = loaded - coarseStep; normalInARow < normalRunsToEnd && first < loaded + sweepSpan;
         first += batch * fineStep) {
        for (Point& p : runBatch(limitsFrom(first, fineStep, batch))) {
            normalInARow = p.verdict.outcome == Outcome::Ran ? normalInARow + 1 : 0;
            points.push_back(std::move(p));
        }
    }
    return points;
}

// The dynamic loader of glibc 2.36 does not check one allocation of its own while it sets up the
// program's thread-local storage: in a narrow band of limits just where the libraries begin to
// fit, it faults before any of the program's code has run, and nothing is written. A silent
// fault below the lowest limit at which the program reached its own code is the loader's.
bool loaderFault(const Point& p, std::optional<rlim_t> lowestReached) {
    const RunResult& r = p.result;
    return r.finished && r.signalled && r.signal == SIGSEGV && r.output.empty() && r.errors.empty() &&
           (!lowestReached || p.limit < *lowestReached);
}

// Every run judged sound, the loader's refusals only below everything else, and the sweep
// reaching both ends: a limit at which nothing loads and a row of normal runs.
void expectSoundSweep(std::vector<Point> points, bool expectBothEnds) {
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.limit < b.limit; });
    std::optional<rlim_t> lowestReached;
    for (const Point& p : points) {
        if (p.verdict.outcome == Outcome::Failed || p.verdict.outcome == Outcome::Ran) {
            lowestReached = p.limit;
            break;
        }
    }
    std::optional<rlim_t> firstLoaded;
    int failures = 0;
    int normal = 0;
    int notLoaded = 0;
    for (Point& p : points) {
        if (!p.verdict.outcome && loaderFault(p, lowestReached)) p.verdict = Verdict{Outcome::NotLoaded, {}};
        if (!p.verdict.outcome) {
            ADD_FAILURE() << describe("unsound run", p);
            continue;
        }
        switch (*p.verdict.outcome) {
            case Outcome::NotLoaded:
                ++notLoaded;
                if (firstLoaded) ADD_FAILURE() << describe("not loaded above a limit that loaded", p);
                break;
            case Outcome::Failed:
                ++failures;
                if (!firstLoaded) firstLoaded = p.limit;
                break;
            case Outcome::Ran:
                ++normal;
                if (!firstLoaded) firstLoaded = p.limit;
                break;
        }
    }
    if (expectBothEnds) {
        EXPECT_GT(notLoaded, 0) << "the sweep did not start low enough";
        EXPECT_GE(normal, normalRunsToEnd) << "the sweep never reached a row of normal runs";
    }
    std::cout << "  " << points.size() << " runs: " << notLoaded << " not loaded, " << failures
              << " with their error, " << normal << " normal\n";
}

std::vector<rlim_t> descriptorLimits() { return limitsFrom(3, 1, 10); }

// ---- The intro ---------------------------------------------------------------------------------

// Built beside the programs, in the build's lib/.
std::string earlyKeysLibrary() {
    const fs::path bin = fs::absolute(builtProgram("zarizuda")).parent_path();
    return (bin.parent_path() / "lib" / "libzarizuda-early-keys.so").string();
}

// The game is echo, started with the intro's arguments: a script would need descriptors of its
// own (the shell keeps its script open, above descriptor 10), so under a low `ulimit -n` it could
// not say that it ran.
const std::vector<std::string>& gameArguments() {
    static const std::vector<std::string> arguments{"game", "started"};
    return arguments;
}
constexpr const char* gameOutput = "game started\n";

void withEchoForTheGame(const IntroFolder& folder) {
    fs::copy_file("/bin/echo", folder / introfolder::game, fs::copy_options::overwrite_existing);
    fs::permissions(folder / introfolder::game, fs::perms::owner_all);
}

// A copy of the file in the folder, by the same name; its path.
std::string copiedInto(const IntroFolder& folder, const std::string& file) {
    const fs::path copy = folder / fs::path(file).filename().string();
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    return copy.string();
}

void openToEveryone(const fs::path& folder) {
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    for (const auto& entry : fs::directory_iterator(folder))
        fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
}

struct IntroRunner {
    std::map<std::string, std::string> environment;
    std::vector<std::string> unset;
    std::string message;  // what running short of the swept resource reports
    int resource;
    bool withoutRootsRights = false;

    std::vector<Point> operator()(const std::vector<rlim_t>& limits) const {
        std::vector<std::unique_ptr<IntroFolder>> folders;
        std::vector<FileState> settingsBefore;
        std::vector<LimitedRun> runs;
        for (const rlim_t limit : limits) {
            folders.push_back(std::make_unique<IntroFolder>());
            withEchoForTheGame(*folders.back());
            settingsBefore.push_back(fileState(*folders.back() / introfolder::settings));
            LimitedRun run{builtProgram("zarizuda"),
                           gameArguments(),
                           folders.back()->path(),
                           environment,
                           unset,
                           resource,
                           limit};
            run.environment["LD_PRELOAD"] = earlyKeysLibrary();
            run.withoutRootsRights = withoutRootsRights;
            if (withoutRootsRights) {
                // The other user may not be able to reach the build (a checkout below a folder
                // of mode 700): what it runs is copied into the run's folder, open to it.
                run.program = copiedInto(*folders.back(), run.program);
                run.environment["LD_PRELOAD"] = copiedInto(*folders.back(), earlyKeysLibrary());
                openToEveryone(folders.back()->path());
            }
            runs.push_back(std::move(run));
        }
        const auto results = runAllLimited(runs, runDeadline);
        std::vector<Point> points;
        for (std::size_t i = 0; i < limits.size(); ++i) {
            const bool settingsKept = fileState(*folders[i] / introfolder::settings) == settingsBefore[i];
            points.push_back({limits[i], results[i], judge(results[i], settingsKept)});
        }
        return points;
    }

    Verdict judge(const RunResult& r, bool settingsKept) const {
        if (auto common = commonVerdict(r)) return *common;
        if (!settingsKept) return wrong("ruk.set changed");
        if (r.status == 0 && r.output == gameOutput) return {Outcome::Ran, {}};
        if (r.status != 255) return wrong("status " + std::to_string(r.status));
        if (auto problem = reportProblem(r, message)) return wrong(*problem);  // the game's line too
        return {Outcome::Failed, {}};
    }
};

class IntroUnderLimits : public ::testing::Test {
protected:
    void SetUp() override {
        if (sanitized) GTEST_SKIP() << "a limited address space cannot hold a sanitizer's shadow memory";
        if (!builtDataAvailable()) GTEST_SKIP() << "the built font and picture are missing";
        ASSERT_TRUE(fs::exists(earlyKeysLibrary())) << "missing: " << earlyKeysLibrary();
    }

    static IntroRunner onDummyDrivers(int resource, const char* message) {
        return {dummyDrivers(), displayVariables(), message, resource};
    }
    static IntroRunner onXServer(const XvfbServer& x, int resource, const char* message) {
        return {
            {{"DISPLAY", x.display()}, {"SDL_AUDIODRIVER", "dummy"}}, displayVariables(), message, resource};
    }
};

TEST_F(IntroUnderLimits, AnAddressSpaceOfAnySizeOnDummyDrivers) {
    expectSoundSweep(sweepAddressSpace(onDummyDrivers(RLIMIT_AS, "Out of memory")), true);
}

TEST_F(IntroUnderLimits, ThreeToTwelveDescriptorsOnDummyDrivers) {
    expectSoundSweep(onDummyDrivers(RLIMIT_NOFILE, "Too many files")(descriptorLimits()), false);
}

// A limit of one process bounds threads too: not even the sound's thread can start (the audio
// device's, then the silent clock's), which is "Out of memory" as for a stack that cannot be had;
// the line on standard error names the limit.
TEST_F(IntroUnderLimits, NoThreadCanStartOnDummyDrivers) {
    IntroRunner runner = onDummyDrivers(RLIMIT_NPROC, "Out of memory");
    runner.withoutRootsRights = true;
    const auto points = runner({1});
    EXPECT_EQ(points.front().verdict.outcome, Outcome::Failed) << describe("no thread", points.front());
    EXPECT_EQ(
        linesOf(points.front().result.errors),
        std::vector<std::string>{"zarizuda: cannot start the sound: too little memory, or too many processes "
                                 "(ulimit -u allows 1)"});
}

TEST_F(IntroUnderLimits, AnAddressSpaceOfAnySizeOnAnXServer) {
    const XvfbServer x;
    if (!x.available()) GTEST_SKIP() << "Xvfb is not installed";
    expectSoundSweep(sweepAddressSpace(onXServer(x, RLIMIT_AS, "Out of memory")), true);
}

TEST_F(IntroUnderLimits, ThreeToTwelveDescriptorsOnAnXServer) {
    const XvfbServer x;
    if (!x.available()) GTEST_SKIP() << "Xvfb is not installed";
    expectSoundSweep(onXServer(x, RLIMIT_NOFILE, "Too many files")(descriptorLimits()), false);
}

// ---- The tools ---------------------------------------------------------------------------------

// A tool's own error: status `status` and exactly one line on standard error, "NAME: ...".
std::optional<std::string> toolErrorProblem(const RunResult& r, const std::string& name, int status) {
    if (r.status != status) return "status " + std::to_string(r.status);
    const auto lines = linesOf(r.errors);
    if (lines.size() != 1 || !lines[0].starts_with(name + ": "))
        return "not one error line: \"" + r.errors + "\"";
    return std::nullopt;
}

// The capture tool runs the intro itself: the intro's report, or the tool's own error line.
struct CaptureRunner {
    int resource;
    std::string message;

    std::vector<Point> operator()(const std::vector<rlim_t>& limits) const {
        std::vector<std::unique_ptr<IntroFolder>> folders;
        std::vector<std::unique_ptr<TemporaryDirectory>> outputs;
        std::vector<FileState> settingsBefore;
        std::vector<LimitedRun> runs;
        for (const rlim_t limit : limits) {
            folders.push_back(std::make_unique<IntroFolder>());
            outputs.push_back(std::make_unique<TemporaryDirectory>());
            settingsBefore.push_back(fileState(*folders.back() / introfolder::settings));
            const fs::path out = outputs.back()->path();
            runs.push_back(
                {builtProgram("zarizuda-capture"),
                 {"--dir", folders.back()->path().string(), "--clock", "43200", "--keys", "2,4", "--audio",
                  (out / "intro.wav").string(), "--frames", (out / "frames").string(), "--every", "100"},
                 out,
                 {},
                 {},
                 resource,
                 limit});
        }
        const auto results = runAllLimited(runs, runDeadline);
        std::vector<Point> points;
        for (std::size_t i = 0; i < limits.size(); ++i) {
            const bool settingsKept = fileState(*folders[i] / introfolder::settings) == settingsBefore[i];
            points.push_back({limits[i], results[i], judge(results[i], settingsKept)});
        }
        return points;
    }

    Verdict judge(const RunResult& r, bool settingsKept) const {
        if (auto common = commonVerdict(r)) return *common;
        if (!settingsKept) return wrong("ruk.set changed");
        if (r.status == 0 && linesOf(r.output) == std::vector<std::string>{"hand-off: ./ruk"} &&
            r.errors.empty())
            return {Outcome::Ran, {}};
        if (r.status == 255) {
            if (auto problem = reportProblem(r, message)) return wrong(*problem);
            return {Outcome::Failed, {}};
        }
        if (auto problem = toolErrorProblem(r, "zarizuda-capture", 1)) return wrong(*problem);
        return {Outcome::Failed, {}};
    }
};

struct AssetCommand {
    const char* name;
    std::function<std::vector<std::string>(const fs::path& out)> arguments;
};

// Absolute, as the tool runs in its output folder.
std::string source(const char* name) {
    const char* root = std::getenv("ZARIZUDA_SOURCE_DIR");
    return fs::absolute(fs::path(root != nullptr ? root : ".") / "assets" / name).string();
}
std::string data(const char* name) {
    const char* root = std::getenv("ZARIZUDA_DATA_DIR");
    return fs::absolute(fs::path(root != nullptr ? root : "build/data") / name).string();
}

std::vector<AssetCommand> assetCommands() {
    return {
        {"png2bsv",
         [](const fs::path& out) {
             return std::vector<std::string>{"png2bsv", source("mermer.png"), (out / "m.bsv").string()};
         }},
        {"bsv2png",
         [](const fs::path& out) {
             return std::vector<std::string>{"bsv2png", data("mermer.bsv"), (out / "m.png").string(),
                                             "--palette", "gradient"};
         }},
        {"font",
         [](const fs::path& out) {
             return std::vector<std::string>{"font", source("obli-font.txt"), (out / "o.fnt").string()};
         }},
        {"font2png",
         [](const fs::path& out) {
             return std::vector<std::string>{"font2png", data("obli.fnt"), (out / "s.png").string()};
         }},
        {"check",
         [](const fs::path&) {
             return std::vector<std::string>{
                 "check",
                 (fs::absolute(builtProgram("zarizuda")).parent_path().parent_path() / "demo").string()};
         }},
    };
}

struct AssetRunner {
    AssetCommand command;
    int resource;

    std::vector<Point> operator()(const std::vector<rlim_t>& limits) const {
        std::vector<std::unique_ptr<TemporaryDirectory>> outputs;
        std::vector<LimitedRun> runs;
        for (const rlim_t limit : limits) {
            outputs.push_back(std::make_unique<TemporaryDirectory>());
            runs.push_back({builtProgram("zarizuda-assets"),
                            command.arguments(outputs.back()->path()),
                            outputs.back()->path(),
                            {},
                            {},
                            resource,
                            limit});
        }
        const auto results = runAllLimited(runs, runDeadline);
        std::vector<Point> points;
        for (std::size_t i = 0; i < limits.size(); ++i)
            points.push_back({limits[i], results[i], judge(results[i])});
        return points;
    }

    static Verdict judge(const RunResult& r) {
        if (auto common = commonVerdict(r)) return *common;
        if (r.status == 0 && r.errors.empty()) return {Outcome::Ran, {}};
        if (auto problem = toolErrorProblem(r, "zarizuda-assets", 1)) return wrong(*problem);
        return {Outcome::Failed, {}};
    }
};

class ToolsUnderLimits : public ::testing::Test {
protected:
    void SetUp() override {
        if (sanitized) GTEST_SKIP() << "a limited address space cannot hold a sanitizer's shadow memory";
        if (!builtDataAvailable()) GTEST_SKIP() << "the built font and picture are missing";
    }
};

TEST_F(ToolsUnderLimits, TheCaptureToolInAnAddressSpaceOfAnySize) {
    expectSoundSweep(sweepAddressSpace(CaptureRunner{RLIMIT_AS, "Out of memory"}), true);
}

TEST_F(ToolsUnderLimits, TheCaptureToolWithThreeToTwelveDescriptors) {
    expectSoundSweep(CaptureRunner{RLIMIT_NOFILE, "Too many files"}(descriptorLimits()), false);
}

TEST_F(ToolsUnderLimits, TheAssetToolInAnAddressSpaceOfAnySize) {
    for (const AssetCommand& command : assetCommands()) {
        SCOPED_TRACE(command.name);
        expectSoundSweep(sweepAddressSpace(AssetRunner{command, RLIMIT_AS}), true);
    }
}

TEST_F(ToolsUnderLimits, TheAssetToolWithThreeToTwelveDescriptors) {
    for (const AssetCommand& command : assetCommands()) {
        SCOPED_TRACE(command.name);
        expectSoundSweep(AssetRunner{command, RLIMIT_NOFILE}(descriptorLimits()), false);
    }
}

}  // namespace
