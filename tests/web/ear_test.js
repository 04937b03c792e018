// A game played by ear on the page, in headless chromium: a player that hears only what the
// page's live regions say (the game's sentences and the line under the screen) chooses each key
// from what it heard, never from the screen or the game's state (the page's key count only
// tells it when the game has taken a key). It sets up the game by its questions, steers the
// cursor by the points it hears to the points it chose, has a stone refused on a stone and
// one by the ko ban, captures, takes a stone back, counts a house, hears the result with the
// figures the saved record holds, saves, and hears the replay move by move; then loses a second
// game on time, hearing overtime, its last ten seconds counted and the result.
//
//   node ear_test.js KALMIRO BUILD_WEB_DIR WORK_DIR
'use strict';

const t = require('./web_test.js');

const [, site] = process.argv.slice(2);
const COLUMNS = 'ABCDEFGHJKLMNOPQRST';
// Each side's cursor keys: up, left, right, down.
const kSteer = [['W', 'A', 'S', 'Z'], ['KP8', 'KP4', 'KP6', 'KP2']];
const kColour = ['Black', 'White'];

// Everything the live regions add, in order, as a screen reader is given it.
async function listen(page) {
  await page.evaluate(() => {
    const spoken = document.getElementById('spoken');
    // What the region said before the player listened (the menu, at the page's start).
    window.heard = Array.from(spoken.childNodes, (n) => n.textContent);
    new MutationObserver((changes) => changes.forEach((c) => c.addedNodes.forEach((n) => heard.push(n.textContent))))
      .observe(spoken, { childList: true });
    const status = document.getElementById('status');
    let last = '';
    new MutationObserver(() => {
      const text = status.textContent.trim();
      if (text && text !== last) heard.push(text);
      last = text;
    }).observe(status, { subtree: true, childList: true, characterData: true });
  });
}

const vertex = (column, row) => COLUMNS[column] + row;
function place(name) {
  const m = /^([A-HJ-T])(\d+)$/.exec(name);
  return m && { column: COLUMNS.indexOf(m[1]), row: Number(m[2]) };
}

// A player with ears: `all` every sentence heard, `at` how far it has listened.
class Ear {
  constructor(page) {
    this.page = page;
    this.all = [];
    this.cursor = null;  // where it last heard the cursor, or a stone go
  }

  // What was said since it last listened.
  async news() {
    const all = await this.page.evaluate(() => heard.slice());
    const fresh = all.slice(this.all.length);
    this.all = all;
    for (const text of fresh) {
      const m = /^([A-HJ-T]\d+), / .exec(text) || /^(?:Black|White) ([A-HJ-T]\d+)(?:,|$)/.exec(text);
      if (m) this.cursor = place(m[1]);
    }
    return fresh;
  }

  async press(token, typed = false) {
    await t.press(this.page, token, typed);
    return this.news();
  }

  // Presses keys until a sentence matching `want` is heard; what is heard on the way answers
  // nothing else. Returns the sentence.
  async expect(want, what) {
    const heard = this.all.slice(-6).concat(await this.news());
    const found = heard.reverse().find((text) => want.test(text));
    if (!found) throw new Error(`${what}: not heard ${want} (last heard: ${JSON.stringify(this.all.slice(-6))})`);
    return found;
  }

  // Listens, pressing nothing, until a sentence matching `want` is heard or `seconds` pass;
  // everything heard meanwhile.
  async until(want, seconds, what) {
    const heard = [];
    for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
      heard.push(...await this.news());
      if (heard.some((text) => want.test(text))) return heard;
      await new Promise((done) => setTimeout(done, 200));
    }
    throw new Error(`${what}: not heard ${want} in ${seconds} s (heard: ${JSON.stringify(heard.slice(-12))})`);
  }

  // A typed answer to a question, character by character, each heard back.
  async answer(line) {
    for (const c of line) {
      const fresh = await this.press(c, true);
      t.check(fresh.includes(c === ' ' ? 'space' : c), `the typed "${c}" is said (${JSON.stringify(fresh)})`);
    }
    return this.press('ENTER');
  }

  // Steers `side`'s cursor to `target` by the points it hears said, a step at a time.
  async steer(side, target) {
    const to = place(target);
    if (!this.cursor) await this.press(kSteer[side][0]);  // the first step tells where it is
    for (let steps = 0; steps < 60; ++steps) {
      const at = this.cursor;
      if (at.column === to.column && at.row === to.row) return;
      const key = at.row < to.row ? 0 : at.row > to.row ? 3 : at.column > to.column ? 1 : 2;
      const fresh = await this.press(kSteer[side][key]);
      if (!fresh.some((text) => /^[A-HJ-T]\d+, /.test(text)))
        throw new Error(`no point heard after ${kSteer[side][key]} (${JSON.stringify(fresh)})`);
    }
    throw new Error(`the cursor did not reach ${target}`);
  }

  // A stone of `side` on `target`: steered there, Space, and what is heard of it.
  async play(side, target) {
    await this.steer(side, target);
    return this.press('SPACE');
  }
}

