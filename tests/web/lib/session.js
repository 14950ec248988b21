'use strict';
// One browser, one phone-shaped context and one page of the game, shared by
// the cases in order, with the ways back to a known state (main menu, level 1)
// that each case asks for. Everything the page says in its console is kept.
const fs = require('node:fs');
const path = require('node:path');
const { phoneContext } = require('./browser');
const { Game, waitFor } = require('./game');

// Recorded by the page from its first script on: the scenes in the order their first frames were
// drawn, and a count of the browser's animation frames.
const PAGE_PROBES = `
  window.__hhScenes = [];
  window.addEventListener('hollowhouse-scene', (e) => window.__hhScenes.push(e.detail));
  window.__hhFrames = 0;
  (function count() { window.__hhFrames++; requestAnimationFrame(count); })();
`;

const LEVEL_PATHS = {
  joystick: 'Canvas/Controls/SwipeControls/MoveJoystick',
  look: 'Canvas/Controls/SwipeControls/LookArea',
  gameOver: 'Canvas/GameOverPanel',
  restart: 'Canvas/GameOverPanel/RestartButton',
};
const AD_PAGE = 'TestAdOverlay/Page';
const AD_CLOSE = 'TestAdOverlay/Close';

class Session {
  constructor({ browser, server, out, gameArguments, slow = 1, initScript = null }) {
    this.browser = browser;
    this.server = server;
    this.out = out;
    this.gameArguments = gameArguments;
    this.slow = slow; // every time limit is multiplied by this (--slow on a slow machine)
    this.initScript = initScript; // run in every page first (--init-script)
    this.context = null;
    this.page = null;
    this.game = null;
    this.console = []; // {kind, text, where, during}
    this.during = '';
    this.notes = [];
    this.recent = []; // the page's last console lines, of any kind, for a failure's reason
    this.gameErr = new Set(); // the game's standard error lines over the run
    this.networkCut = false; // set while a case has the network cut
    this.levelFailure = null;
    this.controlsSettled = false;
    this.screenshots = new Map(); // what it shows -> file
    this.missed = new Map(); // what it would have shown -> why it was not taken
  }

  limit(ms) {
    return ms * this.slow;
  }

  note(text) {
    this.notes.push(text);
  }

  takeNotes() {
    const n = this.notes;
    this.notes = [];
    return n;
  }

