// The web page in headless chromium, compared with the headless driver running the same keys.
//
//   node web_test.js KALMIRO BUILD_WEB_DIR WORK_DIR
//
// KALMIRO is the native program (its headless driver makes the reference pictures), BUILD_WEB_DIR
// holds index.html, kalmiro.js and kalmiro.wasm, WORK_DIR is an empty folder for the files.
// Checks, in one browser: the title canvas equals the driver's title pixel for pixel; a game
// with a capture, a ko ban, a take-back and a resignation, saved (the clock row left out, the
// page runs on real time); while the title and a turn wait, the polls, wakes and frames of
// five seconds and the tab's main-thread time beside a blank page's and one that only draws a
// clock's row a second; the saved file equals the driver's; the page reloaded, the
// game loaded by its name and replayed to its end; F12's picture; a GIBO dropped on the page and
// an SGF opened by the file picker, each then loaded by its name, and files that are no record
// refused; the list of kept games, its downloads and a delete; the leave-page question; menu 4
// and a restart; two tabs saving at once, each keeping the other's files, and a new tab finding
// them all; a game saved outside the page's folder said to be not kept, one named with a dot
// listed; the site's data cleared under the page, then saves; a file dropped over a kept game
// of its name, answered both ways; the manifest's icons; the first visit's downloads, each file
// once, and its loading line; kalmiro.wasm's size; records in other programs' character sets
// read as --import reads them; play without a network and a newer build's takeover; the
// page's own words where it cannot run; a whole game by taps and on-screen keys on emulated
// phones, portrait and landscape, against the driver; the live region's winner, and no stone
// taken back at the menu; a word the phone's keyboard still
// composes going before the on-screen Enter; what the accessibility tree carries (the
// screen's name, row 1's question, the last stone); Tab to the page's controls and back; the key
// line in the player's own layout, and the keys the game's after the Keys button and after the
// file picker is cancelled.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { KnownDevices } = puppeteer;

const [kalmiro, site, work] = process.argv.slice(2).map((p) => path.resolve(p));
const here = __dirname;
const W = 320, H = 200;
const kClockRows = [160, 167];  // text row 21: both clocks
const kIdleSeconds = 5;

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) ++failures;
}

// ---- The headless driver's reference pictures ----------------------------------------------

function driver(scriptFile, extra = []) {
  execFileSync(kalmiro, ['--headless', '--script', scriptFile, ...extra], { cwd: work, stdio: 'inherit' });
}

function readPpm(file) {
  const data = fs.readFileSync(file);
  const header = data.toString('latin1', 0, 15);
  if (!header.startsWith(`P6\n${W} ${H}\n255\n`)) throw new Error(`${file}: not a ${W}x${H} P6 picture`);
  return data.subarray(15);
}

function writePpm(file, rgb) {
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${W} ${H}\n255\n`), Buffer.from(rgb)]));
}

// The commands of a driver script: keys, type, line, shot (wait only times the driver's clocks).
function parseScript(file) {
  const steps = [];
  for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
    const line = raw.replace(/#.*/, '').trim();
    if (!line) continue;
    const [verb, ...rest] = line.split(/\s+/);
    const text = () => JSON.parse(line.slice(verb.length).trim());
    if (verb === 'keys') rest.forEach((token) => steps.push({ key: token }));
    else if (verb === 'type' || verb === 'line') {
      for (const c of text()) steps.push({ key: c, typed: true });
      if (verb === 'line') steps.push({ key: 'ENTER' });
    } else if (verb === 'shot') steps.push({ shot: rest[0] });
    else if (verb !== 'wait') throw new Error(`${file}: ${verb} is not for the page`);
  }
  return steps;
}

// ---- Keys as a player presses them ---------------------------------------------------------

const kNamedKeys = {
  SPACE: 'Space', ESC: 'Escape', ENTER: 'Enter', BACKSPACE: 'Backspace', TAB: 'Tab', UP: 'ArrowUp',
  DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', HOME: 'Home', END: 'End', PGUP: 'PageUp',
  PGDN: 'PageDown', INS: 'Insert', DEL: 'Delete',
};
const kSigns = { ' ': ['Space'], '.': ['Period'], ',': ['Comma'], ':': ['Semicolon', true], '-': ['Minus'], '/': ['Slash'] };

// The key and Shift that give `token`: a typed line takes its letters as typed, with the real
// Shift; a key goes through the game's locks as they stand.
function keyFor(token, locks, typed) {
  if (kNamedKeys[token]) return { code: kNamedKeys[token] };
  let m;
  if ((m = /^KP(\d)$/.exec(token))) return { code: `Numpad${m[1]}` };
  if ((m = /^F(\d+)$/.exec(token))) return { code: `F${m[1]}` };
  if (token.length !== 1) throw new Error(`no key for ${token}`);
  if (/[A-Za-z]/.test(token)) {
    const capital = token === token.toUpperCase();
    return { code: `Key${token.toUpperCase()}`, shift: capital !== (!typed && locks.capsLock) };
  }
  if (/\d/.test(token)) return { code: `Digit${token}` };
  if (kSigns[token]) return { code: kSigns[token][0], shift: !!kSigns[token][1] };
  throw new Error(`no key for ${token}`);
}

const game = (page) => page.evaluate(() => Object.assign({}, Module.kalmiro));

async function waitForKeyWait(page, keysTaken, what) {
  try {
    await page.waitForFunction(
      (n) => window.Module && Module.kalmiro && Module.kalmiro.state === 'waiting' && Module.kalmiro.keysTaken >= n,
      { timeout: 20000, polling: 20 }, keysTaken);
  } catch (e) {
    throw new Error(`the game did not take ${what} and wait again: ${JSON.stringify(await game(page))}`);
  }
}

// The game the page last saved, once its store has it: the download's name and its bytes.
async function savedDownload(page) {
  await page.waitForFunction(() => !Module.kalmiro.syncing && document.getElementById('saved'), { timeout: 10000 });
  return page.evaluate(async () => {
    const link = document.getElementById('saved');
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return { name: link.download, text: String.fromCharCode(...bytes) };
  });
}

// A page of the game opened and waiting at its start, with the errors it throws kept: on
// `device` where one is named, with the browser's questions (a confirm before a delete) answered
// yes where `confirm` is set. `opener` is the browser or a context with a storage of its own.
async function openedAtStart(opener, url, what, { device, confirm } = {}) {
  const page = await opener.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (confirm) page.on('dialog', (dialog) => dialog.accept());
  if (device) await page.emulate(KnownDevices[device]);
  await page.goto(url);
  await waitForKeyWait(page, 0, what);
  return { page, errors };
}

async function press(page, token, typed = false) {
  const before = await game(page);
  const key = keyFor(token, before, typed);
  if (key.shift) await page.keyboard.down('Shift');
  await page.keyboard.press(key.code);
  if (key.shift) await page.keyboard.up('Shift');
  await waitForKeyWait(page, before.keysTaken + 1, token);
}

async function canvas(page) {
  const data = await page.evaluate(() => {
    const pixels = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 4)
      text += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
    return btoa(text);
  });
  return Buffer.from(data, 'base64');
}

// Pixels that differ, rows `skip` (inclusive) left out.
function differing(shown, want, skip) {
  let count = 0;
  for (let y = 0; y < H; ++y) {
    if (skip && y >= skip[0] && y <= skip[1]) continue;
    for (let x = 0; x < W; ++x) {
      const i = (y * W + x) * 3;
      if (shown[i] !== want[i] || shown[i + 1] !== want[i + 1] || shown[i + 2] !== want[i + 2]) ++count;
    }
  }
  return count;
}

async function compareShot(page, name, skip) {
  const shown = await canvas(page);
  const count = differing(shown, readPpm(path.join(work, name)), skip);
  if (count) writePpm(path.join(work, `page-${name}`), shown);
  check(count === 0, `${name}: the canvas shows the driver's screen${skip ? ' (clocks left out)' : ''}` +
    (count ? `; ${count} pixels differ, see page-${name}` : ''));
}

async function play(page, steps, skip, onShot = async () => {}) {
  for (const step of steps) {
    if (step.key) await press(page, step.key, step.typed);
    else {
      await compareShot(page, step.shot, skip);
      await onShot(step.shot);
    }
  }
}

// ---- Idle cost -----------------------------------------------------------------------------

