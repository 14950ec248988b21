'use strict';
// The browser cases, in the order they run: each one names what it proves and
// throws (with the reason) when the game in the page does otherwise. They
// share one page; each asks the session for the state it needs (the main
// menu, level 1), which is reached by touch when the page is elsewhere.
const fs = require('node:fs');
const { waitFor, yawDelta } = require('./lib/game');
const { decodePng, pixelStats } = require('./lib/png');
const { LEVEL_PATHS } = require('./lib/session');

function fail(why) {
  throw new Error(why);
}

const round = (v, d = 2) => Number(v.toFixed(d));

// ---- start-up and the menus ----

async function logoThenMenu(s) {
  await s.fresh();
  await s.load();
  const g = s.game;
  const first = (await s.scenesSeen())[0];
  if (first !== 'Logo') fail(`the first drawn scene is "${first}", not the logo ("Logo")`);
  const now = await g.scene();
  if (now === 'Logo') await s.shoot('Logo');
  else s.missed.set('Logo', `the page had gone on to "${now}" before it could be taken`);
  await g.waitScene('MainMenu', s.limit(30000));
  const seen = await s.scenesSeen();
  if (seen.join() !== 'Logo,MainMenu') fail(`scenes drawn: ${seen.join(' → ')}; expected Logo → MainMenu`);
  await g.waitShown('Canvas/GeneralMenu/Play', true, s.limit(10000));
  await s.shoot('MainMenu');
  const t = await s.page.evaluate(() => window.hollowhouse.sceneTimes);
  return `Logo drawn at ${Math.round(t.Logo)} ms, MainMenu at ${Math.round(t.MainMenu)} ms`;
}

async function menuToLevel(s) {
  await s.toMainMenu();
  const g = s.game;
  const before = (await s.scenesSeen()).length;
  await g.tap('Canvas/GeneralMenu/Play');
  await g.waitShown('Canvas/LevelChoice/Level1', true, s.limit(10000));
  if (await g.shown('Canvas/GeneralMenu')) fail('the level choice shows, but the general menu is still shown under it');
  await s.shoot('LevelChoice');
  await g.tap('Canvas/LevelChoice/Level1');
  await waitFor('the Loading scene after the Level 1 button', async () =>
    (await s.scenesSeen()).length > before, { timeout: s.limit(20000) });
  const now = await g.scene();
  if (now === 'Loading') await s.shoot('Loading');
  else s.missed.set('Loading', `the page had gone on to "${now}" before it could be taken`);
  await g.waitScene('1', s.limit(90000));
  const after = (await s.scenesSeen()).slice(before);
  if (after.join() !== 'Loading,1') fail(`scenes drawn after the Level 1 button: ${after.join(' → ')}; expected Loading → 1`);
  await s.settleLevel();
  await s.shoot('1');
  const t = await s.page.evaluate(() => window.hollowhouse.sceneTimes);
  return `level 1 drawn ${((t['1'] - t.Loading) / 1000).toFixed(1)} s after the loading screen`;
}

async function switchPageAsked(s) {
  const asked = s.server.requests.filter((r) => r.path === '/switch.txt');
  if (asked.some((r) => r.status === 200)) return `GET /switch.txt answered ${asked.length} time(s)`;
  const given = await s.page.evaluate(() => ({
    args: typeof Module !== 'undefined' && Array.isArray(Module.arguments) ? Module.arguments : null,
    wanted: window.hollowhouseArguments,
  }));
  const passed = given.args && given.wanted.every((a) => given.args.includes(a));
  if (!passed)
    fail(`the page did not hand window.hollowhouseArguments to the game (Module.arguments is ${JSON.stringify(given.args)}), ` +
      'so the switch page given by --switch-url was never asked');
  fail(`Module.arguments holds ${JSON.stringify(given.args)}, but the game never asked ${s.server.origin}/switch.txt ` +
    '(its web request did not reach the network)');
}

// ---- touch in the level ----

// What each gesture does: a finger on the movement joystick pushed up (walk
// +1) or down (-1), a swipe across the look area (+1 to the right, -1 to the
// left), or both at once. The last walks him back towards where the first
// began, so the cases keep to the middle of the room he wakes in.
const GESTURES = [
  { name: 'a finger held up on the joystick walks him forward', walk: +1, swipe: 0 },
  { name: 'a swipe to the right on the look area turns him right', walk: 0, swipe: +1 },
  { name: 'a swipe to the left on the look area turns him left', walk: 0, swipe: -1 },
  { name: 'two fingers at once: the joystick held down walks him back while a swipe to the left turns him', walk: -1, swipe: -1 },
];

