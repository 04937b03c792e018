// The page on every screen shape, and what a tap or a click on its screen does.
//
//   node shape_test.js KALMIRO BUILD_WEB_DIR WORK_DIR
//
// The layout over phones and tablets, upright and on their side, the list of kept games folded
// and open, and with the device's keyboard up (the page shrunk for it, or drawn over it): the
// screen and the keys inside the page (the page's controls and the list reachable by a
// scroll), the steering keys in diamonds and the game's keys in their rows, every name in the
// list whole, every target at least 44x44 CSS pixels, the screen and the typing field in sight
// above the keyboard. Then the taps: a menu line is its key, a tap where any key will do is a
// key, a tap at a typed line opens the keyboard and the field lets it go when the line is done;
// a mouse steers and places as a finger does; a kept game loaded by its "load" at the menu is
// the game menu 3 loads by its name, a load away from the menu presses nothing; a file too
// large for the page says how large one may be.
'use strict';

const fs = require('fs');
const path = require('path');
const { KnownDevices } = require('puppeteer-core');
const t = require('./web_test.js');

const [, , work] = process.argv.slice(2).map((p) => path.resolve(p));
const site = path.resolve(process.argv[3]);
const kDevices = ['Pixel 5', 'iPhone 13', 'iPhone 13 Mini', 'Galaxy S9+', 'iPad Mini', 'iPad (gen 7)', 'iPad Pro 11', 'iPad Pro'];
// Names the list must show whole, one of them longer than any phone's row.
const kKept = ['Partie e 1.gib', 'Kim and Lee at the club, the third game of the autumn.gib'];
const kTarget = 44;

const settle = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The faults of the layout as it stands: each a short sentence, none when it is right. `above`
// is the height the device's keyboard leaves in sight (the page's own where it has none).
function layoutFaults(page, above, typing) {
  return page.evaluate((above, typing, target) => {
    const faults = [];
    const round = (r) => `${r.left.toFixed(0)},${r.top.toFixed(0)} ${r.width.toFixed(0)}x${r.height.toFixed(0)}`;
    const name = (e) => e.id || e.getAttribute('aria-label') || e.textContent.trim().slice(0, 20) || e.tagName;
    // (What a folded list holds is not shown.)
    const shown = (e) => e.checkVisibility({ visibilityProperty: true, contentVisibilityAuto: true });
    window.scrollTo(0, 0);
    const inSight = (r, bottom = above) => r.left >= -0.5 && r.top >= -0.5 && r.right <= innerWidth + 0.5 && r.bottom <= bottom + 0.5;
    // The screen, the keys and the message line are in sight without a scroll.
    const fixed = typing ? ['screen', 'typing-keys'] : ['screen', 'black-keys', 'white-keys', 'common-keys', 'typing-keys', 'status'];
    for (const id of fixed) {
      const e = document.getElementById(id);
      if (!shown(e)) faults.push(`${id} is not shown`);
      else if (!inSight(e.getBoundingClientRect())) faults.push(`${id} at ${round(e.getBoundingClientRect())} is out of sight`);
    }
    const screen = document.getElementById('screen').getBoundingClientRect();
    if (screen.width < 0.6 * 320) faults.push(`the screen is only ${round(screen)}`);
    // Every control reachable: scrolled to, in sight and inside every box that scrolls it (with
    // the keyboard gone: where it is drawn over the page, it hides what a scroll brings).
    const controls = [...document.querySelectorAll('button, input, summary, a, select, textarea')].filter(shown);
    for (const e of controls) {
      e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const r = e.getBoundingClientRect();
      let clipped = !inSight(r, innerHeight);
      for (let box = e.parentElement; box && box !== document.body; box = box.parentElement) {
        if (getComputedStyle(box).overflowY === 'visible') continue;
        const b = box.getBoundingClientRect();
        if (r.top < b.top - 0.5 || r.bottom > b.bottom + 0.5 || r.left < b.left - 0.5 || r.right > b.right + 0.5) clipped = true;
      }
      if (clipped) faults.push(`${name(e)} at ${round(r)} cannot be reached`);
      // What a finger meets: a check box's label is its target.
      const hit = e.type === 'checkbox' && e.closest('label') ? e.closest('label').getBoundingClientRect() : r;
      if (hit.width < target - 0.5 || hit.height < target - 0.5) faults.push(`${name(e)} is a target of ${round(hit)}`);
    }
    window.scrollTo(0, 0);
    // Each steering group a diamond: up over the middle of left and right, down under it.
    for (const id of typing ? [] : ['black-keys', 'white-keys']) {
      const [up, left, right, down] = [...document.querySelectorAll(`#${id} button`)].map((b) => b.getBoundingClientRect());
      const middle = (r) => (r.left + r.right) / 2, level = (r) => (r.top + r.bottom) / 2;
      const diamond = Math.abs(middle(up) - middle(down)) < 1 && Math.abs(level(left) - level(right)) < 1 &&
        left.right <= middle(up) && right.left >= middle(up) && up.bottom <= level(left) && down.top >= level(left);
      if (!diamond) faults.push(`${id} is no diamond: ${[up, left, right, down].map(round).join(' | ')}`);
    }
    // The game's keys in their three rows: 1 to 4, Y N C, Space and ESC.
    if (!typing) {
      const rows = [...document.querySelectorAll('#common-keys .keyrow')].map((row) =>
        new Set([...row.querySelectorAll('button')].map((b) => b.getBoundingClientRect().top.toFixed(0))).size);
      if (rows.join() !== '1,1,1') faults.push(`the game's keys wrap: ${rows.join()} lines a row`);
    }
    // Every kept name whole.
    if (document.getElementById('games').open) {
      for (const e of document.querySelectorAll('#games .name')) {
        if (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1 || e.getClientRects().length === 0)
          faults.push(`"${e.textContent}" is cut (${e.clientWidth}x${e.clientHeight} of ${e.scrollWidth}x${e.scrollHeight})`);
      }
    }
    return faults;
  }, above, typing, kTarget);
}

