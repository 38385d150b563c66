/*
 * Runs a headless sway compositor in a temporary folder, and starts programs, takes screenshots
 * and sends commands inside it. The constructor picks the user, makes the folders, writes the
 * configuration, starts sway and waits for its two sockets; a step that fails leaves its reason in
 * failure_. Every program goes through spawn, which forks, gives up root's rights where needed and
 * hands back a SessionProcess. That object collects the exit status once and ends a process still
 * running when it is destroyed. Files shared with the programs lie in app_, which is also their
 * working folder.
 */
#include "support/sway_session.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/child_process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The user the sessions run as under root; made once, when missing.
constexpr const char* sessionUser = "zarizuda-wayland";

// Follows the shell's custom: exit code 3 stays 3, and an end by SIGKILL (9) becomes 137.
std::optional<int> statusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return std::nullopt;
}

// lstat does not follow links, so a symbolic link to a socket does not count.
bool isSocket(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The first folder entry whose name begins with `prefix` and is a socket.
std::string socketNamed(const fs::path& folder, const std::string& prefix) {
    std::error_code error;
    // With an error code passed, a folder that cannot be opened gives an empty range instead of an
    // exception, and so an empty name.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The compositor keeps a lock file beside its display socket under the same prefix.
        if (name.starts_with(prefix) && !name.ends_with(".lock") && isSocket(entry.path())) return name;
    }
    return {};
}

void ownedBy(const fs::path& path, uid_t uid, gid_t gid, mode_t mode) {
    // Under root a failed change of owner is reported but does not stop the session; for another
    // user it is passed over in silence.
    if (::chown(path.c_str(), uid, gid) != 0 && ::geteuid() == 0) std::perror("chown");
    ::chmod(path.c_str(), mode);
}

}  // namespace

SessionProcess::~SessionProcess() {
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGTERM);
    // SIGTERM gets 5 seconds to work before SIGKILL, and the second wait collects the killed
    // process so that no zombie stays.
    if (!waitFor(5s)) {
        ::kill(pid_, SIGKILL);
        waitFor(5s);
    }
}

// A child can be collected only once, so its status is kept and later calls return it without
// asking the kernel. None means that it still runs at the deadline, that waitpid failed or that
// there was no process.
std::optional<int> SessionProcess::waitFor(std::chrono::milliseconds deadline) {
    if (status_ || pid_ <= 0) return status_;
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            status_ = statusOf(raw);
            return status_;
        }
        // The clock is looked at after waitpid, so a deadline of 0 ms still asks the kernel once.
        if (done < 0 || std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

// Asking has a side effect: a process that has ended is collected here and its status kept.
bool SessionProcess::running() { return pid_ > 0 && !waitFor(0ms); }

SwaySession::SwaySession(int outputWidth, int outputHeight) {
    if (!fs::exists("/usr/bin/sway") || !fs::exists("/usr/bin/grim")) {
        failure_ = "sway or grim is not installed";
        return;
    }
    // Must come before the folders are made, because ownedBy needs the user and group it finds.
    takeUser();
    if (!failure_.empty()) return;
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/zarizuda-sway-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        failure_ = "cannot make the session's folder";
        return;
    }
    root_ = pattern;
    ::chmod(root_.c_str(), 0755);  // ours; the session's user only enters it
    runtime_ = root_ / "runtime";
    home_ = root_ / "home";
    app_ = root_ / "app";
    for (const fs::path& folder : {runtime_, home_, app_}) fs::create_directory(folder);
    // A runtime folder is expected to belong to its user and be closed to everyone else, hence
    // 0700.
    ownedBy(runtime_, uid_, gid_, 0700);
    ownedBy(home_, uid_, gid_, 0755);
    ownedBy(app_, uid_, gid_, 0755);
    std::ostringstream config;
    config << "output HEADLESS-1 resolution " << outputWidth << "x" << outputHeight << "\n"
           << "default_border pixel 2\n"
           << "xwayland disable\n";
    // sway reads this file at its start, so it has to be there before the spawn below.
    write("sway.conf", config.str());
    // The headless backend needs no display, and the pixman renderer draws on the processor, so no
    // graphics card is needed.
    sway_.emplace(spawn(
        "/usr/bin/sway", {"-c", (app_ / "sway.conf").string()},
        environment(
            {{"WLR_BACKENDS", "headless"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}, {"WLR_RENDERER", "pixman"}}),
        "sway.log"));
    // The wait is skipped when the fork failed. The end of sway's log goes into the reason, since
    // the folder holding it is removed with the session.
    if (!sway_->started() || !waitForSocket(30s)) failure_ = "sway did not start: " + logTail();
}