const WALK_METRES = 0.4; // the joystick finger stays down until he has gone this far...
const HOLD_FRAMES = 2; // ...and for at least this many frames
const MIN_WALK = 0.25;
const MIN_TURN = 10; // degrees
const STILL = 0.15; // metres: a swipe alone must not move him more than this
const SWIPE_STEPS = 3; // touch moves, one a frame
const SWIPE_STEP = 48; // CSS pixels each

async function gesture(s, row) {
  const steps = row.steps ?? SWIPE_STEPS, step = row.step ?? SWIPE_STEP;
  await s.toLevel1();
  const g = s.game;
  const player = await g.playerPath();
  const start = await g.pose(player);
  const JOY = 1, LOOK = 2;
  let joyAt = null, joyCentre = null, lookAt = null;
  if (row.walk) {
    const joy = await g.box(LEVEL_PATHS.joystick);
    joyCentre = [joy.cx, joy.cy];
    joyAt = [joy.cx, joy.cy - row.walk * joy.h * 0.4]; // most of the way up (or down)
    await g.fingerDown(JOY, ...joyCentre);
  }
  if (row.swipe) {
    const look = await g.box(LEVEL_PATHS.look);
    lookAt = [look.x + look.w * 0.45, look.y + look.h * 0.45];
    await g.fingerDown(LOOK, ...lookAt);
  }
  const frameCount = () => s.page.evaluate(() => window.__hhFrames);
  const trail = [start]; // his pose after each touch move
  try {
    // Each finger went down in a touchStart of its own; every touchMove carries all the fingers down.
    // With both, the first move only swipes (the joystick finger rests at its centre), the
    // others push the joystick too: he walks as little as can be, with the room's walls near.
    await g.frames(1);
    let held = null;
    for (let i = 0; i < (row.swipe ? steps : 1); i++) {
      const moves = {};
      if (joyAt) moves[JOY] = lookAt && i === 0 ? joyCentre : joyAt;
      if (lookAt) {
        lookAt[0] += row.swipe * step;
        moves[LOOK] = lookAt;
      }
      await g.fingersMove(moves);
      if (held === null && moves[JOY] === joyAt) held = await frameCount();
      trail.push(await g.poseAfterFrame(player));
    }
    if (row.walk) {
      await waitFor(`the player walked ${WALK_METRES} m with the joystick held`, async () => {
        const p = await g.poseAfterFrame(player);
        trail.push(p);
        return Math.hypot(p.x - start.x, p.z - start.z) >= WALK_METRES && (await frameCount()) - held >= HOLD_FRAMES;
      }, { timeout: s.limit(10000), every: 0 }).catch(() => {});
    }
  } finally {
    await g.fingersUp();
  }
  await g.frames(2);
  const end = await g.pose(player);
  const dx = end.x - start.x, dz = end.z - start.z;
  const dist = Math.hypot(dx, dz);
  const turn = yawDelta(start.yaw, end.yaw);
  const what = `moved ${round(dist)} m, turned ${round(turn, 1)}°`;
  if (row.walk) {
    const way = row.walk > 0 ? 'forward' : 'back';
    if (dist < MIN_WALK) fail(`the joystick was held ${row.walk > 0 ? 'up' : 'down'} but he ${what} (at least ${MIN_WALK} m wanted)`);
    // Along where he faced (or turned his back): judged on his first step, before any wall
    // could turn him aside, with the turn of that step as slack besides 25°.
    const i = trail.findIndex((p, k) => k > 0 && Math.hypot(p.x - trail[k - 1].x, p.z - trail[k - 1].z) > 0.05);
    const [a, b] = i > 0 ? [trail[i - 1], trail[i]] : [start, end];
    const went = (Math.atan2(b.x - a.x, b.z - a.z) * 180) / Math.PI;
    const stepTurn = yawDelta(a.yaw, b.yaw);
    const off = yawDelta(a.yaw + (row.walk > 0 ? 0 : 180), went);
    if (off < Math.min(0, stepTurn) - 25 || off > Math.max(0, stepTurn) + 25)
      fail(`walking ${way} his first step went towards yaw ${round(went, 1)}°, ${round(off, 1)}° off ${way} ` +
        `(he faced yaw ${round(a.yaw, 1)}° to ${round(b.yaw, 1)}°); in all he ${what}`);
  } else if (dist > STILL) {
    fail(`a swipe alone moved him ${round(dist)} m`);
  }
  if (row.swipe) {
    if (Math.abs(turn) < MIN_TURN || Math.sign(turn) !== row.swipe)
      fail(`a swipe to the ${row.swipe > 0 ? 'right' : 'left'}: he ${what}; wanted ${row.swipe > 0 ? '+' : '-'}${MIN_TURN}° or more (yaw grows turning right)`);
  } else if (Math.abs(turn) > 2) {
    fail(`the joystick alone turned him ${round(turn, 1)}°`);
  }
  if (row.walk && row.swipe) {
    // Both fingers counted at the same time: some frame both moved and turned him.
    const both = trail.slice(1).some((p, i) =>
      Math.hypot(p.x - trail[i].x, p.z - trail[i].z) > 0.01 && Math.abs(yawDelta(trail[i].yaw, p.yaw)) > 0.5);
    if (!both) {
      const steps = trail.slice(1).map((p, i) =>
        `${round(Math.hypot(p.x - trail[i].x, p.z - trail[i].z))} m/${round(yawDelta(trail[i].yaw, p.yaw), 1)}°`);
      fail(`he walked and turned, but never in the same frame (per touch move: ${steps.join(', ')})`);
    }
  }
  if (row.swipe && !row.walk) {
    // How far a pixel of swipe turns him at the stored sensitivity, for the options case.
    s.turnRate = { sensitivity: (await g.pref('Sensitivity')).float, degreesPerPixel: Math.abs(turn) / (steps * step) };
  }
  return what;
}

