/*
 * Checks how SDL key events become the keystrokes a program reads, without a window or real
 * events. A key-down is first sorted by key code and modifiers into a keystroke, a fullscreen
 * toggle or nothing; a keystroke then gets a text name, and names wait in a first-in, first-out
 * buffer. The empty string means that no key is waiting, which is why a keystroke's name must not
 * be empty.
 */
#include "platform/sdl/sdl_keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase {
    // Printed when the case fails, to tell which row of the table it was.
    const char* what;
    SDL_Keycode key;
    std::uint16_t modifiers;
    KeyAction expected;
};

class KeyFilter : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyFilter, SortsAKeyDown) {
    const KeyCase& c = GetParam();
    // Alt has to be tested as a bit and not by equality: keypad Enter with left Alt and Caps Lock
    // still toggles, while Enter with only Ctrl or Num Lock stays a keystroke. A modifier key
    // pressed alone is ignored although its own bit is already set.
    EXPECT_EQ(classifyKeyDown(c.key, c.modifiers), c.expected) << c.what;
}

constexpr KeyAction keystroke = KeyAction::Keystroke;
constexpr KeyAction ignore = KeyAction::Ignore;
constexpr KeyAction toggle = KeyAction::ToggleFullscreen;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilter,
    ::testing::Values(
        KeyCase{"space", SDLK_SPACE, KMOD_NONE, keystroke}, KeyCase{"letter", SDLK_a, KMOD_NONE, keystroke},
        KeyCase{"shifted letter", SDLK_a, KMOD_LSHIFT, keystroke},
        KeyCase{"Alt+letter", SDLK_a, KMOD_LALT, keystroke},
        KeyCase{"Escape", SDLK_ESCAPE, KMOD_NONE, keystroke}, KeyCase{"F1", SDLK_F1, KMOD_NONE, keystroke},
        KeyCase{"arrow", SDLK_LEFT, KMOD_NONE, keystroke},
        KeyCase{"Enter", SDLK_RETURN, KMOD_NONE, keystroke},
        KeyCase{"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, keystroke},
        KeyCase{"Enter with Num Lock on", SDLK_KP_ENTER, KMOD_NUM, keystroke},
        KeyCase{"Alt+Enter", SDLK_RETURN, KMOD_LALT, toggle},
        KeyCase{"AltGr+Enter", SDLK_RETURN, KMOD_RALT, toggle},
        KeyCase{"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_LALT | KMOD_CAPS, toggle},
        KeyCase{"left Shift", SDLK_LSHIFT, KMOD_LSHIFT, ignore},
        KeyCase{"right Shift", SDLK_RSHIFT, KMOD_RSHIFT, ignore},
        KeyCase{"left Ctrl", SDLK_LCTRL, KMOD_LCTRL, ignore},
        KeyCase{"right Ctrl", SDLK_RCTRL, KMOD_RCTRL, ignore},
        KeyCase{"left Alt", SDLK_LALT, KMOD_LALT, ignore}, KeyCase{"right Alt", SDLK_RALT, KMOD_RALT, ignore},
        KeyCase{"left Super", SDLK_LGUI, KMOD_LGUI, ignore},
        KeyCase{"right Super", SDLK_RGUI, KMOD_RGUI, ignore},
        KeyCase{"AltGr as mode switch", SDLK_MODE, KMOD_MODE, ignore},
        KeyCase{"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, ignore},
        KeyCase{"Num Lock", SDLK_NUMLOCKCLEAR, KMOD_NONE, ignore},
        KeyCase{"Scroll Lock", SDLK_SCROLLLOCK, KMOD_NONE, ignore},
        KeyCase{"Print Screen", SDLK_PRINTSCREEN, KMOD_NONE, ignore},
        KeyCase{"Pause", SDLK_PAUSE, KMOD_NONE, ignore},
        KeyCase{"Alt+Print Screen", SDLK_PRINTSCREEN, KMOD_LALT, ignore},
        KeyCase{"no key code", SDLK_UNKNOWN, KMOD_NONE, ignore}));

TEST(KeystrokeName, NamesEveryKeystrokeWithSomeText) {
    EXPECT_EQ(keystrokeName(SDLK_SPACE), "Space");
    // SDL's code for a letter key is the lower-case character, but its name is in upper case.
    EXPECT_EQ(keystrokeName(SDLK_a), "A");
    EXPECT_EQ(keystrokeName(SDLK_ESCAPE), "Escape");
    // A code SDL has no name for still makes a keystroke.
    EXPECT_FALSE(keystrokeName(0x40000FFF).empty());
}

TEST(KeyboardBuffer, GivesKeysOldestFirstThenNothing) {
    KeyboardBuffer keys;
    EXPECT_TRUE(keys.empty());
    keys.push("A");
    keys.push("Space");
    EXPECT_EQ(keys.pop(), "A");
    EXPECT_EQ(keys.pop(), "Space");
    // Taking from an empty buffer is allowed and gives the empty string.
    EXPECT_EQ(keys.pop(), "");
    keys.push("B");
    // Drops the waiting "B", so the next pop finds nothing.
    keys.clear();
    EXPECT_EQ(keys.pop(), "");
}

}  // namespace
