'use strict';
// Debian's Chromium under playwright-core, headless, WebGL 2 on SwiftShader,
// in a phone's shape (a landscape phone of 844 x 390 CSS pixels).
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { chromium } = require('playwright-core');

const CHROMIUM_ARGS = [
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
];

function findChromium() {
  const given = process.env.CHROMIUM;
  if (given) {
    if (!fs.existsSync(given)) throw new Error(`$CHROMIUM is ${given}, which does not exist`);
    return given;
  }
  try {
    const found = execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim();
    if (found) return found;
  } catch {
    // not on PATH: said below
  }
  throw new Error('no chromium on PATH (apt-get install chromium) and $CHROMIUM is not set');
}

async function launchChromium() {
  return chromium.launch({ executablePath: findChromium(), headless: true, args: CHROMIUM_ARGS });
}

/** A phone-shaped context: 844 x 390 CSS pixels, touch, `deviceScaleFactor` (3 unless told). */
async function phoneContext(browser, { deviceScaleFactor = 3, ...more } = {}) {
  return browser.newContext({
    viewport: { width: 844, height: 390 },
    deviceScaleFactor,
    isMobile: true,
    hasTouch: true,
    ...more,
  });
}

/**
 * Playwright keeps every page it drives shown: its own session on the page holds Chrome's focus
 * emulation on, which keeps the page visible even behind another tab. With `hideable`, that is
 * turned off for `page`, so another tab brought to the front hides it as a phone's home button
 * would (document.visibilityState 'hidden', no animation frames); without, it is on again.
 */
async function setHideable(page, hideable) {
  let session = null;
  try {
    session = page._connection.toImpl(page).delegate._mainFrameSession._client;
  } catch {
    // said below
  }
  if (!session || typeof session.send !== 'function')
    throw new Error('cannot reach playwright-core\'s own session on the page to turn its focus emulation off ' +
      '(a playwright-core other than the one package-lock.json names?)');
  await session.send('Emulation.setFocusEmulationEnabled', { enabled: !hideable });
}

module.exports = { CHROMIUM_ARGS, findChromium, launchChromium, phoneContext, setHideable };