// A stand-in for the visual viewport of a browser that draws its keyboard over the page: its
// height is what the page sets in window.keyboardLeaves, the page's own height otherwise.
function drawnKeyboard() {
  const viewport = new EventTarget();
  Object.defineProperty(viewport, 'height', { get: () => window.keyboardLeaves || window.innerHeight });
  Object.defineProperty(viewport, 'width', { get: () => window.innerWidth });
  Object.defineProperty(viewport, 'offsetTop', { get: () => 0 });
  Object.defineProperty(window, 'visualViewport', { value: viewport, configurable: true });
}

async function layouts(browser, url) {
  const context = await browser.createBrowserContext();
  let first = true;
  for (const device of kDevices) {
    for (const name of [device, `${device} landscape`]) {
      const descriptor = KnownDevices[name];
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.evaluateOnNewDocument(drawnKeyboard);
      await page.emulate(descriptor);
      await page.goto(url);
      await t.waitForKeyWait(page, 0, `the start on ${name}`);
      if (first) {
        // The kept games, in this context's store for every page after.
        for (const kept of kKept) {
          await page.evaluate((kept, text) => {
            const files = new DataTransfer();
            files.items.add(new File([text], kept));
            window.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
          }, kept, fs.readFileSync(path.join(work, 'SHAPE.GIB'), 'latin1'));
          await page.waitForFunction((kept) => (Module.kalmiro.games || []).includes(kept), { timeout: 10000 }, kept);
        }
        first = false;
      }
      const all = [];
      const note = (what, faults) => { if (faults.length) all.push(`${what}: ${faults.join('; ')}`); };
      const { width, height } = descriptor.viewport;
      for (const open of [false, true]) {
        await page.evaluate((open) => { document.getElementById('games').open = open; }, open);
        await settle(page);
        note(open ? 'the list open' : 'the list folded', await layoutFaults(page, height, false));
      }
      await page.evaluate(() => { document.getElementById('games').open = false; });
      // At Black's name, the field tapped: the keyboard comes up.
      await t.tapButton(page, '1');
      await t.waitForKeyWait(page, 1, 'menu 1');
      await (await page.$('#typing')).tap();
      const taken = descriptor.viewport.isLandscape ? Math.round(height * 0.55) : Math.round(height * 0.45);
      await page.setViewport({ ...descriptor.viewport, height: height - taken });
      await settle(page);
      note(`the page shrunk to ${width}x${height - taken} for the keyboard`, await layoutFaults(page, height - taken, true));
      await page.setViewport(descriptor.viewport);
      await page.evaluate((left) => { window.keyboardLeaves = left; window.visualViewport.dispatchEvent(new Event('resize')); },
        height - taken);
      await settle(page);
      note(`the keyboard drawn over all but ${height - taken} px`, await layoutFaults(page, height - taken, true));
      t.check(all.length === 0 && errors.length === 0, `${name}: the screen, the keys and the list fit, whole, each target at least ` +
        `${kTarget}x${kTarget}, with and without the keyboard${all.length ? ': ' + all.join(' / ') : ''}${errors.join('; ')}`);
      await page.close();
    }
  }
  await context.close();
}

