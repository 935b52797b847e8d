#!/usr/bin/env node
// The browser build in headless Chromium, as a phone would run it: a touch viewport of a 390x844 phone at
// two device pixels per CSS pixel. The title must draw, the sound must wait for the first tap and then play,
// a tap on START must start a match, a drag must move the team (read from the game's own log in the
// console), a match's vibrations must reach the browser, and the coins a match banks must still be there
// after a reload.
//
//   node tests/web/page_test.js [BUILD_DIR]     (default build-web; CHROMIUM overrides the browser,
//   CUBESWARM_WEB_TIMEOUT_SCALE=N gives a slow machine N times the waits, CUBESWARM_WEB_VERBOSE=1 echoes
//   the console)
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const CDP = require('chrome-remote-interface');

const buildDir = path.resolve(process.argv[2] || 'build-web');
const phone = { width: 390, height: 844, deviceScaleFactor: 2, mobile: true };
const timeoutScale = Number(process.env.CUBESWARM_WEB_TIMEOUT_SCALE || 1);

// --- a static server for the build folder ---------------------------------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json' };

const requested = [];
function serve(dir) {
  const server = http.createServer((req, res) => {
    requested.push(new URL(req.url, 'http://page').pathname);
    const name = decodeURIComponent(new URL(req.url, 'http://page').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    const body = fs.readFileSync(file);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length, 'Cache-Control': 'no-store' });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- Chromium -------------------------------------------------------------------------------------------
function findChromium() {
  for (const c of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'])
    if (c && fs.existsSync(c)) return c;
  throw new Error('no Chromium found (install the chromium package or set CHROMIUM)');
}

function launch(profileDir) {
  const args = ['--headless=new', '--remote-debugging-port=0', `--user-data-dir=${profileDir}`,
    // WebGL2 on the CPU: headless machines have no GPU.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--no-first-run', '--no-default-browser-check', '--disable-extensions', '--mute-audio',
    // As a phone's browser has it: no sound before the user's first gesture.
    '--autoplay-policy=document-user-activation-required',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding', 'about:blank'];
  // Chromium refuses to start its sandbox as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  // In a process group of its own, so its helpers (renderer, GPU, zygote) go with it at the end.
  const browser = childProcess.spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Chromium did not start:\n' + text)), 30000 * timeoutScale);
    browser.stderr.on('data', (chunk) => {
      text += chunk;
      const m = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ browser, port: Number(m[1]) });
      }
    });
    browser.on('exit', (code) => reject(new Error(`Chromium exited (${code}):\n${text}`)));
  });
}

// --- PNG, enough for Chromium's screenshots (8-bit RGB or RGBA, not interlaced) ---------------------------
function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('ascii', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, 'PNG bit depth');
      channels = { 2: 3, 6: 4 }[data[9]];
      assert.ok(channels, `PNG colour type ${data[9]}`);
      assert.equal(data[12], 0, 'PNG interlacing');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++)
      line.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    prev = line;
  }
  return { width, height, pixel: (x, y) => [...out.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)] };
}

// --- the page -------------------------------------------------------------------------------------------
class Page {
  constructor(client) {
    this.client = client;
    this.lines = [];
    this.errors = [];
    this.waiters = [];
    client.Runtime.consoleAPICalled(({ type, args }) => {
      const text = args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
      this.lines.push(text);
      if (type === 'error') this.errors.push(text);
      if (process.env.CUBESWARM_WEB_VERBOSE) console.log(`  console.${type}: ${text}`);
      this.waiters = this.waiters.filter((w) => !w(text));
    });
    client.Runtime.exceptionThrown(({ exceptionDetails }) => {
      this.errors.push('exception: ' + (exceptionDetails.exception?.description || exceptionDetails.text));
    });
  }

  static async open(port) {
    const client = await CDP({ port });
    await Promise.all([client.Runtime.enable(), client.Page.enable()]);
    await client.Emulation.setDeviceMetricsOverride(phone);
    await client.Emulation.setTouchEmulationEnabled({ enabled: true, maxTouchPoints: 5 });
    return new Page(client);
  }

