#pragma once
// A private sway compositor on its headless back-end, for end-to-end tests on native Wayland.
// sway refuses to run as root, so under root the session and every client run as a user made for
// the purpose; otherwise as the current user. Each session has a folder of its own that this
// user can enter: its runtime folder (mode 0700, the user's, holding the wayland-N socket), a
// home, and a folder for the programs under test and what they write. Clients start in that
// folder with a clean environment, so that nothing of the caller's (DISPLAY above all) reaches
// them.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/xvfb_server.h"

// A client of the session, ended (and waited for) when it goes out of scope.
class SessionProcess {
public:
    explicit SessionProcess(pid_t pid) : pid_(pid) {}
    ~SessionProcess();
    SessionProcess(SessionProcess&& other) noexcept : pid_(other.pid_), status_(other.status_) {
        other.pid_ = -1;
    }
    SessionProcess(const SessionProcess&) = delete;
    SessionProcess& operator=(const SessionProcess&) = delete;
    SessionProcess& operator=(SessionProcess&&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The exit status (128 + signal for a signal), or none when the deadline passed first.
    std::optional<int> waitFor(std::chrono::milliseconds deadline);
    bool running();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

class SwaySession {
public:
    // Starts sway on an output of the given size; available() says whether it came up, and
    // failure() why not.
    explicit SwaySession(int outputWidth = 1280, int outputHeight = 1024);
    ~SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    bool available() const { return sway_.has_value() && !display_.empty(); }
    const std::string& failure() const { return failure_; }
    pid_t compositorPid() const { return sway_ ? sway_->pid() : -1; }

    // The folder in which clients start, the session user's.
    const std::filesystem::path& folder() const { return app_; }
    // Copies a file into the folder (mode 0755 when executable, 0644 otherwise).
    void install(const std::filesystem::path& from, const std::string& name, bool executable = false) const;
    void write(const std::string& name, const std::string& text, bool executable = false) const;

    // Starts a program in the folder as the session's user, with a clean environment to which
    // `environment` is added; its output goes to `logName` in the folder.
    SessionProcess start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {},
                         const std::string& logName = "client.log") const;
    // Runs a program of the session to its end; its exit status, or none after the deadline.
    std::optional<int> run(const std::string& program, const std::vector<std::string>& arguments,
                           std::chrono::milliseconds deadline = std::chrono::seconds(20)) const;
    // The whole output, taken by grim.
    std::optional<Screenshot> screenshot() const;
    // A sway command through its IPC socket (swaymsg); whether sway carried it out.
    bool command(const std::string& text) const;
    // The last lines of the compositor's log, for a failure message.
    std::string logTail() const;

private:
    std::vector<std::string> environment(const std::map<std::string, std::string>& additions) const;
    SessionProcess spawn(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, const std::string& logName) const;
    bool waitForSocket(std::chrono::milliseconds deadline);
    void takeUser();

    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool dropRights_ = false;
    std::filesystem::path root_;
    std::filesystem::path runtime_;
    std::filesystem::path home_;
    std::filesystem::path app_;
    std::optional<SessionProcess> sway_;
    std::string display_;
    std::string ipcSocket_;
    std::string failure_;
};
