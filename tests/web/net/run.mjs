// The browser's web request and URL opener, tested in Debian's Chromium: builds WebNetTest.cpp
// with the engine's browser sources (em++), serves it with server.py on 127.0.0.1, opens it in a
// phone-sized page through playwright-core, taps when the program asks, then adds what only
// the servers and the browser saw. Ends with "N passed, N failed"; exits 1 on any failure.
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, "../../..");
const out = resolve(repo, "build/web-net-test");
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";
const runCapMs = 300_000; // only a broken build gets near it

let passed = 0;
let failed = 0;
function check(name, ok, what) {
  if (ok) {
    passed++;
    console.log(`ok ${name}`);
  } else {
    failed++;
    console.log(`FAIL ${name}: ${what}`);
  }
}

function build() {
  mkdirSync(out, { recursive: true });
  const sources = [
    "tests/web/net/WebNetTest.cpp",
    "engine/net/WebRequestRules.cpp",
    "engine/net/web/WebRequest.cpp",
    "engine/platform/web/UrlOpener.cpp",
  ];
  // As the game is built: optimised, with the browser's own exceptions and a memory that grows;
  // warnings are errors.
  execFileSync(
    "em++",
    ["-std=c++20", "-O2", "-fwasm-exceptions", "-Wall", "-Wextra", "-Wpedantic", "-Werror", `-I${repo}`,
     ...sources.map((s) => resolve(repo, s)), "-sENVIRONMENT=web", "-sALLOW_MEMORY_GROWTH=1",
     "-sINITIAL_MEMORY=16777216", "-o", resolve(out, "net_test.js")],
    { stdio: "inherit", env: { ...process.env, NODE_PATH: "/usr/share/nodejs" } },
  );
  copyFileSync(resolve(here, "index.html"), resolve(out, "index.html"));
}

function startServers() {
  const server = spawn("/usr/bin/python3", [resolve(here, "server.py"), out], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  return new Promise((resolvePorts, reject) => {
    server.on("error", reject);
    server.on("exit", (code) => reject(new Error(`server.py ended (${code})`)));
    createInterface({ input: server.stdout }).once("line", (line) => resolvePorts({ server, ports: JSON.parse(line) }));
  });
}

async function serverLog(ports) {
  const response = await fetch(`http://127.0.0.1:${ports.main}/log`);
  return response.json();
}

// Every long reply (silence, trickle, endless body) must end with the browser hanging up, not
// with the server giving up: an aborted, timed-out or over-long fetch lets go of its connection.
async function checkServers(ports) {
  const long = ["/silent", "/trickle", "/endless", "/endless-chunked", "/long-length-then-silence"];
  let log = [];
  for (let tries = 0; tries < 50; tries++) {
    log = await serverLog(ports);
    const started = log.filter((e) => e.role === "main" && long.includes(e.path) && !e.end).length;
    const ended = log.filter((e) => e.end).length;
    if (ended >= started) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  for (const path of long) {
    const requests = log.filter((e) => e.role === "main" && e.path === path && !e.end).length;
    const hungUp = log.filter((e) => e.path === path && e.end === "hung up").length;
    check(`servers: every ${path} reply ended by the browser hanging up`, requests > 0 && hungUp === requests,
      `${requests} requests, ${hungUp} hang-ups`);
  }
  // The requests that WebRequest made: not the page's own files, nor the tab the opener opened.
  const page = ["/", "/net_test.js", "/net_test.wasm", "/favicon.ico", "/log", "/opened"];
  const fetches = log.filter((e) => !e.end && !page.includes(e.path.split("?")[0]));
  const leaks = fetches.filter((e) => e.referer || e.cookie).map((e) => `${e.role} ${e.path}`);
  check("servers: no request sent the page's address or its cookies", fetches.length > 0 && leaks.length === 0,
    leaks.join(", "));
  check("servers: the other origin's refused reply did arrive (the browser refused it for CORS)",
    log.some((e) => e.role === "other" && e.path === "/off"), "no request reached the other origin");
  check("servers: the redirect to example.invalid was followed, then refused",
    log.some((e) => e.host === `example.invalid:${ports.main}`), "example.invalid never reached");
  check("servers: no tab was opened without a tap",
    !log.some((e) => e.path === "/opened?without-tap"), "it was requested");
  const tab = log.find((e) => e.path === "/opened?after-tap");
  check("servers: the new tab sent no referrer", tab && !tab.referer, tab ? `Referer ${tab.referer}` : "no request");
}

async function main() {
  build();
  const { server, ports } = await startServers();
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    // Playwright turns the pop-up blocker off by default: the opener must face it.
    ignoreDefaultArgs: ["--disable-popup-blocking"],
    args: [
      "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
      "--disable-component-update", "--no-first-run", "--disable-sync",
      // The redirect target's host leads back here; no other name is looked up at all.
      "--host-resolver-rules=MAP example.invalid 127.0.0.1, MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    ],
  });
  const timer = setTimeout(() => {
    console.log("FAIL run: not finished in time");
    process.exit(1);
  }, runCapMs);
  try {
    const context = await browser.newContext({
      viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
      ignoreHTTPSErrors: true, // the https server's certificate is made for the run
    });
    const page = await context.newPage();
    page.on("console", (message) => console.log(message.text()));
    page.on("pageerror", (error) => check("page: no script error", false, String(error)));
    await page.goto(`http://127.0.0.1:${ports.main}/?other=${ports.other}&closed=${ports.closed}`);

    await page.waitForFunction(() => window.Module && Module.wantsTap, null, { timeout: runCapMs, polling: 50 });
    const tabOpened = context.waitForEvent("page", { timeout: 10_000 }).catch(() => null);
    await page.touchscreen.tap(400, 200);
    await page.waitForFunction(() => Module.netTestResult, null, { timeout: 30_000, polling: 50 });
    const result = await page.evaluate(() => Module.netTestResult);
    passed += result.passed;
    failed += result.failed;

    const tab = await tabOpened;
    check("opener: the tap opened a tab", tab !== null, "no new page");
    if (tab) {
      await tab.waitForLoadState();
      check("opener: the tab shows the address", tab.url().endsWith("/opened?after-tap"), tab.url());
      const [opener, referrer] = await tab.evaluate(() => [window.opener, document.referrer]);
      check("opener: the tab has no handle on the game's page", opener === null, "window.opener set");
      check("opener: the tab has no referrer", referrer === "", referrer);
    }
    await checkServers(ports);
  } finally {
    clearTimeout(timer);
    await browser.close();
    server.stdin.end();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
}

main().catch((error) => {
  console.log(`FAIL run: ${error.stack || error}`);
  process.exit(1);
});