SwaySession::~SwaySession() {
    // The compositor has to be gone before the folder it works in is removed.
    sway_.reset();  // ends the compositor and waits for it
    if (!root_.empty()) {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
}

void SwaySession::takeUser() {
    // Without root there are no rights to drop, and the programs run as the present user.
    if (::geteuid() != 0) {
        uid_ = ::getuid();
        gid_ = ::getgid();
        return;
    }
    dropRights_ = true;
    // Tests running at once may both find the user missing; one of them makes it.
    for (int attempt = 0; attempt < 20 && ::getpwnam(sessionUser) == nullptr; ++attempt) {
        // The result is not looked at: useradd also fails when another test made the user first,
        // and the lookup afterwards decides.
        runChild("/usr/sbin/useradd", {"-m", sessionUser}, {}, 30s);
        // At most 20 pauses of 250 ms, 5 seconds in all, besides the time useradd itself takes.
        if (::getpwnam(sessionUser) == nullptr) std::this_thread::sleep_for(250ms);
    }
    const passwd* user = ::getpwnam(sessionUser);
    if (user == nullptr) {
        failure_ = std::string("cannot make the user ") + sessionUser;
        return;
    }
    // The entry lies in storage that a later getpwnam may overwrite, so the numbers are copied out
    // at once.
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
}

bool SwaySession::waitForSocket(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    // Ends early when sway exits, without waiting for the deadline.
    while (std::chrono::steady_clock::now() < end && sway_->running()) {
        display_ = socketNamed(runtime_, "wayland-");
        ipcSocket_ = socketNamed(runtime_, "sway-ipc.");
        // Both are needed: graphical clients connect through the first, swaymsg through the
        // second.
        if (!display_.empty() && !ipcSocket_.empty()) return true;
        std::this_thread::sleep_for(50ms);
    }
    display_.clear();
    return false;
}

// Starts from a small fixed set instead of the test's whole environment. Going through a map
// leaves one entry a name, the last one written.
std::vector<std::string> SwaySession::environment(const std::map<std::string, std::string>& additions) const {
    std::map<std::string, std::string> values{
        {"HOME", home_.string()}, {"PATH", "/usr/bin:/bin"}, {"XDG_RUNTIME_DIR", runtime_.string()}};
    // Both names are still empty when sway itself is started, so it does not get its own display
    // as a setting.
    if (!display_.empty()) values["WAYLAND_DISPLAY"] = display_;
    if (!ipcSocket_.empty()) values["SWAYSOCK"] = (runtime_ / ipcSocket_).string();
    // A sanitizer build's settings go with the programs, which are built with it, and so does
    // the setting that keeps a failed intro's message box off the session.
    for (const char* name :
         {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS", "ZARIZUDA_NO_MESSAGE_BOX"})
        if (const char* value = std::getenv(name)) values[name] = value;
    // Written last, so a caller's value replaces one of the same name from above.
    for (const auto& [name, value] : additions) values[name] = value;
    std::vector<std::string> texts;
    for (const auto& [name, value] : values) texts.push_back(name + "=" + value);
    return texts;
}

// The parent returns at once, and a failed fork gives a SessionProcess around -1, which never
// counts as running. In the child, exit code 126 means that the preparation failed and 127 that
// the program could not be executed.
SessionProcess SwaySession::spawn(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment,
                                  const std::string& logName) const {
    // By custom the first argument is the program itself.
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = nullTerminatedPointers(argumentTexts);
    std::vector<std::string> environmentTexts = environment;
    std::vector<char*> envp = nullTerminatedPointers(environmentTexts);
    // Put together before the fork, because allocating memory in the child is not safe when the
    // test has other threads.
    const std::string log = (app_ / logName).string();
    const pid_t pid = ::fork();
    if (pid != 0) return SessionProcess(pid);
    // The child: only calls that are safe after fork from here on.
    if (dropRights_ && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
        _exit(126);
    // Relative names in a program's arguments therefore refer to the files that install and write
    // put there.
    if (::chdir(app_.c_str()) != 0) _exit(126);
    const int input = ::open("/dev/null", O_RDONLY);
    // Opened after the rights are dropped, so a new log belongs to the session's user. Appending
    // lets the tools that share one log follow each other without wiping it.
    const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (input < 0 || output < 0) _exit(126);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(output, 2);
    // A client holds the three standard streams only, as one a desktop starts: nothing of the
    // test's (its log, the pipes of ctest) counts against a client's own descriptor limit.
    ::close_range(3, ~0U, 0);
    ::execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
}

void SwaySession::install(const fs::path& from, const std::string& name, bool executable) const {
    // The copy is made with the test's rights and then handed to the session's user; an older file
    // of that name is replaced.
    fs::copy_file(from, app_ / name, fs::copy_options::overwrite_existing);
    ownedBy(app_ / name, uid_, gid_, executable ? 0755 : 0644);
}

void SwaySession::write(const std::string& name, const std::string& text, bool executable) const {
    // The stream is a temporary that closes at the end of this statement, so the text is written
    // out before the owner changes and before a program reads it.
    std::ofstream(app_ / name, std::ios::binary) << text;
    ownedBy(app_ / name, uid_, gid_, executable ? 0755 : 0644);
}

SessionProcess SwaySession::start(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::map<std::string, std::string>& environment,
                                  const std::string& logName) const {
    // The parameter hides the method of the same name, hence this->.
    return spawn(program, arguments, this->environment(environment), logName);
}

std::optional<int> SwaySession::run(const std::string& program, const std::vector<std::string>& arguments,
                                    std::chrono::milliseconds deadline) const {
    // A program that outlasts the deadline gives none, and the destructor of `process` then ends
    // it before this returns.
    SessionProcess process = start(program, arguments, {}, "tools.log");
    return process.waitFor(deadline);
}

std::optional<Screenshot> SwaySession::screenshot() const {
    const fs::path ppm = app_ / "screen.ppm";
    std::error_code ignored;
    // Without this, a picture from an earlier call could be taken for the new one.
    fs::remove(ppm, ignored);
    // A timeout gives none, which also differs from 0, so it counts as a failure too.
    if (run("/usr/bin/grim", {"-t", "ppm", ppm.string()}) != 0) return std::nullopt;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    Screenshot shot;
    int maxValue = 0;
    in >> magic >> shot.width >> shot.height >> maxValue;
    // Exactly one whitespace byte stands between the header and the pixels. Skipping whitespace in
    // general could swallow pixel bytes that look like it.
    in.get();
    if (!in || magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0) return std::nullopt;
    // Three bytes a pixel: 1280 x 720 takes 2764800.
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    // A file that ends too soon sets the stream's fail state, so a partial picture is not
    // returned.
    if (!in) return std::nullopt;
    return shot;
}

bool SwaySession::command(const std::string& text) const { return run("/usr/bin/swaymsg", {text}) == 0; }

std::string SwaySession::logTail() const {
    std::ifstream in(app_ / "sway.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string tail;
    // The test keeps the subtraction from wrapping below zero: 40 lines start at index 25, 10
    // lines at 0.
    for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i)
        tail += lines[i] + "\n";
    return tail;
}
