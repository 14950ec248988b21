'use strict';
// The browser cases, in the order they run: each one names what it proves and
// throws (with the reason) when the game in the page does otherwise. They
// share one page; each asks the session for the state it needs (the main
// menu, level 1), which is reached by touch when the page is elsewhere.
const fs = require('node:fs');
const { waitFor, yawDelta } = require('./lib/game');
const { decodePng, pixelStats } = require('./lib/png');
const { LEVEL_PATHS } = require('./lib/session');
const { CdpFingers } = require('./lib/fingers');
const { setHideable } = require('./lib/browser');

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

// ---- the page hidden, the phone turned ----

const STILL_MS = 1500; // game time is watched this long for standing still

async function gameTime(g) {
  return (await g.must({ op: 'step', frames: 0 })).time;
}

/** Reads game time every 100 ms for `ms`: the first and last readings and the animation frames meanwhile. */
async function watchTime(s, ms) {
  const g = s.game;
  const frames0 = await s.page.evaluate(() => window.__hhFrames);
  const first = await gameTime(g);
  let last = first;
  const end = Date.now() + ms;
  while (Date.now() < end) {
    await new Promise((r) => setTimeout(r, 100));
    last = await gameTime(g);
  }
  return { first, last, frames: (await s.page.evaluate(() => window.__hhFrames)) - frames0 };
}

async function waitTimeRuns(s, from, what) {
  return waitFor(`game time running again ${what} (it stood at ${round(from, 3)} s)`, async () => {
    const t = await gameTime(s.game);
    return t > from ? t : null;
  }, { timeout: s.limit(10000) });
}

async function visibility(page) {
  return page.evaluate(() => document.visibilityState);
}

/** Another tab brought to the front, as the home button or a tab switch would: the game's page is hidden. */
async function hidePage(s) {
  const page = s.page;
  await setHideable(page, true);
  const other = await s.context.newPage();
  await other.bringToFront();
  await waitFor('the game\'s page hidden behind another tab', async () => (await visibility(page)) === 'hidden',
    { timeout: s.limit(5000) }).catch(async (e) => {
    const now = await visibility(page);
    await other.close().catch(() => {});
    await setHideable(page, false).catch(() => {});
    fail(`${e.message}: its document.visibilityState is "${now}"`);
  });
  return {
    show: async () => {
      await page.bringToFront();
      await waitFor('the game\'s page shown again', async () => (await visibility(page)) === 'visible', { timeout: s.limit(5000) });
      await other.close();
      await setHideable(page, false);
    },
  };
}

/**
 * From now on the page keeps, for each copy of the preferences to IndexedDB the game starts, when
 * it started, whether the page was hidden then, whether the game started it in answer to the page
 * going hidden (within that visibilitychange event), and the file it copied.
 */
async function recordSaves(page) {
  await page.evaluate(() => {
    if (window.__hhSaves) return;
    window.__hhSaves = [];
    let hiding = false;
    window.addEventListener('visibilitychange', () => {
      hiding = document.hidden;
      setTimeout(() => { hiding = false; }, 0); // after every listener of the event
    }, true);
    const fs = Module.FS;
    const syncfs = fs.syncfs;
    fs.syncfs = function (populate) {
      if (!populate) {
        let text = null;
        try {
          text = new TextDecoder().decode(fs.readFile('/prefs/prefs.txt'));
        } catch (e) {
          text = `(unreadable: ${e})`;
        }
        window.__hhSaves.push({ at: performance.now(), hidden: document.hidden, onHide: hiding, text });
      }
      return syncfs.apply(this, arguments);
    };
  });
}

/** A finger down on the slider's handle, then moved to where `target` lies and lifted, as fast as a flick. */
async function flickSlider(g, path, target) {
  const [min, max] = await Promise.all(['minValue', 'maxValue'].map((f) => g.get(path, f, 'Slider')));
  const bar = await g.box(path);
  const handle = await g.box(`${path}/Handle`);
  const tx = bar.x + ((target - min) / (max - min)) * bar.w;
  const FINGER = 5;
  try {
    await g.fingerDown(FINGER, handle.cx, handle.cy);
    await g.fingersMove({ [FINGER]: [(handle.cx + tx) / 2, handle.cy] });
    await g.fingersMove({ [FINGER]: [tx, handle.cy] });
  } finally {
    await g.fingersUp();
  }
}

