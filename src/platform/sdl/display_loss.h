#pragma once
// Xlib ends the program itself (status 1, a line of its own) when the connection to the X server
// breaks: the server killed, or the client killed by another one. Its handlers are replaced so
// that the loss is only noted; the platform then ends the intro as for any other failure, where
// it fetches events and shows frames. A request the server refuses (the window destroyed by
// another client) is noted as well, instead of Xlib's exit.

struct SDL_Window;

// Before SDL connects: the handlers for every connection.
void noteDisplayLoss();
// On the window's connection, once it is open: Xlib goes on after the loss instead of exiting,
// every later call on the connection doing nothing.
void keepRunningAfterDisplayLoss(SDL_Window* window);

// What was noted, for the report: the connection lost, or a request refused; none as nullptr.
const char* displayFailure();

// When the named X display could not be opened: one line on standard error with the reason
// Xlib gives now (the server's own refusal, such as too many clients, libxcb writes itself).
void explainUnopenedDisplay();