async function byEar(browser, url) {
  const { page, errors } = await t.openedAtStart(browser, url, 'the start');
  await listen(page);
  const ear = new Ear(page);
  // The menu says what its keys do.
  const menu = await ear.expect(/^Menu: /, 'the menu');
  t.check(/1 a game/.test(menu), `the menu is heard: "${menu}"`);
  await ear.press('1');
  // The set-up, by its questions.
  const answers = [[/^Black's name\?/, 'KIM'], [/^White's name\?/, 'LEE'], [/^Time limit/, '00:30:00']];
  for (const [question, line] of answers) {
    const asked = await ear.expect(question, `the question for ${line}`);
    await ear.answer(line);
    t.check(true, `"${asked}" answered ${line}`);
  }
  await ear.expect(/^Black to play$/, 'the first turn');

  // The corner's ko, with a stone refused on a stone on the way.
  const stones = [];  // every stone heard placed, and each taken off with its capture
  const move = async (side, target, want) => {
    const fresh = await ear.play(side, target);
    const said = fresh.find((text) => text.startsWith(`${kColour[side]} ${target}`) || text.startsWith(target + ':'));
    t.check(said && want.test(said), `${kColour[side]} at ${target} is heard "${said}"`);
    return said;
  };
  const opening = [[0, 'B19'], [1, 'C19'], [0, 'B17'], [1, 'C17'], [0, 'A18'], [1, 'D18']];
  for (const [side, target] of opening) {
    await move(side, target, new RegExp(`^${kColour[side]} ${target}$`));
    stones.push(`${kColour[side]} ${target}`);
  }
  // Black tries White's C19: a stone is there, and Black is still to play.
  await move(0, 'C19', /^C19: a stone is there$/);
  await move(0, 'K10', /^Black K10$/);
  stones.push('Black K10');
  await move(1, 'B18', /^White B18$/);
  stones.push('White B18');
  await move(0, 'C18', /^Black C18, takes 1 stone, ko at B18$/);
  stones.push('Black C18', 'B18 taken off');
  // White may not take back at once.
  await ear.play(1, 'B18');
  const ko = ear.all.slice(-2);  // the last step onto the point, and the stone refused there
  t.check(ko[0] === 'B18, ko: no stone now' && ko[1] === 'B18: ko, not now',
    `the cursor on the ko is heard, and the retake refused: ${JSON.stringify(ko)}`);
  await move(1, 'P5', /^White P5$/);
  // Black takes White's P5 back; White is to play again.
  const back = await ear.press('C');
  t.check(back.includes('White P5 taken back') && back.includes('White to play'),
    `the take-back is heard: ${JSON.stringify(back)}`);
  ear.cursor = null;  // where the cursor stands now is heard at its first step
  await move(1, 'Q4', /^White Q4$/);
  stones.push('White Q4');

  // The end of play and the counting: Black claims A19, White nothing.
  const ended = await ear.press('ESC');
  t.check(ended.includes('Black ends play') && ended.includes('Does Black abandon the game? Y or N'),
    `the end of play and its question are heard: ${JSON.stringify(ended)}`);
  await ear.press('N');
  await ear.expect(/^Does White abandon the game\? Y or N$/, "White's question");
  await ear.press('N');
  await ear.expect(/^Black counts: /, "Black's counting");
  ear.cursor = null;
  const claim = await ear.play(0, 'A19');
  t.check(claim.includes('Black claims A19: 1 house'), `the claim is heard: ${JSON.stringify(claim)}`);
  await ear.press('ESC');
  await ear.expect(/^White counts: /, "White's counting");
  await ear.press('ESC');
  const result = await ear.expect(/ wins by /, 'the result');
  await ear.expect(/^Save the record of this game\? Y or N$/, 'the save question');
  await ear.press('Y');
  await ear.expect(/^File name to save the record under\?$/, 'the file name question');
  await ear.answer('EAR.GIB');
  const saved = await ear.expect(/EAR\.GIB saved in the page/, 'the save');
  t.check(!ear.all.some((text) => /^Saved as /.test(text)), `the save is heard once: "${saved}"`);

  // The figures heard are the record's own.
  const record = await page.evaluate(async () => {
    const link = document.getElementById('saved');
    return new TextDecoder().decode(await (await fetch(link.href)).arrayBuffer());
  });
  const header = record.split(/\r?\n/)[0].split(',');
  const [black, white] = [Number(header[3]), Number(header[4])];
  const m = /^(Black|White) wins by ([\d.]+) points?: Black ([\d.]+), White ([\d.]+)$/.exec(result);
  t.check(m && Number(m[3]) === black && Number(m[4]) === white && Number(m[2]) === Math.abs(white - black) &&
      header[7].trim() === `${m[1][0]}C`,
    `the result heard, "${result}", holds the record's figures (${header.slice(3, 8).join(',')})`);

  // The replay, move by move, as the game was heard.
  await ear.expect(/^Press any key for the menu$/, 'the way back to the menu');
  await ear.press('SPACE');
  await ear.expect(/^Menu: /, 'the menu again');
  await ear.press('3');
  await ear.expect(/^File name of the record to load\?$/, 'the load question');
  let replay = await ear.answer('EAR.GIB');
  const steps = [];
  for (let i = 0; i < 40 && !replay.some((text) => / wins by /.test(text)); ++i) {
    steps.push(...replay.filter((text) => /^(Black|White) [A-HJ-T]\d+$|^[A-HJ-T]\d+ taken off$/.test(text)));
    replay = await ear.press('SPACE');
  }
  steps.push(...replay.filter((text) => /^(Black|White) [A-HJ-T]\d+$|^[A-HJ-T]\d+ taken off$/.test(text)));
  t.check(JSON.stringify(steps) === JSON.stringify(stones),
    `the replay is heard move by move as the game was: ${JSON.stringify(steps)}`);
  t.check(replay.includes(result), `the replay's end says the result again: ${JSON.stringify(replay)}`);

  // A second game, lost on time by ear: a limit of a second, overtime heard, its last ten
  // seconds counted once each, the loss and its result.
  await ear.expect(/^Press any key for the menu$/, 'the way back to the menu after the replay');
  await ear.press('SPACE');
  await ear.expect(/^Menu: /, 'the menu for the second game');
  await ear.press('1');
  const begun = ear.all.length;
  for (const [question, line] of [[/^Black's name\?/, 'KIM'], [/^White's name\?/, 'LEE'], [/^Time limit/, '00:00:01']]) {
    await ear.expect(question, `the second game's question for ${line}`);
    await ear.answer(line);
  }
  await ear.until(/^Black: overtime, one minute a move$/, 10, 'overtime');
  const second = ear.all.slice(begun);
  const turn = second.indexOf('Black to play'), over = second.indexOf('Black: overtime, one minute a move');
  t.check(turn >= 0 && over > turn, `overtime is heard after "Black to play": ${JSON.stringify(second.slice(-4))}`);
  const lost = await ear.until(/^Black has lost on time$/, 75, 'the loss on time');
  const counted = lost.filter((text) => /^\d+$/.test(text)).map(Number);
  t.check(JSON.stringify(counted) === JSON.stringify([10, 9, 8, 7, 6, 5, 4, 3, 2, 1]),
    `the last ten seconds are counted once each: ${JSON.stringify(counted)}`);
  if (!lost.some((text) => / wins on time$/.test(text))) await ear.until(/ wins on time$/, 10, 'the result on time');
  const after = ear.all.slice(ear.all.indexOf('Black has lost on time'));
  t.check(after.includes('White wins on time'), `the loss on time's result is heard: ${JSON.stringify(after.slice(0, 3))}`);
  t.check(errors.length === 0, `no errors in the game by ear${errors.length ? ': ' + errors.join('; ') : ''}`);
  await page.close();
}

t.runPages(site, [byEar]);