async function hiddenPage(s) {
  await s.toLevel1({ controls: false });
  const g = s.game, page = s.page;
  await recordSaves(page);
  const scale = await timeScale(g);
  if (scale !== 1) fail(`level 1's time scale is ${scale} before the page is hidden`);
  const t0 = await gameTime(g);
  const running = await waitTimeRuns(s, t0, 'before hiding');
  // Hidden with game time running: it stands still until the page is shown again.
  let hidden = await hidePage(s);
  let still;
  try {
    still = await watchTime(s, STILL_MS);
  } finally {
    await hidden.show();
  }
  if (still.last !== still.first || still.first < running)
    fail(`with the page hidden game time went from ${round(still.first, 3)} s to ${round(still.last, 3)} s ` +
      `over ${STILL_MS / 1000} s (${still.frames} animation frames meanwhile)`);
  const after = await waitTimeRuns(s, still.last, 'once the page was shown');
  // A preference changed just before hiding reaches IndexedDB while the page is hidden, with no
  // frame run meanwhile: the game saves and copies it when it goes, not after its usual delay.
  await g.tap('Canvas/OptionsButton');
  await g.waitShown('Canvas/OptionsWindow', true, s.limit(10000));
  let tries = 0, saved = null, value;
  try {
    while (!saved && tries < 3) {
      tries++;
      const [min, max, v0] = await Promise.all(['minValue', 'maxValue', 'value'].map((f) => g.get(SLIDER, f, 'Slider')));
      const target = v0 < (min + max) / 2 ? min + 0.7 * (max - min) : min + 0.3 * (max - min);
      await flickSlider(g, SLIDER, target);
      await g.frames(2); // the game has taken the lift (hiding calls off the touches not yet taken)
      hidden = await hidePage(s);
      try {
        value = (await g.pref('Sensitivity')).float;
        if (Math.abs(value - v0) < 1e-3) fail(`a drag on the Sensitivity slider from ${round(v0, 3)} towards ${round(target, 2)} left "Sensitivity" at ${round(value, 3)}`);
        const holds = (text) => {
          const line = prefLine(text, 'Sensitivity');
          return !!line && Math.abs(parseFloat(line.value) - value) < 1e-4;
        };
        const copies = await page.evaluate(() => window.__hhSaves);
        const first = copies.find((c) => holds(c.text));
        if (first && !first.hidden) {
          s.note(`try ${tries}: the game's own delay saved "Sensitivity" ${round(value, 3)} before the page was hidden; dragged again`);
          continue;
        }
        if (first && !first.onHide)
          fail(`"Sensitivity" ${round(value, 3)} was copied while the page was hidden, but not when it went hidden: by the usual delay, with frames run while hidden`);
        saved = await waitFor(`"Sensitivity" ${round(value, 3)} in IndexedDB while the page is hidden`, async () =>
          holds(await storedPrefs(page)), { timeout: s.limit(5000), every: 100 }).catch(async (e) => {
          const made = (await page.evaluate(() => window.__hhSaves)).filter((c) => holds(c.text));
          fail(`${e.message}; ${made.length ? 'the game started copying it while hidden, but the copy never landed' : 'the game never started a copy of it'} ` +
            `(IndexedDB holds "${(prefLine(await storedPrefs(page), 'Sensitivity') ?? {}).value}")`);
        });
      } finally {
        await hidden.show();
      }
    }
  } finally {
    await g.tap('Canvas/OptionsWindow/CloseButton').catch(() => {});
    s.controlsSettled = false;
  }
  await g.waitShown('Canvas/OptionsWindow', false, s.limit(10000));
  await s.dismissTestAd();
  s.sensitivity = value; // what the reload case is to find
  if (!saved) fail(`each of ${tries} drags was saved by the game's own delay before the page could be hidden, so the save on hiding was never seen`);
  return `hidden ${STILL_MS / 1000} s at ${round(still.first, 2)} s of game time (${still.frames} animation frames meanwhile), ` +
    `running again (${round(after, 2)} s) once shown; "Sensitivity" ${round(value, 3)} in IndexedDB while hidden` +
    (tries > 1 ? ` (try ${tries})` : '');
}

