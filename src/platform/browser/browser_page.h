#pragma once
// The page's side of the browser platform: the few calls into the page script
// (web/zarizuda-page.js) that the platform needs, as plain functions.

#include <cstdint>
#include <string>

namespace BrowserPage {

// The 640 x 480 RGBA pixels at `rgba` are the canvas from now on; putRows copies rows
// firstRow..lastRow of them to it.
void showSurface(const std::uint8_t* rgba);
void putRows(int firstRow, int lastRow);

// The number of 60 Hz retrace ticks begun, read off the page's frame timestamps.
std::uint32_t tickSerial();
// Yields to the page until its next frame (or, in a hidden tab, its next timer).
void waitForFrame();

// "" or the oldest key press the page has taken; the page has already left out what is no key.
std::string popKey();

// The page's local time of day, in hundredths of a second since midnight.
std::int64_t timeOfDayHundredths();
// A clock that does not wrap at midnight, in milliseconds.
double steadyMilliseconds();

// The sample rate of the page's sound (Web Audio's, or the silent clock's 48 000 Hz).
int startSound();
// How many samples the page wants rendered now to stay ahead of what it plays.
int samplesDue();
// The next samples of the tune, played straight after the ones before.
void playSamples(const std::int16_t* samples, int count);
void stopSound();

// The error stop's report (drawn on the canvas already, or not) and the line naming its cause
// ("" when it has none): the page shows both in full as text, as the font has only letters.
void showReport(const std::string& report, const std::string& cause, bool drawnOnCanvas);
// Step 20: the page goes to the game, passing its own query string on.
void goToGame();

}  // namespace BrowserPage
