'use strict';
// A palette page in headless Chromium, wired to the add-on in a runner in bridge mode: the page's
// "ACAPI" calls go to the runner and its pushes, reloads and sizes come back to the page.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch (e) {
  throw new Error(`playwright-core is missing from tests/browser/node_modules: run scripts/setup.sh (${e.message})`);
}

const CHROMIUM = '/usr/bin/chromium';

// One browser per test file, started with the first page and ended after the file's last test;
// each harness has a context of its own, as isolated as a browser of its own.
let sharedBrowser = null;
function launchedBrowser() {
  if (!sharedBrowser) sharedBrowser = chromium.launch({ executablePath: CHROMIUM, headless: true });
  return sharedBrowser;
}
async function closeBrowser() {
  if (!sharedBrowser) return;
  const browser = await sharedBrowser.catch(() => null);
  sharedBrowser = null;
  if (browser) await browser.close().catch(() => {});
}
// A script that is not a test file (the demo's screenshots) calls closeBrowser itself: loading
// the test runner there would start a test report and keep the browser open at the end.
if (require.main && require.main.filename.endsWith('.test.js')) require('node:test').after(closeBrowser);
// Long enough for a loaded machine, short enough that a lost answer fails the test, not CTest.
const ANSWER_TIMEOUT_MS = 10000;
// How long `until` waits for the page to show what a test expects.
const UNTIL_TIMEOUT_MS = 10000;