async function turnScreen(page) {
  return page.evaluate(() => {
    const el = document.getElementById('turn');
    const r = el.getBoundingClientRect();
    const cs = getComputedStyle(el);
    const text = el.textContent.trim();
    const shown = !el.hidden && cs.display !== 'none' && cs.visibility !== 'hidden' && Number(cs.opacity) > 0 &&
      r.width >= innerWidth - 1 && r.height >= innerHeight - 1;
    const label = el.querySelector('p');
    return { shown, text, labelShown: !!label && getComputedStyle(label).visibility !== 'hidden' && label.getBoundingClientRect().width > 0 };
  });
}

async function canvasSize(s) {
  const [screen, canvas] = await Promise.all([
    s.game.must({ op: 'screen' }),
    s.page.evaluate(() => ({ width: document.getElementById('canvas').width, height: document.getElementById('canvas').height, dpr: devicePixelRatio })),
  ]);
  return { width: screen.width, height: screen.height, canvas, dpr: canvas.dpr };
}

// The game draws at the page's size times the device pixel ratio, the ratio at most 2 (its
// --pixel-ratio default): 844 x 390 CSS pixels at a ratio of 3 are 1688 x 780 pixels.
const MAX_PIXEL_RATIO = 2;

async function waitCanvas(s, w, h, what) {
  const ratio = Math.min(MAX_PIXEL_RATIO, await s.page.evaluate(() => devicePixelRatio));
  const want = { width: Math.round(w * ratio), height: Math.round(h * ratio) };
  let now;
  await waitFor(`the game's screen ${want.width} x ${want.height} ${what}`, async () => {
    now = await canvasSize(s);
    return now.width === want.width && now.height === want.height && now.canvas.width === want.width && now.canvas.height === want.height;
  }, { timeout: s.limit(5000) }).catch((e) => {
    fail(`${e.message}: the screen op says ${now.width} x ${now.height}, the canvas is ${now.canvas.width} x ${now.canvas.height} (device pixel ratio ${now.dpr})`);
  });
  return want;
}