/** Runs `body` in level 1; when the enemy caught the player meanwhile, restarts the level by touch and runs it once more. */
async function inLevel(s, body) {
  try {
    const r = await body();
    if (!(await s.caught())) return r;
  } catch (e) {
    if (!(await s.caught().catch(() => false))) throw e;
  }
  s.note('the enemy caught him during the first try: the level was restarted by touch and the case run again');
  await s.restartLevel();
  return body();
}

// ---- pause windows and options ----

const WINDOWS = [
  { name: 'Tasks', button: 'Canvas/TasksButton', window: 'Canvas/TasksWindow', close: 'Canvas/TasksWindow/CloseButton' },
  { name: 'Help', button: 'Canvas/HelpButton', window: 'Canvas/HelpWindow', close: 'Canvas/HelpWindow/CloseButton' },
  { name: 'Options', button: 'Canvas/OptionsButton', window: 'Canvas/OptionsWindow', close: 'Canvas/OptionsWindow/CloseButton' },
];

async function timeScale(g) {
  return (await g.must({ op: 'time_scale' })).value;
}

async function pauseWindow(s, w) {
  await s.toLevel1({ controls: false });
  const g = s.game;
  if (await g.shown(w.window)) fail(`${w.window} is shown before its button was tapped`);
  await g.tap(w.button);
  await g.waitShown(w.window, true, s.limit(10000));
  const paused = await timeScale(g);
  if (paused !== 0) fail(`with ${w.window} open the game's time scale is ${paused}, not 0`);
  if (w.name === 'Options') await s.shoot('OptionsWindow');
  await g.tap(w.close);
  await g.waitShown(w.window, false, s.limit(10000));
  if (w.name === 'Options') s.controlsSettled = false; // closing it runs the control switch again
  await s.dismissTestAd();
  const resumed = await timeScale(g);
  if (resumed !== 1) fail(`after ${w.close} the game's time scale is ${resumed}, not 1`);
  return 'opened, game time stopped, closed, game time running';
}

const SLIDER = 'Canvas/OptionsWindow/SensitivitySlider';

