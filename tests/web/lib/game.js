'use strict';
// The test's hands on a running game page: the automation protocol for
// reading its state (window.hollowhouse.automation), the widgets' places on
// the screen, and real touches at those places: page.touchscreen for taps,
// CDP Input.dispatchTouchEvent for fingers that stay down.

/** Polls `probe` (async, returns a truthy value when done) every `every` ms until `timeout` ms. */
async function waitFor(what, probe, { timeout = 20000, every = 100 } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const v = await probe();
      if (v) return v;
      last = v;
    } catch (e) {
      last = e;
    }
    if (Date.now() >= end) {
      const why = last instanceof Error ? `: ${last.message.split('\n')[0]}` : '';
      throw new Error(`${what}: not within ${(timeout / 1000).toFixed(0)} s${why}`);
    }
    await new Promise((r) => setTimeout(r, every));
  }
}

/** The smallest turn from yaw a to yaw b, in degrees (-180..180]. */
function yawDelta(a, b) {
  let d = (b - a) % 360;
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

class Game {
  constructor(page) {
    this.page = page;
    this.cdp = null;
    this.held = new Map(); // finger id -> {x, y} in CSS pixels
  }

  /** One automation request; the reply object. */
  async ask(request) {
    return this.page.evaluate((r) => {
      if (!window.hollowhouse || !window.hollowhouse.automation) throw new Error('the page has no hollowhouse.automation');
      return window.hollowhouse.automation(r);
    }, request);
  }

  /** As ask, but a refused request throws with the game's reason. */
  async must(request) {
    const reply = await this.ask(request);
    if (!reply || reply.ok !== true)
      throw new Error(`${JSON.stringify(request)} was refused: ${reply ? reply.error : 'no reply'}`);
    return reply;
  }

  async scene() {
    return this.page.evaluate(() => (window.hollowhouse ? window.hollowhouse.scene : ''));
  }

  async waitScene(name, timeout = 60000) {
    return waitFor(`scene "${name}" drawn (now "${await this.scene()}")`, async () =>
      (await this.scene()) === name, { timeout });
  }

  /** CSS pixels per canvas pixel: the page's width over the game's screen width. */
  async cssPerPixel() {
    const screen = await this.must({ op: 'screen' });
    const inner = await this.page.evaluate(() => window.innerWidth);
    return inner / screen.width;
  }

  async widget(path) {
    return this.must({ op: 'widget', path });
  }

  async shown(path) {
    const w = await this.ask({ op: 'widget', path });
    return !!(w.ok && w.shown);
  }

  async waitShown(path, shown = true, timeout = 20000) {
    return waitFor(`"${path}" ${shown ? 'shown' : 'gone'}`, async () => (await this.shown(path)) === shown, { timeout });
  }

  /** The widget's rectangle in CSS pixels {x, y, w, h, cx, cy}; it must be shown. */
  async box(path) {
    const w = await this.widget(path);
    if (!w.shown || !w.rect) throw new Error(`"${path}" is not shown`);
    const k = await this.cssPerPixel();
    const [x, y, wd, ht] = w.rect.map((v) => v * k);
    return { x, y, w: wd, h: ht, cx: x + wd / 2, cy: y + ht / 2 };
  }

  /** A real tap (touchstart, touchend) at the centre of a shown widget. */
  async tap(path) {
    const b = await this.box(path);
    await this.page.touchscreen.tap(b.cx, b.cy);
    return b;
  }

  async get(path, field, component) {
    const req = { op: 'get', path, field };
    if (component) req.component = component;
    return (await this.must(req)).value;
  }

  async pref(key) {
    return this.must({ op: 'pref_get', key });
  }

  async playerPath() {
    const found = await this.must({ op: 'find', tag: 'Player' });
    if (!found.paths.length) throw new Error('no object tagged "Player" in this scene');
    return found.paths[0];
  }

  /** The player's ground position [x, z], height y and yaw in degrees. */
  async pose(player) {
    const p = player ?? (await this.playerPath());
    const [pos, rot] = await Promise.all([this.get(p, 'position'), this.get(p, 'rotation')]);
    return { x: pos[0], y: pos[1], z: pos[2], yaw: rot[1] };
  }

  /** As pose, read after the page's next animation frame, in one round trip. */
  async poseAfterFrame(player) {
    const [pos, rot] = await this.page.evaluate(async (p) => {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const a = window.hollowhouse.automation;
      const replies = [a({ op: 'get', path: p, field: 'position' }), a({ op: 'get', path: p, field: 'rotation' })];
      const bad = replies.find((r) => !r.ok);
      if (bad) throw new Error(`reading "${p}": ${bad.error}`);
      return replies.map((r) => r.value);
    }, player);
    return { x: pos[0], y: pos[1], z: pos[2], yaw: rot[1] };
  }

  // ---- fingers that stay down (CDP) ----

  async touchSession() {
    if (!this.cdp) this.cdp = await this.page.context().newCDPSession(this.page);
    return this.cdp;
  }

  points() {
    return [...this.held].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }));
  }

  /** Puts finger `id` down at (x, y) CSS pixels; the fingers already down stay. */
  async fingerDown(id, x, y) {
    const cdp = await this.touchSession();
    this.held.set(id, { x, y });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: this.points() });
  }

  /** Moves the given fingers ({id: [x, y]}); every finger down is sent along, so none is lifted. */
  async fingersMove(moves) {
    const cdp = await this.touchSession();
    for (const [id, [x, y]] of Object.entries(moves)) {
      if (!this.held.has(Number(id))) throw new Error(`finger ${id} is not down`);
      this.held.set(Number(id), { x, y });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: this.points() });
  }

  /** Lifts every finger (a CDP touchEnd lifts them all). */
  async fingersUp() {
    if (!this.held.size) return;
    const cdp = await this.touchSession();
    this.held.clear();
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  /** Resolves after `n` of the page's animation frames. */
  async frames(n) {
    await this.page.evaluate((count) => new Promise((resolve) => {
      let left = count;
      const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }), n);
  }
}

module.exports = { Game, waitFor, yawDelta };