  watch(page) {
    page.on('console', (m) => {
      this.recent.push(`${m.type()}: ${m.text()}`);
      if (this.recent.length > 8) this.recent.shift();
      const loc = m.location();
      // The game's standard error comes as the page's own warnings (its Module.printErr is
      // console.warn), not those of a script file such as the browser's deprecation notes: kept
      // to be shown, not counted.
      if (m.type() === 'warning' && !/\.js(\?|#|$)/.test(loc && loc.url ? loc.url : '')) this.gameErr.add(m.text());
      if (m.type() !== 'error') return;
      this.console.push({ kind: 'console error', text: m.text(), where: loc && loc.url ? loc.url : '', during: this.during, cut: this.networkCut });
    });
    page.on('pageerror', (e) => {
      this.console.push({ kind: 'page error', text: String(e && e.message ? e.message : e), where: '', during: this.during, cut: this.networkCut });
    });
    page.on('response', (r) => {
      if (r.status() >= 400)
        this.console.push({ kind: `HTTP ${r.status()}`, text: r.url(), where: r.url(), during: this.during, cut: this.networkCut, quiet: true });
    });
    page.on('requestfailed', (r) => {
      const f = r.failure();
      this.console.push({ kind: 'failed request', text: `${r.url()} (${f ? f.errorText : 'failed'})`, where: r.url(), during: this.during, cut: this.networkCut, quiet: true });
    });
  }

  /**
   * A new context (empty storage, no service worker) and page; nothing loaded yet. `initScript`
   * runs in its pages before the page's own scripts, after the game's arguments and the probes.
   */
  async fresh({ initScript = '' } = {}) {
    await this.closeContext();
    this.context = await phoneContext(this.browser);
    const args = JSON.stringify(this.gameArguments);
    await this.context.addInitScript(`window.hollowhouseArguments = ${args};\n${PAGE_PROBES}`);
    if (this.initScript) await this.context.addInitScript(this.initScript);
    if (initScript) await this.context.addInitScript(initScript);
    this.page = await this.context.newPage();
    this.watch(this.page);
    this.game = new Game(this.page);
    this.levelFailure = null;
    this.controlsSettled = false;
  }

  async closeContext() {
    if (this.context) await this.context.close().catch(() => {});
    this.context = null;
    this.page = null;
    this.game = null;
  }

  /** Loads the page (or reloads it) and waits for its first drawn frame. */
  async load({ reload = false } = {}) {
    if (!this.page) await this.fresh();
    this.controlsSettled = false;
    this.game.held.clear();
    this.game.cdp = null;
    this.recent = [];
    const opts = { waitUntil: 'load', timeout: this.limit(30000) };
    if (reload) await this.page.reload(opts);
    else await this.page.goto(`${this.server.origin}/`, opts);
    await waitFor('window.hollowhouse.ready', () => this.page.evaluate(() => !!window.hollowhouse && !!window.hollowhouse.ready), { timeout: this.limit(15000) });
    const drawn = await this.page.evaluate((ms) => Promise.race([
      window.hollowhouse.ready.then(() => true),
      new Promise((resolve) => setTimeout(() => resolve(false), ms)),
    ]), this.limit(30000));
    if (!drawn) {
      const said = this.recent.length ? `; the page's last console lines: ${this.recent.join(' | ')}` : '; the page logged nothing';
      throw new Error(`hollowhouse.ready did not resolve within ${this.limit(30)} s: no frame was drawn${said}`);
    }
  }

  async scenesSeen() {
    return this.page.evaluate(() => window.__hhScenes.slice());
  }

  async toMainMenu() {
    if (!this.page || (await this.game.scene().catch(() => '')) === '') await this.load();
    const scene = await this.game.scene();
    if (scene !== 'MainMenu') {
      if (scene !== 'Logo') await this.load({ reload: true });
      await this.game.waitScene('MainMenu', this.limit(30000));
    }
    await this.game.waitShown('Canvas/GeneralMenu/Play', true, this.limit(10000));
  }

  /** The test advertisement's page, if one is open: waits for its close button and taps it. */
  async dismissTestAd() {
    if (!(await this.game.shown(AD_PAGE))) return false;
    await this.game.waitShown(AD_CLOSE, true, this.limit(20000));
    await this.game.tap(AD_CLOSE);
    await this.game.waitShown(AD_PAGE, false, this.limit(10000));
    this.note('a test advertisement opened and was closed by touch (the game was not given --ads-fill nofill?)');
    return true;
  }

  /**
   * Level 1 by touch from the main menu, unless the page is in it already; with `controls`, its
   * on-screen controls shown for good too (see settleLevel).
   */
  async toLevel1({ controls = true } = {}) {
    if (this.levelFailure) throw new Error(`needs level 1, which could not be reached: ${this.levelFailure}`);
    try {
      if ((await this.game?.scene().catch(() => '')) === '1' && !(await this.game.shown(LEVEL_PATHS.gameOver))) {
        await this.dismissTestAd();
        if (controls && !this.controlsSettled) await this.settleLevel();
        return;
      }
      await this.toMainMenu();
      await this.tapThroughMenu();
      await this.settleLevel();
    } catch (e) {
      this.levelFailure = e.message;
      throw e;
    }
  }

  async tapThroughMenu() {
    const g = this.game;
    await g.tap('Canvas/GeneralMenu/Play');
    await g.waitShown('Canvas/LevelChoice/Level1', true, this.limit(10000));
    await g.tap('Canvas/LevelChoice/Level1');
    await g.waitScene('1', this.limit(90000));
  }

  /**
   * After a level's first frame, or after its options window closed: no test ad in the way and the
   * on-screen controls shown for good. The game's control switch hides both control sets for a
   * while (from 1.1 to 2.2 s of game time after it runs), so the controls count as settled once
   * they were seen hidden and back, or shown throughout at least 3 s and 30 frames (more than
   * those 2.2 game seconds, as a frame adds at most 0.1 s of game time).
   */
  async settleLevel() {
    const g = this.game;
    let hiddenSeen = false;
    let since = null;
    await waitFor('the level\'s touch controls shown', async () => {
      await this.dismissTestAd();
      const shown = (await g.shown(LEVEL_PATHS.joystick)) && (await g.shown(LEVEL_PATHS.look));
      if (!shown) {
        hiddenSeen = true;
        since = null;
        return false;
      }
      const now = { t: Date.now(), frames: await g.page.evaluate(() => window.__hhFrames) };
      since = since ?? now;
      return hiddenSeen || (now.t - since.t >= 3000 && now.frames - since.frames >= 30);
    }, { timeout: this.limit(40000) });
    this.controlsSettled = true;
  }

  /** True when the enemy has caught the player (the game-over panel shows). */
  async caught() {
    return this.game.shown(LEVEL_PATHS.gameOver);
  }

  /** Taps the game-over panel's restart button and waits for the level again. */
  async restartLevel() {
    const g = this.game;
    const before = await g.page.evaluate(() => window.__hhScenes.length);
    await g.tap(LEVEL_PATHS.restart);
    await waitFor('the level restarted', async () =>
      (await g.page.evaluate(() => window.__hhScenes.length)) > before || !(await g.shown(LEVEL_PATHS.gameOver)),
    { timeout: this.limit(60000) });
    await g.waitScene('1', this.limit(60000));
    await this.settleLevel();
  }

  /** Saves the page's picture to the output folder; the file's path. */
  async screenshot(name) {
    fs.mkdirSync(this.out, { recursive: true });
    const file = path.join(this.out, `${name.replace(/[^A-Za-z0-9_.-]+/g, '-')}.png`);
    await this.page.screenshot({ path: file, timeout: this.limit(20000) });
    return file;
  }

  /** A screenshot of a scene for the drawn-scene checks. */
  async shoot(what) {
    const file = await this.screenshot(`scene-${what}`);
    this.screenshots.set(what, file);
    return file;
  }
}

module.exports = { Session, LEVEL_PATHS, AD_PAGE, AD_CLOSE };