async function sensitivityDrag(s) {
  await s.toLevel1({ controls: false });
  const g = s.game;
  await g.tap('Canvas/OptionsButton');
  await g.waitShown('Canvas/OptionsWindow', true, s.limit(10000));
  const [min, max, v0] = await Promise.all(['minValue', 'maxValue', 'value'].map((f) => g.get(SLIDER, f, 'Slider')));
  const p0 = (await g.pref('Sensitivity')).float;
  const bar = await g.box(SLIDER);
  const handle = await g.box(`${SLIDER}/Handle`);
  const target = v0 < (min + max) / 2 ? min + 0.75 * (max - min) : min + 0.25 * (max - min);
  const tx = bar.x + ((target - min) / (max - min)) * bar.w;
  const FINGER = 3;
  const at = [handle.cx, handle.cy];
  try {
    await g.fingerDown(FINGER, ...at);
    await g.frames(1);
    // A few moves along the bar; each is delivered with a frame of the game's (its touch
    // listeners are not passive), so the slider follows the finger frame by frame.
    const steps = 5;
    const from = at[0];
    for (let i = 1; i <= steps; i++) {
      at[0] = from + ((tx - from) * i) / steps;
      await g.fingersMove({ [FINGER]: at });
    }
    await g.frames(1);
  } finally {
    await g.fingersUp();
  }
  const stored = await waitFor('"Sensitivity" changed after the drag', async () => {
    const p = await g.pref('Sensitivity');
    return p.float !== p0 ? p : null;
  }, { timeout: s.limit(5000) }).catch(async (e) => {
    fail(`${e.message}; the slider reads ${round(await g.get(SLIDER, 'value', 'Slider'), 3)} (it was ${round(v0, 3)})`);
  });
  const v1 = await g.get(SLIDER, 'value', 'Slider');
  const slack = 0.08 * (max - min);
  if (Math.abs(v1 - target) > slack)
    fail(`the handle was dragged to where ${round(target, 2)} lies, but the slider reads ${round(v1, 3)} (from ${round(v0, 3)})`);
  if (stored.type !== 'float' || Math.abs(stored.float - v1) > 1e-3)
    fail(`the slider reads ${round(v1, 3)} but "Sensitivity" holds ${JSON.stringify(stored)}`);
  await g.tap('Canvas/OptionsWindow/CloseButton');
  await g.waitShown('Canvas/OptionsWindow', false, s.limit(10000));
  s.controlsSettled = false;
  await s.dismissTestAd();
  const kept = (await g.pref('Sensitivity')).float;
  if (Math.abs(kept - v1) > 1e-3) fail(`closing the options window changed "Sensitivity" from ${round(v1, 3)} to ${round(kept, 3)}`);
  s.sensitivity = v1;
  return `dragged ${round(v0, 2)} → ${round(v1, 2)} (aimed at ${round(target, 2)}); "Sensitivity" = ${round(stored.float, 3)}`;
}

// After the drag a swipe turns him at the new sensitivity: the turn per pixel of swipe goes
// with "Sensitivity" (a short swipe, as the new value may be several times the old).
async function sensitivityTurns(s) {
  if (!s.turnRate) fail('no swipe was measured before the drag (the look-area cases failed)');
  if (s.sensitivity === undefined) fail('the slider case did not change the sensitivity');
  const before = s.turnRate;
  const steps = 2, step = 12;
  const what = await gesture(s, { walk: 0, swipe: +1, steps, step });
  const rate = s.turnRate.degreesPerPixel;
  const want = before.degreesPerPixel * (s.sensitivity / before.sensitivity);
  if (Math.abs(rate / want - 1) > 0.2)
    fail(`at sensitivity ${round(s.sensitivity, 2)} a ${steps * step} px swipe ${what}: ${round(rate, 3)}°/px, ` +
      `where ${round(before.degreesPerPixel, 3)}°/px at ${round(before.sensitivity, 2)} makes ${round(want, 3)}°/px expected (±20%)`);
  return `${round(rate, 3)}°/px at sensitivity ${round(s.sensitivity, 2)}, ${round(before.degreesPerPixel, 3)}°/px at ${round(before.sensitivity, 2)}`;
}

// ---- kept across a reload, and offline ----

/** The preference file's lines as the page's IndexedDB copy holds them, or null. */
async function storedPrefs(page) {
  return page.evaluate(async () => {
    const names = indexedDB.databases ? (await indexedDB.databases()).map((d) => d.name) : ['/prefs'];
    if (!names.includes('/prefs')) return null;
    const db = await new Promise((ok, no) => {
      const r = indexedDB.open('/prefs');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => no(r.error);
    });
    try {
      if (!db.objectStoreNames.contains('FILE_DATA')) return null;
      const entry = await new Promise((ok, no) => {
        const r = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/prefs/prefs.txt');
        r.onsuccess = () => ok(r.result);
        r.onerror = () => no(r.error);
      });
      return entry && entry.contents ? new TextDecoder().decode(entry.contents) : null;
    } finally {
      db.close();
    }
  });
}

