'use strict';
// What the shell and preview tests share beyond the harness.
const assert = require('node:assert/strict');
const { Harness } = require('./harness');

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
