// The intro in a real browser: serves copies of build-web/ on 127.0.0.1, drives headless Chromium
// over its DevTools protocol with real key presses, and holds what the page shows and plays
// against the native capture tool's frames and the tune as written.
//
//   node browser_test.mjs WEB_DIR NATIVE_BIN_DIR
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, cpSync, rmSync, writeFileSync, readFileSync, mkdirSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";

// Node.js 22 has a WebSocket client of its own; Debian 12's Node.js 18 takes node-ws's.
const WebSocket = globalThis.WebSocket ?? createRequire(import.meta.url)("/usr/share/nodejs/ws");

const [webDir, binDir] = process.argv.slice(2);
const scratch = mkdtempSync(join(tmpdir(), "zarizuda-web-"));
const children = [];
let failures = 0;

function check(condition, what) {
  console.log(`${condition ? "ok  " : "FAIL"} ${what}`);
  if (!condition) failures += 1;
  return condition;
}
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
// A test that throws (a page between two documents) counts as not yet. The deadline only ends a
// page that never gets there: on a loaded machine the page's frames, and the recorder of the
// wipes that runs in them, take many times their usual time.
async function until(what, test, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test().catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// ---- The served folders: the demo, one without ruk.set, one without mermer.bsv.
function folder(name, leaveOut) {
  const path = join(scratch, "site", name);
  cpSync(webDir, path, { recursive: true, filter: (p) => !/CMakeFiles|\.ninja|cmake|compile_commands|\/src$|\/web$/.test(p) });
  if (leaveOut) rmSync(join(path, leaveOut));
  return path;
}
folder("demo");
folder("nosettings", "ruk.set");
folder("nopicture", "mermer.bsv");
folder("nofont", "obli.fnt");
folder("nowasm", "zarizuda.wasm");
folder("noscript", "zarizuda.js");
// A script cut short, as an interrupted copy leaves it; a server that fails to send the settings
// and one that refuses to send the font.
const cutScript = join(folder("cutscript"), "zarizuda.js");
writeFileSync(cutScript, readFileSync(cutScript).subarray(0, 20000));
writeFileSync(join(folder("failedsettings"), "ruk.set.status"), "500");
writeFileSync(join(folder("refusedfont"), "obli.fnt.status"), "403");

function started(child, pattern) {
  children.push(child);
  return new Promise((ready, fail) => {
    let seen = "";
    const look = (data) => {
      seen += data;
      const match = seen.match(pattern);
      if (match) ready(match);
    };
    child.stdout.on("data", look);
    child.stderr.on("data", look);
    child.on("exit", (code) => fail(new Error(`exited with ${code} before it was ready:\n${seen}`)));
  });
}

const server = spawn("python3", ["-u", new URL("status_server.py", import.meta.url).pathname, join(scratch, "site")]);
const [, port] = await started(server, /port (\d+)/);
const site = `http://127.0.0.1:${port}`;

// A headless Chromium of its own profile; returns its DevTools port.
async function startChromium(profile, flags) {
  const chromium = spawn("chromium", ["--headless=new", "--no-sandbox", "--disable-gpu", "--remote-debugging-port=0",
    `--user-data-dir=${join(scratch, profile)}`, "--window-size=1400,1000", "--no-first-run", ...flags, "about:blank"]);
  const [, port] = await started(chromium, /DevTools listening on ws:\/\/127\.0\.0\.1:(\d+)\//);
  return port;
}
// Sound without a gesture, for the tune's samples; the second browser keeps the usual rule.
const browserPort = await startChromium("profile", ["--autoplay-policy=no-user-gesture-required"]);

// ---- A DevTools client for one page.
async function openPage(port = browserPort) {
  const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const target = targets.find((t) => t.type === "page");
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((open) => socket.addEventListener("open", open));
  let nextId = 1;
  const pending = new Map();
  socket.addEventListener("message", (event) => {
    const message = JSON.parse(event.data);
    if (message.id && pending.has(message.id)) {
      pending.get(message.id)(message);
      pending.delete(message.id);
    }
  });
  const send = (method, params = {}) => new Promise((answer, fail) => {
    const id = nextId++;
    pending.set(id, (m) => (m.error ? fail(new Error(`${method}: ${m.error.message}`)) : answer(m.result)));
    socket.send(JSON.stringify({ id, method, params }));
  });
  const evaluate = async (expression) => {
    const { result, exceptionDetails } = await send("Runtime.evaluate",
      { expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  };
  const press = async (key, code, keyCode, text, modifiers = 0) => {
    const common = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers };
    await send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", ...common, text });
    await send("Input.dispatchKeyEvent", { type: "keyUp", ...common });
  };
  await send("Page.enable");
  await send("Runtime.enable");
  return { send, evaluate, press, id: target.id, close: () => socket.close() };
}

// What the canvas shows, measured in the page: the count of pixels that are not black, and of
// them those in the band of rows 220 to 260 where the credit lines and the report stand.
const canvasSummary = `(() => {
  const canvas = document.getElementById("canvas");
  if (canvas.hidden) return null;
  const data = canvas.getContext("2d").getImageData(0, 0, 640, 480).data;
  let lit = 0, band = 0;
  for (let y = 0; y < 480; ++y) {
    for (let x = 0; x < 640; ++x) {
      const i = (y * 640 + x) * 4;
      if (data[i] + data[i + 1] + data[i + 2] === 0) continue;
      ++lit;
      if (y >= 220 && y <= 260) ++band;
    }
  }
  return { lit, band };
})()`;
const canvasPixels = `(() => {
  const data = document.getElementById("canvas").getContext("2d").getImageData(0, 0, 640, 480).data;
  let text = "";
  for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
  return btoa(text);
})()`;
const state = `(document.body && document.body.dataset.state)`;
// The text at the foot of the page, under the canvas or over its lower edge: shown, and its two lines.
const visibleReport = `(() => {
  const report = document.getElementById("report");
  const box = report.getBoundingClientRect();
  return { visible: !report.hidden && box.height > 0 && box.bottom <= innerHeight + 1,
    line: document.getElementById("report-line").textContent,
    cause: document.getElementById("report-cause").textContent };
})()`;

// ---- The native capture tool's run of the same folder: its frames as RGB and its output.
function capture(name, keys, until, every) {
  const dir = join(scratch, "capture", name);
  mkdirSync(dir, { recursive: true });
  cpSync(join(scratch, "site", name), join(dir, "run"), { recursive: true });
  const frames = join(dir, "frames");
  let output = "";
  try {
    output = execFileSync(join(binDir, "zarizuda-capture"), ["--dir", join(dir, "run"), "--clock", "43200",
      "--keys", keys, "--until", String(until), "--frames", frames, "--every", String(every)]).toString();
  } catch (stopped) {
    output = stopped.stdout.toString();
  }
  const frame = (tick) => execFileSync("convert", [join(frames, `frame-${String(tick).padStart(6, "0")}.png`),
    "-depth", "8", "rgb:-"], { maxBuffer: 1 << 24 });
  return { output, frame };
}

// The first two phrases of the samples the page has rendered so far, note by note, against the
// tune as written (the same table as the native tests'), by the native checker.
async function checkTune(page, what) {
  const samples = await page.evaluate(`(() => { const s = zarizudaPage.keptSamples(); let t = "";
    const bytes = new Uint8Array(s.buffer); for (let i = 0; i < bytes.length; ++i) t += String.fromCharCode(bytes[i]);
    return { rate: zarizudaPage.sampleRate(), data: btoa(t) }; })()`);
  const samplesFile = join(scratch, "samples.raw");
  writeFileSync(samplesFile, Buffer.from(samples.data, "base64"));
  let tune = "";
  try {
    tune = execFileSync(join(binDir, "rendered_tune_check"), [samplesFile, String(samples.rate), "2"]).toString();
    check(true, `${what} at ${samples.rate} Hz`);
  } catch (wrong) {
    tune = String(wrong.stdout);
    check(false, `${what} at ${samples.rate} Hz`);
  }
  console.log(tune.trimEnd().split("\n").map((l) => `       ${l}`).join("\n"));
}

function colourCounts(rgb) {
  const counts = new Map();
  for (let i = 0; i < rgb.length; i += 3) {
    const key = `${rgb[i]},${rgb[i + 1]},${rgb[i + 2]}`;
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return counts;
}

try {
  const page = await openPage();
  await page.send("Emulation.setDeviceMetricsOverride", { width: 1400, height: 1000, deviceScaleFactor: 1, mobile: false });
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: "window.zarizudaKeepSamples = true;" });

  // ---- The demo from the start screen to the game, with the tune it played.
  await page.send("Page.navigate", { url: `${site}/demo/index.html?level=3&name=ruk` });
  await until("the start screen", () => page.evaluate(`${state} === "start"`));
  const start = await page.evaluate(`({ text: document.getElementById("start").innerText,
    shown: !document.getElementById("start").hidden, canvas: !document.getElementById("canvas").hidden })`);
  check(start.shown && !start.canvas && /RUK/.test(start.text) && /click or press a key to start/.test(start.text),
    `the start screen shows the game's name and how to start: ${JSON.stringify(start.text)}`);
  await sleep(500);
  check(await page.evaluate(`${state} === "start"`), "nothing starts without a gesture");

  await page.press("Enter", "Enter", 13, "\r");
  await until("the intro to run", () => page.evaluate(`${state} === "running"`));
  const startedAt = Date.now();
  const box = await page.evaluate(`(() => { const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, page: [innerWidth, innerHeight] }; })()`);
  check(box.width === 1280 && box.height === 960 && Math.abs(box.left - (box.page[0] - 1280) / 2) <= 1 &&
    Math.abs(box.top - (box.page[1] - 960) / 2) <= 1,
    `a ${box.page.join(" x ")} page shows the canvas twice its size, centred: ${JSON.stringify(box)}`);

  const credits = await until("a credit line", async () => {
    const s = await page.evaluate(canvasSummary);
    return s && s.band >= 100 ? s : null;
  });
  check(credits.lit > 100 && credits.lit < 5000, `the star scene: stars and a credit line (${credits.lit} pixels lit, ${credits.band} of them in the credit band)`);

  const fullscreen = `document.fullscreenElement !== null`;
  await page.press("Enter", "Enter", 13, "\r", 1);
  const wentFull = await until("full screen", () => page.evaluate(fullscreen)).catch(() => false);
  await page.press("Enter", "Enter", 13, "\r", 1);
  const cameBack = await until("the window again", async () => !(await page.evaluate(fullscreen))).catch(() => false);
  check(wentFull && cameBack, "Alt+Enter takes the page to full screen and back");

  await page.press("Shift", "ShiftLeft", 16);
  await page.press("CapsLock", "CapsLock", 20);
  await sleep(600);
  const stillStars = await page.evaluate(canvasSummary);
  check(stillStars.lit < 5000, "Shift, Caps Lock and Alt+Enter do not end the star scene");

  // The tune's first two phrases last 3.6 s; let the star scene run past them.
  await sleep(Math.max(0, 4500 - (Date.now() - startedAt)));
  await page.press("a", "KeyA", 65, "a");
  const picture = await until("the picture", async () => {
    const s = await page.evaluate(canvasSummary);
    return s && s.lit > 30000 ? s : null;
  });
  check(picture.lit > 30000, `a key ends the star scene and the picture comes (${picture.lit} pixels lit)`);

  await checkTune(page, "the first two phrases, note by note, from the page's samples");

  // Every frame of the wipes, recorded in the page; the record outlives the page's navigation.
  await page.evaluate(`(() => {
    const canvas = document.getElementById("canvas"), context = canvas.getContext("2d");
    const frames = [];
    const look = () => {
      const data = context.getImageData(0, 0, 640, 480).data, counts = {};
      for (let i = 0; i < data.length; i += 4) {
        const key = data[i] + "," + data[i + 1] + "," + data[i + 2];
        counts[key] = (counts[key] || 0) + 1;
      }
      frames.push(counts);
      sessionStorage.setItem("wipeFrames", JSON.stringify(frames));
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  })()`);
  await page.press("b", "KeyB", 66, "b");
  const arrived = await until("the game's page", async () => {
    const href = await page.evaluate("location.href").catch(() => "");
    return href.includes("ruk.html") ? href : null;
  });
  check(arrived === `${site}/demo/ruk.html?level=3&name=ruk`, `a key ends the orbit scene; after the wipes the page goes to ${arrived}`);
  await until("the game's page to load", () => page.evaluate(`document.readyState === "complete"`));
  const given = await page.evaluate(`document.getElementById("given").textContent`);
  check(given === "?level=3&name=ruk", `the game's page is given the intro's query string: ${given}`);

  // Both wipes as the capture tool shows them: the first wipe's colour fills the screen over
  // the picture, then the second's over the first.
  const native = capture("demo", "300,400", 1000, 2);
  const frames = JSON.parse(await page.evaluate(`sessionStorage.getItem("wipeFrames")`));
  const single = (counts) => { const keys = Object.keys(counts); return keys.length === 1 ? keys[0] : null; };
  const full = frames.map(single);
  const firstFull = full.findIndex((c) => c !== null);
  const secondFull = full.findIndex((c, i) => i > firstFull && c !== null && c !== full[firstFull]);
  const wipeColours = [full[firstFull], full[secondFull]];
  const mixedBefore = frames.slice(0, firstFull).some((c) => (c[wipeColours[0]] || 0) > 10000 && Object.keys(c).length > 2);
  const mixedBetween = frames.slice(firstFull, secondFull).some((c) => (c[wipeColours[0]] || 0) > 10000 && (c[wipeColours[1]] || 0) > 10000);
  check(firstFull > 0 && secondFull > firstFull && mixedBefore && mixedBetween,
    `both wipes: over the picture to ${wipeColours[0]} (frame ${firstFull}), then to ${wipeColours[1]} (frame ${secondFull})`);
  const nativeColours = [];
  for (let tick = 400; tick <= 1000 && nativeColours.length < 2; tick += 2) {
    let counts;
    try { counts = colourCounts(native.frame(tick)); } catch { break; }
    if (counts.size === 1) {
      const [only] = counts.keys();
      if (nativeColours[nativeColours.length - 1] !== only) nativeColours.push(only);
    }
  }
  check(JSON.stringify(nativeColours) === JSON.stringify(wipeColours),
    `the wipes' colours are the capture tool's: ${nativeColours.join(" then ")}`);

  // ---- The picture, pixel for pixel: without ruk.set there are no stars and no dots, so the
  // orbit scene is the picture standing still, as in every capture frame of that scene.
  // This page and the next have no Web Audio: the tune keeps its time on a silent clock.
  const { identifier: noAudio } = await page.send("Page.addScriptToEvaluateOnNewDocument",
    { source: "delete window.AudioContext; delete window.webkitAudioContext;" });
  await page.send("Page.navigate", { url: `${site}/nosettings/index.html?autostart` });
  await until("the intro to run", () => page.evaluate(`${state} === "running"`));
  const silentFrom = await page.evaluate(`[performance.now(), zarizudaPage.keptSamples().length]`);
  await sleep(1200);
  const silentTo = await page.evaluate(`[performance.now(), zarizudaPage.keptSamples().length, zarizudaPage.sampleRate()]`);
  const perSecond = (silentTo[1] - silentFrom[1]) / ((silentTo[0] - silentFrom[0]) / 1000);
  check(silentTo[2] === 48000 && Math.abs(perSecond - 48000) < 4800,
    `without Web Audio the tune is rendered on a silent clock: ${perSecond.toFixed(0)} samples a second at ${silentTo[2]} Hz`);
  await page.press(" ", "Space", 32, " ");
  await until("the picture", async () => ((await page.evaluate(canvasSummary)) || { lit: 0 }).lit > 30000);
  await sleep(1000);
  const browserPicture = Buffer.from(await page.evaluate(canvasPixels), "base64");
  const still = capture("nosettings", "300", 700, 100);
  const nativePicture = still.frame(700);
  let different = 0;
  for (let i = 0; i < nativePicture.length; i += 3) {
    if (nativePicture[i] !== browserPicture[i] || nativePicture[i + 1] !== browserPicture[i + 1] ||
        nativePicture[i + 2] !== browserPicture[i + 2]) ++different;
  }
  check(browserPicture.length === nativePicture.length && different === 0,
    `the picture is the capture tool's frame of the orbit scene, pixel for pixel (${different} pixels differ)`);

  // ---- A missing picture: the error stop at the picture step, its report on the page.
  await page.send("Page.navigate", { url: `${site}/nopicture/index.html?autostart` });
  await until("the intro to run", () => page.evaluate(`${state} === "running"`));
  await sleep(800);
  await page.press("x", "KeyX", 88, "x");
  await until("the error stop", () => page.evaluate(`document.body.dataset.status === "255"`));
  const report = await page.evaluate(`({ text: document.body.dataset.report, href: location.href })`);
  const nativeReport = capture("nopicture", "300", 2000, 100000).output.trim();
  check(report.text === nativeReport, `the report is the native one: "${report.text}" / "${nativeReport}"`);
  const reportCanvas = await page.evaluate(canvasSummary);
  check(reportCanvas.band === reportCanvas.lit && reportCanvas.lit > 100 && reportCanvas.lit < 5000 && report.href.includes("nopicture/index.html"),
    `the report is drawn in the intro's font, centred (${reportCanvas.lit} pixels), and the page stays`);
  // The font has only letters: the whole line, its address too, and its cause stand as text under the canvas.
  const shown = await page.evaluate(visibleReport);
  check(shown.visible && shown.line === nativeReport && /address [0-9A-F]{4}:[0-9A-F]{4}$/.test(shown.line) &&
    shown.cause.startsWith("zarizuda: mermer.bsv: no such file in the page's folder"),
    `the whole report with its address and its cause are shown under the canvas: "${shown.line}" / "${shown.cause}"`);

  // ---- A hidden tab: no frames, yet the tune is rendered on ahead without a gap.
  await page.send("Page.removeScriptToEvaluateOnNewDocument", { identifier: noAudio });
  await page.send("Page.navigate", { url: `${site}/demo/index.html?autostart` });
  await until("the intro to run", () => page.evaluate(`${state} === "running"`));
  await sleep(800);
  const devtools = `http://127.0.0.1:${browserPort}/json`;
  const other = await (await fetch(`${devtools}/new?about:blank`, { method: "PUT" })).json();
  const hidden = await until("the tab to be hidden", () => page.evaluate(`document.visibilityState === "hidden"`))
    .catch(() => false);
  const hiddenFrom = await page.evaluate(`[performance.now(), zarizudaPage.keptSamples().length, zarizudaPage.tickSerial()]`);
  await sleep(2500);
  const hiddenTo = await page.evaluate(`[performance.now(), zarizudaPage.keptSamples().length, zarizudaPage.tickSerial()]`);
  await fetch(`${devtools}/activate/${page.id}`);
  await fetch(`${devtools}/close/${other.id}`);
  await until("the tab to be seen", () => page.evaluate(`document.visibilityState === "visible"`));
  await sleep(1500);
  const hiddenRate = (hiddenTo[1] - hiddenFrom[1]) / ((hiddenTo[0] - hiddenFrom[0]) / 1000);
  check(hidden && hiddenRate > 0.8 * (await page.evaluate("zarizudaPage.sampleRate()")),
    `a hidden tab renders the tune on (${hiddenRate.toFixed(0)} samples a second, ${hiddenTo[2] - hiddenFrom[2]} ticks while hidden)`);
  await checkTune(page, "the first two phrases, with the tab hidden for 2.5 s of them");

  // ---- A missing font: the error stop at the font step, before there is a font to draw in.
  await page.send("Page.navigate", { url: `${site}/nofont/index.html?autostart` });
  await until("the error stop", () => page.evaluate(`document.body.dataset.status === "255"`));
  const textReport = await page.evaluate(visibleReport);
  const nativeFontReport = capture("nofont", "300", 2000, 100000).output.trim();
  check(textReport.visible && textReport.line === nativeFontReport && textReport.cause.startsWith("zarizuda: obli.fnt: no such file in the page's folder"),
    `without the font the report is shown as text: "${textReport.line}" / "${nativeFontReport}"`);

  // ---- A page that cannot start the intro says what failed and what to do, never a black page.
  const unstartable = [
    ["nowasm", `${site}/nowasm/index.html?autostart`, /zarizuda\.wasm could not be loaded \(HTTP 404\)/, /put zarizuda\.wasm beside this page/],
    ["noscript", `${site}/noscript/index.html`, /zarizuda\.js could not be loaded/, /put zarizuda\.js beside this page/],
    ["a whole script", `${site}/cutscript/index.html?autostart`, /zarizuda\.js could not be run: .*SyntaxError/,
      /build the page again with scripts\/build-web\.sh/],
    ["a server that sends the settings", `${site}/failedsettings/index.html?autostart`,
      /^ruk\.set could not be fetched \(HTTP 500\)$/, /let the server send ruk\.set/],
    ["a server that sends the font", `${site}/refusedfont/index.html?autostart`,
      /^obli\.fnt could not be fetched \(HTTP 403\)$/, /let the server send obli\.fnt/],
    ["file://", `file://${join(scratch, "site", "demo")}/index.html?autostart`, /opened from a file/, /serve this folder over HTTP/],
  ];
  for (const [name, url, what, todo] of unstartable) {
    await page.send("Page.navigate", { url });
    const failed = await until(`the page without ${name} to say so`,
      () => page.evaluate(`${state} === "failed"`)).catch(() => false);
    const said = await page.evaluate(visibleReport);
    check(failed && said.visible && what.test(said.line) && todo.test(said.cause),
      `${name}: the page says what failed and what to do: "${said.line}" / "${said.cause}"`);
  }
  page.close();

  // ---- ?autostart in a browser that starts sound only after a gesture: the intro runs at once,
  // the tune on the silent clock, and a click lets Web Audio play it on.
  const strict = await openPage(await startChromium("strict-profile", []));
  await strict.send("Page.addScriptToEvaluateOnNewDocument", { source: "window.zarizudaKeepSamples = true;" });
  await strict.send("Page.navigate", { url: `${site}/demo/index.html?autostart` });
  await until("the intro to run", () => strict.evaluate(`${state} === "running"`));
  await sleep(1000);
  const muted = await strict.evaluate(`[zarizudaPage.audioState(), zarizudaPage.keptSamples().length]`);
  await strict.send("Input.dispatchMouseEvent", { type: "mousePressed", x: 700, y: 500, button: "left", clickCount: 1 });
  await strict.send("Input.dispatchMouseEvent", { type: "mouseReleased", x: 700, y: 500, button: "left", clickCount: 1 });
  const audible = await until("Web Audio to run", () => strict.evaluate(`zarizudaPage.audioState() === "running"`))
    .catch(() => false);
  const stars = await strict.evaluate(canvasSummary);
  check(muted[0] === "suspended" && muted[1] > 0 && audible && stars.lit < 5000,
    `?autostart runs muted (${muted[0]}, ${muted[1]} samples rendered) until a click lets the sound play; the click is no key`);
  strict.close();
  page.close();
} catch (error) {
  check(false, `the run went on to its end: ${error.stack}`);
} finally {
  // Chromium writes its profile until it has gone.
  await Promise.all(children.map((child) => new Promise((gone) => {
    if (child.exitCode !== null || child.signalCode !== null) return gone();
    child.on("exit", gone);
    child.kill();
  })));
  rmSync(scratch, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}
console.log(failures === 0 ? "all browser checks passed" : `${failures} browser checks failed`);
process.exit(failures === 0 ? 0 : 1);