async function taskSeconds(session) {
  const { metrics } = await session.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// CPU seconds of every chromium process, from the kernel's accounting.
function browserCpuSeconds(browserPid) {
  const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
  const pids = [browserPid];
  for (let i = 0; i < pids.length; ++i) {
    try {
      const children = fs.readFileSync(`/proc/${pids[i]}/task/${pids[i]}/children`, 'utf8').trim();
      if (children) pids.push(...children.split(/\s+/).map(Number));
    } catch (e) { /* gone */ }
  }
  let total = 0;
  for (const pid of pids) {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch (e) { /* gone */ }
  }
  return total;
}

// The least a clock on a page can cost: a tab that draws one row of the screen's size (the
// clocks' row) into a canvas as large as the game's, once a second, and does nothing else.
async function clockOnlyTab(browser, page) {
  const size = await page.$eval('#screen', (canvas) => [canvas.style.width, canvas.style.height]);
  const tab = await browser.newPage();
  await tab.setContent(`<body style="margin:0;background:#000"><canvas width="320" height="200"
    style="width:${size[0]};height:${size[1]}"></canvas><script>
    const context = document.querySelector('canvas').getContext('2d', { alpha: false });
    const row = context.createImageData(320, 8);
    let second = 0;
    const tick = () => {
      ++second;
      for (let i = 0; i < row.data.length; i += 4) {
        const shade = (i >> 2) % 7 === second % 7 ? 255 : 0;
        row.data.set([shade, shade, shade, 255], i);
      }
      context.putImageData(row, 0, 168);
      setTimeout(tick, 1000 - (performance.now() % 1000));
    };
    tick();</script></body>`);
  return tab;
}

// While the game waits in `what` for five seconds: the polls for a key, the times the game
// wakes, the frames drawn, the tab's main-thread time beside a blank tab's and a tab that only
// draws a clock's row once a second, and the whole browser's CPU.
async function measureIdle(browser, page, blank, what, clockRuns) {
  measureIdle.clockOnly = measureIdle.clockOnly || await clockOnlyTab(browser, page);
  // Two seconds first, for what the browser still does after a page has loaded.
  await new Promise((done) => setTimeout(done, 2000));
  const tabs = [page, blank, measureIdle.clockOnly];
  const sessions = await Promise.all(tabs.map((tab) => tab.target().createCDPSession()));
  for (const s of sessions) await s.send('Performance.enable');
  const before = await game(page);
  const tasks = await Promise.all(sessions.map(taskSeconds));
  const cpu = browserCpuSeconds(browser.process().pid);
  const start = Date.now();
  await new Promise((done) => setTimeout(done, kIdleSeconds * 1000));
  const seconds = (Date.now() - start) / 1000;
  const after = await game(page);
  const tasksAfter = await Promise.all(sessions.map(taskSeconds));
  const cpuAfter = browserCpuSeconds(browser.process().pid);
  for (const s of sessions) await s.detach();
  const spent = tasks.map((t, i) => (tasksAfter[i] - t) / seconds);  // seconds a second
  const percent = (a) => (100 * a).toFixed(3);
  console.log(`idle ${what}, ${seconds.toFixed(1)} s: game tab ${percent(spent[0])} % of a core ` +
    `(blank tab ${percent(spent[1])} %, a clock's row a second ${percent(spent[2])} %), whole browser ` +
    `${(100 * (cpuAfter - cpu) / seconds).toFixed(2)} %; ${after.polls - before.polls} polls, ` +
    `${after.wakes - before.wakes} wakes, ${after.frames - before.frames} frames, ${after.waits - before.waits} waits`);
  // Counts, not times: a waiting game with a clock polls about twice a clock second and wakes
  // once, to draw the new second (the poll after it answers at once); one with none sleeps until
  // a key; each draws only what changed. A busy or animation-frame loop would poll and wake
  // hundreds of times a second.
  const most = Math.ceil(seconds) + 2;
  const polls = after.polls - before.polls, frames = after.frames - before.frames, wakes = after.wakes - before.wakes;
  if (clockRuns)
    check(polls <= 3 * most && wakes <= most, `${what}: the waiting game polls a few times a second and wakes once a clock second (${polls} polls, ${wakes} wakes)`);
  else
    check(polls <= 1 && wakes <= 1, `${what}: the waiting game sleeps until a key (${polls} polls, ${wakes} wakes)`);
  check(frames <= (clockRuns ? most : 0), `${what}: it draws ${clockRuns ? 'once a clock second' : 'nothing'} (${frames})`);
  // Main-thread time, with a generous margin (the machine may be busy): a turn costs little more
  // than drawing the clock's row costs any page, the title little more than a blank tab.
  const bound = clockRuns ? 2 * spent[2] + 0.002 : 2 * spent[1] + 0.001;
  check(spent[0] <= bound, `${what}: the waiting game's tab spends ${percent(spent[0])} % of a core, at most ` +
    `${percent(bound)} % (twice ${clockRuns ? "a clock's row a second" : 'a blank tab'}, and a little)`);
}

// ---- The page ------------------------------------------------------------------------------

// The page's folder. With `down` set the network is gone: every request fails as a refused
// connection does; `replaced` serves other bytes for a file (a newer build). `served` counts
// each file's requests, `bytes` what went out.
function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const server = http.createServer((request, response) => {
    if (server.down) return request.socket.destroy();
    const name = decodeURIComponent(request.url.split('?')[0]).replace(/^\/+/, '') || 'index.html';
    server.served[name] = (server.served[name] || 0) + 1;
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) return response.writeHead(404).end();
    fs.readFile(file, (error, data) => {
      if (error) return response.writeHead(404).end();
      if (server.replaced[name]) data = server.replaced[name](data);
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': data.length });
      server.bytes += data.length;
      response.end(data);
    });
  });
  server.down = false;
  server.replaced = {};
  server.served = {};
  server.bytes = 0;
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

