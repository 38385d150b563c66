/*
 * Starts a PulseAudio process on a private Unix socket and ends it with the object, and offers a
 * socket that listens without answering. The PulseServer constructor prepares the folders, forks,
 * and then tries the socket until a connection succeeds, the child ends or the time runs out. A
 * missing program or a failed start leaves pid_ at -1 and the reason in why_, while a failed chown
 * or fork throws. Clients get their settings from clientEnvironment, which points them at the same
 * socket.
 */
#include "support/pulse_server.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.h"

namespace {

constexpr uid_t nobody = 65534;
constexpr const char* pulseaudio = "/usr/bin/pulseaudio";

// A refused connection or a socket file not yet there both count as not ready. The connection is
// closed at once, since only its success matters.
bool connects(const std::filesystem::path& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A folder of the server's own, that only it may enter.
void makeOwnFolder(const std::filesystem::path& path, bool root) {
    std::filesystem::create_directories(path);
    // Only root has to hand the folder over; otherwise the server runs as the user who just made
    // it.
    if (root && ::chown(path.c_str(), nobody, nobody) != 0) throw std::runtime_error("chown failed");
    ::chmod(path.c_str(), 0700);
}

}  // namespace

// socket_ is built from folder_, so folder_ has to stay declared before it.
PulseServer::PulseServer() : socket_(folder_ / "runtime" / "native") {
    if (::access(pulseaudio, X_OK) != 0) {
        why_ = "PulseAudio is not installed";
        return;
    }
    const bool root = ::geteuid() == 0;
    // The server, running as nobody, reaches its socket's folder through ours.
    ::chmod(folder_.path().c_str(), 0755);
    const auto runtime = folder_ / "runtime";
    const auto home = folder_ / "home";
    makeOwnFolder(runtime, root);
    makeOwnFolder(home, root);
    std::filesystem::create_directories(folder_ / "client");

    // With -n the default start-up script is not loaded, so the server starts with just the two
    // modules named here. The idle time of -1 keeps it up while no client is connected.
    std::vector<std::string> arguments{
        pulseaudio,
        "-n",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--disallow-exit",
        "--use-pid-file=no",
        "--log-target=stderr",
        "-L",
        "module-null-sink sink_name=out rate=48000",
        "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string()};
    std::vector<std::string> environment =
        mergedEnvironment({{"HOME", home.string()},
                           {"XDG_RUNTIME_DIR", runtime.string()},
                           {"XDG_CONFIG_HOME", (home / ".config").string()}},
                          {"PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"});
    // The pointer arrays are made before the fork, so the child need not allocate memory.
    auto argv = nullTerminatedPointers(arguments);
    auto envp = nullTerminatedPointers(environment);
    const std::string log = (folder_ / "server.log").string();
    // The close-on-exec flag drops this descriptor at execve, while the copies dup2 makes on the
    // standard streams stay open.
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_RDONLY);
        if (quiet < 0 || logFd < 0 || ::dup2(quiet, STDIN_FILENO) < 0 || ::dup2(logFd, STDOUT_FILENO) < 0 ||
            ::dup2(logFd, STDERR_FILENO) < 0)
            ::_exit(127);
        // The order matters: clearing the groups and setting the group need root's rights, which
        // setuid gives up.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(127);
        ::execve(pulseaudio, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(logFd);
    pid_ = child;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A running process may not be listening yet, so a successful connection is what counts as
    // started.
    while (!connects(socket_)) {
        int status = 0;
        // A child that has ended is noticed here, so a failed start does not use up the full 20
        // seconds.
        if (::waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
            why_ = "PulseAudio did not come up; its log: " + log;
            if (::kill(pid_, 0) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
            // Makes available() false and leaves the destructor nothing to end.
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PulseServer::~PulseServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Up to 200 waits of 10 ms give the server about 2 seconds to end by itself.
    for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Zero means it is still running. If the loop already collected it, waitpid returns -1 and no
    // signal is sent.
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::map<std::string, std::string> PulseServer::clientEnvironment() const {
    const auto client = folder_ / "client";
    // The client folder stands in for home, runtime and configuration alike, apart from the
    // server's own folders.
    return {{"PULSE_SERVER", "unix:" + socket_.string()},
            {"HOME", client.string()},
            {"XDG_RUNTIME_DIR", client.string()},
            {"XDG_CONFIG_HOME", client.string()}};
}

// Nothing calls accept: the kernel completes connections into the queue of 16, so a client
// connects and then waits for an answer.
SilentSocket::SilentSocket(const std::filesystem::path& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind makes the socket's file and fails when the path is already taken; listening() is then
    // false.
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

SilentSocket::~SilentSocket() {
    if (fd_ >= 0) ::close(fd_);
}
