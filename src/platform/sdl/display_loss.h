#pragma once
// Xlib ends the program itself (status 1, a line of its own) when the connection to the X server
// breaks: the server killed, or the client killed by another one. Its handlers are replaced so
// that the loss is noted instead; the platform then ends the intro as for any other failure, where
// it fetches events and shows frames. A request the server refuses (the window destroyed by
// another client) is noted as well, instead of Xlib's exit.
//
// A broken connection is never returned into. libX11 gives the display's lock back while it calls
// the handlers, and the call that found the break gives it back once more when the handler
// returns: the library's state is past repair from there on. So every call that may reach the X
// server, ours or SDL's, runs through onTheDisplay. The handler jumps back to it, the call is
// abandoned with whatever the libraries held on the dead connection, and nothing touches that
// connection again: after the loss every such call is skipped.

#include <csetjmp>
#include <optional>

#include "numeric/error_stop.h"

struct SDL_Window;

// Before SDL connects: the handlers for every connection.
void noteDisplayLoss();
// On the window's connection, once it is open: the break jumps back into onTheDisplay instead of
// ending the program.
void keepRunningAfterDisplayLoss(SDL_Window* window);

// On Wayland: notes a broken connection to the compositor (gone, or a call on it that ran short of
// descriptors or memory), which SDL reports only as SDL_QUIT.
void noteCompositorLoss();

// What was noted, for the report: the connection lost (or the resource whose want broke it), or a
// request refused; none as nullptr.
const char* displayFailure();
// The cause that says what happened to the display; none when nothing did.
std::optional<StopCause> displayFailureCause();
// The connection to the X server broke; nothing may be sent on it any more.
bool displayConnectionLost();

// When no display could be opened: the cause with the reasons the display servers SDL tried give
// now (none when there is nothing to tell).
std::optional<StopCause> unopenedDisplayCause(bool x11Tried, bool waylandTried);

// When the window's pixels cannot be had: the cause that says what the X server offers and what
// the intro needs (none when that is not the reason to tell).
std::optional<StopCause> undrawableWindowCause(SDL_Window* window);

namespace display_loss_detail {
// The place the handler jumps back to on this thread, or none outside onTheDisplay.
std::jmp_buf* swapReturnPoint(std::jmp_buf* point);
}  // namespace display_loss_detail

// Runs `call` (one call into SDL's video or Xlib, holding nothing with a destructor across it);
// false when the connection was lost during it or before. Not nested.
template <typename Call>
bool onTheDisplay(Call&& call) {
    if (displayConnectionLost()) return false;
    std::jmp_buf point;
    std::jmp_buf* const outer = display_loss_detail::swapReturnPoint(&point);
    if (setjmp(point) != 0) {
        display_loss_detail::swapReturnPoint(outer);
        return false;
    }
    call();
    display_loss_detail::swapReturnPoint(outer);
    return true;
}
