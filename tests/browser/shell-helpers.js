'use strict';
// What the shell and preview tests share beyond the harness.
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

// harness.js installs the fake clock on a live blank page and then pauses it at 0. When more than
// about 100 ms pass in between (a loaded machine), the page's clock has moved on and Playwright
// refuses: "Cannot fast-forward to the past". Installed and paused while the browser context has
// no page yet, the clock starts paused at 0 in the first document; the harness's own install and
// pause of that page then have nothing left to do.
const { chromium } = require('playwright-core');
if (!chromium.launch.pausedClock) {
  const launch = chromium.launch.bind(chromium);
  chromium.launch = async (...args) => {
    const browser = await launch(...args);
    browser.newPage = async (options) => {
      const context = await browser.newContext(options);
      await context.clock.install({ time: 0 });
      await context.clock.pauseAt(0);
      const page = await context.newPage();
      page.clock.install = async () => {};
      page.clock.pauseAt = async () => {};
      return page;
    };
    return browser;
  };
  chromium.launch.pausedClock = true;
}

const openPage = (fixture, options) => Harness.open(fixture, options);

// Opens the page, runs BODY, and fails on anything the page threw or a runner that did not end well.
async function withPage(fixture, options, body) {
  const h = await openPage(fixture, options);
  try {
    await body(h);
    assert.equal(h.failure, null);
  } finally {
    const exited = await h.close();
    assert.deepEqual(exited, { code: 0, signal: null }, h.stderr);
  }
}

// Records the page's calls to "ACAPI" with their replies. `answered(name)` resolves once the
// next call of NAME has its reply in the page, and with it whatever the runner sent before it
// (a new palette size) is in the page too.
function watchCalls(h) {
  const calls = [];
  const waiting = [];
  const call = h.call.bind(h);
  const record = (seen) => {
    calls.push(seen);
    for (const w of waiting.filter((x) => x.name === seen.name)) {
      waiting.splice(waiting.indexOf(w), 1);
      w.resolve(seen);
    }
  };
  h.call = async (name, ...arg) => {
    try {
      const reply = await call(name, ...arg);
      record({ name, arg: arg[0], reply });
      return reply;
    } catch (e) {
      record({ name, arg: arg[0], error: e.message });
      throw e;
    }
  };
  return {
    calls,
    answered: (name) => new Promise((resolve) => waiting.push({ name, resolve })),
  };
}

// CSS transitions run on the browser's own clock, which the fake one does not drive: end them
// so computed colours are the final ones.
function finishTransitions(page) {
  return page.evaluate(() => { for (const animation of document.getAnimations()) animation.finish(); });
}

function tabLabels(page) {
  return page.$$eval('#left-nav [data-tab]', (buttons) => buttons.map((b) => b.textContent));
}

function rgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
}

module.exports = { openPage, withPage, watchCalls, finishTransitions, tabLabels, rgb };
