// A game cut off on the page and resumed on the next visit.
//
//   node resume_test.js KALMIRO BUILD_WEB_DIR WORK_DIR
//
// A game with a capture and a ko ban standing, its clocks running, is cut off three ways: the
// page reloaded, left and come back to by the Back button, its tab closed and the page opened
// in a new one. Each time the page offers "An unfinished game, KIM - LEE, N moves, HH:MM:
// resume" beside the screen, its "resume" shows the screen the headless driver shows at that
// point of the same game (the clock row left out: the page runs on real time), and play goes on
// from there to the driver's next screen. A game played to its end is offered no more, and
// the kept game is never listed among the saved ones.
'use strict';

const path = require('path');
const t = require('./web_test.js');

const [, , work] = process.argv.slice(2).map((p) => path.resolve(p));
const site = path.resolve(process.argv[3]);
const kClockRows = [160, 167];

// The game in its parts, each ending at the picture the resumed page must show.
const kOpening = 'keys 1\nline "KIM"\nline "LEE"\nline "00:30:00"\n' +
  'keys W SPACE\nkeys KP6 SPACE\nkeys Z A A SPACE\nkeys KP6 KP6 KP6 SPACE\nkeys Z A A SPACE\nkeys KP6 SPACE\n' +
  'keys Z Z S S SPACE\nkeys KP8 KP8 KP8 KP4 KP4 KP4 SPACE\nkeys S SPACE\nshot resume-ko.ppm\n';
// The retake refused, White plays elsewhere.
const kElsewhere = 'keys KP4 SPACE\nkeys KP6 KP6 KP6 KP6 KP6 SPACE\nshot resume-elsewhere.ppm\n';
// Black takes White's stone back.
const kTakenBack = 'keys C\nshot resume-taken-back.ppm\n';
const kResigned = 'keys ESC Y\nwait 10\nkeys N\n';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function steps(name, text) { return t.parseScript(t.writeScript(name, text)); }

// The offer once the page waits at its start: its words, or '' where none is shown.
function offer(page) {
  return page.$eval('#resume', (e) => (e.hidden ? '' : e.textContent));
}

// What the page last kept stands in its store.
async function kept(page) {
  await page.waitForFunction(() => !Module.kalmiro.syncing, { timeout: 10000 });
  await sleep(300);
}

// At the start the page offers the game of `moves` moves; "resume" shows `shot`.
async function resumed(page, moves, shot, how) {
  await t.waitForKeyWait(page, 0, `the start after ${how}`);
  const said = await offer(page);
  t.check(new RegExp(`^An unfinished game, KIM - LEE, ${moves} moves, \\d\\d:\\d\\d: resume$`).test(said),
    `after ${how} the page offers the game: "${said}"`);
  const before = (await t.game(page)).waits;
  await page.click('#resume button');
  await page.waitForFunction((n) => Module.kalmiro.state === 'waiting' && Module.kalmiro.waits > n, { timeout: 10000 }, before);
  await t.play(page, [{ shot }], kClockRows);
  t.check(await offer(page) === '', `after ${how} the offer is gone once taken`);
  const listed = await page.evaluate(() => Module.kalmiro.games || []);
  t.check(!listed.some((name) => /kalmiro/.test(name)), `the kept game is no saved game: ${listed.join(', ')}`);
}

async function cutOff(browser, url) {
  const context = await browser.createBrowserContext();
  const { page, errors } = await t.openedAtStart(context, url, 'the first visit');
  // Leaving mid-game asks first; the test leaves.
  page.on('dialog', (dialog) => (dialog.type() === 'beforeunload' ? dialog.accept() : dialog.dismiss()));
  t.check(await offer(page) === '', 'the first visit offers nothing');
  await t.play(page, steps('page-opening.txt', kOpening), kClockRows);
  await sleep(2200);  // the clocks run
  await kept(page);

  await page.reload();
  await resumed(page, 9, 'resume-ko.ppm', 'a reload');
  await t.play(page, steps('page-elsewhere.txt', kElsewhere), kClockRows);
  await kept(page);

  await page.goto('about:blank');
  await page.goBack();
  await resumed(page, 10, 'resume-elsewhere.ppm', 'the Back button');
  await t.play(page, steps('page-taken-back.txt', kTakenBack), kClockRows);
  await kept(page);

  await page.close({ runBeforeUnload: false });
  const again = await t.openedAtStart(context, url, 'a new tab');
  again.page.on('dialog', (dialog) => dialog.accept());
  await resumed(again.page, 9, 'resume-taken-back.ppm', 'a closed tab');
  // Played to its end: nothing is offered on the next visit.
  await t.play(again.page, steps('page-resigned.txt', 'keys ESC Y\nkeys N\n'), kClockRows);
  await kept(again.page);
  await again.page.reload();
  await t.waitForKeyWait(again.page, 0, 'the start after the game ended');
  t.check(await offer(again.page) === '', 'a game played to its end is not offered');
  const all = errors.concat(again.errors);
  t.check(all.length === 0, `no errors${all.length ? ': ' + all.join('; ') : ''}`);
  await context.close();
}

t.driver(t.writeScript('resume.txt', kOpening + kElsewhere + kTakenBack + kResigned));
// Without the back-forward cache, which would give the page back whole: the Back button then
// loads it anew, as a browser does for a page it let go.
t.runPages(site, [cutOff], ['--disable-features=BackForwardCache']);
