#!/usr/bin/env node
'use strict';
// The web build's benchmark: what the site costs to download, how soon it
// draws, how fast levels run under Chromium's software GL in a phone's shape,
// and how much WebAssembly memory the game ends up holding. Prints one JSON
// line on stdout; progress goes to stderr. See README.md beside this file.
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const tests = path.join(__dirname, '..', '..', 'tests', 'web');
const { launchChromium, phoneContext } = require(path.join(tests, 'lib', 'browser'));
const { serveSite } = require(path.join(tests, 'lib', 'server'));
const { Game, waitFor } = require(path.join(tests, 'lib', 'game'));

function usage(why) {
  if (why) console.error(`bench.js: ${why}`);
  console.error('usage: node bench/web/bench.js --site DIR [--loads N] [--seconds S] [--levels 1,11] [--scales 1,3]');
  process.exit(2);
}

function parseArgs(argv) {
  const o = { site: null, loads: 3, seconds: 8, levels: ['1', '11'], scales: [1, 3] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => (i + 1 < argv.length ? argv[++i] : usage(`${a} needs a value`));
    if (a === '--site') o.site = value();
    else if (a === '--loads') o.loads = Number(value());
    else if (a === '--seconds') o.seconds = Number(value());
    else if (a === '--levels') o.levels = value().split(',').filter(Boolean);
    else if (a === '--scales') o.scales = value().split(',').map(Number);
    else if (a === '--help' || a === '-h') usage();
    else usage(`unknown option ${a}`);
  }
  if (!o.site) usage('give --site: the built site folder');
  o.site = path.resolve(o.site);
  if (!fs.existsSync(path.join(o.site, 'index.html'))) usage(`${o.site} holds no index.html`);
  if (!(o.loads >= 1) || !(o.seconds > 0) || o.scales.some((s) => !(s > 0))) usage('bad number');
  return o;
}

const log = (...a) => console.error('bench:', ...a);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const round = (v, d = 1) => (v === null || v === undefined ? null : Number(v.toFixed(d)));

// The game's arguments: no test advertisement fills, so none covers a level.
const GAME_ARGS = ['--ads-fill', 'nofill', '--seed', '1'];
const SETTLE_MS = 4000; // after the controls show: the render scale governor judges every half second

async function openPage(browser, server, { deviceScaleFactor = 3, completed = null } = {}) {
  const context = await phoneContext(browser, { deviceScaleFactor });
  await context.addInitScript(`window.hollowhouseArguments = ${JSON.stringify(GAME_ARGS)};`);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e.message || e)));
  await page.goto(`${server.origin}/`, { waitUntil: 'load', timeout: 60000 });
  await waitFor('window.hollowhouse', () => page.evaluate(() => !!(window.hollowhouse && window.hollowhouse.ready)), { timeout: 30000 });
  await page.evaluate(() => window.hollowhouse.ready);
  const game = new Game(page);
  // Before the main menu reads it: the level choice then opens every level up to completed + 1.
  if (completed !== null) await game.must({ op: 'pref_set', key: 'CompletedLevels', int: completed });
  return { context, page, game, errors };
}

async function transferSizes(site, requests, routes) {
  const files = {};
  let served = 0, notModified = 0;
  for (const r of requests) {
    if (routes.includes(r.path)) continue;
    served += r.bytes;
    if (r.status === 304) notModified++;
    if (r.status !== 200) continue;
    const name = r.path === '/' ? 'index.html' : r.path.replace(/^\//, '');
    if (files[name]) continue;
    const body = fs.readFileSync(path.join(site, name));
    files[name] = { raw: body.length, gzip: zlib.gzipSync(body, { level: 9 }).length };
  }
  const sum = (k) => Object.values(files).reduce((t, f) => t + f[k], 0);
  return {
    files: Object.keys(files).length,
    raw: sum('raw'),
    gzip: sum('gzip'),
    // What the server really sent for that load (bodies, uncompressed): a file fetched twice
    // counts twice; an answer of 304 (not modified) sends none.
    requests: requests.length,
    servedBytes: served,
    notModified,
    byFile: files,
  };
}

async function startupTimes(browser, server, loads) {
  const first = [], menu = [];
  let transfer = null;
  for (let i = 0; i < loads; i++) {
    const before = server.requests.length;
    const { context, page, game } = await openPage(browser, server);
    await game.waitScene('MainMenu', 120000);
    const t = await page.evaluate(() => window.hollowhouse.sceneTimes);
    const firstScene = Object.entries(t).sort((a, b) => a[1] - b[1])[0];
    first.push(firstScene[1]);
    menu.push(t.MainMenu);
    log(`load ${i + 1}: first frame (${firstScene[0]}) ${Math.round(firstScene[1])} ms, main menu ${Math.round(t.MainMenu)} ms`);
    // What a fresh load fetched: up to the main menu, and what the page's service worker (if
    // any) fetches for its cache meanwhile or just after.
    if (!transfer) {
      await page.evaluate((ms) => Promise.race([
        'serviceWorker' in navigator ? navigator.serviceWorker.ready : Promise.resolve(),
        new Promise((r) => setTimeout(r, ms)),
      ]), 15000).catch(() => {});
      await new Promise((r) => setTimeout(r, 1500));
      transfer = server.requests.slice(before);
    }
    await context.close();
  }
  return {
    transferRequests: transfer,
    startup: {
      loads,
      firstFrameMs: round(median(first), 0),
      mainMenuMs: round(median(menu), 0),
      firstFrameRunsMs: first.map((v) => round(v, 0)),
      mainMenuRunsMs: menu.map((v) => round(v, 0)),
    },
  };
}

async function glRenderer(page) {
  return page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) return null;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  });
}

