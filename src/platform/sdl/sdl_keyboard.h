#pragma once
// Which key presses in the window are keystrokes for the scenes. A scene ends on any real key;
// a modifier or lock key pressed on its own, Print Screen and Pause are not keys a person means
// to answer with, and Alt+Enter is the window's own full-screen switch.
//
// Key codes and modifier masks are SDL's (SDL_Keycode, SDL_Keymod), passed as plain integers so
// that this header needs no SDL.

#include <cstdint>
#include <deque>
#include <string>

enum class KeyAction { Ignore, Keystroke, ToggleFullscreen };

KeyAction classifyKeyDown(std::int32_t keycode, std::uint16_t modifiers);

// The text a keystroke is reported as: the key's name, never empty.
std::string keystrokeName(std::int32_t keycode);

// Keystrokes waiting to be polled, oldest first.
class KeyboardBuffer {
public:
    void push(std::string key) { keys_.push_back(std::move(key)); }
    // "" when empty.
    std::string pop();
    bool empty() const { return keys_.empty(); }
    void clear() { keys_.clear(); }

private:
    std::deque<std::string> keys_;
};