// ---- Taps and clicks on the screen ---------------------------------------------------------

// A tap (or with `mouse`, a click) on the screen's pixel (x, y).
async function tapAt(page, x, y, mouse) {
  const box = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
  const at = [box[0] + (x + 0.5) * box[2] / 320, box[1] + (y + 0.5) * box[3] / 200];
  if (mouse) await page.mouse.click(...at);
  else await page.touchscreen.tap(...at);
}

const scene = (page) => page.evaluate(() => Module.kalmiro.view.scene);
const rowsSay = (page, pattern) => page.waitForFunction((source) => Module.kalmiro.state === 'waiting' &&
  new RegExp(source).test(Module.kalmiro.view.rows.join('\n')), { timeout: 10000 }, pattern.source);

// The menu's lines by a tap (each line's key: 1 the set-up, 3 the load's question), the
// name prompt tapped opens the field, the field let go after the time limit; on a page with
// a mouse the same clicks steer and place a stone, and at "Press any key to Goto Menu" a tap
// or a click is the key.
async function taps(browser, url) {
  for (const [device, mouse] of [['Pixel 5', false], [null, true]]) {
    const how = mouse ? 'a click' : 'a tap';
    const context = await browser.createBrowserContext();
    const { page, errors } = await t.openedAtStart(context, url, `the start for ${how}`, device ? { device } : {});
    // Row 17 holds "(JEOP KALMIRO)........2", row 19 "* Load GIBO (Bock Gi).....3": a tap on
    // row 19's pixels, and one on the blank row under it, each the line's key.
    await tapAt(page, 200, 18 * 8 + 4, mouse);
    await t.waitForKeyWait(page, 1, `${how} on menu line 3`);
    const loadAsked = await page.evaluate(() => /Enter File-Spec/.test(Module.kalmiro.view.rows.join('')));
    await page.keyboard.press('Escape');
    await page.keyboard.press('Enter');
    await rowsSay(page, /Can't Load/);
    // Any key will do: the tap is one.
    const keys = (await t.game(page)).keysTaken;
    await tapAt(page, 160, 100, mouse);
    await t.waitForKeyWait(page, keys + 1, `${how} where any key will do`);
    await rowsSay(page, /KALMIRO Dugi/);
    t.check(loadAsked && await scene(page) === 'MainMenu', `${how} on menu line 3 is its key, and ${how} on "Can't Load" is the key back to the menu`);
    await tapAt(page, 60, 13 * 8 + 4, mouse);  // the blank row 14 above "* KALMIRO Dugi....1"
    await rowsSay(page, /BLACK's Name/);
    if (!mouse) {
      await tapAt(page, 100, 7 * 8 + 4, false);  // the prompt's row
      const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
      t.check(focused === 'typing', `a tap on the name prompt gives the typing field the focus (${focused})`);
      for (const line of ['KIM', 'LEE', '00:30:00']) {
        for (const c of line) await page.keyboard.sendCharacter(c);
        await page.keyboard.press('Enter');
        await sleep(100);
      }
      await page.waitForFunction(() => Module.kalmiro.view.scene === 'BlackTurn', { timeout: 10000 });
      await settle(page);
      const after = await page.evaluate(() => ({ focused: document.activeElement && document.activeElement.id,
        keys: !document.getElementById('black-keys').hidden && document.getElementById('black-keys').offsetParent !== null }));
      t.check(after.focused !== 'typing' && after.keys, `after the time limit the field lets the keyboard go and the keys are back (${JSON.stringify(after)})`);
    } else {
      for (const line of ['KIM', 'LEE', '00:30:00']) {
        for (const c of line) await t.press(page, c, true);
        await t.press(page, 'ENTER');
      }
    }
    // K10, the centre, is where the cursor starts: one click on D16 steers there, the second
    // places Black's stone.
    const before = (await t.game(page)).keysTaken;
    const d16 = [10 * 4 + 60, 10 * 3 + 15];
    await tapAt(page, ...d16, mouse);
    await t.waitForKeyWait(page, before + 12, `the way to D16 by ${how}`);
    await tapAt(page, ...d16, mouse);
    await page.waitForFunction(() => Module.kalmiro.view.scene === 'WhiteTurn', { timeout: 10000 });
    const placed = await t.game(page);
    t.check(placed.view.last && placed.view.last.point === 3 * 19 + 4 && placed.view.last.side === 0,
      `${how} steers Black to D16 and a second places the stone there (${JSON.stringify(placed.view.last)})`);
    t.check(errors.length === 0, `no errors on the page by ${how}${errors.length ? ': ' + errors.join('; ') : ''}`);
    await context.close();
  }
}

// A kept game's "load" at the menu plays the game menu 3 loads by its name, as typed; away
// from the menu it presses nothing.
async function loads(browser, url) {
  const context = await browser.createBrowserContext();
  const { page, errors } = await t.openedAtStart(context, url, 'the start for a load', { device: 'iPhone 13 Mini' });
  const kept = kKept[0];
  await page.evaluate((kept, text) => {
    const files = new DataTransfer();
    files.items.add(new File([text], kept));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
  }, kept, fs.readFileSync(path.join(work, 'SHAPE.GIB'), 'latin1'));
  await page.waitForFunction((kept) => (Module.kalmiro.games || []).includes(kept), { timeout: 10000 }, kept);
  await page.evaluate(() => { document.getElementById('games').open = true; });
  const load = await page.$(`#games button[aria-label="Load ${kept}"]`);
  // Away from the menu (Black's name asked) the load presses nothing.
  await t.tapButton(page, '1');
  await t.waitForKeyWait(page, 1, 'menu 1');
  const keys = (await t.game(page)).keysTaken;
  await load.tap();
  await sleep(300);
  const away = await t.game(page);
  await page.reload();
  await t.waitForKeyWait(page, 0, 'the start again');
  await page.evaluate(() => { document.getElementById('games').open = true; });
  await (await page.$(`#games button[aria-label="Load ${kept}"]`)).tap();
  // "3", the name, Enter.
  await t.waitForKeyWait(page, Array.from(kept).length + 2, `the load of ${kept}`);
  const shown = await t.canvas(page);
  const want = t.readPpm(path.join(work, 'shape-loaded.ppm'));
  const count = t.differing(shown, want);
  t.check(away.keysTaken === keys && count === 0,
    `"load" at the menu shows ${kept} as menu 3 and its typed name do (${count} pixels differ), away from the menu it presses nothing (${away.keysTaken - keys} keys)`);
  // A file beyond the largest record: the page says how large one may be.
  await page.evaluate(() => {
    const files = new DataTransfer();
    files.items.add(new File([new Uint8Array((4 << 20) + 1)], 'big.gib'));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
  });
  const said = await page.waitForFunction(() => /big\.gib/.test(document.getElementById('status').textContent), { timeout: 10000 })
    .then(() => page.$eval('#status', (e) => e.textContent), () => '');
  t.check(/^big\.gib: file too large: .*at most 4 MiB \(4194304 bytes\)$/.test(said), `a file too large says the limit: ${said}`);
  t.check(errors.length === 0, `no errors loading from the list${errors.length ? ': ' + errors.join('; ') : ''}`);
  await context.close();
}

// A short game to keep, and the driver's picture of it loaded by its name.
t.driver(t.writeScript('shape-game.txt', 'keys 1\nline "KIM"\nline "LEE"\nline "00:30:00"\n' +
  'keys W SPACE KP2 SPACE ESC Y Y\nline "SHAPE.GIB"\n'));
fs.copyFileSync(path.join(work, 'SHAPE.GIB'), path.join(work, kKept[0]));
t.driver(t.writeScript('shape-load.txt', `keys 3\nline "${kKept[0]}"\nshot shape-loaded.ppm\n`));
t.runPages(site, [taps, loads, layouts]);