  /// The first console line that matches from line `from` on (default: from now on), with its groups.
  waitFor(pattern, seconds, what, from = this.lines.length) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        reject(new Error(`no console line for ${what} within ${seconds * timeoutScale} s; last lines:\n  ` +
          this.lines.slice(-15).join('\n  ')));
      }, seconds * 1000 * timeoutScale);
      for (const line of this.lines.slice(from)) {
        const m = pattern.exec(line);
        if (m) { clearTimeout(timer); resolve(m); return; }
      }
      this.waiters.push((line) => {
        const m = pattern.exec(line);
        if (!m) return false;
        clearTimeout(timer);
        resolve(m);
        return true;
      });
    });
  }

  /// A fresh page load; console errors are kept across loads, so none goes unnoticed.
  async load(query) {
    this.lines = [];
    const url = `http://127.0.0.1:${this.serverPort}/index.html?windowed${query}`;
    await this.client.Page.navigate({ url });
  }

  async screenshot() {
    const { data } = await this.client.Page.captureScreenshot({ format: 'png' });
    return decodePng(Buffer.from(data, 'base64'));
  }

  async evaluate(expression) {
    const { result } = await this.client.Runtime.evaluate({ expression, returnByValue: true, awaitPromise: true });
    return result.value;
  }

  touch(type, points) {
    return this.client.Input.dispatchTouchEvent({ type, touchPoints: points.map(([x, y, id]) => ({ x, y, id })) });
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function playerAt(m) {
  return { x: Number(m[1]), z: Number(m[2]) };
}
const playerLine = /^\[info\] player at (-?[\d.]+), (-?[\d.]+)/;

// --- the cases ------------------------------------------------------------------------------------------
async function titleDraws(page) {
  await page.waitFor(/^\[info\] window: .*WebGL 2/, 120, 'the WebGL2 context', 0);
  const screen = await page.waitFor(/^\[info\] screen: (\d+)x(\d+) at ([\d.]+) pixels/, 10, 'the screen size', 0);
  // The page's CSS size times the device pixel ratio is the game's screen.
  assert.deepEqual([Number(screen[1]), Number(screen[2]), Number(screen[3])], [780, 1688, 2]);
  await sleep(1500);
  const shot = await page.screenshot();
  assert.deepEqual([shot.width, shot.height], [780, 1688]);
  return shot;
}

async function main() {
  assert.ok(fs.existsSync(path.join(buildDir, 'index.html')), `no page in ${buildDir} (run tools/web first)`);
  const server = await serve(buildDir);
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'cubeswarm-chromium-'));
  const { browser, port } = await launch(profileDir);
  let page;
  const results = [];
  const run = async (name, fn) => {
    const start = Date.now();
    try {
      await fn();
      results.push(`ok   ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (e) {
      results.push(`FAIL ${name}: ${e.stack || e}`);
      throw e;
    } finally {
      console.log(results[results.length - 1]);
    }
  };
  try {
    page = await Page.open(port);
    page.serverPort = server.address().port;
    await cases(page, run);
    assert.deepEqual(page.errors, [], 'errors in the console');
  } finally {
    if (page) await page.client.close().catch(() => {});
    const exited = browser.exitCode !== null ? Promise.resolve() : new Promise((r) => browser.once('exit', r));
    try {
      process.kill(-browser.pid, 'SIGKILL');
    } catch {
      browser.kill('SIGKILL');
    }
    await exited;
    server.close();
    // A helper killed a moment ago may still be writing its profile on a slow machine: a leftover
    // temporary directory is no failure of the page.
    try {
      fs.rmSync(profileDir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.log(`note: the browser's profile ${profileDir} was left behind (${e.code || e})`);
    }
  }
}

// Colours of the title as the desktop build draws them (the page's frame is the same renderer's).
// This phone is taller than 16:9: the title's buttons sit lower, under the raised camera's team.
const titleColours = [
  { name: 'START button', at: [0.24, 0.772], rgb: [255, 107, 54] },
  { name: 'SKINS button', at: [0.33, 0.894], rgb: [41, 158, 245] },
  // Inside the logo plate, which keeps a margin from the screen's edges; opaque, so the scene behind it
  // never shows through.
  { name: 'title panel', at: [0.15, 0.15], rgb: [26, 26, 41] },
  // The centre mark's translucent orange over the sand in front of the camera, framed low under the team.
  { name: 'ground near the bottom', at: [0.5, 0.96], rgb: [236, 185, 138] },
];
const startButton = [195, 652];  // CSS pixels, the centre of START on this phone
const audioState = 'Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "no audio context"';
const sameColour = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 12);

/// Puts one finger down at `from`, slides it to `to` over `ms`, keeps it there for two seconds of game time
/// (two position lines, whatever the frame rate), then lifts it. `second`, when given, is another finger
/// that lands after the first and slides elsewhere meanwhile.
async function drag(page, from, to, ms, second) {
  const steps = 10;
  const first = (t) => [from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t, 1];
  const other = (t) => [second.from[0] + (second.to[0] - second.from[0]) * t,
    second.from[1] + (second.to[1] - second.from[1]) * t, 2];
  await page.touch('touchStart', [first(0)]);
  if (second) await page.touch('touchStart', [first(0), other(0)]);
  for (let i = 1; i <= steps; i++) {
    await sleep(ms / steps);
    await page.touch('touchMove', second ? [first(i / steps), other(i / steps)] : [first(i / steps)]);
  }
  await page.waitFor(playerLine, 20, 'a position while the finger is down');
  await page.waitFor(playerLine, 20, 'a position while the finger is down');
  if (second) await page.touch('touchEnd', [first(1)]);
  await page.touch('touchEnd', []);
}

