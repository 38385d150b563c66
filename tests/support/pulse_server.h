#pragma once
// A private PulseAudio sound server, as a desktop has one: a null sink named "out" at 48 kHz whose
// monitor can be recorded, reached through a Unix socket of the test's own. PulseAudio refuses to
// run as root, so under root it runs as "nobody", in a runtime folder and home of its own; any
// client may connect. Nothing of the machine's sound set-up is read or written.

#include <filesystem>
#include <map>
#include <string>

#include "support/temporary_directory.h"

class PulseServer {
public:
    PulseServer();
    ~PulseServer();  // the server is ended
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // False when PulseAudio is not installed or did not come up (why() says which).
    bool available() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    // What a client needs in its environment to play into the server, and nothing else.
    std::map<std::string, std::string> clientEnvironment() const;
    // The monitor of the null sink, for parec -d.
    static constexpr const char* monitor = "out.monitor";

private:
    TemporaryDirectory folder_;
    std::filesystem::path socket_;
    int pid_ = -1;
    std::string why_;
};

// A Unix socket that is listened on and never read: a sound server that accepts the connection
// and never answers.
class SilentSocket {
public:
    explicit SilentSocket(const std::filesystem::path& path);
    ~SilentSocket();
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;
    bool listening() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
