'use strict';
// Plays the answers of the game's "autoplay_fingers" op (docs/automation.md,
// "Autoplay through fingers") as a player's fingers, with Chrome's
// Input.dispatchTouchEvent and nothing else:
// - a joystick finger goes down at the joystick's centre and is held at `to`;
// - the look finger goes down at the area's `start` and travels `by` each
//   frame, put down at `start` again before it would leave the area;
// - the run button's finger stays on it while `run` is given;
// - a tap is a finger down and up at its point, a press a finger put down and
//   left there until its "up".
// A CDP touchEnd lifts every finger and none can be lifted alone, so whenever
// one must lift (a tap, a finger no longer wanted, the look finger put down
// again) every finger lifts and the ones that stay go down again at once;
// never while a press is held, unless its own "up" came. Each answer ends with
// one touchMove carrying every held finger.
//
// Points in the answers are the game's screen pixels; CDP takes CSS pixels:
// the driver divides by the canvas's pixels per CSS pixel and adds the canvas's
// place in the page, keeping every position as a number of its own.

const KINDS = ['move', 'lookStick', 'look', 'run'];

function phaseOf(tap) {
  return tap.phase ?? 'tap';
}

function inside(area, p) {
  // A pixel's margin: the area's far edges are outside it.
  const [x, y, w, h] = area;
  return p[0] >= x + 1 && p[0] <= x + w - 1 && p[1] >= y + 1 && p[1] <= y + h - 1;
}

function readWanted(f) {
  const stick = (j) => (j && j.at ? { at: j.at, to: j.to } : null);
  return {
    move: stick(f.move),
    lookStick: stick(f.look),
    look: f.look && f.look.area ? { area: f.look.area, start: f.look.start, by: f.look.by } : null,
    run: f.run ?? null,
  };
}

class CdpFingers {
  /**
   * `cdp`: a CDP session on the page; `view`: { perPixel (CSS pixels per screen pixel), left, top
   * (the canvas's corner in CSS pixels), width, height (the screen in screen pixels) }.
   */
  constructor(cdp, view) {
    this.cdp = cdp;
    this.view = view;
    this.nextId = 1;
    this.fingers = { move: null, lookStick: null, look: null, run: null }; // {id, at: [x, y]} in screen pixels
    this.presses = new Map(); // path -> {id, at}
    this.sending = [];
    this.stats = { touchEvents: 0, liftsOfAll: 0, pressesCut: 0, taps: 0, presses: 0 };
  }

  held() {
    const list = KINDS.map((k) => this.fingers[k]).filter(Boolean);
    for (const p of this.presses.values()) list.push(p);
    return list;
  }

  point(f) {
    const v = this.view;
    return { id: f.id, x: v.left + f.at[0] * v.perPixel, y: v.top + f.at[1] * v.perPixel, radiusX: 4, radiusY: 4, force: 1 };
  }

  // One answer's touch events go out together, in order, and are awaited together: each one
  // awaited alone would reach the page frames after the one before (Chrome's input takes a
  // frame or two to deliver an event here), and the game would see the fingers half done.
  send(type, fingers) {
    this.stats.touchEvents++;
    this.sending.push(this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: fingers.map((f) => this.point(f)) }));
  }

  async sent() {
    const all = this.sending;
    this.sending = [];
    await Promise.all(all);
  }

  finger(at) {
    return { id: this.nextId++, at: [at[0], at[1]] };
  }

  onScreen(p) {
    return p[0] >= 0 && p[1] >= 0 && p[0] < this.view.width && p[1] < this.view.height;
  }

  mustLift(want, taps) {
    if (taps.some((t) => phaseOf(t) !== 'down')) return true;
    const f = this.fingers;
    if ((f.move && !want.move) || (f.lookStick && !want.lookStick) || (f.look && !want.look) || (f.run && !want.run))
      return true;
    // The look finger about to leave its area is put down again, but not while a press is held
    // (lifting every finger would let go of it too) if it can go on over the screen.
    if (f.look && want.look) {
      const next = [f.look.at[0] + want.look.by[0], f.look.at[1] + want.look.by[1]];
      if (!inside(want.look.area, next) && (this.presses.size === 0 || !this.onScreen(next))) return true;
    }
    return false;
  }

  /** Does one answer's touches: those that must happen before the game's next frame. */
  async apply(answer) {
    const want = readWanted(answer.fingers);
    const taps = answer.taps ?? [];
    const f = this.fingers;
    if (this.mustLift(want, taps)) {
      this.stats.liftsOfAll++;
      for (const [path] of this.presses)
        if (!taps.some((t) => phaseOf(t) === 'up' && t.path === path)) this.stats.pressesCut++;
      // The taps' fingers join the held ones, then every finger lifts (the taps are made)...
      const tapFingers = taps.filter((t) => phaseOf(t) === 'tap').map((t) => this.finger(t.at));
      this.stats.taps += tapFingers.length;
      if (tapFingers.length) this.send('touchStart', [...this.held(), ...tapFingers]);
      if (this.held().length || tapFingers.length) this.send('touchEnd', []);
      // ...and those that stay go down again where they were, the look finger at its start
      // (where it was may lie under a button by now), a new press where it is asked.
      const was = { move: f.move, lookStick: f.lookStick };
      for (const k of KINDS) f[k] = null;
      const pressesKept = new Map();
      for (const [path, p] of this.presses) pressesKept.set(path, p.at);
      this.presses.clear();
      for (const t of taps) {
        if (phaseOf(t) === 'up') pressesKept.delete(t.path);
        if (phaseOf(t) === 'down') {
          pressesKept.set(t.path, t.at);
          this.stats.presses++;
        }
      }
      for (const [path, at] of pressesKept) this.presses.set(path, this.finger(at));
      if (want.move) f.move = this.finger(was.move ? was.move.at : want.move.at);
      if (want.lookStick) f.lookStick = this.finger(was.lookStick ? was.lookStick.at : want.lookStick.at);
      if (want.look) f.look = this.finger(want.look.start);
      if (want.run) f.run = this.finger(want.run);
      if (this.held().length) this.send('touchStart', this.held());
    } else {
      // Nothing lifts: new fingers go down (a press's "down", a finger wanted that was not).
      let added = false;
      for (const t of taps) {
        if (phaseOf(t) !== 'down') continue;
        this.presses.set(t.path, this.finger(t.at));
        this.stats.presses++;
        added = true;
      }
      const firstAt = { move: want.move?.at, lookStick: want.lookStick?.at, look: want.look?.start, run: want.run };
      for (const k of KINDS) {
        if (!want[k] || f[k]) continue;
        f[k] = this.finger(firstAt[k]);
        added = true;
      }
      if (added) this.send('touchStart', this.held());
    }
    // Then every held finger moves to where it must be in the next frame: one touchMove.
    if (f.move) f.move.at = [...want.move.to];
    if (f.lookStick) f.lookStick.at = [...want.lookStick.to];
    if (f.look) f.look.at = [f.look.at[0] + want.look.by[0], f.look.at[1] + want.look.by[1]];
    if (f.run) f.run.at = [...want.run];
    if (this.held().length) this.send('touchMove', this.held());
    await this.sent();
  }

  /** Lifts every finger still down. */
  async release() {
    if (!this.held().length) return;
    for (const k of KINDS) this.fingers[k] = null;
    this.presses.clear();
    this.send('touchEnd', []);
    await this.sent();
  }
}

module.exports = { CdpFingers };
