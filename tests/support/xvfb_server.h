#pragma once
// A private X server for end-to-end tests of the real window, with screenshots and key presses.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::array<std::uint8_t, 3> at(int x, int y) const {
        const auto i = static_cast<std::size_t>((y * width + x) * 3);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Where a window lies on the screen, and its size.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class XvfbServer {
public:
    // Starts Xvfb on a display number it picks itself, with the screen and any further arguments
    // of Xvfb's (such as "-extension", "MIT-SHM"); available() is false when Xvfb is not installed.
    explicit XvfbServer(const std::string& screen = "1024x768x24", std::vector<std::string> arguments = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool available() const { return pid_ > 0; }
    const std::string& display() const { return display_; }  // ":N"

    // Ends the server at once, as a crash would; its clients lose their connection.
    void kill();
    // Runs a shell command with DISPLAY set to this server; returns its exit status.
    int run(const std::string& command) const;
    // Runs a shell command with DISPLAY set to this server; returns its standard output.
    std::string outputOf(const std::string& command) const;
    // The id of the first visible window whose class matches, waiting up to timeoutMs for it.
    std::optional<std::string> findWindow(const std::string& name, int timeoutMs) const;
    // That window's place and size; none when it is not there.
    std::optional<WindowGeometry> windowGeometry(const std::string& window) const;
    // Presses a key (xdotool key name) in that window.
    bool pressKey(const std::string& window, const std::string& key) const;
    // Writes a PNG screenshot of the whole screen.
    bool screenshot(const std::string& pngPath) const;
    // The whole screen as RGB.
    std::optional<Screenshot> screenshot() const;

private:
    int pid_ = -1;
    std::string display_;
};
