// What a screen reader says of the game: the page keeps, in a polite live region, the text the
// game writes on its rows (row 1's questions and messages, the result, the houses and totals)
// and each stone as Go players write its point, with the stones it took. The rows are the
// game's own text grid as it wrote it, told at every wait (Module.kalmiro.view).
(function () {
  'use strict';

  var COLUMNS = 'ABCDEFGHJKLMNOPQRST';  // as GTP writes them: no I
  var SIDES = ['Black', 'White'];

  // D4: the column's letter, the row counted from the bottom.
  function vertex(point) {
    return COLUMNS[(point - 1) % 19] + (19 - Math.floor((point - 1) / 19));
  }

  // A row as words: the gaps the game leaves for its pictures (the board between the panels)
  // are blanks in its text grid. Where a picture stands for a word, the word is said: the stone
  // of the player the end's question asks, the cursor and the stone of the player counting.
  function words(row, view) {
    var text = (row || '').replace(/\s+/g, ' ').trim();
    // The banner stands in the winner's panel: Black's on the left, White's on the right.
    if (text === 'WINNER!!') text = SIDES[row.indexOf('WINNER') < 20 ? 0 : 1] + ' ' + text;
    var counting = /^(Black|White)Counting$/.exec(view.scene);
    if (view.scene === 'EndOfGameDialogue') text = text.replace(/^Did 's /, 'Did ' + SIDES[view.asked] + "'s ");
    if (counting) text = text.replace(/^Move in 's House/, 'Move the cursor in ' + counting[1] + "'s House");
    return text;
  }

  // The board's screen stays from the first turn to the end of the game (the turns, the
  // questions, the counting, the save); the quit question is asked over any screen.
  var BOARD = /(Turn|TakeBack|Counting|EndOfGameDialogue|SavePrompt|SaveRecord|MenuReturn|LoseOnTime|FileFailure)$/;
  var shown = '';
  function screenOf(scene) {
    if (scene !== 'QuitQuestion') shown = BOARD.test(scene) ? 'board' : scene;
    return shown;
  }

  // On the board's screen rows 4 and 7 hold the turn markers and the captures (said with each
  // stone), rows 20 to 25 the clocks: what changes there each move or second is not said.
  function spokenRow(screen, row, newScreen) {
    if (screen !== 'board') return true;
    return row < 20 && (newScreen || (row !== 4 && row !== 7));
  }

  var before = null;

  // Only a text that changed is put in: a region told the same again (a clock second in a
  // turn) costs the page nothing.
  function say(id, text) {
    var line = document.getElementById(id);
    if (line.textContent !== text) line.textContent = text;
  }

  function told(view) {
    var rows = [];
    var was = shown, screen = screenOf(view.scene);
    var newScreen = !before || was !== screen;
    var same = before && view.scene === before.scene && view.asked === before.asked;
    view.rows.forEach(function (row, i) {
      if (same && row === before.rows[i]) return;
      var text = words(row, view);
      if (text && spokenRow(screen, i + 1, newScreen) && (newScreen || text !== words(before.rows[i], before)))
        rows.push(text);
    });
    if (rows.length) say('spoken-rows', rows.join('. '));

    var move = null, last = view.last, prior = before && before.last;
    // A stone goes back only by a take-back, in play: a record emptied for the menu takes none.
    if (before && view.moves < before.moves && prior && (!last || last.point !== prior.point || last.side !== prior.side) &&
        /(Turn|TakeBack)$/.test(view.scene)) {
      move = SIDES[prior.side] + ' ' + vertex(prior.point) + ' taken back';
    } else if (last && (!prior || last.point !== prior.point || last.side !== prior.side || last.taken !== prior.taken ||
                        view.moves !== before.moves) && /(Turn|TakeBack)$/.test(view.scene)) {
      move = SIDES[last.side] + ' ' + vertex(last.point) +
             (last.taken ? ', takes ' + last.taken + (last.taken === 1 ? ' stone' : ' stones') : '');
    }
    // A new game, or a record loaded, has no last stone yet.
    if (move || !last) say('spoken-move', move || '');
    before = view;
  }

  window.addEventListener('kalmiro-view', function (e) { told(e.detail); });
})();
