// The page around the intro's program (zarizuda.js and zarizuda.wasm): the start screen, the
// files, the canvas, the 60 Hz frames, the keys, the sound and the end of the run. The program
// calls in through `zarizudaPage` (src/platform/browser/browser_page.cpp).
"use strict";

const zarizudaPage = (() => {
  const width = 640;
  const height = 480;
  const files = ["obli.fnt", "mermer.bsv", "ruk.set"];
  const retracePeriod = 1000 / 60;
  const canvas = document.getElementById("canvas");
  const context = canvas.getContext("2d", { alpha: false });
  const body = document.body;
  body.dataset.state = "loading";

  // ---- The canvas: the largest whole scale that fits, black around it, square pixels.
  function fitCanvas() {
    const scale = Math.max(1, Math.floor(Math.min(innerWidth / width, innerHeight / height)));
    canvas.style.width = `${width * scale}px`;
    canvas.style.height = `${height * scale}px`;
    canvas.dataset.scale = String(scale);
  }
  addEventListener("resize", fitCanvas);
  fitCanvas();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }
  addEventListener("dblclick", toggleFullscreen);

  let image = null;
  function showSurface(pointer) {
    image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4), width, height);
    canvas.hidden = false;
  }
  function putRows(first, last) {
    context.putImageData(image, 0, 0, 0, first, width, last - first + 1);
  }

  // ---- The retrace (retrace-clock.js). A hidden tab has no frames: then a timer wakes the
  // program, so that the tune is rendered on.
  const retrace = makeRetraceClock(retracePeriod);
  let waiters = [];
  function advanceTo(time) {
    retrace.advanceTo(time);
    const woken = waiters;
    waiters = [];
    for (const wake of woken) wake();
  }
  function onFrame(time) {
    advanceTo(time);
    requestAnimationFrame(onFrame);
  }
  requestAnimationFrame(onFrame);
  setInterval(() => { if (document.hidden) advanceTo(performance.now()); }, 250);
  function nextFrame() { return new Promise((wake) => waiters.push(wake)); }

  // ---- Keys: the same rules as the window's keyboard buffer. Modifiers and locks on their own,
  // Print Screen and Pause are no keys; Alt+Enter is the full-screen switch.
  const noKeys = new Set(["Unidentified", "Shift", "Control", "Alt", "AltGraph", "Meta", "OS",
    "Super", "Hyper", "Fn", "FnLock", "Symbol", "SymbolLock", "CapsLock", "NumLock", "ScrollLock",
    "PrintScreen", "Pause"]);
  const keys = [];
  function onKeyDown(event) {
    if (event.altKey && event.key === "Enter") {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (noKeys.has(event.key)) return;
    if (body.dataset.state !== "running") return;
    event.preventDefault();
    keys.push(event.key === " " ? "Space" : event.key);
  }
  function popKey() { return keys.length > 0 ? keys.shift() : ""; }

  // ---- Clocks.
  function timeOfDayHundredths() {
    const now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
      Math.floor(now.getMilliseconds() / 10);
  }

  // ---- Sound: the program renders the synthesiser's samples a little ahead of what is heard
  // and the page plays them back to back, sample i at `anchor + i / rate` on the clock in use.
  // Without Web Audio, or before a gesture lets it run, the clock is the page's own and the
  // samples go nowhere: the tune still keeps its time.
  const sound = { audio: null, rate: 48000, rendered: 0, anchor: 0, onAudio: false, sources: [],
    kept: null };
  const leadVisible = 0.1;
  const leadHidden = 1.5;  // a hidden tab's timers run once a second
  function createAudio() {
    const Audio = window.AudioContext || window.webkitAudioContext;
    if (!Audio || sound.audio) return;
    try { sound.audio = new Audio(); } catch (error) { sound.audio = null; }
  }
  function unmute() {
    if (sound.audio && sound.audio.state !== "running") sound.audio.resume().catch(() => {});
  }
  function clockNow(onAudio) { return onAudio ? sound.audio.currentTime : performance.now() / 1000; }
  function startSound() {
    sound.rate = sound.audio ? sound.audio.sampleRate : 48000;
    sound.rendered = 0;
    sound.onAudio = false;
    sound.anchor = clockNow(false);
    if (window.zarizudaKeepSamples) sound.kept = [];
    return sound.rate;
  }
  function samplesDue() {
    const onAudio = sound.audio !== null && sound.audio.state === "running";
    const now = clockNow(onAudio);
    const playedUpTo = sound.anchor + sound.rendered / sound.rate;
    // A change of clock, or a clock that ran past what was rendered: go on from now.
    if (onAudio !== sound.onAudio || playedUpTo < now) {
      sound.onAudio = onAudio;
      sound.anchor = now + (onAudio ? 0.02 : 0) - sound.rendered / sound.rate;
    }
    const lead = document.hidden ? leadHidden : leadVisible;
    const wanted = Math.floor((now + lead - sound.anchor) * sound.rate) - sound.rendered;
    return Math.max(0, Math.min(wanted, 2 * sound.rate));
  }
  function playSamples(pointer, count) {
    const samples = new Int16Array(HEAP16.buffer, pointer, count);
    if (sound.kept) sound.kept.push(Int16Array.from(samples));
    if (sound.onAudio) {
      const buffer = sound.audio.createBuffer(1, count, sound.rate);
      const channel = buffer.getChannelData(0);
      for (let i = 0; i < count; ++i) channel[i] = samples[i] / 32768;
      const source = sound.audio.createBufferSource();
      source.buffer = buffer;
      source.connect(sound.audio.destination);
      source.start(sound.anchor + sound.rendered / sound.rate);
      source.onended = () => { sound.sources = sound.sources.filter((s) => s !== source); };
      sound.sources.push(source);
    }
    sound.rendered += count;
  }
  function stopSound() {
    for (const source of sound.sources) source.stop();
    sound.sources = [];
  }
  // The samples rendered so far (kept when `zarizudaKeepSamples` was set before the start).
  function keptSamples() {
    if (!sound.kept) return null;
    const all = new Int16Array(sound.kept.reduce((n, part) => n + part.length, 0));
    let at = 0;
    for (const part of sound.kept) { all.set(part, at); at += part.length; }
    return all;
  }

  // ---- The end of the run. The report is drawn on the canvas where the font can, and always
  // shown whole as text under it, with the line that names its cause.
  function showLines(first, second) {
    document.getElementById("report-line").textContent = first;
    document.getElementById("report-cause").textContent = second;
    document.getElementById("report").hidden = false;
  }
  function showReport(report, cause, drawnOnCanvas) {
    showLines(report, cause);
    canvas.setAttribute("aria-label", cause ? `${report}. ${cause}` : report);
    body.dataset.report = report;
    body.dataset.cause = cause;
    body.dataset.reportDrawn = String(drawnOnCanvas);
    body.dataset.status = "255";
    body.dataset.state = "stopped";
  }
  // The page itself could not start the intro: what failed and what to do, instead of a black page.
  let failed = false;
  function showFailure(what, todo) {
    if (failed) return;
    failed = true;
    document.getElementById("start").hidden = true;
    canvas.hidden = true;
    showLines(what, todo);
    body.dataset.failure = what;
    body.dataset.state = "failed";
  }
  const serveOverHttp = "serve this folder over HTTP (for example run python3 -m http.server in it) and open " +
    "the page from http://";
  function goToGame() {
    body.dataset.state = "leaving";
    const game = new URL(body.dataset.game || "ruk.html", location.href);
    game.search = location.search;
    location.assign(game.href);
  }

  // ---- Starting: the files are fetched from the page's folder into the program's current folder;
  // a file the server does not have (404) is simply not there, as on a disk. One that cannot be
  // fetched at all, or that the server refuses or fails to send, stops the page with what to do.
  async function fetchFiles() {
    return Promise.all(files.map(async (name) => {
      try {
        const response = await fetch(name, { cache: "no-store" });
        if (response.ok) return [name, new Uint8Array(await response.arrayBuffer())];
        if (response.status === 404) return null;
        showFailure(`${name} could not be fetched (HTTP ${response.status})`,
          `let the server send ${name}, or take it out of the page's folder to run without it`);
        return undefined;
      } catch (error) {
        showFailure(`${name} could not be fetched`, serveOverHttp);
        return undefined;
      }
    }));
  }
  let programReady = null;
  let ready = false;
  // The wasm is looked for first: Emscripten only says in the console that it could not get it.
  async function wasmProblem() {
    try {
      const response = await fetch("zarizuda.wasm", { method: "HEAD", cache: "no-store" });
      return response.ok ? null : `zarizuda.wasm could not be loaded (HTTP ${response.status})`;
    } catch (error) {
      return "zarizuda.wasm could not be fetched";
    }
  }
  function loadProgram() {
    programReady = new Promise((resolve) => {
      window.Module = {
        noInitialRun: true,
        onRuntimeInitialized: () => { ready = true; resolve(); },
        print: (text) => console.log(text),
        printErr: (text) => {
          console.error(text);
          // Before the program runs, an abort is why it cannot (a warning is followed by a retry).
          if (!ready && /^Aborted\(|failed to asynchronously prepare wasm/.test(text)) showFailure(`zarizuda.wasm could not be started: ${text}`,
            "build the page again with scripts/build-web.sh and serve it as it is built");
        },
      };
    });
    wasmProblem().then((problem) => {
      if (problem) {
        showFailure(problem, `put zarizuda.wasm beside this page (scripts/build-web.sh makes it), and ${serveOverHttp}`);
        return;
      }
      const script = document.createElement("script");
      script.src = "zarizuda.js";
      script.onerror = () => showFailure("zarizuda.js could not be loaded",
        `put zarizuda.js beside this page (scripts/build-web.sh makes it), and ${serveOverHttp}`);
      // A script cut short or damaged loads, fails to compile, and fires no onerror: the window
      // hears why, and the program it should have defined is not there.
      let scriptError = "";
      const hearScriptError = (event) => {
        if (event.filename && event.filename.endsWith("/zarizuda.js")) scriptError = event.message;
      };
      addEventListener("error", hearScriptError);
      script.onload = () => {
        removeEventListener("error", hearScriptError);
        if (typeof callMain !== "function" || scriptError) {
          showFailure(`zarizuda.js could not be run: ${scriptError || "it defines no program"}`,
            "build the page again with scripts/build-web.sh and serve it as it is built");
        }
      };
      document.body.appendChild(script);
    });
  }
  let started = false;
  async function start() {
    if (started || failed) return;
    started = true;
    document.getElementById("start").hidden = true;
    createAudio();
    const [fetched] = await Promise.all([fetchFiles(), programReady]);
    if (failed) return;
    for (const entry of fetched) if (entry) FS.writeFile(entry[0], entry[1]);
    body.dataset.state = "running";
    callMain([]);
  }

  addEventListener("keydown", (event) => {
    unmute();
    if (!started && !(event.altKey && event.key === "Enter") && !noKeys.has(event.key)) {
      event.preventDefault();
      start();
      return;
    }
    onKeyDown(event);
  });
  addEventListener("pointerdown", () => { unmute(); start(); });

  if (location.protocol === "file:") {
    // The browser refuses to load a wasm or fetch files from a page opened from a file.
    showFailure("The intro cannot start: this page was opened from a file, and the browser refuses to " +
      "load its program (zarizuda.wasm) from there", serveOverHttp);
  } else {
    loadProgram();
  }
  if (failed) {
    // Nothing to start.
  } else if (new URLSearchParams(location.search).has("autostart")) {
    start();
  } else {
    document.getElementById("start").hidden = false;
    body.dataset.state = "start";
  }

  return { showSurface, putRows, tickSerial: retrace.serial, nextFrame, popKey, timeOfDayHundredths,
    startSound, samplesDue, playSamples, stopSound, showReport, goToGame, keptSamples,
    sampleRate: () => sound.rate, audioState: () => (sound.audio ? sound.audio.state : "none") };
})();