async function portrait(s) {
  await s.toLevel1({ controls: false });
  const g = s.game, page = s.page;
  const land = page.viewportSize();
  const landscape = await waitCanvas(s, land.width, land.height, 'in landscape');
  const t0 = await waitTimeRuns(s, await gameTime(g), 'before turning');
  if ((await turnScreen(page)).shown) fail('the turn-your-phone screen shows in landscape');
  await page.setViewportSize({ width: land.height, height: land.width });
  let still, upright;
  try {
    const turn = await waitFor('the turn-your-phone screen shown in portrait', async () => {
      const t = await turnScreen(page);
      return t.shown && t.labelShown && t.text ? t : null;
    }, { timeout: s.limit(5000) }).catch(async (e) => {
      const q = await page.evaluate(() => ({ portrait: matchMedia('(orientation: portrait)').matches, coarse: matchMedia('(pointer: coarse)').matches }));
      fail(`${e.message}: ${JSON.stringify(await turnScreen(page))}, (orientation: portrait) ${q.portrait}, (pointer: coarse) ${q.coarse}`);
    });
    upright = await waitCanvas(s, land.height, land.width, 'in portrait');
    still = await watchTime(s, STILL_MS);
    if (still.last !== still.first || still.first < t0)
      fail(`with the turn-your-phone screen over it game time went from ${round(still.first, 3)} s to ${round(still.last, 3)} s over ${STILL_MS / 1000} s`);
    s.turnText = turn.text;
  } finally {
    await page.setViewportSize(land);
  }
  await waitFor('the turn-your-phone screen gone in landscape', async () => !(await turnScreen(page)).shown, { timeout: s.limit(5000) });
  await waitCanvas(s, land.width, land.height, 'back in landscape');
  const after = await waitTimeRuns(s, still.last, 'back in landscape');
  s.controlsSettled = false;
  return `"${s.turnText}" shown in portrait, game time stood at ${round(still.first, 2)} s and ran again (${round(after, 2)} s) in landscape; ` +
    `screen ${landscape.width} x ${landscape.height} → ${upright.width} x ${upright.height} → ${landscape.width} x ${landscape.height}`;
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

// ---- a reload in the middle of a save ----

const RELOADS = 8;
const RELOAD_DELAY_MS = 300;

/**
 * Keeps in the page's session storage (which outlives a reload) each copy of the preferences to
 * IndexedDB the game starts and whether it ended, and when the page went away.
 */
async function recordCopies(page) {
  await page.evaluate(() => {
    if (window.__hhCopies) return;
    window.__hhCopies = true;
    const note = (what) => {
      const list = JSON.parse(sessionStorage.getItem('hh-copies') || '[]');
      list.push(what);
      sessionStorage.setItem('hh-copies', JSON.stringify(list));
      return list.length - 1;
    };
    const fs = Module.FS;
    const syncfs = fs.syncfs;
    fs.syncfs = function (populate, callback) {
      if (populate) return syncfs.apply(this, arguments);
      const k = note({ copy: 'started', hidden: document.hidden });
      if (window.__hhOnCopy) window.__hhOnCopy();
      return syncfs.call(this, populate, function (err) {
        note({ copy: err ? `failed: ${err}` : 'ended', of: k });
        return callback.apply(this, arguments);
      });
    };
    window.addEventListener('pagehide', () => note({ page: 'gone' }));
  });
}

/**
 * Where the page's going fell, by its last copy: during it (the game's own, or the one it began as
 * the page went away, which the page's end cuts off), after it ended, or before any.
 */
function whenGone(notes) {
  const copies = notes.map((n, k) => ({ ...n, k })).filter((n) => n.copy === 'started');
  if (!copies.length) return 'before any copy';
  const last = copies.at(-1);
  const which = last.hidden ? 'the copy begun as the page went' : 'the game\'s copy';
  return notes.some((n) => n.of === last.k) ? `after ${which} ended` : `during ${which}`;
}

async function reloadDuringSave(s) {
  await s.toMainMenu();
  const g = s.game, page = s.page;
  const seen = new Map(), outcome = new Map();
  const lines = [];
  const listen = (m) => {
    if (/^prefs: /.test(m.text())) lines.push(m.text());
  };
  page.on('console', listen);
  try {
    let old = (await g.pref('Sensitivity')).float;
    for (let i = 0; i < RELOADS; i++) {
      await recordCopies(page);
      await page.evaluate(() => sessionStorage.removeItem('hh-copies'));
      // A new value, then a reload 0-300 ms after the change (before the game's save, which
      // waits half a second) or after the game started copying the saved file to IndexedDB.
      const value = Math.fround(round(2 + 36 * Math.random(), 3));
      const fromCopy = i % 2 === 1;
      const delay = Math.floor(Math.random() * (RELOAD_DELAY_MS + 1));
      await page.evaluate(async ([v, waitCopy, ms]) => {
        const copied = waitCopy ? new Promise((ok, no) => {
          window.__hhOnCopy = ok;
          setTimeout(() => no(new Error(`the game started no copy of its preferences within ${ms / 1000} s of the change`)), ms);
        }) : null;
        const r = window.hollowhouse.automation({ op: 'pref_set', key: 'Sensitivity', float: v });
        if (!r.ok) throw new Error(`pref_set: ${r.error}`);
        await copied;
      }, [value, fromCopy, s.limit(5000)]);
      await new Promise((r) => setTimeout(r, delay));
      await s.load({ reload: true });
      const notes = await page.evaluate(() => JSON.parse(sessionStorage.getItem('hh-copies') || '[]'));
      const when = whenGone(notes);
      seen.set(when, (seen.get(when) ?? 0) + 1);
      const what = `reload ${i + 1}, ${delay} ms after the ${fromCopy ? 'copy began' : 'change'} (${when})`;
      const [now, files] = await Promise.all([g.pref('Sensitivity'), page.evaluate(() => Module.FS.readdir('/prefs'))]);
      const damaged = files.filter((f) => /\.damaged-/.test(f));
      if (lines.length) fail(`${what}: the game said ${lines.join(' | ')}`);
      if (damaged.length) fail(`${what}: the preferences folder holds ${damaged.join(', ')} (${files.join(', ')})`);
      if (now.type !== 'float' || (now.float !== old && now.float !== value))
        fail(`${what}: "Sensitivity" reads ${JSON.stringify(now)}; it was ${old} and was changed to ${value}`);
      if (when === 'after the game\'s copy ended' && now.float !== value)
        fail(`${what}: "Sensitivity" reads ${now.float}, though the copy of ${value} to IndexedDB had ended before the reload`);
      const kept = now.float === value && value !== old ? 'new' : 'old';
      outcome.set(kept, (outcome.get(kept) ?? 0) + 1);
      old = now.float;
    }
  } finally {
    page.off('console', listen);
  }
  const count = (m) => [...m].map(([k, n]) => `${k} ${n}x`).join(', ');
  return `${RELOADS} reloads, a clean file every time, the value ${count(outcome)}; the page went ${count(seen)}`;
}

// ---- the browser keeps no storage ----

// Ways a browser refuses storage: no IndexedDB (some private modes), opening it throws (storage
// blocked for the site), the request fails (Firefox's private windows), or it never answers.
const REFUSALS = [
  { name: 'no IndexedDB at all', script: `Object.defineProperty(window, 'indexedDB', { get: () => undefined, configurable: true });`, play: true },
  { name: 'opening IndexedDB throws', script: `IDBFactory.prototype.open = function () { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };` },
  { name: 'opening IndexedDB fails', script: `IDBFactory.prototype.open = function () {
      const request = { error: new DOMException('A mutation operation was attempted on a database that did not allow mutations.', 'InvalidStateError'), result: undefined };
      setTimeout(() => { if (request.onerror) request.onerror.call(request, { target: request, preventDefault() {}, stopPropagation() {} }); }, 20);
      return request;
    };` },
  { name: 'IndexedDB never answers', script: `IDBFactory.prototype.open = function () { return {}; };` },
];

// Counts the times the page's storage notice comes up, from the page's first script on, and
// whether a player could read it each time: laid out, not hidden, faded in within a second.
const NOTICE_PROBE = `
  window.__hhNotice = { shows: 0, seen: 0, text: '' };
  document.addEventListener('DOMContentLoaded', () => {
    const el = document.getElementById('notice');
    let shown = !el.hidden;
    const look = (left) => {
      const cs = getComputedStyle(el), r = el.getBoundingClientRect();
      if (!el.hidden && cs.display !== 'none' && cs.visibility !== 'hidden' && Number(cs.opacity) > 0.9 && r.width > 0 && r.height > 0) {
        window.__hhNotice.seen++;
        window.__hhNotice.text = el.textContent.trim();
      } else if (left > 0) {
        setTimeout(() => look(left - 1), 100);
      }
    };
    new MutationObserver(() => {
      if (!el.hidden && !shown) {
        window.__hhNotice.shows++;
        look(10);
      }
      shown = !el.hidden;
    }).observe(el, { attributes: true });
  });
`;

async function notice(page) {
  return page.evaluate(() => ({ ...window.__hhNotice }));
}

async function storageRefused(s, row) {
  await s.fresh({ initScript: `${NOTICE_PROBE}\n${row.script}` });
  await s.toMainMenu();
  const g = s.game, page = s.page;
  if (!(await page.evaluate(() => window.hollowhouse.storageRefused()))) fail('hollowhouse.storageRefused() is false');
  // The main menu's first start wrote its values and the game saved them (in memory only).
  await waitFor('the game\'s first save', () => page.evaluate(() => Module.FS.readdir('/prefs').includes('prefs.txt')), { timeout: s.limit(10000) });
  const n = await notice(page);
  if (n.shows !== 1) fail(`the storage notice came up ${n.shows} time(s), once wanted`);
  if (n.seen !== 1 || !n.text) fail(`the storage notice came up but could not be read (${JSON.stringify(n)})`);
  const [first, sens, done] = await Promise.all([g.pref('1stTimeInGame'), g.pref('Sensitivity'), g.pref('CompletedLevels')]);
  if (first.int !== 1 || Math.abs(sens.float - 4.9) > 1e-4 || done.int !== 0)
    fail(`the first start's preferences read "1stTimeInGame" ${JSON.stringify(first)}, "Sensitivity" ${JSON.stringify(sens)}, "CompletedLevels" ${JSON.stringify(done)}`);
  let played = '';
  if (row.play) {
    // The game plays on: level 1 by taps, its options slider at the first start's sensitivity.
    await s.tapThroughMenu();
    await g.tap('Canvas/OptionsButton');
    await g.waitShown('Canvas/OptionsWindow', true, s.limit(10000));
    const v = await g.get(SLIDER, 'value', 'Slider');
    await g.tap('Canvas/OptionsWindow/CloseButton');
    if (Math.abs(v - 4.9) > 1e-3) fail(`in level 1 the Sensitivity slider reads ${round(v, 3)}, not the first start's 4.9`);
    played = '; level 1 reached by taps, its slider at 4.9';
  }
  const again = await notice(page);
  if (again.shows !== 1) fail(`the storage notice came up ${again.shows} times`);
  return `refused, the notice "${n.text}" came up once, "Sensitivity" 4.9${played}`;
}

// ---- the game cannot start ----

const WEBGL2_NULL = `(() => {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...more) { return type === 'webgl2' ? null : get.call(this, type, ...more); };
})();`;
const NO_START = [
  { name: 'no WebGL 2 (getContext gives null)', script: WEBGL2_NULL, title: 'This game needs WebGL 2', gameFiles: false },
  { name: 'no WebGL 2 (getContext throws)', script: `(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...more) {
        if (type === 'webgl2') throw new Error('WebGL 2 is blocked');
        return get.call(this, type, ...more);
      };
    })();`, title: 'This game needs WebGL 2', gameFiles: false },
  // The page's own test passes, the game's canvas is refused its context (a browser's limit of
  // contexts, a driver that gives up): the player must not be left on the loading screen.
  { name: 'WebGL 2 refused to the game\'s canvas only', script: `(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...more) { return type === 'webgl2' && this.id === 'canvas' ? null : get.call(this, type, ...more); };
    })();`, gameFiles: true },
  { name: 'an option the game does not know', script: `window.hollowhouseArguments = ['--no-such-option'];`, gameFiles: true },
];
const GAME_FILES = /\.(wasm|data)$/;

async function problemScreen(page) {
  return page.evaluate(() => {
    const el = document.getElementById('problem');
    const title = document.getElementById('problem-title');
    const cs = getComputedStyle(el);
    const r = el.getBoundingClientRect();
    return {
      shown: !el.hidden && cs.display !== 'none' && cs.visibility !== 'hidden' && r.width > 0 && r.height > 0,
      title: title.textContent.trim(),
      titleShown: getComputedStyle(title).visibility !== 'hidden' && title.getBoundingClientRect().width > 0,
      text: document.getElementById('problem-text').textContent.trim(),
      loading: !document.getElementById('loading').hidden,
      onTop: el.contains(document.elementFromPoint(innerWidth / 2, innerHeight / 2)),
      scene: window.hollowhouse ? window.hollowhouse.scene : null,
    };
  });
}

async function cannotStart(s, row) {
  await s.fresh({ initScript: row.script });
  const page = s.page;
  const asked = [], errors = [];
  page.on('request', (r) => asked.push(new URL(r.url()).pathname));
  page.on('pageerror', (e) => errors.push(String(e && e.message ? e.message : e)));
  const served = s.server.requests.length;
  await page.goto(`${s.server.origin}/`, { waitUntil: 'load', timeout: s.limit(30000) });
  const p = await waitFor('the page\'s problem screen', async () => {
    const now = await problemScreen(page);
    return now.shown && now.title && now.titleShown ? now : null;
  }, { timeout: s.limit(row.gameFiles ? 15000 : 10000) }).catch(async (e) => {
    const now = await problemScreen(page);
    fail(`${e.message}: ${now.loading ? 'the loading screen is still up' : 'no loading screen'}, ${JSON.stringify(now)}`);
  });
  if (row.title && p.title !== row.title) fail(`the problem screen says "${p.title}", not "${row.title}"`);
  if (!p.onTop) fail(`the problem screen "${p.title}" shows, but something lies over it${p.loading ? ' (the loading screen is up too)' : ''}`);
  // Whatever the page might still ask for comes now, or not at all.
  await page.waitForLoadState('networkidle', { timeout: s.limit(10000) }).catch(() => {});
  const shot = pixelStats(decodePng(await page.screenshot({ timeout: s.limit(20000) })));
  if (shot.variance < MIN_VARIANCE || shot.colours < MIN_COLOURS)
    fail(`the problem screen "${p.title}" looks blank: brightness variance ${round(shot.variance, 1)}, ${shot.colours} colours`);
  const files = [...asked, ...s.server.requests.slice(served).map((r) => r.path)].filter((f) => GAME_FILES.test(f));
  if (!row.gameFiles && files.length) fail(`the page says "${p.title}" but asked for the game's files: ${[...new Set(files)].join(', ')}`);
  if (errors.length) fail(`uncaught page error(s): ${errors.join(' | ')}`);
  return `"${p.title}": ${p.text.slice(0, 60)}…${row.gameFiles ? '' : '; no .wasm or .data asked for'}`;
}

// ---- level 1 won by touch: the game's bot says what fingers do, CDP touches do it ----

// Wall time for the bot to win, over every attempt. Its fingers reach the game two or three frames
// after it asks (Chrome delivers touches at its frames here), and the game runs in real time:
// seen 50 to 205 s of game time, one to five attempts, at 20 to 36 frames a second.
const WIN_WALL_MS = 300000;
const WIN_ANSWER_MS = 15000; // a frame must come within this (a restart's reload included)
const COMPLETE_PANEL = 'Canvas/LevelCompletePanel';

/**
 * The bot's answer for the first frame after `last` the game has drawn: asked after each of the
 * browser's animation frames, once its callbacks (the game's frame among them) have run.
 */
async function nextAnswer(page, last, ms) {
  return page.evaluate(async ([after, wait]) => {
    const ask = window.hollowhouse.automation;
    const end = performance.now() + wait;
    for (;;) {
      const r = ask({ op: 'autoplay_fingers' });
      if (!r.ok || r.frame > after) return r;
      if (performance.now() > end) return { ok: false, error: `no frame drawn after frame ${after} within ${wait / 1000} s` };
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    }
  }, [last, ms]);
}

/** What the CDP fingers need to place a screen pixel on the page. */
async function touchView(g) {
  const screen = await g.must({ op: 'screen' });
  const box = await g.page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width };
  });
  return { perPixel: box.width / screen.width, left: box.left, top: box.top, width: screen.width, height: screen.height };
}

