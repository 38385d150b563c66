// zarizuda-capture on a shortened intro (keys at ticks 200 and 400, stopped after tick 600, so
// every scene and both wipes run), as ticks per CPU millisecond of the whole tool process
// (user + system time, start-up included). Targets: 100 without frames, 5 writing every 10th
// frame into a fresh folder. ticks_per_cpu_ms_after_startup leaves out the cost of a run that
// stops after its first tick (exec, loading, the surface and the font), which every run pays once.
// The tool is found next to this benchmark and the data in $ZARIZUDA_DATA_DIR or ../data.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int ticksRun = 600;

fs::path benchFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

fs::path dataFolder() {
    const char* fromEnvironment = std::getenv("ZARIZUDA_DATA_DIR");
    return fromEnvironment != nullptr ? fs::path(fromEnvironment) : benchFolder() / ".." / "data";
}

// A run directory with the intro's data and a setting of 500 (100 stars and dots); removed at exit.
class RunDirectory {
public:
    RunDirectory() {
        std::string pattern = (fs::temp_directory_path() / "zarizuda-capture-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        for (const char* name : {"obli.fnt", "mermer.bsv"}) {
            std::error_code error;
            fs::copy_file(dataFolder() / name, path_ / name, error);
            if (error) missing_ = (dataFolder() / name).string();
        }
        std::vector<char> settings(100, 0);
        const float setting = 500.0f;  // record 25, little-endian like the machine
        std::memcpy(settings.data() + 96, &setting, sizeof setting);
        std::ofstream(path_ / "ruk.set", std::ios::binary).write(settings.data(), 100);
    }
    ~RunDirectory() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    // Empty when everything is there.
    std::string missing() const {
        if (path_.empty()) return "no temporary directory";
        if (!missing_.empty()) return "no " + missing_ + " (build zarizuda_data)";
        if (!fs::exists(benchFolder() / "zarizuda-capture"))
            return "no zarizuda-capture next to the benchmark";
        return "";
    }

private:
    fs::path path_;
    std::string missing_;
};

// The CPU seconds (user + system) of one run of the tool, or a negative value when it failed.
double cpuSecondsOfCapture(const std::vector<std::string>& arguments) {
    const std::string program = (benchFolder() / "zarizuda-capture").string();
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1.0;
    if (child == 0) {
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, STDOUT_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<std::string> captureArguments(const RunDirectory& run, int until) {
    return {"--dir",  run.path().string(), "--clock", "43200",
            "--keys", "200,400",           "--until", std::to_string(until)};
}

// The least CPU time of a few runs that stop after tick 1.
double startUpCpuSeconds(const RunDirectory& run) {
    double least = -1.0;
    for (int i = 0; i < 5; ++i) {
        const double seconds = cpuSecondsOfCapture(captureArguments(run, 1));
        if (seconds >= 0.0 && (least < 0.0 || seconds < least)) least = seconds;
    }
    return least;
}

void runCaptureBenchmark(benchmark::State& state, bool withFrames) {
    const RunDirectory run;
    if (const std::string missing = run.missing(); !missing.empty()) {
        state.SkipWithError(("skipped: " + missing).c_str());
        return;
    }
    const double startUp = startUpCpuSeconds(run);
    double totalCpuSeconds = 0.0;
    int runNumber = 0;
    for (auto _ : state) {
        std::vector<std::string> arguments = captureArguments(run, ticksRun);
        // A new folder each time: replacing or deleting the frames of the previous run would
        // measure the file system's bookkeeping rather than the tool.
        const fs::path frames = run.path() / ("frames-" + std::to_string(++runNumber));
        if (withFrames) arguments.insert(arguments.end(), {"--frames", frames.string(), "--every", "10"});
        const double cpuSeconds = cpuSecondsOfCapture(arguments);
        if (cpuSeconds < 0.0) {
            state.SkipWithError("zarizuda-capture failed");
            return;
        }
        // The clock has 1 us steps at best; a zero would make the rate meaningless.
        state.SetIterationTime(std::max(cpuSeconds, 1e-6));
        totalCpuSeconds += std::max(cpuSeconds, 1e-6);
    }
    const double ticks = static_cast<double>(ticksRun) * static_cast<double>(state.iterations());
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ticks_per_cpu_ms"] = ticks / (totalCpuSeconds * 1000.0);
    const double afterStartUp = totalCpuSeconds - startUp * iterations;
    if (startUp >= 0.0 && afterStartUp > 0.0)
        state.counters["ticks_per_cpu_ms_after_startup"] = (ticks - iterations) / (afterStartUp * 1000.0);
    state.counters["startup_cpu_ms"] = startUp * 1000.0;
    state.counters["target"] = withFrames ? 5.0 : 100.0;
}

void captureWithoutFrames(benchmark::State& state) { runCaptureBenchmark(state, false); }
void captureEvery10thFrame(benchmark::State& state) { runCaptureBenchmark(state, true); }

BENCHMARK(captureWithoutFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(captureEvery10thFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
