// The engine's side of the web page (run before the game's code starts):
// persistent preferences, the safe area, sound unlocking, and the page's
// handle on the running game, window.hollowhouse.
//
// The page may define on Module, before loading the game:
//   onFirstFrame()       the first frame has been drawn (hide the loading screen)
//   onStorageRefused()   the browser keeps nothing (private mode): progress is not kept
//   onQuit()             the game quit (its menu's Quit button) and draws no more frames
//   onStartFailed(why)   the game could not start (no WebGL 2 for its canvas, a refused
//                        option or scene); `why` is the first line it wrote about it
// and may call hollowhouse.setCovered(true) while its own screen (turn your
// phone) lies over the game, which stops the game until setCovered(false).

(function () {
  var prefsDir = '/prefs';
  var storage = { refused: false, syncing: false, again: false };

  function refuse(why) {
    if (storage.refused) return;
    storage.refused = true;
    (Module.printErr || console.warn)('prefs: the browser keeps no storage for this page (' + why +
                                      '); progress lasts until the page is closed');
    if (Module.onStorageRefused) {
      try { Module.onStorageRefused(); } catch (e) { console.error(e); }
    }
  }

  // The preferences folder lives in memory (the game writes it whole, atomically, with a rename)
  // and is copied to IndexedDB after each save in one transaction, so a reload or a closed tab at
  // any moment leaves the stored copy either as it was or as it became, never half of each.
  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    FS.mkdir(prefsDir);
    ENV.HOLLOWHOUSE_PREFS_DIR = prefsDir;
    if (typeof indexedDB === 'undefined') { refuse('no IndexedDB'); return; }
    try {
      FS.mount(IDBFS, {}, prefsDir);
    } catch (e) {
      refuse(e && e.message ? e.message : String(e));
      return;
    }
    // Ask the browser not to clear the game's storage when space runs short (granted or not,
    // silently; an installed app usually is).
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
    addRunDependency('hh-prefs');
    var done = false;
    function finish(err) {
      if (done) return;
      done = true;
      if (err) refuse(err && err.message ? err.message : String(err));
      removeRunDependency('hh-prefs');
    }
    // A browser that never answers (some private modes) must not keep the game from starting.
    setTimeout(function () { finish('IndexedDB did not answer'); }, 4000);
    try {
      FS.syncfs(true, finish);
    } catch (e) {
      finish(e);
    }
  });

  Module.hhPersist = function () {
    if (storage.refused) return;
    if (storage.syncing) { storage.again = true; return; }
    storage.syncing = true;
    FS.syncfs(false, function (err) {
      storage.syncing = false;
      if (err) { refuse(err && err.message ? err.message : String(err)); return; }
      if (storage.again) { storage.again = false; Module.hhPersist(); }
    });
  };

  // env(safe-area-inset-*) cannot be read directly: a probe element takes it as padding.
  var probe = null;
  Module.hhSafeArea = function () {
    if (!probe) {
      probe = document.createElement('div');
      probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;' +
        'pointer-events:none;padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
        'env(safe-area-inset-bottom) env(safe-area-inset-left)';
      document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe);
    return [parseFloat(s.paddingLeft) || 0, parseFloat(s.paddingTop) || 0,
            parseFloat(s.paddingRight) || 0, parseFloat(s.paddingBottom) || 0];
  };

  // Browsers start sound suspended until the player touches the page; SDL's Web Audio
  // context is resumed on the first tap, click or key, and follows the game's pause.
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  var audioWanted = true;
  Module.hhResumeAudio = function () {
    var ctx = audioContext();
    if (ctx && audioWanted && ctx.state !== 'running') ctx.resume().catch(function () {});
  };
  Module.hhAudio = function (running) {
    audioWanted = running;
    var ctx = audioContext();
    if (!ctx) return;
    if (running) Module.hhResumeAudio(); else if (ctx.state === 'running') ctx.suspend().catch(function () {});
  };
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, Module.hhResumeAudio, { capture: true, passive: true });
  });

  var hh = window.hollowhouse = window.hollowhouse || {};
  hh.running = false;  // the frames have started

  // A game that cannot start says why on its standard error and returns from main: the
  // page hears of it once main has returned without the frames having started.
  var startProblem = '';
  var pagePrintErr = Module.printErr || function (text) { console.warn(text); };
  Module.printErr = function (text) {
    if (!startProblem && /^(error: |hollowhouse: )/.test(text)) startProblem = text;
    pagePrintErr(text);
  };
  Module.postRun = [].concat(Module.postRun || []);
  Module.postRun.push(function () {
    if (hh.running || !Module.onStartFailed) return;
    try { Module.onStartFailed(startProblem || 'the game did not start'); } catch (e) { console.error(e); }
  });
  Module.hhStarted = function () { hh.running = true; };
  hh.sceneTimes = {};  // scene name -> performance.now() of its first drawn frame
  hh.scene = '';
  var readyResolve;
  hh.ready = new Promise(function (resolve) { readyResolve = resolve; });
  Module.hhFrameShown = function (scene) {
    var first = hh.scene === '';
    hh.scene = scene;
    if (!(scene in hh.sceneTimes)) hh.sceneTimes[scene] = performance.now();
    if (first) {
      readyResolve();
      if (Module.onFirstFrame) {
        try { Module.onFirstFrame(); } catch (e) { console.error(e); }
      }
    }
    window.dispatchEvent(new CustomEvent('hollowhouse-scene', { detail: scene }));
  };
  // The automation protocol (docs/automation.md): a request as JSON text gives the reply's text,
  // a request object gives the reply object.
  hh.automation = function (request) {
    var text = typeof request === 'string' ? request : JSON.stringify(request);
    var reply = Module.ccall('hh_automation', 'string', ['string'], [text]);
    return typeof request === 'string' ? reply : JSON.parse(reply);
  };
  hh.setCovered = function (covered) {
    if (Module.calledRun) Module.ccall('hh_set_covered', null, ['number'], [covered ? 1 : 0]);
  };
  hh.storageRefused = function () { return storage.refused; };
})();