async function cases(page, run) {
  await run('the title draws at the page size times the device pixel ratio', async () => {
    // A store of its own, so the coin cases below start from none. No contacts: the drags below steer
    // the team about a match played in real time, where an enemy met by chance on a slow machine would
    // end it before the drags are done.
    await page.load('&arg=--seed&arg=7&arg=--data-dir&arg=/data/touch&arg=--set&arg=GameManager.GameEndFlag=true');
    const shot = await titleDraws(page);
    // The loading bar filled up and made way for the game.
    assert.deepEqual(await page.evaluate("[document.getElementById('bar').style.width, " +
      "document.getElementById('loading').style.display]"), ['100%', 'none']);
    for (const c of titleColours) {
      const p = shot.pixel(Math.round(c.at[0] * shot.width), Math.round(c.at[1] * shot.height));
      assert.ok(sameColour(p, c.rgb), `${c.name}: ${p} instead of about ${c.rgb}`);
    }
  });

  await run('the sound waits for the first tap, which starts it', async () => {
    assert.equal(await page.evaluate(audioState), 'suspended');
    // Every block the game mixes for the browser, and the loudest sample in them.
    await page.evaluate(`(() => {
      const node = Module.SDL2.audio.scriptProcessorNode, mix = node.onaudioprocess;
      window.heard = { blocks: 0, peak: 0 };
      node.onaudioprocess = (e) => {
        mix(e);
        heard.blocks++;
        for (const v of e.outputBuffer.getChannelData(0)) heard.peak = Math.max(heard.peak, Math.abs(v));
      };
    })()`);
    await sleep(500);
    assert.deepEqual(await page.evaluate('heard'), { blocks: 0, peak: 0 });
  });

  await run('a tap on START starts a match', async () => {
    const started = page.waitFor(/^\[info\] match 1 started: (\d+) teams/, 20, 'the match start');
    const sound = page.waitFor(/^\[info\] audio: the page plays sound at (\d+) Hz/, 20, 'the sound start');
    await page.touch('touchStart', [[...startButton, 1]]);
    await sleep(80);
    await page.touch('touchEnd', []);
    assert.equal(Number((await started)[1]), 7);
    await sound;
    assert.equal(await page.evaluate(audioState), 'running');
    // The match's music under way: the mix reaches the browser, and is not silence.
    await sleep(1000);
    const heard = await page.evaluate('heard');
    console.log(`     ${heard.blocks} blocks mixed, peak ${heard.peak.toFixed(3)}`);
    assert.ok(heard.blocks >= 5, `${heard.blocks} blocks mixed in a second`);
    assert.ok(heard.peak > 0.05 && heard.peak <= 1, `peak ${heard.peak}`);
  });

  await run('a drag moves the team the way the finger goes, and only the first finger steers', async () => {
    const moved = (a, b) => ({ x: b.x - a.x, z: b.z - a.z });
    const rest = playerAt(await page.waitFor(playerLine, 10, 'a player position'));
    const still = playerAt(await page.waitFor(playerLine, 10, 'a second player position'));
    assert.deepEqual(still, rest, 'the team moved with no finger down');
    // The joystick appears under the finger: up the screen is forward (+z), right is +x.
    const swipes = [
      { name: 'up', from: [195, 700], to: [195, 600], axis: 'z', sign: 1 },
      { name: 'right', from: [195, 600], to: [295, 600], axis: 'x', sign: 1 },
      // A second finger that lands later and slides up must not take the stick.
      { name: 'left, a second finger up', from: [195, 600], to: [95, 600], axis: 'x', sign: -1,
        second: { from: [300, 300], to: [300, 200] } },
    ];
    let at = still;
    for (const s of swipes) {
      await drag(page, s.from, s.to, 300, s.second);
      // The line after the finger is lifted: the team has stopped where the drag took it.
      await page.waitFor(playerLine, 10, `a position after the ${s.name} drag`);
      const now = playerAt(await page.waitFor(playerLine, 10, `a position after the ${s.name} drag`));
      const d = moved(at, now);
      const other = s.axis === 'x' ? 'z' : 'x';
      console.log(`     ${s.name}: moved ${d.x.toFixed(2)} in x, ${d.z.toFixed(2)} in z`);
      assert.ok(s.sign * d[s.axis] > 3, `${s.name}: moved ${JSON.stringify(d)}`);
      assert.ok(Math.abs(d[other]) < 1, `${s.name}: drifted ${JSON.stringify(d)}`);
      at = now;
    }
    const frames = await page.waitFor(/^\[info\] frame time: (.*)/, 10, 'a frame time');
    console.log(`     in this browser: ${frames[1]}`);
  });

  await run('a page out of sight pauses the game at once and resumes it when shown', async () => {
    const paused = page.waitFor(/^\[info\] app paused$/, 10, 'the pause');
    // Another tab in front hides this page; the browser runs none of its frames meanwhile.
    const { targetId } = await page.client.Target.createTarget({ url: 'about:blank' });
    await paused;
    const resumed = page.waitFor(/^\[info\] app resumed$/, 10, 'the resume');
    await page.client.Target.closeTarget({ targetId });
    await resumed;
    // The match may end meanwhile (the drags before can steer the player into a team): the lines of
    // its end come from frames too.
    await page.waitFor(/^\[info\] (player at |rank:)/, 10, 'frames after the resume');
  });

  let banked = 0;
  await run('a match played to its end in the page banks coins in the browser\'s store', async () => {
    // The browser's vibrations, kept instead of felt.
    const { identifier } = await page.client.Page.addScriptToEvaluateOnNewDocument({ source:
      'window.vibrations = []; navigator.vibrate = function (ms) { vibrations.push(ms); return true; };' });
    // The bot plays one match on the fixed frame time (no window), against one enemy so it ends soon.
    await page.load('&arg=--headless&arg=--autoplay&arg=--matches&arg=1&arg=--seed&arg=7' +
      '&arg=--set&arg=ActorManager.enemyNum=1');
    const before = await page.waitFor(/^\[info\] stored progress: (\d+) coins, skin (\d+)/, 120, 'the stored progress', 0);
    assert.equal(Number(before[1]), 0);
    const end = await page.waitFor(/^\[info\] match 1 (win|loss): rank \d+, (\d+) coins/, 120, 'the match end', 0);
    banked = Number(end[2]);
    console.log(`     ${end[1]}, ${banked} coins banked`);
    assert.ok(banked > 0, 'the match banked no coins');
    await page.client.Page.removeScriptToEvaluateOnNewDocument({ identifier });
    // A cube of the player's lost is a tick, a kill a buzz, a win a long one.
    const felt = await page.evaluate('vibrations');
    console.log(`     vibrations: ${felt.length}, lengths ${[...new Set(felt)].sort((a, b) => a - b).join(', ')} ms`);
    assert.ok(felt.length > 0, 'no vibration reached the browser');
    assert.deepEqual(felt.filter((ms) => ![3, 250, 1000].includes(ms)), []);
    if (end[1] === 'win') assert.ok(felt.includes(1000), 'a win without its long vibration');
    await page.waitFor(/^\[info\] data: progress stored in the browser/, 30, 'the store written back', 0);
  });

  await run('after a reload the stored coins are still there', async () => {
    await page.load('&arg=--seed&arg=7');
    const after = await page.waitFor(/^\[info\] stored progress: (\d+) coins, skin (\d+)/, 120, 'the stored progress', 0);
    assert.equal(Number(after[1]), banked);
    await titleDraws(page);
  });

  await run('without WebGL2 the page says so and downloads nothing', async () => {
    const { identifier } = await page.client.Page.addScriptToEvaluateOnNewDocument({ source:
      'const get = HTMLCanvasElement.prototype.getContext;' +
      'HTMLCanvasElement.prototype.getContext = function (t, o) { return t === "webgl2" ? null : get.call(this, t, o); };' });
    requested.length = 0;
    await page.load('');
    await sleep(1500);
    const shown = await page.evaluate("[getComputedStyle(document.getElementById('message')).display, " +
      "document.getElementById('message').textContent]");
    assert.equal(shown[0], 'block');
    assert.match(shown[1], /needs WebGL 2/);
    assert.deepEqual(requested.filter((r) => /cubeswarm\./.test(r)), []);
    await page.client.Page.removeScriptToEvaluateOnNewDocument({ identifier });
    // The page logs why it stopped, as an error: expected here, once.
    const expected = page.errors.filter((e) => e.startsWith('[error] page: Cubeswarm needs WebGL 2'));
    assert.equal(expected.length, 1);
    page.errors = page.errors.filter((e) => !expected.includes(e));
  });
}

module.exports = { decodePng };

if (require.main === module) {
  main().then(() => process.exit(0), (e) => {
    console.error(e.stack || String(e));
    process.exit(1);
  });
}
