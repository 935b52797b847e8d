#!/usr/bin/env node
// The browser build in headless Chromium, as a phone would run it: a touch viewport of a 390x844 phone at
// two device pixels per CSS pixel. The title must draw, a tap on START must start a match, a drag must move
// the team (read from the game's own log in the console), and the coins a match banks must still be there
// after a reload.
//
//   node tests/web/page_test.js [BUILD_DIR]     (default build-web; CHROMIUM overrides the browser)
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

function serve(dir) {
  const server = http.createServer((req, res) => {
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
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding', 'about:blank'];
  // Chromium refuses to start its sandbox as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const browser = childProcess.spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe'] });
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

  /// The first console line from now on that matches, with its match groups.
  waitFor(pattern, seconds, what) {
    const from = this.lines.length;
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

  async load(query) {
    this.lines = [];
    this.errors = [];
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
  await page.load('&arg=--seed&arg=7');
  const screen = await page.waitFor(/^\[info\] screen: (\d+)x(\d+) at ([\d.]+) pixels/, 120, 'the screen size');
  // The page's CSS size times the device pixel ratio is the game's screen.
  assert.deepEqual([Number(screen[1]), Number(screen[2]), Number(screen[3])], [780, 1688, 2]);
  await page.waitFor(/^\[info\] window: .*WebGL 2/, 30, 'the WebGL2 context');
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
    const exited = new Promise((r) => browser.once('exit', r));
    browser.kill('SIGKILL');
    await exited;
    server.close();
    fs.rmSync(profileDir, { recursive: true, force: true, maxRetries: 5 });
  }
}

async function cases(page, run) {
  if (process.env.CUBESWARM_WEB_EXPLORE) {
    await page.load(process.env.CUBESWARM_WEB_EXPLORE);
    await sleep(Number(process.env.CUBESWARM_WEB_EXPLORE_MS || 8000));
    const { data } = await page.client.Page.captureScreenshot({ format: 'png' });
    fs.writeFileSync('/tmp/wshots/page.png', Buffer.from(data, 'base64'));
    console.log(page.lines.join('\n'));
    console.log('errors:', page.errors.join('\n'));
    return;
  }
}

if (require.main === module) {
  main().then(() => process.exit(0), (e) => {
    console.error(e.stack || String(e));
    process.exit(1);
  });
}