function prefLine(text, key) {
  const m = (text || '').match(new RegExp(`^([ifs]) ${key} (.*)$`, 'm'));
  return m ? { type: m[1], value: m[2] } : null;
}

const COMPLETED = 3; // levels 2 to 4 open, 5 stays shut

async function keptOverReload(s) {
  if (!s.page || !(await s.game.scene().catch(() => ''))) await s.toMainMenu();
  const g = s.game;
  let sensitivity = s.sensitivity;
  if (sensitivity === undefined) {
    sensitivity = 17.25;
    await g.must({ op: 'pref_set', key: 'Sensitivity', float: sensitivity });
    s.note('the slider case did not set "Sensitivity": pref_set gave it 17.25');
  }
  // Progress comes from winning a level; reaching that by touch is the bot's work, not this test's.
  await g.must({ op: 'pref_set', key: 'CompletedLevels', int: COMPLETED });
  await waitFor('the preferences copied to IndexedDB', async () => {
    const text = await storedPrefs(s.page);
    const c = prefLine(text, 'CompletedLevels');
    const f = prefLine(text, 'Sensitivity');
    return c && Number(c.value) === COMPLETED && f && Math.abs(parseFloat(f.value) - sensitivity) < 1e-3;
  }, { timeout: s.limit(10000), every: 200 }).catch(async (e) => {
    fail(`${e.message}; the stored copy holds ${JSON.stringify(await storedPrefs(s.page).catch(() => null))}`);
  });
  await s.load({ reload: true });
  const read = await waitFor('the preferences read back after the reload', async () => {
    const [c, f] = await Promise.all([g.pref('CompletedLevels'), g.pref('Sensitivity')]);
    return c.int === COMPLETED && Math.abs(f.float - sensitivity) < 1e-3 ? { c, f } : null;
  }, { timeout: s.limit(15000), every: 200 }).catch(async () => {
    const [c, f] = await Promise.all([g.pref('CompletedLevels'), g.pref('Sensitivity')]);
    fail(`after the reload "CompletedLevels" reads ${JSON.stringify(c)} and "Sensitivity" ${JSON.stringify(f)}, ` +
      `not ${COMPLETED} and ${round(sensitivity, 3)}${(await s.page.evaluate(() => window.hollowhouse.storageRefused())) ? ' (the page says its storage was refused)' : ''}`);
  });
  // The game itself reads them: the level choice opens the levels after the completed ones.
  await s.toMainMenu();
  await g.tap('Canvas/GeneralMenu/Play');
  await g.waitShown('Canvas/LevelChoice/Level1', true, s.limit(10000));
  const open = [];
  for (let n = 1; n <= COMPLETED + 2; n++)
    open.push(await g.get(`Canvas/LevelChoice/Level${n}`, 'interactable', 'Button'));
  const want = open.map((_, i) => i <= COMPLETED);
  if (open.join() !== want.join())
    fail(`with ${COMPLETED} levels completed the level buttons 1-${COMPLETED + 2} are interactable ${JSON.stringify(open)}, expected ${JSON.stringify(want)}`);
  await g.tap('Canvas/LevelChoice/Back');
  return `CompletedLevels ${read.c.int}, Sensitivity ${round(read.f.float, 3)} after the reload; levels 1-${COMPLETED + 1} open`;
}

async function offlineStart(s) {
  if (!s.page) await s.load();
  const page = s.page;
  const worker = await waitFor('a service worker registered by the page', () => page.evaluate(async () => {
    if (!('serviceWorker' in navigator)) return 'none';
    const regs = await navigator.serviceWorker.getRegistrations();
    return regs.length ? 'registered' : null;
  }), { timeout: s.limit(5000), every: 250 }).catch(() => null);
  let why = null;
  if (worker !== 'registered') {
    const sw = s.server.requests.filter((r) => r.path === '/sw.js').map((r) => r.status);
    why = `the page registered no service worker (GET /sw.js: ${sw.length ? sw.join(', ') : 'never asked'})`;
  } else {
    await page.evaluate((ms) => Promise.race([
      navigator.serviceWorker.ready,
      new Promise((_, no) => setTimeout(() => no(new Error('the service worker did not become active')), ms)),
    ]), s.limit(20000));
  }
  s.server.setCut(true);
  await s.context.setOffline(true);
  s.networkCut = true;
  try {
    await s.load({ reload: true });
    await s.game.waitScene('MainMenu', s.limit(60000));
  } catch (e) {
    fail(`${why ? why + '; ' : ''}with the network cut the reload did not reach the main menu: ${e.message.split('\n')[0]}`);
  } finally {
    s.networkCut = false;
    await s.context.setOffline(false);
    s.server.setCut(false);
  }
  if (why) fail(`${why}, yet the page started offline (from the browser's cache?)`);
  return 'reloaded with the network cut and reached the main menu';
}

