#include "support/xvfb_server.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool xvfbInstalled() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
        ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

}  // namespace

// An X server resets when its last client leaves, and closes every connection it has at that
// moment, one still being set up included: an intro connecting just as another client (a window
// seeker, an intro that ended) left found its display "cannot be opened" though the server was
// up. -noreset keeps the server as it is. Xvfb picks a free display number itself; its abstract
// socket makes sure no other server listens on the same number.
XvfbServer::XvfbServer(const std::string& screen, std::vector<std::string> arguments) {
    if (!xvfbInstalled()) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test that dies at once (Xlib ends the process on an X error) takes its server with it:
        // left behind, the server would hold the test's output open, and ctest would wait for it
        // until the time-out.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(fds[0]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        std::vector<const char*> argv{"Xvfb", "-displayfd",   fd.c_str(),  "-noreset", "-screen",
                                      "0",    screen.c_str(), "-nolisten", "tcp"};
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        ::execvp("Xvfb", const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display number once it accepts connections.
    std::string written;
    pollfd wait{fds[0], POLLIN, 0};
    while (::poll(&wait, 1, 10000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        written += c;
    }
    ::close(fds[0]);
    if (written.empty()) {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        return;
    }
    display_ = ":" + written;
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

void XvfbServer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int XvfbServer::run(const std::string& command) const {
    return std::system(("DISPLAY=" + display_ + " " + command).c_str());
}

std::string XvfbServer::outputOf(const std::string& command) const {
    return commandOutput("DISPLAY=" + display_ + " " + command);
}

std::optional<std::string> XvfbServer::findWindow(const std::string& name, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        const std::string id =
            commandOutput("DISPLAY=" + display_ + " xdotool search --onlyvisible --class '" + name +
                          "' 2>/dev/null | head -n 1");
        if (!id.empty()) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

bool XvfbServer::pressKey(const std::string& window, const std::string& key) const {
    // Focus first and press through XTEST: programs may ignore keys sent to a window directly.
    return run("xdotool windowfocus --sync " + window + " key " + key + " >/dev/null 2>&1") == 0;
}

bool XvfbServer::screenshot(const std::string& pngPath) const {
    return run("import -window root '" + pngPath + "' >/dev/null 2>&1") == 0;
}

std::optional<Screenshot> XvfbServer::screenshot() const {
    const std::string ppm = commandOutput("mktemp /tmp/zarizuda-shot-XXXXXX.ppm");
    if (ppm.empty() || run("import -window root -depth 8 'ppm:" + ppm + "' >/dev/null 2>&1") != 0)
        return std::nullopt;
    Screenshot shot;
    FILE* file = std::fopen(ppm.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    int maxValue = 0;
    const bool header = std::fscanf(file, "P6 %d %d %d", &shot.width, &shot.height, &maxValue) == 3;
    std::fgetc(file);
    if (header && maxValue == 255) {
        shot.rgb.resize(static_cast<std::size_t>(shot.width * shot.height * 3));
        if (std::fread(shot.rgb.data(), 1, shot.rgb.size(), file) != shot.rgb.size()) shot.rgb.clear();
    }
    std::fclose(file);
    std::remove(ppm.c_str());
    if (shot.rgb.empty()) return std::nullopt;
    return shot;
}

std::optional<WindowGeometry> XvfbServer::windowGeometry(const std::string& window) const {
    std::istringstream lines(outputOf("xdotool getwindowgeometry --shell " + window));
    std::map<std::string, int> values;
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
    if (!values.contains("WIDTH")) return std::nullopt;
    return WindowGeometry{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}
