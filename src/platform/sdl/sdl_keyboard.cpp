/*
 * Sorts SDL key-down codes into ignored, full-screen switch or keystroke, names keystrokes through
 * SDL, and hands queued names back oldest first.
 */
#include "platform/sdl/sdl_keyboard.h"

#include <SDL.h>

namespace {

bool isModifierOrLock(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:  // AltGr on many layouts
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK: return true;
        default: return false;
    }
}

}  // namespace

KeyAction classifyKeyDown(std::int32_t keycode, std::uint16_t modifiers) {
    const SDL_Keycode key = keycode;
    if (key == SDLK_UNKNOWN || isModifierOrLock(key)) return KeyAction::Ignore;
    if (key == SDLK_PRINTSCREEN || key == SDLK_PAUSE) return KeyAction::Ignore;
    // KMOD_ALT holds both the left and right Alt bits, so either one makes Enter the switch.
    const bool alt = (modifiers & KMOD_ALT) != 0;
    if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) return KeyAction::ToggleFullscreen;
    return KeyAction::Keystroke;
}

std::string keystrokeName(std::int32_t keycode) {
    const char* name = SDL_GetKeyName(keycode);
    // SDL gives an empty string for a key it has no name for; the numbered fallback keeps such a
    // press distinct from pop()'s "" for an empty queue.
    if (name != nullptr && name[0] != '\0') return name;
    return "Key " + std::to_string(keycode);
}

std::string KeyboardBuffer::pop() {
    if (keys_.empty()) return "";
    // Taken out before pop_front() destroys the element.
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}