// ---- what the screenshots show and what the console said ----

const SCENE_SHOTS = ['Logo', 'MainMenu', 'LevelChoice', 'Loading', '1', 'OptionsWindow'];
const MIN_VARIANCE = 100; // brightness variance; one flat colour gives 0
const MIN_COLOURS = 16;

async function drawnScreenshot(s, what) {
  const file = s.screenshots.get(what);
  if (!file || !fs.existsSync(file))
    fail(`no screenshot of ${what} was taken: ${s.missed.get(what) ?? 'its case did not get there'}`);
  const st = pixelStats(decodePng(fs.readFileSync(file)));
  const said = `brightness variance ${round(st.variance, 1)}, mean ${round(st.mean, 1)}, ${st.colours >= 4096 ? '4096+' : st.colours} colours`;
  if (st.variance < MIN_VARIANCE || st.colours < MIN_COLOURS) fail(`${file} looks blank: ${said}`);
  return said;
}

function consoleClean(s, results) {
  const offline = results.find((r) => r.name.startsWith('offline'));
  const skip = offline && !offline.ok ? offline.name : null;
  // With the network cut the switch page cannot answer: that failed request is the one expected.
  const switchUrl = s.gameArguments[s.gameArguments.indexOf('--switch-url') + 1];
  const expected = (e) => e.cut && e.where === switchUrl;
  const counted = s.console.filter((e) => e.during !== skip && !/net::ERR_ABORTED/.test(e.text) && !expected(e));
  const left = s.console.filter((e) => e.during === skip).length;
  const errors = counted.filter((e) => !e.quiet);
  const requests = counted.filter((e) => e.quiet);
  const tail = left ? ` (${left} during the failed offline case not counted)` : '';
  if (s.gameErr.size) s.note(`the game's standard error said: ${[...s.gameErr].slice(0, 10).join(' | ')}`);
  if (errors.length || requests.length) {
    const seen = new Map(); // line -> times
    for (const e of [...errors, ...requests]) {
      const line = `${e.kind}: ${e.text}${e.where && !e.text.includes(e.where) ? ` at ${e.where}` : ''} [${e.during || 'between cases'}]`;
      seen.set(line, (seen.get(line) ?? 0) + 1);
    }
    const lines = [...seen].map(([line, n]) => (n > 1 ? `${line} (${n} times)` : line));
    fail(`${errors.length + requests.length} error(s) in the browser${tail}:\n      ${lines.join('\n      ')}`);
  }
  return `no console error, page error or failed request${tail}`;
}

/** The cases, in order: { name, run(session, results) }. */
function cases() {
  return [
    { name: 'start: the logo, then the main menu', run: logoThenMenu },
    { name: 'menu: Play, the level choice, Level 1, the loading screen, level 1 (taps)', run: menuToLevel },
    { name: 'start-up: the game asks the switch page given in hollowhouseArguments', run: switchPageAsked },
    ...GESTURES.map((row) => ({ name: `touch: ${row.name}`, run: (s) => inLevel(s, () => gesture(s, row)) })),
    ...WINDOWS.map((w) => ({ name: `pause: the ${w.name} window opens and closes`, run: (s) => inLevel(s, () => pauseWindow(s, w)) })),
    { name: 'options: a drag on the Sensitivity slider sets "Sensitivity"', run: (s) => inLevel(s, () => sensitivityDrag(s)) },
    { name: 'options: a swipe after the drag turns him as the new "Sensitivity" says', run: (s) => inLevel(s, () => sensitivityTurns(s)) },
    { name: 'storage: "Sensitivity" and "CompletedLevels" survive a reload', run: keptOverReload },
    { name: 'offline: with the network cut after the first load the page still starts', run: offlineStart },
    ...SCENE_SHOTS.map((what) => ({ name: `screens: the screenshot of ${what} is a drawn scene`, run: (s) => drawnScreenshot(s, what), noPage: true })),
    { name: 'console: no error over the whole run', run: consoleClean, noPage: true },
  ];
}

module.exports = { cases };
