// The page's retrace: tick k begins at the k-th 60th of a second after the first frame, read off
// the frames' timestamps. A timestamp is rounded to the nearest tick, so that a frame a little
// early or late still counts as its own tick; a 120 Hz screen sees 60 ticks a second, a slow
// one skips ticks as the window's clock does, and the count never goes back.
"use strict";

function makeRetraceClock(period = 1000 / 60) {
  let origin = null;
  let serial = 0;
  return {
    // The ticks begun by a frame at this time (milliseconds, as requestAnimationFrame gives).
    advanceTo(time) {
      if (origin === null) origin = time;
      serial = Math.max(serial, Math.floor((time - origin) / period + 0.5));
      return serial;
    },
    serial: () => serial,
  };
}

if (typeof module !== "undefined") module.exports = { makeRetraceClock };