async function levelFps(browser, server, level, deviceScaleFactor, seconds) {
  const { context, page, game, errors } = await openPage(browser, server, { deviceScaleFactor, completed: 14 });
  try {
    await game.waitScene('MainMenu', 120000);
    await game.waitShown('Canvas/GeneralMenu/Play', true, 20000);
    await game.tap('Canvas/GeneralMenu/Play');
    const button = `Canvas/LevelChoice/Level${level}`;
    await game.waitShown(button, true, 20000);
    await waitFor(`${button} interactable`, () => game.get(button, 'interactable', 'Button'), { timeout: 10000 });
    await game.tap(button);
    await game.waitScene(level, 180000);
    await game.waitShown('Canvas/Controls/SwipeControls/MoveJoystick', true, 60000);
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    const counted = await page.evaluate((ms) => new Promise((resolve) => {
      let frames = 0;
      let t0 = null;
      const step = (t) => {
        if (t0 === null) t0 = t;
        else frames++;
        if (t - t0 < ms) requestAnimationFrame(step);
        else resolve({ frames, ms: t - t0 });
      };
      requestAnimationFrame(step);
    }), seconds * 1000);
    const stats = await game.must({ op: 'render_stats' });
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return c ? [c.width, c.height] : null;
    });
    const memory = await page.evaluate(() =>
      typeof Module !== 'undefined' && Module.HEAP8 ? Module.HEAP8.buffer.byteLength : null);
    const scene = await game.scene();
    if (scene !== level) throw new Error(`the scene changed to "${scene}" while frames were counted`);
    const caught = await game.shown('Canvas/GameOverPanel');
    const result = {
      level,
      deviceScaleFactor,
      fps: round((counted.frames * 1000) / counted.ms, 1),
      frames: counted.frames,
      seconds: round(counted.ms / 1000, 2),
      canvas,
      renderScale: typeof stats.renderScale === 'number' ? round(stats.renderScale, 3) : null,
      drawCalls: stats.drawCalls,
      triangles: stats.triangles,
      wasmMemoryBytes: memory,
    };
    if (caught) result.note = 'the enemy caught the player while frames were counted';
    if (errors.length) result.pageErrors = errors;
    log(`level ${level} at device scale ${deviceScaleFactor}: ${result.fps} fps over ${result.seconds} s, canvas ${canvas}, render scale ${result.renderScale}`);
    return { result, page, context, stats };
  } catch (e) {
    await context.close();
    throw e;
  }
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const routes = [];
  const server = await serveSite(opts.site);
  const browser = await launchChromium();
  const out = { site: opts.site, chromium: browser.version(), viewport: [844, 390] };
  try {
    const { transferRequests, startup } = await startupTimes(browser, server, opts.loads);
    out.transfer = await transferSizes(opts.site, transferRequests, routes);
    out.startup = startup;
    out.fps = [];
    out.level11 = 'reached by touch through the level choice, with "CompletedLevels" set to 14 by pref_set in the logo scene';
    let peak = 0;
    for (const level of opts.levels) {
      for (const scale of opts.scales) {
        try {
          const { result, context, page, stats } = await levelFps(browser, server, level, scale, opts.seconds);
          if (!out.gl) out.gl = { game: stats.graphics, renderer: await glRenderer(page) };
          out.fps.push(result);
          peak = Math.max(peak, result.wasmMemoryBytes ?? 0);
          await context.close();
        } catch (e) {
          log(`level ${level} at device scale ${scale} failed: ${e.message}`);
          out.fps.push({ level, deviceScaleFactor: scale, error: e.message.split('\n')[0] });
        }
      }
    }
    out.wasmMemoryPeakBytes = peak || null;
    if (out.fps.some((r) => 'renderScale' in r && r.renderScale === null))
      out.renderScaleNote = 'render_stats does not report the render scale';
  } finally {
    await browser.close();
    await server.close();
  }
  process.stdout.write(`${JSON.stringify(out)}\n`);
  process.exit(out.fps.some((r) => r.error) ? 1 : 0);
}

main().catch((e) => {
  console.error(`bench.js: ${e && e.stack ? e.stack : e}`);
  process.exit(1);
});