// What CTest gives the tests: the runner and the fixtures folder.
function paths() {
  const runner = process.env.QUILLMARK_RUNNER;
  const fixtures = process.env.QUILLMARK_FIXTURES_DIR;
  if (!runner || !fixtures) throw new Error('QUILLMARK_RUNNER and QUILLMARK_FIXTURES_DIR must be set (CTest sets them)');
  if (!fs.existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing: run scripts/setup.sh`);
  return { runner, fixtures };
}

class Harness {
  constructor() {
    this.pushes = [];        // scripts evaluated in the page, in order
    this.sizes = [];         // client sizes the palette announced
    this.stderr = '';
    this.pending = [];       // requests waiting for their answer, in the order they were sent
    this.nextId = 1;
    this.exited = null;
    this.failure = null;     // a push or reload that failed in the page
    this.console = [];       // the page's console lines
    this.queue = Promise.resolve();
    this.calls = [];         // the page's "ACAPI" calls in the order made: {call, arg, reply or error}
    this.holds = [];         // calls whose reply the test holds back (`hold`)
  }

  // Starts the runner on FIXTURE (a file of tests/fixtures) and the browser, and loads the page.
  // The page is not told that it finished loading until the test sends "loaded".
  // With bind false the page is opened without the "ACAPI" object, as outside the host.
  // BRIDGE 'finish' opens the finishing palette as "Configure" does. Every harness has a file
  // sandbox of its own (`fileRoot`, the runner's --file-root); FILES ({'C:\\Profiles\\a.json': text})
  // are written into it before the page loads.
  static async open(fixture, { bridge = 'property', args = [], bind = true, files = {} } = {}) {
    const h = new Harness();
    h.bind = bind;
    try {
      await h.start(fixture, bridge, args, files);
    } catch (e) {
      await h.close();
      throw e;
    }
    return h;
  }

  // The finishing palette's page on FIXTURE, with the options of `open`.
  static openFinish(fixture = 'finish_page.json', options = {}) {
    return Harness.open(fixture, { ...options, bridge: 'finish' });
  }

  async start(fixture, bridge, args, files) {
    const { runner, fixtures } = paths();
    this.userFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmark-browser-'));
    this.fileRoot = path.join(this.userFolder, 'files');
    fs.mkdirSync(this.fileRoot);
    // A test's own --file-root comes after this one and wins.
    const given = args.indexOf('--file-root');
    if (given >= 0 && given + 1 < args.length) this.fileRoot = args[given + 1];
    this.child = spawn(runner, [path.join(fixtures, fixture), '--user-folder', this.userFolder, '--clock', '0',
      '--file-root', this.fileRoot, ...args, '--bridge', bridge], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (text) => { this.stderr += text; });
    this.child.stdin.on('error', () => {});  // a runner that died is reported by 'exit'
    this.exitedPromise = new Promise((resolve) => {
      this.child.on('exit', (code, signal) => {
        this.exited = { code, signal };
        this.failPending(new Error(`the runner ended (${signal || code}) with answers pending\n${this.stderr}`));
        resolve(this.exited);
      });
    });
    const lines = readline.createInterface({ input: this.child.stdout });
    const announced = new Promise((resolve, reject) => {
      const header = [];
      this.onHeader = (message) => {
        header.push(message);
        if (header.length === 2) resolve(header);
      };
      this.exitedPromise.then(() => reject(new Error(`the runner ended before announcing the page\n${this.stderr}`)));
    });
    lines.on('line', (line) => this.receive(line));

    const [page, functions] = await announced;
    if (typeof page.page !== 'string' || !Array.isArray(functions.functions)) {
      throw new Error(`unexpected announcement: ${JSON.stringify([page, functions])}`);
    }
    this.html = page.page;
    this.functions = functions.functions;
    // Through the runner, so the paths mean what they mean to the add-on.
    for (const [hostPath, text] of Object.entries(files)) await this.file(hostPath, text);

    this.context = await (await launchedBrowser()).newContext();
    this.page = await this.context.newPage();
    this.page.on('pageerror', (e) => { this.failure = this.failure || e; });
    this.page.on('console', (message) => {
      this.console.push(message.text());
      // A text the catalogue lacks is a fault wherever it shows up.
      if (message.text().startsWith('i18n: ')) this.failure = this.failure || new Error(message.text());
    });
    // Before any page script runs, and paused: time moves only when the test advances it. The
    // clock runs in real time until it is paused, and cannot be paused in its past: it starts a
    // minute early so that a slow machine still pauses it at 0.
    await this.page.clock.install({ time: -60000 });
    await this.page.clock.pauseAt(0);
    for (const name of this.functions) {
      await this.page.exposeFunction(`__acapi_${name}`, (...arg) => this.call(name, ...arg));
    }
    const state = await this.host({ host: 'state' });
    if (state.palette) await this.resize(state.palette.width, state.palette.height);
    await this.load();
  }

  // Every call returns a promise, as the host's asynchronous bridge object does. The page counts
  // the calls it started and those whose reply reached it, so a test can wait for quiet.
  async load() {
    const bind = (names) => {
      window.ACAPI = {};
      window.__acapiStarted = 0;
      window.__acapiSettled = 0;
      const settled = () => { window.__acapiSettled += 1; };
      for (const name of names) {
        window.ACAPI[name] = (...arg) => {
          window.__acapiStarted += 1;
          const reply = window[`__acapi_${name}`](...arg);
          // Registered before the caller's own reaction: the count moves first.
          reply.then(settled, settled);
          return reply;
        };
      }
    };
    if (this.bind) await this.page.evaluate(bind, this.functions);
    await this.page.setContent(this.html);
  }

  async resize(width, height) {
    // A zero-sized viewport is refused; the page has nothing to lay out then anyway.
    await this.page.setViewportSize({ width: Math.max(width, 1), height: Math.max(height, 1) });
  }

  receive(line) {
    let message;
    try {
      message = JSON.parse(line);
    } catch (e) {
      this.failPending(new Error(`the runner wrote a line that is not JSON: ${line}`));
      return;
    }
    if (this.onHeader && !this.html) {
      this.onHeader(message);
      if ('functions' in message) this.onHeader = null;
      return;
    }
    if ('push' in message) return this.inOrder(() => this.evaluatePush(message.push));
    if ('reload' in message) return this.inOrder(() => this.load());
    if (Array.isArray(message.size)) {
      this.sizes.push(message.size);
      return this.inOrder(() => this.resize(message.size[0], message.size[1]));
    }
    // An answer resolves once the pushes before it are in the page, as they are in the host.
    this.inOrder(() => this.answer(message));
  }

  inOrder(step) {
    this.queue = this.queue.then(step).catch((e) => { this.failure = this.failure || e; });
  }

  async evaluatePush(script) {
    // Indirect eval: the script runs at the page's top level; its promise is not awaited, as a
    // push that calls "ACAPI" waits for answers that come after it.
    await this.page.evaluate((s) => { (0, eval)(s); }, script);
    this.pushes.push(script);
  }

  answer(message) {
    const request = this.pending.shift();
    if (!request) {
      this.failure = this.failure || new Error(`an answer nobody asked for: ${JSON.stringify(message)}`);
      return;
    }
    clearTimeout(request.timer);
    request.resolve(message);
  }

  send(request) {
    if (this.exited) return Promise.reject(new Error(`the runner has ended\n${this.stderr}`));
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.failPending(new Error(`no answer to ${JSON.stringify(request)} in ${ANSWER_TIMEOUT_MS} ms\n${this.stderr}`));
      }, ANSWER_TIMEOUT_MS);
      this.pending.push({ request, resolve, reject, timer });
      this.child.stdin.write(JSON.stringify(request) + '\n');
    });
  }

  failPending(error) {
    for (const request of this.pending.splice(0)) {
      clearTimeout(request.timer);
      request.reject(error);
    }
  }

  // A call of the page to "ACAPI": the reply, or a rejection with the runner's error.
  async call(name, ...arg) {
    const request = { id: this.nextId++, call: name };
    if (arg.length > 0 && arg[0] !== undefined) request.arg = arg[0];
    const record = { call: name, arg: request.arg };
    this.calls.push(record);
    const index = this.holds.findIndex((held) => held.name === name);
    const held = index < 0 ? null : this.holds.splice(index, 1)[0];
    const answer = await this.send(request);
    if (held) {
      held.answered();
      await held.released;
    }
    if (answer.id !== request.id) throw new Error(`answer ${JSON.stringify(answer)} to call ${request.id}`);
    if ('error' in answer) {
      record.error = answer.error;
      throw new Error(answer.error);
    }
    record.reply = answer.reply;
    return answer.reply;
  }

  // A host action ({host:"select",elements:[…]}, {host:"idle"} …), resolved with its
  // acknowledgement once every push and resize it caused is in the page. A refused one throws.
  async host(action) {
    const answer = await this.send(action);
    await this.queue;
    if (this.failure) throw this.failure;
    if (answer.ok !== true) throw new Error(`${JSON.stringify(action)} answered ${JSON.stringify(answer)}`);
    return answer;
  }

  select(...elements) { return this.host({ host: 'select', elements }); }
  idle() { return this.host({ host: 'idle' }); }
  loaded() { return this.host({ host: 'loaded' }); }
  refuse(commands = 1) { return this.host({ host: 'refuse', commands }); }
  fail(call, nth = 1, code) { return this.host(code === undefined ? { host: 'fail', call, nth } : { host: 'fail', call, nth, code }); }
  message(id) { return this.host({ host: 'message', id }); }
  userResize(width, height) { return this.host({ host: 'size', width, height }); }
  state() { return this.host({ host: 'state' }); }
  // Another program writes (or removes) a file of the sandbox by its host path ('C:\\Profiles\\a.json').
  file(hostPath, text) { return this.host({ host: 'file', path: hostPath, text }); }
  deleteFile(hostPath) { return this.host({ host: 'file', path: hostPath, delete: true }); }

  // The text of a file of the sandbox by its drive path, spelled as on disk; null when there is none.
  fileText(hostPath) {
    const match = /^([A-Za-z]):[\\/](.*)$/.exec(hostPath);
    if (!match) throw new Error(`a drive path expected, got ${hostPath}`);
    const names = match[2].split(/[\\/]/).filter((name) => name !== '' && name !== '.');
    if (names.includes('..')) throw new Error(`no ".." in ${hostPath}`);
    const file = path.join(this.fileRoot, match[1].toUpperCase(), ...names);
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : null;
  }

  // Selects ELEMENTS and lets the palette push them into the page (the end of loading, then an
  // idle event), and waits until the page has handled every reply.
  async showSelection(...elements) {
    await this.quiet();
    await this.select(...elements);
    await this.loaded();
    await this.idle();
    await this.quiet();
  }

  // Holds back the reply to the page's next call of NAME: the add-on answers it when it comes, the
  // page gets the reply only after `release()`. `answered` resolves once the add-on has answered.
  hold(name) {
    const held = { name };
    held.released = new Promise((resolve) => { held.release = resolve; });
    const answered = new Promise((resolve) => { held.answered = resolve; });
    this.holds.push(held);
    return { answered, release: () => held.release() };
  }

  // Waits until PREDICATE(ARG), run in the page, is true: what the page does with a reply happens
  // after the reply, not with the host action that caused it.
  async until(predicate, arg, what) {
    try {
      await this.page.waitForFunction(predicate, arg, { timeout: UNTIL_TIMEOUT_MS });
    } catch (e) {
      throw new Error(`the page never showed ${what || predicate}: ${e.message.split('\n')[0]}`);
    }
    if (this.failure) throw this.failure;
  }

  // Waits until no call of the page is waiting for its reply and the page has handled the replies.
  quiet() {
    return this.until(() => window.__acapiStarted === window.__acapiSettled, undefined, 'every reply handled');
  }

  // Waits until the page has called NAME since the FROMth call: the call is then on its way to
  // the runner, ahead of any host action sent after this.
  untilCalled(name, from = 0) {
    return this.poll(() => this.calls.slice(from).some((c) => c.call === name), () => `the page never called ${name}`);
  }

  // Waits until the runner's standard error from offset FROM on matches PATTERN (the host's
  // "view: " lines go there), and gives that part.
  async untilStderr(pattern, from = 0) {
    await this.poll(() => pattern.test(this.stderr.slice(from)), () => `the runner never wrote ${pattern}:\n${this.stderr}`);
    return this.stderr.slice(from);
  }

  // What arrives from the runner is looked at again every few milliseconds.
  async poll(done, failure) {
    const deadline = Date.now() + UNTIL_TIMEOUT_MS;
    while (!done()) {
      if (Date.now() > deadline) throw new Error(failure());
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  }

  // The colour the page computes for a CSS colour (a theme variable: 'var(--ac-accent)'), to
  // compare with an element's computed colour.
  cssColour(colour) {
    return this.page.evaluate((c) => {
      const probe = document.createElement('div');
      probe.style.color = c;
      document.body.appendChild(probe);
      const computed = getComputedStyle(probe).color;
      probe.remove();
      return computed;
    }, colour);
  }

  // Advances the page's fake clock; its timers fire, and the pushes their calls caused land.
  async runFor(ms) {
    await this.page.clock.runFor(ms);
    await this.queue;
    if (this.failure) throw this.failure;
  }

  // Ends the runner (end of input), the page's context and the user folder with the file sandbox
  // in it, whatever state they are in.
  async close() {
    if (this.context) await this.context.close().catch(() => {});
    if (this.child && !this.exited) {
      this.child.stdin.end();
      const killer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await this.exitedPromise;
      clearTimeout(killer);
    }
    if (this.userFolder) fs.rmSync(this.userFolder, { recursive: true, force: true });
    return this.exited;
  }
}

module.exports = { Harness, closeBrowser };
