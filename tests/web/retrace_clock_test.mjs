// The page's retrace clock against screens of several refresh rates, with the timestamps'
// jitter: 60 ticks a second whatever the screen, one tick a frame on a 60 Hz screen.
import { createRequire } from "node:module";

const { makeRetraceClock } = createRequire(import.meta.url)(process.argv[2]);
let failures = 0;
function check(condition, what) {
  console.log(`${condition ? "ok  " : "FAIL"} ${what}`);
  if (!condition) failures += 1;
}

// A deterministic jitter of up to +-amount ms.
function jitter(i, amount) { return amount * Math.sin(i * 12.9898) * (((i * 7919) % 13) / 13); }

const screens = [
  // hz, jitter in ms, what each frame's step in ticks must be
  { hz: 60, jitter: 3, steps: [1] },
  { hz: 59.94, jitter: 1, steps: [0, 1, 2] },  // where the drift meets the rounding, jitter may swap a tick
  { hz: 120, jitter: 1.5, steps: [0, 1] },
  { hz: 144, jitter: 1, steps: [0, 1] },
  { hz: 30, jitter: 3, steps: [2] },
];
for (const screen of screens) {
  const clock = makeRetraceClock();
  const start = 1234.5;
  const frames = Math.round(screen.hz * 20);
  const steps = new Set();
  let previous = clock.advanceTo(start);
  for (let i = 1; i <= frames; ++i) {
    const serial = clock.advanceTo(start + (i * 1000) / screen.hz + jitter(i, screen.jitter));
    steps.add(serial - previous);
    previous = serial;
  }
  const expected = Math.round((frames / screen.hz) * 60);
  check(Math.abs(previous - expected) <= 1 && [...steps].every((s) => screen.steps.includes(s)),
    `${screen.hz} Hz: ${previous} ticks in ${(frames / screen.hz).toFixed(1)} s (${expected} due), steps of ${[...steps].sort().join(", ")}`);
}

const clock = makeRetraceClock();
clock.advanceTo(100);
clock.advanceTo(200);
check(clock.advanceTo(150) === 6 && clock.serial() === 6, "a timestamp from before the last never takes a tick back");
process.exit(failures === 0 ? 0 : 1);
