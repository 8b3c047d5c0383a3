// Drives Debian's chromium (headless) through its DevTools protocol over an exported page.
//   node [--experimental-websocket] web_driver.js <folder> <page> <steps.json>
// Serves <folder> over HTTP on a free local port, opens http://127.0.0.1:<port>/<page>, waits for the load,
// runs every step's expression in the page (promises awaited) and prints one JSON object:
//   {"errors": [console errors and uncaught exceptions], "results": {step name: value}}.
// KEZ_WEB_SCREENSHOT=<file.png> also saves a picture of the page after the last step.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const os = require("os");
const { spawn } = require("child_process");

const [folder, page, stepsFile] = process.argv.slice(2);
const steps = JSON.parse(fs.readFileSync(stepsFile, "utf8"));

const types = { ".htm": "text/html; charset=utf-8", ".html": "text/html; charset=utf-8", ".js": "text/javascript",
                ".jpg": "image/jpeg" };
const server = http.createServer((req, res) => {
  const name = path.join(folder, decodeURIComponent(req.url.split("?")[0]));
  if (!name.startsWith(path.resolve(folder)) || !fs.existsSync(name) || fs.statSync(name).isDirectory()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { "Content-Type": types[path.extname(name)] || "application/octet-stream" });
  res.end(fs.readFileSync(name));
});

// The DevTools connection: the runtime's WebSocket where there is one, else a small client of the protocol's
// text frames over an HTTP upgrade (node before 22 without --experimental-websocket).
function connect(url) {
  if (typeof WebSocket === "function") {
    const ws = new WebSocket(url);
    return new Promise((resolve) => ws.addEventListener("open", () => resolve({
      send: (text) => ws.send(text),
      onMessage: (fn) => ws.addEventListener("message", (ev) => fn(ev.data)),
      close: () => ws.close(),
    })));
  }
  const crypto = require("crypto");
  return new Promise((resolve, reject) => {
    const req = http.request(url.replace(/^ws:/, "http:"), { headers: { Connection: "Upgrade", Upgrade: "websocket",
      "Sec-WebSocket-Version": "13", "Sec-WebSocket-Key": crypto.randomBytes(16).toString("base64") } });
    req.on("error", reject);
    req.on("upgrade", (res, socket) => {
      let handler = () => {};
      let buf = Buffer.alloc(0);
      let parts = [];
      socket.on("data", (d) => {
        buf = Buffer.concat([buf, d]);
        for (;;) {
          if (buf.length < 2) return;
          let len = buf[1] & 127, at = 2;
          if (len === 126) { if (buf.length < 4) return; len = buf.readUInt16BE(2); at = 4; }
          else if (len === 127) { if (buf.length < 10) return; len = Number(buf.readBigUInt64BE(2)); at = 10; }
          if (buf.length < at + len) return;
          const fin = buf[0] & 128, op = buf[0] & 15;
          if (op === 1 || op === 0) parts.push(buf.subarray(at, at + len));
          buf = buf.subarray(at + len);
          if (fin && (op === 1 || op === 0)) { handler(Buffer.concat(parts).toString("utf8")); parts = []; }
        }
      });
      const frame = (text) => {
        const data = Buffer.from(text, "utf8"), mask = crypto.randomBytes(4);
        const head = data.length < 126 ? Buffer.from([0x81, 0x80 | data.length])
          : data.length < 65536 ? Buffer.from([0x81, 0x80 | 126, data.length >> 8, data.length & 255])
          : Buffer.concat([Buffer.from([0x81, 0x80 | 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(data.length)); return b; })()]);
        for (let i = 0; i < data.length; i++) data[i] ^= mask[i & 3];
        socket.write(Buffer.concat([head, mask, data]));
      };
      resolve({ send: frame, onMessage: (fn) => { handler = fn; }, close: () => socket.destroy() });
    });
    req.end();
  });
}

function fail(msg) {
  process.stdout.write(JSON.stringify({ fatal: String(msg) }) + "\n");
  process.exit(2);
}

server.listen(0, "127.0.0.1", async () => {
  const port = server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kez-chromium-"));
  const browser = spawn("chromium", ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
    "--remote-debugging-port=0", "--user-data-dir=" + profile, "about:blank"], { stdio: ["ignore", "ignore", "pipe"] });
  const timer = setTimeout(() => fail("timed out"), 120000);
  let wsUrl = await new Promise((resolve) => {
    let buf = "";
    browser.stderr.on("data", (d) => {
      buf += d;
      const m = buf.match(/DevTools listening on (ws:\/\/\S+)/);
      if (m) resolve(m[1]);
    });
  });
  const debugPort = new URL(wsUrl).port;
  const targets = await (await fetch(`http://127.0.0.1:${debugPort}/json/list`)).json();
  const pageTarget = targets.find((t) => t.type === "page");
  const ws = await connect(pageTarget.webSocketDebuggerUrl);
  let id = 0;
  const pending = new Map();
  const errors = [];
  let loaded = null;
  ws.onMessage((data) => {
    const msg = JSON.parse(data);
    if (msg.id && pending.has(msg.id)) {
      pending.get(msg.id)(msg);
      pending.delete(msg.id);
      return;
    }
    if (msg.method === "Runtime.exceptionThrown")
      errors.push("exception: " + JSON.stringify(msg.params.exceptionDetails.exception?.description ||
                                                  msg.params.exceptionDetails.text));
    if (msg.method === "Runtime.consoleAPICalled" && (msg.params.type === "error" || msg.params.type === "assert"))
      errors.push("console: " + msg.params.args.map((a) => a.value ?? a.description).join(" "));
    if (msg.method === "Log.entryAdded" && msg.params.entry.level === "error" &&
        !/favicon\.ico/.test(msg.params.entry.url || ""))
      errors.push("log: " + msg.params.entry.text + " " + (msg.params.entry.url || ""));
    if (msg.method === "Page.loadEventFired" && loaded) loaded();
  });
  const send = (method, params = {}) => new Promise((resolve) => {
    const n = ++id;
    pending.set(n, resolve);
    ws.send(JSON.stringify({ id: n, method, params }));
  });
  await send("Runtime.enable");
  await send("Log.enable");
  await send("Page.enable");
  await send("Emulation.setDeviceMetricsOverride", { width: 1200, height: 800, deviceScaleFactor: 1, mobile: false });
  const loadedP = new Promise((r) => (loaded = r));
  await send("Page.navigate", { url: `http://127.0.0.1:${port}/${page}` });
  await loadedP;
  const results = {};
  for (const step of steps) {
    const r = await send("Runtime.evaluate", { expression: step.js, awaitPromise: true, returnByValue: true });
    if (r.result.exceptionDetails)
      results[step.name] = "EXCEPTION: " + (r.result.exceptionDetails.exception?.description || r.result.exceptionDetails.text);
    else
      results[step.name] = r.result.result.value === undefined ? null : r.result.result.value;
  }
  // Errors that surface after the last step (timers, loads) are waited for a moment.
  await new Promise((r) => setTimeout(r, 300));
  // With KEZ_WEB_SCREENSHOT set, the page as the browser shows it is saved there as a PNG (to look at).
  if (process.env.KEZ_WEB_SCREENSHOT) {
    const shot = await send("Page.captureScreenshot", { format: "png" });
    fs.writeFileSync(process.env.KEZ_WEB_SCREENSHOT, Buffer.from(shot.result.data, "base64"));
  }
  clearTimeout(timer);
  process.stdout.write(JSON.stringify({ errors, results }) + "\n");
  ws.close();
  browser.kill();
  server.close();
  try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 }); } catch (e) { /* chromium still closing */ }
  process.exit(0);
});