// The page's files with one thing wrong, each under its own folder: /missing/ has no
// kalmiro.wasm, /short/ half of it, /nojs/ no kalmiro.js, /refused/ comes with a policy that
// forbids WebAssembly, /whole/ is as built.
function serveTroubles(root) {
  const server = http.createServer((request, response) => {
    const [, kind, name] = /^\/(\w+)\/(.*)$/.exec(request.url.split('?')[0]) || [];
    const file = path.join(root, path.normalize(name || 'index.html') || 'index.html');
    if (!kind || !file.startsWith(root + path.sep) ||
        (kind === 'missing' && name === 'kalmiro.wasm') || (kind === 'nojs' && name === 'kalmiro.js'))
      return response.writeHead(404).end();
    fs.readFile(file, (error, data) => {
      if (error) return response.writeHead(404).end();
      if (kind === 'short' && name === 'kalmiro.wasm') data = data.subarray(0, data.length >> 1);
      const headers = { 'Content-Type': { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' }[path.extname(file)] || 'application/octet-stream' };
      if (kind === 'refused') headers['Content-Security-Policy'] = "script-src 'self' 'unsafe-inline'";
      response.writeHead(200, headers);
      response.end(data);
    });
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

// Where the page cannot run it says why and what to do, in place of a black screen; each case
// in a fresh profile, so nothing from before helps it along.
async function troubles(browser, site) {
  const server = await serveTroubles(site);
  const base = `http://127.0.0.1:${server.address().port}`;
  const cases = [
    ['missing', 'kalmiro.wasm missing', /its program, kalmiro\.wasm, did not arrive/],
    ['broken', 'kalmiro.wasm cut short', /kalmiro\.wasm, arrived cut short or damaged/, 'short'],
    ['nojs', 'kalmiro.js missing', /its loader, kalmiro\.js, did not arrive/],
    ['refused', 'WebAssembly refused by the page\'s policy', /refused to start its WebAssembly/],
    ['nowasm', 'a browser without WebAssembly', /it needs WebAssembly/, 'whole'],
    ['noscript', 'JavaScript turned off', /needs JavaScript/, 'whole'],
  ];
  try {
    for (const [kind, what, says, folder] of cases) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      if (kind === 'nowasm') await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      if (kind === 'noscript') await page.setJavaScriptEnabled(false);
      await page.goto(`${base}/${folder || kind}/`);
      let shown = '';
      if (kind === 'noscript') shown = await page.evaluate(() => document.body.innerText.trim());
      else {
        await page.waitForFunction(() => window.Module && Module.kalmiro.trouble, { timeout: 10000 }).catch(() => {});
        shown = await page.evaluate(() => (Module.kalmiro.trouble || '') + ': ' +
          (document.getElementById('screen').offsetParent ? '(the screen stays) ' : '') + document.getElementById('trouble').innerText);
      }
      check(says.test(shown) && shown.startsWith(kind === 'noscript' ? 'KALMIRO' : `${kind}: KALMIRO`),
        `${what}: the page says so — ${shown.replace(/\s+/g, ' ').slice(0, 160)}`);
      await context.close();
    }
  } finally {
    server.close();
  }
}

// A PNG's pixels as RGB rows (8-bit RGB, no filter on any row: as the build writes its icons).
function readPng(data) {
  let at = 8, width = 0, height = 0;
  const packed = [];
  while (at < data.length) {
    const size = data.readUInt32BE(at), type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + size);
    if (type === 'IHDR') [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
    if (type === 'IDAT') packed.push(body);
    at += 12 + size;
  }
  const rows = zlib.inflateSync(Buffer.concat(packed));
  const pixel = (x, y) => rows.readUIntBE(y * (width * 3 + 1) + 1 + x * 3, 3);
  return { width, height, pixel };
}

// The manifest and its icons: each the window's stone (the desktop's kalmiro.svg, made by the
// native build from the same picture) at a whole factor, centred on black; the sizes browsers
// ask for (192 and 512), a maskable one whose stone lies inside the circle every mask leaves,
// and the home screen's apple-touch-icon; the text says who the game is for.
async function manifest(page, url, svgFile) {
  const text = await (await fetch(new URL('kalmiro.webmanifest', url))).text();
  const linked = await page.$eval('link[rel="manifest"]', (link) => link.href);
  const touchIcon = await page.$eval('link[rel="apple-touch-icon"]', (link) => link.getAttribute('href')).catch(() => null);
  const { icons, start_url: start, display, description } = JSON.parse(text);
  const white = new Set([...fs.readFileSync(svgFile, 'utf8').matchAll(/<rect x="(\d+)" y="(\d+)"[^>]*#ffffff/g)]
    .map((m) => `${m[1]},${m[2]}`));
  const whiteColumns = [...white].map((p) => Number(p.split(',')[0]));
  const stoneFrom = Math.min(...whiteColumns), stoneAcross = Math.max(...whiteColumns) - stoneFrom + 1;
  const seen = [];
  const all = [...icons, ...(touchIcon ? [{ src: touchIcon, sizes: '180x180', type: 'image/png', purpose: 'apple-touch-icon' }] : [])];
  for (const icon of all) {
    const png = readPng(Buffer.from(await (await fetch(new URL(icon.src, url))).arrayBuffer()));
    // The stone's white, where it is: its scale and where its picture (11 pixels across) begins.
    let left = png.width, right = -1;
    for (let y = 0; y < png.height; ++y)
      for (let x = 0; x < png.width; ++x)
        if (png.pixel(x, y) === 0xffffff) { left = Math.min(left, x); right = Math.max(right, x); }
    const scale = (right - left + 1) / stoneAcross;
    const at = left - stoneFrom * scale;
    let wrong = 0, outsideMask = 0;
    const half = png.width / 2;
    for (let y = 0; y < png.height; ++y)
      for (let x = 0; x < png.width; ++x) {
        const isWhite = png.pixel(x, y) === 0xffffff;
        if (isWhite !== white.has(`${Math.floor((x - at) / scale)},${Math.floor((y - at) / scale)}`)) ++wrong;
        if (isWhite && Math.hypot(x + 0.5 - half, y + 0.5 - half) > 0.4 * png.width) ++outsideMask;
      }
    const filling = scale === Math.floor(png.width / 11);
    seen.push(`${icon.src} ${png.width}x${png.height}${icon.purpose ? ` (${icon.purpose})` : ''}` +
      `${wrong ? `, ${wrong} pixels not the stone's` : ''}`);
    check(icon.sizes === `${png.width}x${png.height}` && png.width === png.height && Number.isInteger(scale) && !wrong &&
      Number.isInteger(at) && Math.abs(2 * at + 11 * scale - png.width) <= 1 && icon.type === 'image/png' &&
      (icon.purpose === 'maskable' ? !outsideMask : filling),
      `the icon ${icon.src} (${icon.sizes}${icon.purpose ? `, ${icon.purpose}` : ''}) is the window's stone at ${scale} pixels ` +
      `a pixel, centred${icon.purpose === 'maskable' ? `, ${outsideMask} of its pixels outside the mask's circle` : ''}`);
  }
  const has = (size, purpose) => icons.some((icon) => icon.sizes === size && (icon.purpose || 'any') === purpose);
  check(linked === new URL('kalmiro.webmanifest', url).href && start === './' && display === 'standalone' &&
    has('192x192', 'any') && has('512x512', 'any') && icons.some((icon) => icon.purpose === 'maskable') && touchIcon,
    `the page links its manifest: start ${start}, ${display}, icons ${seen.join('; ')}`);
  check(/two players sharing one device/.test(description), `the manifest says who plays: "${description}"`);
}

// The first visit, on a slow link: each of the page's files comes over the network once (the
// worker takes them from the browser's own cache), and while the program comes the line under
// the screen says how far it is, then makes room for the game.
async function firstVisit(browser, url, server) {
  const files = [...fs.readFileSync(path.join(site, 'sw.js'), 'utf8').matchAll(/^\s*'([^']+)': '[0-9a-f]{64}'/gm)]
    .map((m) => m[1]);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.evaluateOnNewDocument(() => {
    window.kalmiroLines = [];
    new MutationObserver(() => {
      const line = document.getElementById('status');
      const text = line ? line.textContent : '';
      if (kalmiroLines[kalmiroLines.length - 1] !== text) kalmiroLines.push(text);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  const session = await page.target().createCDPSession();
  await session.send('Network.emulateNetworkConditions',
    { offline: false, latency: 20, downloadThroughput: 512 * 1024, uploadThroughput: 512 * 1024 });
  server.served = {};
  server.bytes = 0;
  await page.goto(url);
  await waitForKeyWait(page, 0, 'the start of the first visit');
  const beforeTitle = server.bytes;
  const kept = await page.waitForFunction((count) => navigator.serviceWorker.ready.then(() => caches.keys())
    .then((names) => names.length === 1 && caches.open(names[0])).then((cache) => cache && cache.keys())
    .then((keys) => keys && keys.length === count), { timeout: 30000, polling: 200 }, files.length).then(() => true, () => false);
  const twice = Object.entries(server.served).filter(([, n]) => n > 1).map(([name, n]) => `${name} ${n} times`);
  const missing = files.filter((file) => !server.served[file]);
  console.log(`the first visit: ${(beforeTitle / 1024).toFixed(0)} KiB before the title, ${(server.bytes / 1024).toFixed(0)} KiB in all`);
  check(kept && !twice.length && !missing.length,
    `the first visit downloads each file once, and the worker keeps all ${files.length}` +
    `${twice.length ? `; ${twice.join(', ')}` : ''}${missing.length ? `; never fetched: ${missing.join(', ')}` : ''}`);
  const lines = (await page.evaluate(() => kalmiroLines)).filter((line, i) => i || line);
  const counts = lines.map((line) => /^Loading KALMIRO: (\d+) of (\d+) KiB/.exec(line)).filter(Boolean);
  const between = counts.filter((m) => Number(m[1]) > 0 && Number(m[1]) < Number(m[2]));
  const now = await page.$eval('#status', (e) => e.textContent);
  check(lines[0] === 'Loading KALMIRO... ' && between.length >= 2 && now === '',
    `while the files come the line under the screen says how far they are (${lines[0]}, ${between.length} counts between, ` +
    `${counts.length ? counts[counts.length - 1][0] : 'no count'}), then clears ("${now}")`);
  await context.close();
  check(errors.length === 0, `no errors at the first visit${errors.length ? ': ' + errors.join('; ') : ''}`);
}

// After the first visit the page plays with the network gone; a newer build on the server
// replaces the old one whole at the next visit, and the old build's cache is deleted.
async function offline(browser, url, server) {
  // A game begun, a stone played, resigned and saved under a name without an extension.
  const script = writeScript('offline.txt', 'keys 1\nline "KIM"\nline "LEE"\nline "00:30:00"\nkeys W W SPACE\nshot offline.ppm\n' +
    'keys ESC Y Y\nline "offline1"\nkeys SPACE\n');
  driver(script);
  const { page, errors } = await openedAtStart(browser, url, 'the start', { confirm: true });
  const cacheNames = () => page.evaluate(() => caches.keys());
  // The worker comes once the game runs, and takes the page over as soon as it holds the files.
  const kept = await page.evaluate(() => navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller ||
    new Promise((done) => navigator.serviceWorker.addEventListener('controllerchange', done, { once: true })))
    .then(() => !!navigator.serviceWorker.controller));
  const first = await cacheNames();
  server.down = true;
  await page.setOfflineMode(true);
  await page.reload();
  await waitForKeyWait(page, 0, 'the start without a network');
  console.log('with the network gone: the page reloaded, a game begun');
  await play(page, parseScript(script), kClockRows);
  const saved = await savedDownload(page);
  check(saved.name === 'offline1.gib' && saved.text === fs.readFileSync(path.join(work, 'offline1'), 'latin1'),
    `saved without a network, offline1 is the driver's file and downloads as ${saved.name}`);
  await page.setOfflineMode(false);
  server.down = false;
  check(kept && first.length === 1 && /^kalmiro-[0-9a-f]{16}$/.test(first[0]),
    `a worker keeps the page's files in ${first.join(', ')}, and the page plays from there without a network`);

  // A newer build: its own page and its worker, named by its own hash and knowing its page's.
  const newer = 'kalmiro-0123456789abcdef';
  const newerPage = (data) => Buffer.concat([data, Buffer.from('<!-- the newer build -->\n')]);
  const sha256 = (data) => require('crypto').createHash('sha256').update(data).digest('hex');
  const page0 = fs.readFileSync(path.join(site, 'index.html'));
  server.replaced = {
    'index.html': newerPage,
    'sw.js': (data) => Buffer.from(data.toString().replace(/kalmiro-[0-9a-f]{16}/, newer)
      .replace(sha256(page0), sha256(newerPage(page0)))),
  };
  await page.reload();  // still the old build, as kept; the newer one is fetched meanwhile
  await waitForKeyWait(page, 0, 'the start of the old build');
  const oldShown = (await page.content()).includes('the newer build');
  let caches = [];
  for (let i = 0; i < 100; ++i) {
    caches = await cacheNames();
    if (caches.length === 1 && caches[0] === newer) break;
    await new Promise((done) => setTimeout(done, 100));
  }
  await page.reload();
  await waitForKeyWait(page, 0, 'the start of the newer build');
  const newShown = (await page.content()).includes('the newer build');
  server.down = true;
  await page.setOfflineMode(true);
  await page.reload();
  await waitForKeyWait(page, 0, 'the newer build without a network');
  const newOffline = (await page.content()).includes('the newer build');
  await page.setOfflineMode(false);
  server.down = false;
  server.replaced = {};
  check(!oldShown && newShown && newOffline && caches.length === 1 && caches[0] === newer,
    `a newer build replaces the old at the next visit, online and off, and only its cache is left (${caches.join(', ')})`);
  await page.close();
  check(errors.length === 0, `no errors on the page offline and at its update${errors.length ? ': ' + errors.join('; ') : ''}`);
}

function pngSize(file) {
  const data = fs.readFileSync(file);
  const signature = data.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]));
  return signature ? [data.readUInt32BE(16), data.readUInt32BE(20)] : null;
}

async function waitForFile(file) {
  for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((done) => setTimeout(done, 100));
  return fs.existsSync(file);
}

// ---- By touch ------------------------------------------------------------------------------

// The steps of a touch game (tests/web/touch.txt, the driver's script format): a line of keys
// ending "# tap POINT" is two taps on POINT; any other key is its on-screen button; a typed
// line goes through the device's keyboard, then the Enter button.
function parseTouchScript(file) {
  const steps = [];
  for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
    const tap = /#\s*tap\s+([A-T]\d+)/.exec(raw);
    const line = raw.replace(/#.*/, '').trim();
    if (!line) continue;
    const [verb, ...rest] = line.split(/\s+/);
    if (verb === 'keys' && tap) steps.push({ tap: tap[1], keys: rest.length });
    else if (verb === 'keys') rest.forEach((token) => steps.push({ button: token }));
    else if (verb === 'line') steps.push({ typed: JSON.parse(line.slice(verb.length).trim()) });
    else if (verb === 'shot') steps.push({ shot: rest[0] });
    else throw new Error(`${file}: ${verb} is not for the touch game`);
  }
  return steps;
}

// The on-screen button for a driver's key: its group and its name, as a screen reader hears it:
// what the key does and the key as the game's texts name it.
const kWays = ['up', 'left', 'right', 'down'];
function buttonFor(token) {
  if (/^KP[2468]$/.test(token)) return ['white-keys', `White ${kWays['8462'.indexOf(token[2])]} (keypad ${token[2]})`];
  if ('WASZ'.includes(token)) return ['black-keys', `Black ${kWays['WASZ'.indexOf(token)]} (${token})`];
  if (token === 'ENTER' || token === 'BACKSPACE') return ['typing-keys', token[0] + token.slice(1).toLowerCase()];
  const named = { SPACE: 'stone (Space)', ESC: 'end (ESC)', Y: 'yes (Y)', N: 'no (N)', C: 'take back (C)' };
  return ['common-keys', named[token] || `menu ${token}`];
}

async function tapButton(page, token) {
  const [group, name] = buttonFor(token);
  const button = await page.$(`#${group} ::-p-aria([name="${name}"][role="button"])`);
  if (!button) throw new Error(`no button named ${name} in #${group}`);
  await button.tap();
}

// A tap on the crossing of POINT (D4: column letter, row from the bottom), where the canvas is.
async function tapPoint(page, vertex) {
  const column = 'ABCDEFGHJKLMNOPQRST'.indexOf(vertex[0]) + 1, row = 20 - Number(vertex.slice(1));
  const box = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
  const x = 10 * column + 60 + 0.5, y = 10 * (row - 1) + 15 + 0.5;
  await page.touchscreen.tap(box[0] + x * box[2] / W, box[1] + y * box[3] / H);
}

// The taps whose keys were not the shortest way's, as "POINT: N keys, not M".
async function playByTouch(page, steps) {
  const astray = [];
  for (const step of steps) {
    const before = (await game(page)).keysTaken;
    if (step.shot) {
      await compareShot(page, step.shot, kClockRows);
    } else if (step.tap) {
      // The first tap steers (all but the last key), the second places.
      await tapPoint(page, step.tap);
      await waitForKeyWait(page, before + step.keys - 1, `the way to ${step.tap}`);
      await tapPoint(page, step.tap);
      await waitForKeyWait(page, before + step.keys, `the stone on ${step.tap}`);
      // The shortest way: no key more than the driver's, none still to come.
      await new Promise((done) => setTimeout(done, 250));
      const taken = (await game(page)).keysTaken - before;
      if (taken !== step.keys) astray.push(`${step.tap}: ${taken} keys, not ${step.keys}`);
    } else if (step.button) {
      await tapButton(page, step.button);
      await waitForKeyWait(page, before + 1, step.button);
    } else {
      const field = await page.$('#typing');
      await field.tap();
      let taken = before;
      for (const c of step.typed) {
        await page.keyboard.sendCharacter(c);  // as a phone's keyboard gives it: text, no key
        await waitForKeyWait(page, ++taken, `the typed ${c}`);
      }
      await tapButton(page, 'ENTER');
      await waitForKeyWait(page, taken + 1, 'Enter');
    }
  }
  return astray;
}

// Where the screen and the keys are on the page: the screen as large as the room the keys
// leave (one of its sides at that room's), nothing outside the page or over the screen.
async function touchLayout(page) {
  return page.evaluate(() => {
    const rect = (e) => { const r = e.getBoundingClientRect(); return { l: r.left, t: r.top, r: r.right, b: r.bottom, w: r.width, h: r.height }; };
    const screen = rect(document.getElementById('screen'));
    const keys = ['black-keys', 'common-keys', 'white-keys', 'typing-keys', 'below'].map((id) => rect(document.getElementById(id)));
    const inside = [screen, ...keys].every((r) => r.l >= -0.5 && r.t >= -0.5 && r.r <= innerWidth + 0.5 && r.b <= innerHeight + 0.5);
    const over = keys.some((k) => k.l < screen.r - 0.5 && k.r > screen.l + 0.5 && k.t < screen.b - 0.5 && k.b > screen.t + 0.5);
    const landscape = innerWidth > innerHeight;
    // The room: in portrait the page's width; in landscape the height above the line below,
    // or the width between the two columns of keys.
    const below = document.getElementById('below').getBoundingClientRect().top;
    const left = Math.max(keys[0].r, keys[1].r), right = Math.min(keys[2].l, keys[3].l);
    const full = landscape ? Math.abs(screen.h - below) <= 8 || screen.w >= right - left - 24 : screen.w >= innerWidth - 1;
    return { inside, over, full, landscape, screen: `${screen.w.toFixed(0)}x${screen.h.toFixed(0)}`,
             page: `${innerWidth}x${innerHeight}`, share: (100 * screen.w * screen.h / innerWidth / innerHeight).toFixed(0) };
  });
}

// A whole game with taps only, on each phone upright and on its side: each shot the driver's
// screen (clocks aside), the saved record the driver's file byte for byte.
async function touchGames(browser, url) {
  driver(path.join(here, 'touch.txt'));
  const want = fs.readFileSync(path.join(work, 'TOUCH.GIB'), 'latin1');
  const steps = parseTouchScript(path.join(here, 'touch.txt'));
  for (const name of ['Pixel 5', 'Pixel 5 landscape', 'iPhone 13', 'iPhone 13 landscape']) {
    const context = await browser.createBrowserContext();  // a storage of its own
    const { page, errors } = await openedAtStart(context, url, `the start on ${name}`, { device: name });
    const shown = await page.evaluate(() => ({
      keys: !document.getElementById('black-keys').hidden && !document.getElementById('typing-keys').hidden,
      line: document.getElementById('touch-line').hidden === false && document.getElementById('keys').hidden,
    }));
    const layout = await touchLayout(page);
    check(shown.keys && shown.line, `${name}: the on-screen keys are shown, and the key line says what a finger does`);
    check(layout.inside && !layout.over && layout.full,
      `${name}: the screen ${layout.screen} (${layout.share} % of ${layout.page}) fills its room, the keys beside it, all on the page (${JSON.stringify(layout)})`);
    // Away from a turn and the counting a tap on the screen presses nothing, unless it is on a
    // line of the menu (each is its key): B15 is on the title's picture of stones.
    await tapPoint(page, 'B15');
    await new Promise((done) => setTimeout(done, 300));
    check((await game(page)).keysTaken === 0, `${name}: a tap on the title away from the menu's lines presses no key`);
    console.log(`touch game on ${name}`);
    const astray = await playByTouch(page, steps);
    check(astray.length === 0, `${name}: each tap steered the shortest way, the driver's keys and no more${astray.length ? ': ' + astray.join('; ') : ''}`);
    const saved = await savedDownload(page);
    check(saved.name === 'TOUCH.GIB' && saved.text === want, `${name}: the game saved by touch is the driver's file byte for byte`);
    check(errors.length === 0, `${name}: no errors on the page${errors.length ? ': ' + errors.join('; ') : ''}`);
    await context.close();
  }
}

// A phone's keyboard keeps a word it composes in the field until the word ends: the on-screen
// Enter pressed meanwhile comes after the word, so the name is the one typed, and nothing is
// left for the next line.
async function composedThenEnter(browser, url) {
  const context = await browser.createBrowserContext();
  const { page, errors } = await openedAtStart(context, url, 'the start', { device: 'Pixel 5' });
  await tapButton(page, '1');
  await waitForKeyWait(page, 1, 'menu 1');
  await (await page.$('#typing')).tap();
  const session = await page.target().createCDPSession();
  await session.send('Input.imeSetComposition', { text: 'KIM', selectionStart: 3, selectionEnd: 3 });
  await tapButton(page, 'ENTER');
  await page.waitForFunction(() => Module.kalmiro.state === 'waiting' && /WHIYE's Name/.test(Module.kalmiro.view.rows.join('')),
    { timeout: 10000 });
  const name = (await game(page)).view.rows.find((row) => /BLACK's Name/.test(row)).trim();
  const left = await page.$eval('#typing', (field) => field.value);
  check(/\(xxxxx\) KIM$/.test(name) && left === '',
    `a word still composed when Enter is tapped is the name typed ("${name}"), nothing left in the field ("${left}")`);
  check(errors.length === 0, `no errors composing a name${errors.length ? ': ' + errors.join('; ') : ''}`);
  await context.close();
}

// ---- For a screen reader ------------------------------------------------------------------

// Every name and text in chromium's accessibility tree of the page.
async function accessibleTexts(page) {
  const session = await page.target().createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  return nodes.filter((n) => !n.ignored).map((n) => ({ role: n.role && n.role.value, name: (n.name && n.name.value) || '' }));
}

async function spokenChecks(page, shot) {
  const texts = await accessibleTexts(page);
  const said = texts.map((t) => t.name).join(' | ');
  if (shot === 'capture.ppm') {
    check(/(Black|White) [A-T]\d+, takes 1 stone, ko at [A-T]\d+/.test(said), `the tree says the last stone, the stone it took and the ko (${said.match(/(Black|White) [A-T]\d+[^|]*/g)})`);
    check(texts.some((t) => t.role === 'application' && /KALMIRO/.test(t.name)), 'the tree names the screen');
  }
  if (shot === 'takeback.ppm') check(/ taken back/.test(said), `the tree says a stone was taken back (${said.match(/[^|]*taken back/)})`);
  // The question names the player it asks.
  if (shot === 'resign.ppm') check(/Does Black abandon the game\? Y or N/.test(said), `the tree carries the question (${said.match(/[^|]*abandon[^|]*/)})`);
  if (shot === 'banner.ppm') check(/White wins by resignation/.test(said), `the tree carries the result (${said.match(/[^|]*wins[^|]*/)})`);
}

// Everything the live region says in a game Black resigns, saved, and back at the menu: the
// result is said with its winner, and the menu takes no stone back.
async function spokenToTheMenu(browser, url) {
  const { page, errors } = await openedAtStart(browser, url, 'the start');
  await page.evaluate(() => {
    window.allSaid = [];
    const region = document.getElementById('spoken');
    new MutationObserver(() => allSaid.push(region.innerText.replace(/\s+/g, ' ').trim()))
      .observe(region, { subtree: true, childList: true, characterData: true });
  });
  await play(page, parseScript(writeScript('spoken.txt', 'keys 1\nline "KIM"\nline "LEE"\nline "00:30:00"\n' +
    'keys W SPACE KP2 SPACE\nkeys ESC Y Y\nline "SPOKEN.GIB"\nkeys SPACE\n')), null);
  const said = await page.evaluate(() => allSaid);
  const winner = said.find((text) => /wins/.test(text)) || 'no winner';
  const back = said.find((text) => /taken back/.test(text));
  check(/White wins by resignation/.test(winner) && !/Black wins/.test(winner) && !back,
    `the live region says "${winner}"; at the menu it says ${back ? `"${back}"` : 'no stone taken back'}`);
  await page.close();
  check(errors.length === 0, `no errors in the spoken game${errors.length ? ': ' + errors.join('; ') : ''}`);
}

// Tab leaves the screen for the page's controls and Shift+Tab comes back; the game takes
// neither.
async function tabbing(page) {
  const before = await game(page);
  await page.focus('#screen');
  await page.keyboard.press('Tab');
  const away = await page.evaluate(() => document.activeElement && (document.activeElement.id || document.activeElement.tagName));
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const back = await page.evaluate(() => document.activeElement && document.activeElement.id);
  // A control's own key (Space ticks the box) is the control's, not the game's.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Space');
  const ticked = await page.$eval('#aspect', (box) => box.checked);
  await page.$eval('#aspect', (box) => box.click());
  await page.focus('#screen');
  const after = await game(page);
  check(away === 'aspect' && back === 'screen' && ticked && after.keysTaken === before.keysTaken,
    `Tab goes from the screen to ${away}, Shift+Tab back to ${back}; Space there ticks the box (${ticked}); the game took ${after.keysTaken - before.keysTaken} keys`);
}

// The key line names Black's keys as the layout labels them: a German one has Y where US Z is.
async function keyLineLayouts(browser, url) {
  const lines = {};
  for (const [layout, map] of [['US', null], ['German', { KeyW: 'w', KeyA: 'a', KeyS: 's', KeyZ: 'y', KeyY: 'z' }]]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    if (map) {
      await page.evaluateOnNewDocument((map) => {
        Object.defineProperty(navigator, 'keyboard', { value: { getLayoutMap: () => Promise.resolve(new Map(Object.entries(map))) } });
      }, map);
    }
    await page.goto(url);
    await waitForKeyWait(page, 0, `the start with a ${layout} layout`);
    lines[layout] = await page.$$eval('#keys kbd[data-code]', (keys) => keys.map((k) => k.textContent).join(''));
    const hidden = await page.evaluate(() => document.getElementById('black-keys').hidden && !document.getElementById('keys').hidden);
    check(hidden, `${layout}: a page with a keyboard and no touch shows no on-screen keys, and the key line`);
    if (!map) {
      // Asked for, they are there all the same, and they play.
      await page.click('#keys-toggle');
      const shown = await page.evaluate(() => !document.getElementById('black-keys').hidden &&
        document.getElementById('keys-toggle').getAttribute('aria-pressed') === 'true');
      await page.click('#common-keys ::-p-aria([name="menu 1"][role="button"])');
      await waitForKeyWait(page, 1, 'menu 1 by its on-screen key');
      const scene = (await game(page)).view.scene;
      check(shown && scene === 'NewGameSetup', `the Keys button shows the on-screen keys on request, and "1" starts a game (${scene})`);
      // Clicked again, it leaves the keyboard's keys to the game: a letter of the name.
      await page.click('#keys-toggle');
      await page.keyboard.press('KeyK');
      const typed = await page.waitForFunction(() => Module.kalmiro.keysTaken >= 2, { timeout: 5000 }).then(() => true, () => false);
      const focused = await page.evaluate(() => document.activeElement.id);
      check(typed, `after a click on the Keys button the keyboard's next key is the game's (the focus on "${focused}")`);
    }
    await context.close();
  }
  check(lines.US === 'WASZ' && lines.German === 'WASY', `the key line's steering keys: US ${lines.US}, German ${lines.German}`);
}

// The file picker left without a file gives the keyboard back to the game, as one with a file
// does: the menu's "1" starts a game.
async function pickerCancelled(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await waitForKeyWait(page, 0, 'the start');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
  await chooser.cancel();
  await page.keyboard.press('Digit1');
  const taken = await page.waitForFunction(() => Module.kalmiro.keysTaken >= 1, { timeout: 5000 }).then(() => true, () => false);
  const focused = await page.evaluate(() => document.activeElement.id);
  check(taken, `after the file picker is cancelled the keyboard's next key is the game's (the focus on "${focused}")`);
  await page.close();
}

// ---- The page's store ----------------------------------------------------------------------

// A file dropped on the page, as the player drops one from their disk (`text` a byte a character).
function dropFile(page, name, text) {
  return page.evaluate((name, text) => {
    const files = new DataTransfer();
    files.items.add(new File([Uint8Array.from(text, (c) => c.charCodeAt(0))], name));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
  }, name, text);
}

// The line under the screen once it matches `pattern`.
function statusSaying(page, pattern) {
  return page.waitForFunction((source) => new RegExp(source).test(document.getElementById('status').textContent),
    { timeout: 10000 }, pattern.source).then(() => page.$eval('#status', (e) => e.textContent));
}

// What the page's store holds under `name` (a byte a character), or null: read from IndexedDB
// itself, not from the tab's copy.
function storedText(page, name) {
  return page.evaluate((name) => new Promise((done) => {
    const open = indexedDB.open('/kalmiro');
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/kalmiro/' + name);
      get.onsuccess = () => {
        done(get.result === undefined ? null : String.fromCharCode(...get.result.contents));
        open.result.close();
      };
    };
  }), name);
}

// A game begun, resigned and saved as `name`, once the store has answered: what the line under
// the screen says, what it offers to download, and the list.
async function savedAs(page, players, name) {
  await play(page, parseScript(writeScript('saved-as.txt', saveScript(players, name))), null);
  await page.waitForFunction(() => !Module.kalmiro.syncing, { timeout: 10000 });
  return {
    said: await page.$eval('#status', (e) => e.textContent),
    offered: await page.$eval('#saved', (link) => link.textContent).catch(() => 'nothing'),
    listed: (await game(page)).games || [],
  };
}

// The player clears the site's data mid-game, and the browser closes the page's store under
// it: the list lets go of the games that went with it, every later save is kept in the store
// opened anew (and found after a reload), and a save the store cannot keep still offers its
// download, saying plainly that it is not kept.
async function storeCleared(browser, url) {
  const context = await browser.createBrowserContext();
  const { page, errors } = await openedAtStart(context, url, 'the start', { confirm: true });
  const session = await page.target().createCDPSession();
  const clear = () => session.send('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'all' });
  await savedAs(page, kTabA, 'GONE.GIB');
  await clear();
  const letGo = await page.waitForFunction(() => !(Module.kalmiro.games || []).includes('GONE.GIB'),
    { timeout: 10000 }).then(() => true, () => false);
  check(letGo, `with the site's data cleared the list lets GONE.GIB go (${(await game(page)).games})`);
  for (const name of ['AFTER1.GIB', 'AFTER2.GIB']) {
    const saved = await savedAs(page, kTabB, name);
    check(saved.said.startsWith(`${name} saved in the page.`) && saved.offered === `Download ${name}` &&
      await storedText(page, name) !== null &&
      !saved.listed.includes('GONE.GIB'),
      `after the site's data is cleared, ${name} is kept: "${saved.said}", offered: ${saved.offered}, listed: ${saved.listed.join(', ')}`);
  }
  await page.reload();
  await waitForKeyWait(page, 0, 'the start after the reload');
  const listed = (await game(page)).games || [];
  check(JSON.stringify(listed) === '["AFTER1.GIB","AFTER2.GIB"]', `after a reload the page keeps the games saved since the clearing: ${listed.join(', ')}`);
  // A store the browser will not open again (a full disk, a policy): the save is not kept, says
  // so, and its download stays.
  await page.evaluate(() => {
    IDBFactory.prototype.open = function () { throw new DOMException('refused by the test', 'UnknownError'); };
  });
  await clear();
  const refused = await savedAs(page, kTabA, 'LOST.GIB');
  check(/^LOST\.GIB is not kept in the page \(.*refused by the test.*\): .*download/.test(refused.said) &&
    refused.offered === 'Download LOST.GIB', `a save the store does not keep: "${refused.said}", offered: ${refused.offered}`);
  await context.close();
  check(errors.length === 0, `no errors with the site's data cleared${errors.length ? ': ' + errors.join('; ') : ''}`);
}

// A file opened or dropped that would take the place of a kept game of its name asks first:
// refused, the kept game stays as it was; confirmed, the file is kept in its place. The same
// bytes again, or a name no game has, go unasked.
async function importOverKept(browser, url) {
  const context = await browser.createBrowserContext();
  const { page, errors } = await openedAtStart(context, url, 'the start');
  const asked = [];
  let answer = false;
  page.on('dialog', (dialog) => {
    asked.push(dialog.message());
    return answer ? dialog.accept() : dialog.dismiss();
  });
  const ko = fs.readFileSync(path.join(work, 'KO.GIB'), 'latin1');
  const handicap = fs.readFileSync(path.join(work, 'handicap.gib'), 'latin1');
  const sgf = fs.readFileSync(path.join(here, '..', 'data', 'sgf', 'handicap.sgf'), 'latin1');
  // [file dropped, its bytes, the answer, asked?, the line under the screen, what the store holds after]
  const cases = [
    ['over.gib', ko, false, false, /^Loadable as over\.gib/, ko],
    ['over.gib', ko, false, false, /^Loadable as over\.gib/, ko],
    ['over.gib', handicap, false, true, /^over\.gib is kept as it was: over\.gib was not put in its place/, ko],
    ['over.sgf', sgf, false, true, /^over\.gib is kept as it was: over\.sgf was not put in its place/, ko],
    ['over.gib', handicap, true, true, /^Loadable as over\.gib/, handicap],
  ];
  for (const [i, [name, text, yes, wantAsked, said, stays]] of cases.entries()) {
    answer = yes;
    const before = asked.length;
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    await dropFile(page, name, text);
    const line = await statusSaying(page, /./);
    await page.waitForFunction(() => !Module.kalmiro.syncing, { timeout: 10000 });
    const held = await storedText(page, 'over.gib');
    const question = asked.length > before ? asked[asked.length - 1] : null;
    check(!!question === wantAsked && (!question || /over\.gib/.test(question)) && said.test(line) && held === stays,
      `${name} dropped over ${i ? 'a kept over.gib' : 'no game'}, answered ${yes ? 'yes' : 'no'}: ` +
      `asked ${question ? `"${question}"` : 'nothing'}; "${line}"; the store holds ${held === ko ? 'the first game' : held === handicap ? 'the second' : held}`);
  }
  await context.close();
  check(errors.length === 0, `no errors importing over a kept game${errors.length ? ': ' + errors.join('; ') : ''}`);
}

// Records of other programs, each in the character set it names, read on the page by the
// browser's decoders (the page carries none of its own): each becomes the very record the
// native program's --import makes of it, names, result and all.
async function charsetImports(browser, url) {
  const game = (set, black, white, result) =>
    `(;GM[1]FF[4]CA[${set}]SZ[19]PB[${black}]PW[${white}]RE[${result}];B[pd];W[dp];B[pp])\n`;
  // [file, the SGF in UTF-8, the set iconv writes it in (none: UTF-8), bytes put in place of
  // each "@" after it]
  const cases = [
    ['cs-gb.sgf', game('gb2312', '古力', '李昌镐', '黑胜3目半'), 'GB2312'],
    ['cs-gbk.sgf', game('GBK', '柯洁', '芈昱廷', '白中盘胜'), 'GBK'],
    ['cs-sjis.sgf', game('Shift_JIS', '井山裕太', '趙治勲', '白中押し勝ち'), 'SHIFT_JIS'],
    ['cs-euckr.sgf', game('EUC-KR', '이창호', '조훈현', '흑 시간승'), 'EUC-KR'],
    ['cs-latin1.sgf', game('ISO-8859-1', 'Jörg', 'Émile', 'B+R'), 'ISO-8859-1'],
    ['cs-utf8.sgf', game('UTF-8', 'Jörg 李', 'Lee', 'W+3.5'), null],
    // A name with a byte GB2312 cannot read, and one cut short by the end of the name.
    ['cs-badgb.sgf', game('gb2312', 'Kim@Lee', '古@', 'B+R'), 'GB2312', [0x80, 0xb9]],
  ];
  const context = await browser.createBrowserContext();
  const { page, errors } = await openedAtStart(context, url, 'the start');
  for (const [file, text, set, raw = []] of cases) {
    const bytes = set ? execFileSync('iconv', ['-f', 'UTF-8', '-t', set], { input: text }) : Buffer.from(text, 'utf8');
    for (const byte of raw) bytes[bytes.indexOf('@')] = byte;
    fs.writeFileSync(path.join(work, file), bytes);
    const gib = file.replace(/\.sgf$/, '.gib');
    execFileSync(kalmiro, ['--import', file, `native-${gib}`], { cwd: work, stdio: 'ignore' });
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    await dropFile(page, file, bytes.toString('latin1'));
    const said = await statusSaying(page, /./);
    await page.waitForFunction(() => !Module.kalmiro.syncing, { timeout: 10000 });
    const kept = await storedText(page, gib);
    const native = fs.readFileSync(path.join(work, `native-${gib}`), 'latin1');
    if (kept !== null && kept !== native) fs.writeFileSync(path.join(work, `page-${gib}`), Buffer.from(kept, 'latin1'));
    check(kept === native, `${file} (${set || 'UTF-8'}) on the page is --import's record: "${said}"` +
      (kept !== null && kept !== native ? `; see page-${gib}` : ''));
  }
  await context.close();
  check(errors.length === 0, `no errors reading other programs' sets${errors.length ? ': ' + errors.join('; ') : ''}`);
}

// ---- Two tabs of one browser: one folder of files ------------------------------------------

// A game begun and resigned at once, saved as `name`, then back to the menu.
const saveScript = (players, name) =>
  `keys 1\nline "${players[0]}"\nline "${players[1]}"\nline "00:30:00"\nkeys ESC Y Y\nline "${name}"\nkeys SPACE\n`;
// Each name loaded at menu 3 and compared with the driver's screen, then back to the menu.
const loadScript = (names) => names.map((n) => `keys 3\nline "${n}"\nshot tabs-${n}.ppm\nkeys ESC\n`).join('');
const kTabA = ['KIM', 'LEE'], kTabB = ['PAK', 'CHO'];

function writeScript(name, text) {
  const file = path.join(work, name);
  fs.writeFileSync(file, text);
  return file;
}

// Two tabs, both open before either saves, each save a game: neither save may take away or
// change what the other tab saved, and a name saved in both holds the later save. A tab finds
// the other's files when it loads one, and so does a new tab.
async function twoTabs(browser, url) {
  const scripts = {
    aaa: writeScript('tabs-a1.txt', saveScript(kTabA, 'AAA.GIB')),
    bbb: writeScript('tabs-b1.txt', saveScript(kTabB, 'BBB.GIB')),
    sameA: writeScript('tabs-a2.txt', saveScript(kTabA, 'SAME.GIB')),
    sameB: writeScript('tabs-b2.txt', saveScript(kTabB, 'SAME.GIB')),
    loadOther: writeScript('tabs-a3.txt', loadScript(['BBB.GIB', 'SAME.GIB'])),
    loadAll: writeScript('tabs-c.txt', loadScript(['AAA.GIB', 'BBB.GIB', 'SAME.GIB'])),
  };
  // The driver saves the same games in one folder, in the same order, and loads them.
  for (const s of ['aaa', 'bbb', 'sameA', 'sameB', 'loadAll']) driver(scripts[s]);

  const errors = [];
  const open = async (what) => {
    const tab = await browser.newPage();
    tab.on('pageerror', (e) => errors.push(`${what}: ${e.message}`));
    tab.on('dialog', (dialog) => dialog.accept());
    await tab.goto(url);
    await waitForKeyWait(tab, 0, `the start of ${what}`);
    return tab;
  };
  const run = async (tab, script) => {
    await tab.bringToFront();
    await play(tab, parseScript(script), null);
    await tab.waitForFunction(() => !Module.kalmiro.syncing, { timeout: 10000 });
  };
  const a = await open('tab A');
  const b = await open('tab B');
  console.log('two tabs: A saves AAA.GIB, B BBB.GIB, A then B SAME.GIB; A loads BBB.GIB and SAME.GIB');
  await run(a, scripts.aaa);
  await run(b, scripts.bbb);
  // The other tab's list shows a game as soon as it is kept, with nothing loaded.
  const listShows = (tab, name, shown) => tab.waitForFunction((name, shown) =>
    (Module.kalmiro.games || []).includes(name) === shown, { timeout: 10000, polling: 100 }, name, shown).then(() => true, () => false);
  check(await listShows(a, 'BBB.GIB', true), "tab A's list shows BBB.GIB, which tab B saved");
  await run(a, scripts.sameA);
  await run(b, scripts.sameB);
  await run(a, scripts.loadOther);
  console.log('two tabs: a new tab loads AAA.GIB, BBB.GIB and SAME.GIB');
  const c = await open('a new tab');
  await run(c, scripts.loadAll);
  // A delete in one tab leaves the others' lists too.
  await c.click('#games summary');
  await c.click('#games button[aria-label="Delete SAME.GIB"]');
  check(await listShows(a, 'SAME.GIB', false) && await listShows(b, 'SAME.GIB', false) && await listShows(a, 'AAA.GIB', true),
    "SAME.GIB deleted in the new tab leaves tab A's and tab B's lists, AAA.GIB stays");
  for (const tab of [a, b, c]) await tab.close();
  check(errors.length === 0, `no errors in the two tabs or the new one${errors.length ? ': ' + errors.join('; ') : ''}`);
}

// Games saved under names a list might miss: one outside the page's folder is not kept in the
// page, and the line under the screen says so, never "saved in the page", still offering its
// download; one whose name starts with a dot is kept and listed like any other; the list shows
// a name with its spaces, so "KO.GIB " is not shown as "KO.GIB" is.
async function savedNames(browser, url) {
  const { page, errors } = await openedAtStart(browser, url, 'the start', { confirm: true });
  const cases = [['../outside.gib', false, 'outside.gib'], ['.hidden', true, '.hidden'], ['KO.GIB ', true, 'KO.GIB '],
    [' two  spaces', true, ' two  spaces']];
  for (const [name, kept, base] of cases) {
    await play(page, parseScript(writeScript('names.txt', saveScript(kTabA, name))), null);
    await page.waitForFunction(() => !Module.kalmiro.syncing, { timeout: 10000 });
    const said = await page.$eval('#status', (e) => e.textContent);
    const offered = await page.$eval('#saved', (link) => link.textContent).catch(() => 'nothing');
    const listed = (await game(page)).games || [];
    await page.evaluate(() => { document.getElementById('games').open = true; });  // as the player reads it
    const shown = await page.$$eval('#games li', (items, base) => items.filter((item) => item.dataset.name === base)
      .map((item) => item.querySelector('.name').innerText).join(), base);
    const right = kept ? /saved in the page/.test(said) && listed.includes(base) && shown === base
      : !/saved in the page/.test(said) && /not kept/.test(said) && !listed.includes(base);
    check(right && offered === `Download ${base}`,
      `a game saved as "${name}": "${said}", listed: ${listed.map((n) => `"${n}"`).join(', ') || 'none'}, shown as "${shown}"`);
  }
  await page.close();
  check(errors.length === 0, `no errors saving under those names${errors.length ? ': ' + errors.join('; ') : ''}`);
}

// Headless chromium, as the tests run it.
// `args`: the browser's own switches beside these.
function launch(args = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // As root chromium runs only without its sandbox.
    args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-dev-shm-usage',
      '--autoplay-policy=user-gesture-required', ...args],
  });
}

async function main() {
  // The driver's pictures: the title, the game and its replay in one folder, as the page plays them.
  fs.writeFileSync(path.join(work, 'title.txt'), '# the title, waiting for the first key\n');
  driver('title.txt', ['--screenshot', 'title.ppm']);
  driver(path.join(here, 'game.txt'));
  driver(path.join(here, 'replay.txt'));
  const sgf = path.join(here, '..', 'data', 'sgf', 'handicap.sgf');
  execFileSync(kalmiro, ['--from-sgf', sgf, 'handicap.gib'], { cwd: work, stdio: 'inherit' });
  // A Tygem record, named .gib as the game's own are: the page must tell it by its content.
  const tygem = path.join(here, '..', 'data', 'tygem', 'handicap.gib');
  execFileSync(kalmiro, ['--import', tygem, 'tygem.gib'], { cwd: work, stdio: 'ignore' });
  fs.copyFileSync(path.join(work, 'KO.GIB'), path.join(work, 'dropped.gib'));
  fs.writeFileSync(path.join(work, 'imports.txt'),
    'keys 3\nline "dropped.gib"\nshot dropped.ppm\nkeys ESC\nkeys 3\nline "handicap.gib"\nshot opened.ppm\n' +
    'keys ESC\nkeys 3\nline "tygem.gib"\nshot tygem.ppm\n');
  driver('imports.txt');

  const sizes = ['index.html', 'kalmiro.js', 'kalmiro.wasm', 'touch.js', 'spoken.js', 'sw.js'].map((f) => {
    const data = fs.readFileSync(path.join(site, f));
    return `${f} ${(data.length / 1024).toFixed(0)} KiB (${(zlib.gzipSync(data).length / 1024).toFixed(0)} KiB gzipped)`;
  });
  console.log(`the page: ${sizes.join(', ')}`);
  // The program comes over the network before the title: it carries no character-set tables
  // (the browser decodes) and Asyncify only where the game waits.
  const wasm = fs.readFileSync(path.join(site, 'kalmiro.wasm'));
  const packed = zlib.gzipSync(wasm, { level: 9 }).length;
  check(wasm.length <= 350 * 1024 && packed <= 130 * 1024,
    `kalmiro.wasm is at most 350 KiB, 130 KiB gzipped: ${(wasm.length / 1024).toFixed(0)} KiB, ${(packed / 1024).toFixed(0)} KiB`);

  runPages(site, [async (browser, url, server) => {
    const blank = await browser.newPage();
    await blank.goto('about:blank');
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // The browser's leave-page question: noted, then let go or, to stay, refused.
    const leaveAsked = [];
    let stay = false;
    let confirmDelete = false;
    const confirmsAsked = [];
    page.on('dialog', (dialog) => {
      if (dialog.type() === 'confirm') {
        confirmsAsked.push(dialog.message());
        return confirmDelete ? dialog.accept() : dialog.dismiss();
      }
      if (dialog.type() !== 'beforeunload') return;
      leaveAsked.push(dialog.type());
      return stay ? dialog.dismiss() : dialog.accept();
    });
    const downloads = await page.target().createCDPSession();
    await downloads.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: work });

    await page.goto(url);
    await waitForKeyWait(page, 0, 'the start');
    const started = await game(page);
    console.log(`start to the title: ${started.firstWait.toFixed(0)} ms after the page was asked for`);
    await compareShot(page, 'title.ppm');
    const footer = await page.$eval('#licence', (e) => e.innerText).catch(() => 'none');
    check(/released under the MIT licence/.test(footer), `the page's footer names the licence: "${footer}"`);
    await measureIdle(browser, page, blank, 'title', false);
    // At the title nothing is lost: the page goes unasked.
    // A key the menu refuses with a beep: the page has been used, so the browser would ask if
    // the page wanted it to (it never asks on a page nobody touched).
    await page.keyboard.press('KeyX');
    await page.reload();
    await waitForKeyWait(page, 0, 'the start after a reload at the title');
    check(leaveAsked.length === 0, `at the title the page goes without the leave-page question (${leaveAsked.length})`);

    await play(page, parseScript(path.join(here, 'game.txt')), kClockRows, async (shot) => {
      if (shot === 'setup.ppm') {
        await measureIdle(browser, page, blank, 'turn', true);
        await tabbing(page);
      }
      await spokenChecks(page, shot);
      if (shot === 'capture.ppm') {
        // In a game the browser asks first; the player stays, and the game goes on.
        stay = true;
        await page.close({ runBeforeUnload: true });
        for (let i = 0; i < 50 && !leaveAsked.length; ++i) await new Promise((done) => setTimeout(done, 100));
        const asked = leaveAsked.length;
        stay = false;
        check(asked === 1 && !page.isClosed(), `in a game the page asks before it goes, and stays (${asked} asked)`);
      }
    });
    const saved = await savedDownload(page);
    check(saved.name === 'KO.GIB' && saved.text === fs.readFileSync(path.join(work, 'KO.GIB'), 'latin1'),
      `the saved game is offered as ${saved.name} and holds the driver's file`);

    const askedInGame = leaveAsked.length;
    await page.reload();
    await waitForKeyWait(page, 0, 'the start after the reload');
    check(leaveAsked.length === askedInGame, 'with the game saved and the menu back, the page goes unasked');
    await play(page, parseScript(path.join(here, 'replay.txt')), null);

    await page.keyboard.press('F12');
    const picture = path.join(work, 'kalmiro-0001.png');
    const size = (await waitForFile(picture)) ? pngSize(picture) : null;
    check(size && size[0] === W && size[1] === H, `F12 downloads the screen as a ${W}x${H} PNG (${size})`);

    // Back to the menu; then a GIBO dropped on the page and an SGF by the picker.
    await press(page, 'SPACE');
    const dropped = fs.readFileSync(path.join(work, 'KO.GIB'), 'latin1');
    const drop = (name, text) => dropFile(page, name, text);
    const statusSays = (pattern) => statusSaying(page, pattern);
    // An SGF the converter refuses, and a file the game's reader refuses: the reason on the
    // page at once, nothing kept, and the game goes on.
    await drop('bad.sgf', '(;GM[2]SZ[19])');
    const refused = await statusSays(/bad\.sgf/);
    check(/^bad\.sgf:1:\d+: .*GM\[2\]/.test(refused), `a refused SGF says why: ${refused}`);
    await drop('notes.gib', 'not a game\r\n');
    const notGibo = await statusSays(/notes\.gib/);
    check(/^notes\.gib is not a game record KALMIRO can load: ./.test(notGibo), `a file that is no record is refused: ${notGibo}`);
    // Names as the files were named: small letters stay small, and a name without an extension
    // keeps none.
    await drop('dropped.gib', dropped);
    await statusSays(/Loadable as dropped\.gib/);
    await drop('game1', dropped);
    await statusSays(/Loadable as game1 /);
    await drop('tygem.gib', fs.readFileSync(tygem, 'latin1'));
    await statusSays(/Loadable as tygem\.gib/);
    const picker = await page.$('#open');
    await picker.uploadFile(sgf);
    check(true, `opened files: ${await statusSays(/Loadable as handicap\.gib/)}`);
    await play(page, parseScript(path.join(work, 'imports.txt')), null);

    // The list under the screen: every game kept, by its name, and nothing refused.
    await page.waitForFunction(() => !Module.kalmiro.syncing, { timeout: 10000 });
    const listed = await page.$$eval('#games li', (items) => items.map((item) => item.dataset.name));
    const kept = ['KO.GIB', 'dropped.gib', 'game1', 'handicap.gib', 'tygem.gib'];
    check(JSON.stringify(listed) === JSON.stringify(kept), `the list under the screen holds the games kept: ${listed.join(', ')}`);
    await page.click('#games summary');  // folded until the player opens it
    // Its download keeps the name, with ".gib" where the name has none.
    const fromList = path.join(work, 'list');
    fs.mkdirSync(fromList);
    await downloads.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: fromList });
    await page.click('#games button[aria-label="Download game1"]');
    await page.click('#games button[aria-label="Download KO.GIB"]');
    const got = [];
    for (const name of ['game1.gib', 'KO.GIB'])
      if (await waitForFile(path.join(fromList, name))) got.push(name);
    await downloads.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: work });
    const sameBytes = got.length === 2 && ['game1.gib', 'KO.GIB'].every((name) =>
      fs.readFileSync(path.join(fromList, name)).equals(fs.readFileSync(path.join(work, 'KO.GIB'))));
    check(sameBytes && fs.readdirSync(fromList).length === 2,
      `the list downloads game1 as game1.gib and KO.GIB as KO.GIB, each the game's bytes (${fs.readdirSync(fromList).join(', ')})`);
    // A delete asks first: refused, the game stays; confirmed, it leaves the list and the store.
    const storeHolds = async (name) => (await storedText(page, name)) !== null;
    await page.click('#games button[aria-label="Delete game1"]');
    const stays = await page.$$eval('#games li', (items) => items.some((item) => item.dataset.name === 'game1'));
    confirmDelete = true;
    await page.click('#games button[aria-label="Delete game1"]');
    await page.waitForFunction(() => !Module.kalmiro.syncing && !Module.kalmiro.games.includes('game1'), { timeout: 10000 });
    confirmDelete = false;
    const leftInStore = await storeHolds('game1');
    check(confirmsAsked.length === 2 && /game1/.test(confirmsAsked[0]) && stays && !leftInStore && await storeHolds('KO.GIB'),
      `a delete asks first ("${confirmsAsked[0]}"): refused the game stays, confirmed it is gone from the store`);

    // Menu "4" ends the program; the page says so.
    await press(page, 'ESC');
    await page.keyboard.press('Digit4');
    const ended = await page.waitForFunction(() => Module.kalmiro.state === 'ended', { timeout: 10000 })
      .then(() => page.$eval('#status', (e) => e.textContent), () => '');
    check(/ended/.test(ended), `menu 4 ends the game on the page: ${ended}`);

    // The sound went to Web Audio, and a few seconds of silence let the audio device go.
    const sound = await game(page);
    let quiet = true;
    await page.waitForFunction(() => Module.kalmiro.audio === 'suspended', { timeout: 10000 }).catch(() => { quiet = false; });
    check(sound.tones > 0 && quiet, `${sound.tones} tones played since the reload, then the audio was suspended`);

    // Ended, the page waits for the player: a key starts the game again at its title, and
    // after "4" once more, so does a tap on the screen.
    const restarted = async (how) => {
      await page.waitForFunction(() => Module.kalmiro.state === 'waiting', { timeout: 10000 });
      await compareShot(page, 'title.ppm');
      const status = await page.$eval('#status', (e) => e.textContent);
      check(status === '', `${how} starts the game again at the title (the line under it: "${status}")`);
    };
    await page.keyboard.press('KeyQ');
    await restarted('after menu 4 a key');
    await press(page, 'SPACE');
    await page.keyboard.press('Digit4');
    await page.waitForFunction(() => Module.kalmiro.state === 'ended', { timeout: 10000 });
    const screenBox = await (await page.$('#screen')).boundingBox();
    await page.mouse.click(screenBox.x + screenBox.width / 2, screenBox.y + screenBox.height / 2);
    await restarted('a tap on the ended screen');

    // The browser's own keys stay the browser's; a key the game takes does nothing else.
    const defaults = await page.evaluate(() => {
      const seen = {};
      const note = (e) => { seen[(e.ctrlKey ? 'Ctrl+' : '') + e.code] = e.defaultPrevented; };
      window.addEventListener('keydown', note);
      for (const [code, key, ctrlKey] of [['F5', 'F5'], ['KeyR', 'r', true], ['KeyW', 'w', true], ['F11', 'F11'],
                                          ['Space', ' '], ['ArrowDown', 'ArrowDown'], ['Tab', 'Tab'],
                                          ['Backspace', 'Backspace'], ['PageDown', 'PageDown']])
        window.dispatchEvent(new KeyboardEvent('keydown', { code, key, ctrlKey: !!ctrlKey, cancelable: true }));
      window.removeEventListener('keydown', note);
      return seen;
    });
    // Tab is the page's: it moves between the screen and the controls.
    const browsers = ['F5', 'Ctrl+KeyR', 'Ctrl+KeyW', 'F11', 'Tab'];
    const games = ['Space', 'ArrowDown', 'Backspace', 'PageDown'];
    check(browsers.every((k) => defaults[k] === false) && games.every((k) => defaults[k] === true),
      `the browser keeps ${browsers.join(' ')}; the game takes ${games.join(' ')} (${JSON.stringify(defaults)})`);

    // The screen at the largest whole factor that fits: 320x200 a factor, or 320x240 at 4:3.
    await page.evaluate(() => { document.getElementById('games').open = false; });  // folded, as it starts
    const fits = [];
    for (const [width, height] of [[800, 600], [1400, 1000]]) {
      await page.setViewport({ width, height });
      for (const aspect of [false, true]) {
        await page.evaluate((aspect) => {
          const box = document.getElementById('aspect');
          if (box.checked !== aspect) box.click();
        }, aspect);
        // The page fits its screen again when the lines below it change size (a ResizeObserver):
        // two frames let that run before the screen is measured.
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const shown = await page.evaluate(() => {
          const canvas = document.getElementById('screen').getBoundingClientRect();
          return { w: canvas.width, h: canvas.height, bottom: canvas.bottom, keys: document.getElementById('below').offsetHeight };
        });
        const across = shown.w / W;
        fits.push(`${width}x${height}${aspect ? ' 4:3' : ''}: ${shown.w}x${shown.h}`);
        const rows = aspect ? 240 : H;
        const whole = Number.isInteger(across) && across >= 1;
        const shape = shown.h === rows * across;
        const largest = W * (across + 1) > width || rows * (across + 1) > height - shown.keys;
        check(whole && shape && shown.bottom + shown.keys <= height && largest,
          `the screen fits the page whole and as large as it can: ${fits[fits.length - 1]}`);
      }
    }

    check(errors.length === 0, `no errors on the page${errors.length ? ': ' + errors.join('; ') : ''}`);

    await charsetImports(browser, url);
    await storeCleared(browser, url);
    await importOverKept(browser, url);
    await twoTabs(browser, url);
    await savedNames(browser, url);
    await pickerCancelled(browser, url);
    await spokenToTheMenu(browser, url);
    await manifest(page, url, path.join(path.dirname(kalmiro), 'kalmiro.svg'));
    await firstVisit(browser, url, server);
    await offline(browser, url, server);
    await troubles(browser, site);
    await touchGames(browser, url);
    await composedThenEnter(browser, url);
    await keyLineLayouts(browser, url);
  }]);
}

// The page's own tests of its shapes and taps (shape_test.js) share these.
// A page test's run: the page served from `site`, one browser, each of `tests` given it, the
// page's address and the server in turn; the failures counted, the process's status saying whether any.
function runPages(site, tests, args = []) {
  (async () => {
    const server = await serve(site);
    const url = `http://127.0.0.1:${server.address().port}/`;
    const browser = await launch(args);
    try {
      for (const test of tests) await test(browser, url, server);
    } finally {
      await browser.close();
      server.close();
    }
    if (failures) {
      console.log(`${failures} failed`);
      process.exit(1);
    }
  })().catch((e) => {
    console.error(e);
    process.exit(1);
  });
}

module.exports = { check, failed: () => failures, driver, serve, openedAtStart, waitForKeyWait, game, press, play, parseScript, tapButton,
  tapPoint, canvas, readPpm, differing, launch, writeScript, runPages };

if (require.main === module) {
  main().catch((e) => {
    console.error(e);
    process.exit(1);
  });
}
