#!/usr/bin/env node
'use strict';
// The browser test of the web build: serves the site on 127.0.0.1, opens it
// in headless Chromium shaped as a landscape phone, and plays it by touch.
//
//   node tests/web/run.js --site build/web/site [--out DIR] [--only TEXT] [--slow N] [--init-script FILE]
//
// One line per case, PASS or FAIL with the reason; a failed case leaves a
// screenshot in the output folder (by default beside the site:
// build/web/web-tests). Exit status 0 only when every case passed.
const fs = require('node:fs');
const path = require('node:path');
const { launchChromium } = require('./lib/browser');
const { serveSite } = require('./lib/server');
const { Session } = require('./lib/session');
const { cases } = require('./cases');

function usage(why) {
  if (why) console.error(`run.js: ${why}`);
  console.error('usage: node tests/web/run.js --site DIR [--out DIR] [--only TEXT] [--slow N] [--init-script FILE]\n' +
    '  --site DIR   the built site (build/web/site)\n' +
    '  --out DIR    where screenshots go (default: DIR/../web-tests)\n' +
    '  --only TEXT  run only the cases whose names hold TEXT (the ones they need still run)\n' +
    '  --slow N     multiply every time limit by N (a very slow machine)\n' +
    '  --init-script FILE  run FILE in every page before the page\'s own scripts (to break something\n' +
    '               on purpose and see the cases that must notice fail)');
  process.exit(2);
}

function parseArgs(argv) {
  const o = { site: null, out: null, only: null, slow: 1, initScript: null };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => (i + 1 < argv.length ? argv[++i] : usage(`${a} needs a value`));
    if (a === '--site') o.site = value();
    else if (a === '--out') o.out = value();
    else if (a === '--only') o.only = value();
    else if (a === '--slow') o.slow = Number(value());
    else if (a === '--init-script') o.initScript = path.resolve(value());
    else if (a === '--help' || a === '-h') usage();
    else usage(`unknown option ${a}`);
  }
  if (!o.site) usage('give --site: the built site folder');
  if (!(o.slow >= 1)) usage('--slow needs a number of 1 or more');
  o.site = path.resolve(o.site);
  if (!fs.existsSync(path.join(o.site, 'index.html')))
    usage(`${o.site} holds no index.html: build the web preset first (cmake --build --preset web)`);
  if (o.initScript && !fs.existsSync(o.initScript)) usage(`${o.initScript} does not exist`);
  o.out = path.resolve(o.out ?? path.join(o.site, '..', 'web-tests'));
  return o;
}

const CASE_LIMIT_MS = 150000; // a case that hangs past this (or its own `limit`) fails, and the run goes on

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const started = Date.now();
  fs.rmSync(opts.out, { recursive: true, force: true });
  fs.mkdirSync(opts.out, { recursive: true });
  const server = await serveSite(opts.site, {
    '/switch.txt': { body: 'on', type: 'text/plain', headers: { 'Access-Control-Allow-Origin': '*' } },
  });
  const browser = await launchChromium();
  const session = new Session({
    browser,
    server,
    out: opts.out,
    slow: opts.slow,
    initScript: opts.initScript ? fs.readFileSync(opts.initScript, 'utf8') : null,
    gameArguments: ['--ads-fill', 'nofill', '--seed', '1', '--switch-url', `${server.origin}/switch.txt`],
  });
  console.log(`web test: ${opts.site} at ${server.origin}, Chromium ${browser.version()}`);
  if (opts.initScript) console.log(`web test: every page runs ${opts.initScript} first`);
  const results = [];
  let list = cases();
  if (opts.only) {
    // The cases before the chosen ones still run when a chosen one needs their state, back to
    // the last one that starts a page of its own (`starts`); the screens and console checks need
    // every case before them, so they go unless chosen.
    const chosen = list.map((c) => c.name.includes(opts.only));
    if (!chosen.includes(true)) usage(`no case is named with "${opts.only}"`);
    const needed = chosen.slice();
    for (let i = list.length - 1, want = false, all = false; i >= 0; i--) {
      if (chosen[i]) {
        want = true;
        all = all || !!list[i].noPage;
      }
      if (want && !list[i].noPage) needed[i] = true;
      if (list[i].starts && !all) want = false;
    }
    list = list.filter((c, i) => needed[i]);
  }
  for (const c of list) {
    const t0 = Date.now();
    session.during = c.name;
    session.takeNotes();
    let ok = true;
    let detail;
    try {
      let timer;
      const limit = (c.limit ?? CASE_LIMIT_MS) * opts.slow;
      detail = await Promise.race([
        c.run(session, results),
        new Promise((_, no) => {
          timer = setTimeout(() => no(new Error(`the case took over ${limit / 1000} s`)), limit);
        }),
      ]).finally(() => clearTimeout(timer));
    } catch (e) {
      ok = false;
      detail = e && e.message ? e.message : String(e);
      if (!c.noPage && session.page) {
        const shot = await session.screenshot(`fail-${results.length + 1}-${c.name}`).catch(() => null);
        if (shot) detail += `\n      screenshot: ${shot}`;
      }
      await session.game?.fingersUp().catch(() => {});
    }
    const notes = session.takeNotes();
    const secs = ((Date.now() - t0) / 1000).toFixed(1);
    results.push({ name: c.name, ok, detail });
    console.log(`${ok ? 'PASS' : 'FAIL'}  ${c.name} (${secs} s): ${detail}${notes.map((n) => `\n      note: ${n}`).join('')}`);
  }
  session.during = '';
  await session.closeContext();
  await browser.close();
  await server.close();
  const passed = results.filter((r) => r.ok).length;
  const failed = results.length - passed;
  console.log(`web test: ${((Date.now() - started) / 1000).toFixed(0)} s; screenshots in ${opts.out}`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 && results.length > 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(`run.js: ${e && e.stack ? e.stack : e}`);
  process.exit(1);
});
