// The web page's CPU in one scene: serves a page folder on 127.0.0.1, opens it in headless
// Chromium with ?autostart (sound allowed), optionally presses keys, then counts the CPU time of
// Chromium's processes over a number of seconds from the scheduler's own figures.
//
//   node web_cpu.mjs PAGE_DIR SECONDS [KEY...]
// Prints, in % of a core: the page's script (our JavaScript and the wasm, from DevTools'
// ScriptDuration), the page's renderer process (its script, painting and compositing), the whole
// browser; then the ticks a second the canvas changed at. BENCH_THREADS=1 adds each thread.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";

// Node.js 22 has a WebSocket client of its own; Debian 12's Node.js 18 takes node-ws's.
const WebSocket = globalThis.WebSocket ?? createRequire(import.meta.url)("/usr/share/nodejs/ws");

const [pageDir, secondsText, ...keys] = process.argv.slice(2);
const seconds = Number(secondsText);
const scratch = mkdtempSync(join(tmpdir(), "zarizuda-web-bench-"));
const children = [];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function started(child, pattern) {
  children.push(child);
  return new Promise((ready, fail) => {
    let seen = "";
    const look = (data) => { seen += data; const m = seen.match(pattern); if (m) ready(m); };
    child.stdout.on("data", look);
    child.stderr.on("data", look);
    child.on("exit", (code) => fail(new Error(`exited with ${code}:\n${seen}`)));
  });
}

// Every process below `root`, with its command line.
function descendants(root) {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch { /* gone */ }
  }
  const found = [root];
  for (let i = 0; i < found.length; ++i) for (const [pid, parent] of parents) if (parent === found[i]) found.push(pid);
  return found.map((pid) => {
    let command = "";
    try { command = readFileSync(`/proc/${pid}/cmdline`, "utf8"); } catch { /* gone */ }
    return { pid, renderer: command.includes("--type=renderer") };
  });
}
// The CPU time of each thread of a process, by thread name.
function threadNs(pid) {
  const threads = {};
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      try {
        const name = readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").trim();
        threads[name] = (threads[name] || 0) + Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0]);
      } catch { /* gone */ }
    }
  } catch { /* gone */ }
  return threads;
}
function cpuNs(pid) {
  let total = 0;
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      try { total += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0]); } catch { /* gone */ }
    }
  } catch { /* gone */ }
  return total;
}

const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", pageDir]);
const [, port] = await started(server, /port (\d+)/);
const chromium = spawn("chromium", ["--headless=new", "--no-sandbox", "--disable-gpu", "--remote-debugging-port=0",
  `--user-data-dir=${join(scratch, "profile")}`, "--window-size=800,600", "--autoplay-policy=no-user-gesture-required",
  "--no-first-run", "about:blank"]);
const [, browserPort] = await started(chromium, /DevTools listening on ws:\/\/127\.0\.0\.1:(\d+)\//);

try {
  const targets = await (await fetch(`http://127.0.0.1:${browserPort}/json/list`)).json();
  const socket = new WebSocket(targets.find((t) => t.type === "page").webSocketDebuggerUrl);
  await new Promise((open) => socket.addEventListener("open", open));
  let nextId = 1;
  const pending = new Map();
  socket.addEventListener("message", (event) => {
    const m = JSON.parse(event.data);
    if (m.id && pending.has(m.id)) { pending.get(m.id)(m.result); pending.delete(m.id); }
  });
  const send = (method, params = {}) => new Promise((answer) => {
    const id = nextId++;
    pending.set(id, answer);
    socket.send(JSON.stringify({ id, method, params }));
  });
  await send("Page.navigate", { url: `http://127.0.0.1:${port}/index.html?autostart` });
  await sleep(2000);
  for (const key of keys) {
    const common = { key, windowsVirtualKeyCode: key.toUpperCase().charCodeAt(0) };
    await send("Input.dispatchKeyEvent", { type: "keyDown", text: key, ...common });
    await send("Input.dispatchKeyEvent", { type: "keyUp", ...common });
    await sleep(2000);
  }
  // The canvas's changes a second, counted in the page: a check that the scene runs at 60 Hz.
  await send("Runtime.evaluate", { expression: `(() => { window.benchFrames = 0;
    const context = document.getElementById("canvas").getContext("2d"), put = context.putImageData.bind(context);
    let last = -1; context.putImageData = (...a) => { if (zarizudaPage.tickSerial() !== last) { last = zarizudaPage.tickSerial(); ++window.benchFrames; } put(...a); }; })()` });
  await send("Performance.enable");
  const metrics = async () => Object.fromEntries((await send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const metricsBefore = await metrics();
  const processes = descendants(chromium.pid);
  const before = processes.map((p) => cpuNs(p.pid));
  const threadsBefore = processes.map((p) => threadNs(p.pid));
  await sleep(seconds * 1000);
  const after = processes.map((p) => cpuNs(p.pid));
  const metricsAfter = await metrics();
  const script = (100 * (metricsAfter.ScriptDuration - metricsBefore.ScriptDuration) / seconds).toFixed(2);
  if (process.env.BENCH_THREADS) {
    for (const name of ["TaskDuration", "ScriptDuration", "LayoutDuration", "RecalcStyleDuration"])
      console.error(`page ${name}: ${(100 * (metricsAfter[name] - metricsBefore[name]) / seconds).toFixed(2)} %`);
    processes.forEach((p, i) => {
      const now = threadNs(p.pid);
      for (const [name, ns] of Object.entries(now)) {
        const d = ns - (threadsBefore[i][name] || 0);
        if (d > 1e6) console.error(`${p.renderer ? "renderer" : p.pid} ${name}: ${(100 * d / 1e9 / seconds).toFixed(2)} %`);
      }
    });
  }
  const frames = (await send("Runtime.evaluate", { expression: "window.benchFrames", returnByValue: true })).result.value;
  let renderer = 0, whole = 0;
  processes.forEach((p, i) => { const d = after[i] - before[i]; whole += d; if (p.renderer) renderer += d; });
  const percent = (ns) => (100 * ns / 1e9 / seconds).toFixed(2);
  console.log(`${script} ${percent(renderer)} ${percent(whole)} ${(frames / seconds).toFixed(1)}`);
  socket.close();
} finally {
  // Chromium writes its profile until it has gone.
  await Promise.all(children.map((child) => new Promise((gone) => {
    if (child.exitCode !== null || child.signalCode !== null) return gone();
    child.on("exit", gone);
    child.kill();
  })));
  rmSync(scratch, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}
process.exit(0);