async function levelChoiceOpen(g, levels) {
  const open = [];
  for (let n = 1; n <= levels; n++) open.push(await g.get(`Canvas/LevelChoice/Level${n}`, 'interactable', 'Button'));
  return open;
}

async function winLevel1(s) {
  await s.fresh();
  await s.toMainMenu();
  const g = s.game;
  const before = await g.pref('CompletedLevels');
  if (before.int !== 0) fail(`a fresh page starts with "CompletedLevels" ${JSON.stringify(before)}`);
  await s.tapThroughMenu();
  const cdp = await g.touchSession();
  const fingers = new CdpFingers(cdp, await touchView(g));
  const t0 = Date.now();
  let last = -1, first = null, answers = 0, skipped = 0, answer = null;
  const waits = [], touching = [], trace = [];
  try {
    for (;;) {
      if (Date.now() - t0 > s.limit(WIN_WALL_MS)) {
        fail(`not won within ${s.limit(WIN_WALL_MS) / 1000} s of wall time: attempt ${answer.attempts}, caught ${answer.caught} time(s), ` +
          `${answer.seconds} s of game time; the bot's last doings: ${trace.slice(-8).map((t) => `${t.seconds} s ${t.activity}`).join(' | ')}`);
      }
      const ta = Date.now();
      answer = await nextAnswer(s.page, last, s.limit(WIN_ANSWER_MS));
      waits.push(Date.now() - ta);
      if (!answer.ok) fail(`autoplay_fingers: ${answer.error}`);
      if (first === null) first = answer;
      else skipped += answer.frame - last - 1;
      if (answer.activity !== trace.at(-1)?.activity && trace.push({ seconds: answer.seconds, activity: answer.activity }) > 40) trace.shift();
      answers++;
      last = answer.frame;
      if (answer.done) break;
      const tt = Date.now();
      await fingers.apply(answer);
      touching.push(Date.now() - tt);
    }
  } finally {
    await fingers.release().catch(() => {});
  }
  const wall = (Date.now() - t0) / 1000;
  const frames = last - first.frame;
  const st = fingers.stats;
  const figures = `won on attempt ${answer.attempts} (caught ${answer.caught} time(s)) in ${answer.seconds} s of game time, ` +
    `${round(wall, 1)} s of wall time, ${round(frames / wall, 1)} fps; ${answers} answers, ${skipped} frame(s) without one; ` +
    `${st.touchEvents} touch events, ${st.taps} taps, ${st.presses} presses, ${st.liftsOfAll} lifts of every finger, ${st.pressesCut} press(es) cut short`;
  const mean = (a) => round(a.reduce((x, y) => x + y, 0) / Math.max(1, a.length), 1);
  s.note(`an answer came ${mean(waits)} ms after the last one's touches were sent, and its touches took ${mean(touching)} ms to be taken, on average`);
  if (!answer.won) fail(`the bot says done but not won: ${figures}`);
  if (st.pressesCut) fail(`${st.pressesCut} held press(es) were let go before their "up": ${figures}`);
  // The game says won the player's own way: the panel, the player's flag, the progress.
  if (!(await g.shown(COMPLETE_PANEL))) fail(`the bot is done but ${COMPLETE_PANEL} is not shown`);
  const player = await g.playerPath();
  const won = await g.get(player, 'isLevelWon', 'FirstPersonController');
  if (won !== true) fail(`the level-complete panel shows but ${player}'s isLevelWon is ${JSON.stringify(won)}`);
  const completed = await g.pref('CompletedLevels');
  if (!(completed.int >= 1)) fail(`level 1 won but "CompletedLevels" is ${JSON.stringify(completed)}`);
  await waitFor('the win copied to IndexedDB', async () => {
    const c = prefLine(await storedPrefs(s.page), 'CompletedLevels');
    return c && Number(c.value) >= 1;
  }, { timeout: s.limit(10000), every: 200 });
  // Back to the menu by the panel's button; the level choice now opens level 2, and it loads.
  await g.tap(`${COMPLETE_PANEL}/ExitButton`);
  await g.waitScene('MainMenu', s.limit(60000));
  await g.waitShown('Canvas/GeneralMenu/Play', true, s.limit(10000));
  await g.tap('Canvas/GeneralMenu/Play');
  await g.waitShown('Canvas/LevelChoice/Level2', true, s.limit(10000));
  const open = await levelChoiceOpen(g, 3);
  const want = [true, true, completed.int >= 2];
  if (open.join() !== want.join())
    fail(`after level 1 was won ("CompletedLevels" ${completed.int}) the level buttons 1-3 are interactable ${JSON.stringify(open)}, expected ${JSON.stringify(want)}`);
  await g.tap('Canvas/LevelChoice/Level2');
  await g.waitScene('2', s.limit(90000));
  const number = await g.get(await g.playerPath(), 'levelNumber', 'FirstPersonController');
  if (number !== 2) fail(`the Level 2 button loaded scene "2", but its player's levelNumber is ${number}`);
  return `${figures}; "CompletedLevels" ${completed.int}; the level choice opened level 2`;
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
  // The bot's own trace (its "autoplay" lines) is left out.
  const said = [...s.gameErr].filter((l) => !/^autoplay /.test(l));
  if (said.length) s.note(`the game's standard error said: ${said.slice(0, 10).join(' | ')}`);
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
    { name: 'hidden: the page hidden stops game time and saves a preference changed just before, shown it runs again', run: (s) => inLevel(s, () => hiddenPage(s)) },
    { name: 'portrait: the turn-your-phone screen shows and game time stops; the canvas follows the viewport', run: (s) => inLevel(s, () => portrait(s)) },
    { name: 'storage: "Sensitivity" and "CompletedLevels" survive a reload', run: keptOverReload },
    { name: 'storage: a reload in the middle of a save leaves the preferences clean, old or new', run: reloadDuringSave },
    { name: 'offline: with the network cut after the first load the page still starts', run: offlineStart },
    { name: 'bot: level 1 played to its level-complete panel by the bot\'s fingers through CDP touches, then level 2 opens', run: winLevel1, starts: true, limit: WIN_WALL_MS + 150000 },
    ...REFUSALS.map((row) => ({ name: `refused storage: ${row.name}: the game starts, says so once and plays with the first start's preferences`, run: (s) => storageRefused(s, row), starts: true })),
    ...NO_START.map((row) => ({ name: `cannot start: ${row.name}: the page says so`, run: (s) => cannotStart(s, row), starts: true })),
    ...SCENE_SHOTS.map((what) => ({ name: `screens: the screenshot of ${what} is a drawn scene`, run: (s) => drawnScreenshot(s, what), noPage: true })),
    { name: 'console: no error over the whole run', run: consoleClean, noPage: true },
  ];
}

module.exports = { cases };
