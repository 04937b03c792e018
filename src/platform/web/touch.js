// The game by touch: the keys the game takes as buttons, the device's own keyboard for typed
// lines, and taps on the board that steer the player to move with that player's own keys.
// Every key goes to the game as a key pressed on the keyboard would (library.js onKey), so the
// game's key loops, clocks, flushes and beeps treat it as theirs. The game tells the page its
// scene and cursor at every wait (Module.kalmiro.view); nothing is read from the picture.
(function () {
  'use strict';

  // Each key by the name the game's texts give it, as the browser reports that key.
  function letter(name) { return { code: 'Key' + name, letter: name }; }
  var KEYS = {
    '1': { code: 'Digit1', key: '1' }, '2': { code: 'Digit2', key: '2' },
    '3': { code: 'Digit3', key: '3' }, '4': { code: 'Digit4', key: '4' },
    Y: letter('Y'), N: letter('N'), C: letter('C'), A: letter('A'),
    W: letter('W'), S: letter('S'), Z: letter('Z'),
    // White steers with the keypad.
    KP8: { code: 'Numpad8', key: '8', pad: true }, KP4: { code: 'Numpad4', key: '4', pad: true },
    KP6: { code: 'Numpad6', key: '6', pad: true }, KP2: { code: 'Numpad2', key: '2', pad: true },
    Space: { code: 'Space', key: ' ' }, ESC: { code: 'Escape', key: 'Escape' },
    Enter: { code: 'Enter', key: 'Enter' }, Backspace: { code: 'Backspace', key: 'Backspace' },
  };
  // Each player's steering keys: up, left, right, down (Black's diamond, White's keypad).
  var STEERING = [[KEYS.W, KEYS.A, KEYS.S, KEYS.Z], [KEYS.KP8, KEYS.KP4, KEYS.KP6, KEYS.KP2]];

  function game() { return (window.Module && Module.kalmiro) || {}; }

  // A key pressed once. A letter comes as a capital through the game's emulated Caps Lock,
  // as the game's texts name it.
  function press(k) {
    var shift = false, key = k.key;
    if (k.letter) {
      shift = !game().capsLock;
      key = shift ? k.letter : k.letter.toLowerCase();
    }
    window.dispatchEvent(new KeyboardEvent('keydown', {
      code: k.code, key: key, shiftKey: shift, location: k.pad ? 3 : 0, bubbles: true, cancelable: true,
    }));
  }

  // A character typed on the device's keyboard, as a keyboard types it.
  function typeCharacter(c) {
    var code = 'Unidentified';
    if (/^[A-Za-z]$/.test(c)) code = 'Key' + c.toUpperCase();
    else if (/^[0-9]$/.test(c)) code = 'Digit' + c;
    else if (c === ' ') code = 'Space';
    window.dispatchEvent(new KeyboardEvent('keydown', {
      code: code, key: c, shiftKey: c !== c.toLowerCase(), bubbles: true, cancelable: true,
    }));
  }

  // ---- Taps on the board -----------------------------------------------------------------

  // The side whose keys move the cursor now, or -1 where a tap steers no one.
  function steeringSide(scene) {
    var m = /^(Black|White)(Turn|Counting)$/.exec(scene || '');
    return m ? (m[1] === 'Black' ? 0 : 1) : -1;
  }

  // The game's own geometry and steering (the board's, as the engine opponent's): the point
  // nearest a pixel of the screen, and the first of a side's keys (STEERING's order) from the
  // cursor's point toward another; null when it stands there.
  function pointAt(x, y) { return window.Module._kalmiro_point_at(x, y); }
  function stepToward(side, from, to) {
    var index = window.Module._kalmiro_steer(side, from, to);
    return index < 0 ? null : STEERING[side][index];
  }

  var target = null;   // { point, scene, place }: where the player to move is being steered
  var lastTap = 0;     // the point tapped last, for a second tap on it

  // One key a wait, as a player presses them: the game takes each where it asks for a key,
  // and the cursor it tells of is the one the next step starts from.
  function step() {
    if (!target) return;
    var view = game().view;
    if (!view || view.scene !== target.scene) {
      target = null;  // the turn is over: what was asked of it is gone too
      return;
    }
    var key = stepToward(steeringSide(view.scene), view.cursor, target.point);
    if (key) return press(key);
    var place = target.place;
    target = null;
    if (place) {
      lastTap = 0;
      press(KEYS.Space);
    }
  }
  window.addEventListener('kalmiro-waiting', function () {
    // After the game has gone to sleep, so the key wakes it as a keyboard's would.
    if (target) Promise.resolve().then(step);
  });

  function tapped(point) {
    var view = game().view;
    if (!view || steeringSide(view.scene) < 0 || !point) return;
    if (target && target.point === point && target.scene === view.scene) {
      target.place = true;
    } else {
      // A second tap on the point the cursor stands on puts a stone there (claims, in the
      // counting); a first steers there.
      target = { point: point, scene: view.scene, place: lastTap === point && view.cursor === point };
    }
    lastTap = point;
    if (game().state === 'waiting') step();
  }

  // What the game waits for (web_main.cpp): a typed line, any key, or its own keys.
  var ASKS_LINE = 1, ASKS_ANY_KEY = 2;
  function asks() { return window.Module && Module._kalmiro_asks ? Module._kalmiro_asks() : 0; }

  // The menu's line at a pixel row of the screen, by the text the game wrote there: its key
  // ("* KALMIRO Dugi............1" is 1), or null. A line is 8 pixels high, and takes a tap a row
  // above or below it too: the menu leaves a row between its lines.
  function menuKeyAt(view, y) {
    var row = Math.floor(y / 8);
    var tried = [row, row - 1, row + 1];
    for (var i = 0; i < tried.length; ++i) {
      var m = /\.\.([1-4])\s*$/.exec(view.rows[tried[i]] || '');
      if (m) return KEYS[m[1]];
    }
    return null;
  }

  // A tap (or a click) on the screen does what the game waits for: at the menu a line is its
  // key, where any key will do it is one, at a typed line it opens the device's keyboard, in a
  // turn or the counting it steers.
  function onCanvasTap(e) {
    var view = game().view;
    if (!view || game().state === 'ended') return;  // nothing started yet, or the restart's tap
    var canvas = e.currentTarget, box = canvas.getBoundingClientRect();
    var x = (e.clientX - box.left) * canvas.width / box.width;
    var y = (e.clientY - box.top) * canvas.height / box.height;
    var asked = asks();
    if (asked === ASKS_LINE) {
      var field = document.getElementById('typing');
      if (field && field.offsetParent) field.focus();
      return;
    }
    if (asked === ASKS_ANY_KEY) return press(KEYS.Space);
    if (view.scene === 'MainMenu') {
      var key = menuKeyAt(view, y);
      if (key) press(key);
      return;
    }
    tapped(pointAt(x, y));
  }

  // A kept game loaded through menu 3 as a player types it: "3", then its name, then Enter,
  // one key a wait, each where the game asks for it.
  var loading = null;  // the keys still to go
  function loadKept(name) {
    var view = game().view;
    if (!view || view.scene !== 'MainMenu' || game().state !== 'waiting') {
      var line = document.getElementById('status');
      if (line) line.textContent = name + ' loads at the menu: go back to the menu, then load it.';
      return;
    }
    target = null;
    loading = Array.from(name).map(function (c) { return { character: c }; });
    loading.push({ key: KEYS.Enter });
    press(KEYS['3']);
  }
  game().load = loadKept;
  window.addEventListener('kalmiro-waiting', function () {
    if (!loading) return;
    var view = game().view;
    if (!view || view.scene !== 'LoadAndReplay' || asks() !== ASKS_LINE) {
      if (view && view.scene !== 'MainMenu') loading = null;  // the load went elsewhere
      return;
    }
    var next = loading.shift();
    if (!loading.length) loading = null;
    Promise.resolve().then(function () {
      if (next.key) press(next.key);
      else typeCharacter(next.character);
    });
  });

  // A typed line is over (the time limit, a file name): the device's keyboard goes, so it no
  // longer hides the keys.
  window.addEventListener('kalmiro-view', function () {
    var field = document.getElementById('typing');
    if (field && document.activeElement === field && asks() !== ASKS_LINE) field.blur();
  });

  // ---- The on-screen keys ----------------------------------------------------------------

  // What the device's keyboard still holds in the field (a word it is composing keeps its
  // letters there until it ends): it was typed before the on-screen key is pressed, and goes first.
  var typedFirst = function () {};

  // `label` is the key's name as the game's guides write it, `name` what it does, for a screen
  // reader ("Black up (W)"): a key named only "4" is White's and a typed digit's alike.
  function button(label, k, extra, name) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    if (name) b.setAttribute('aria-label', name);
    b.className = 'key' + (extra ? ' ' + extra : '');
    // A pointer's press leaves the focus where it was; a key from the keyboard or a screen
    // reader's activation still clicks.
    b.addEventListener('pointerdown', function (e) { e.preventDefault(); });
    b.addEventListener('click', function () {
      target = null;
      lastTap = 0;
      typedFirst();
      press(k);
    });
    return b;
  }

  function group(id, label, rows) {
    var g = document.createElement('div');
    g.id = id;
    g.className = 'keygroup';
    g.setAttribute('role', 'group');
    g.setAttribute('aria-label', label);
    rows.forEach(function (row) {
      var line = document.createElement('div');
      line.className = 'keyrow';
      row.forEach(function (b) { line.appendChild(b || document.createElement('span')); });
      g.appendChild(line);
    });
    return g;
  }

  // A steering diamond: up, left and right, down, as the game's own key guides draw them, each
  // key named by the side it steers and its way ("White left (keypad 4)").
  var WAYS = ['up', 'left', 'right', 'down'];
  function diamond(id, label, side, names, keys, keyName) {
    var b = function (i) { return button(names[i], keys[i], '', side + ' ' + WAYS[i] + ' (' + keyName(names[i]) + ')'); };
    return group(id, label, [[null, b(0), null], [b(1), null, b(2)], [null, b(3), null]]);
  }

  // The device's own keyboard for typed lines: what is typed goes to the game character by
  // character, as typed; Enter and Backspace are the game's.
  function typingField() {
    var field = document.createElement('input');
    field.type = 'text';
    field.id = 'typing';
    field.setAttribute('aria-label', 'type a line');
    field.placeholder = 'type';
    ['autocomplete', 'autocorrect', 'autocapitalize'].forEach(function (a) { field.setAttribute(a, 'off'); });
    field.spellcheck = false;
    field.enterKeyHint = 'enter';
    function pass() {
      var text = field.value;
      field.value = '';
      Array.from(text).forEach(typeCharacter);
    }
    typedFirst = pass;
    // While the field has the focus the device's keyboard is up: only the screen and the typing
    // keys stay, as large as the room above the keyboard lets them.
    function typing(on) {
      document.body.classList.toggle('typing', on);
      window.dispatchEvent(new Event('resize'));
      if (on) window.scrollTo(0, 0);
    }
    field.addEventListener('focus', function () { typing(true); });
    field.addEventListener('blur', function () { typing(false); });
    field.addEventListener('input', function (e) { if (!e.isComposing) pass(); });
    field.addEventListener('compositionend', pass);
    field.addEventListener('keydown', function (e) {
      if (e.isComposing) return;
      if (e.key === 'Enter' || e.key === 'Backspace') {
        e.preventDefault();
        press(KEYS[e.key]);
      }
    });
    // A phone's keyboard may send no key for Backspace in an empty field, only the deletion.
    field.addEventListener('beforeinput', function (e) {
      if (e.inputType === 'deleteContentBackward' && !field.value) {
        e.preventDefault();
        press(KEYS.Backspace);
      }
    });
    return field;
  }

  var touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches ||
              'ontouchstart' in window || navigator.maxTouchPoints > 0;
  var panels = [];

  function build() {
    var below = document.getElementById('below');
    var screen = document.getElementById('screen');
    var k = KEYS;
    panels = [
      diamond('black-keys', 'Black steers', 'Black', ['W', 'A', 'S', 'Z'], STEERING[0], function (n) { return n; }),
      group('common-keys', 'the game', [
        ['1', '2', '3', '4'].map(function (n) { return button(n, k[n], '', 'menu ' + n); }),
        [button('Y', k.Y, '', 'yes (Y)'), button('N', k.N, '', 'no (N)'), button('C', k.C, '', 'take back (C)')],
        [button('Space', k.Space, 'wide', 'stone (Space)'), button('ESC', k.ESC, '', 'end (ESC)')],
      ]),
      diamond('white-keys', 'White steers', 'White', ['8', '4', '6', '2'], STEERING[1], function (n) { return 'keypad ' + n; }),
      group('typing-keys', 'typed lines', [[typingField(), button('Enter', k.Enter), button('Backspace', k.Backspace)]]),
    ];
    panels.forEach(function (p) { document.body.insertBefore(p, below); });
    screen.addEventListener('click', onCanvasTap);

    var toggle = document.createElement('button');
    toggle.type = 'button';
    toggle.id = 'keys-toggle';
    toggle.textContent = 'Keys';
    toggle.setAttribute('aria-label', 'on-screen keys');
    // Clicked, it leaves the keyboard to the game, as the page's boxes do: focused, it would take
    // Space for itself and every other key would go nowhere.
    toggle.addEventListener('click', function () {
      show(!document.body.classList.contains('touch'));
      toggle.blur();
    });
    var controls = document.getElementById('controls');
    controls.appendChild(toggle);
    show(touch);
  }

  function show(on) {
    document.documentElement.classList.toggle('touch', on);
    document.body.classList.toggle('touch', on);
    document.body.classList.toggle('finger', touch);
    document.getElementById('keys-toggle').setAttribute('aria-pressed', on ? 'true' : 'false');
    panels.forEach(function (p) { p.hidden = !on; });
    window.dispatchEvent(new Event('resize'));
  }

  // The screen as large as the room the keys leave, in portrait (the keys under it) and in
  // landscape (Black's keys on its left, White's on its right), the line of messages under it:
  // at any size, no longer a whole factor, so a phone's screen is filled. While a line is typed
  // the room is what the device's keyboard leaves (the visual viewport, where the keyboard is
  // drawn over the page).
  window.kalmiroTouchFit = function (canvas, rows) {
    var body = document.body;
    if (!body.classList.contains('touch')) return false;
    var typingNow = body.classList.contains('typing');
    var seen = window.visualViewport;
    var pageW = window.innerWidth;
    var pageH = typingNow && seen ? Math.min(window.innerHeight, seen.height) : window.innerHeight;
    // A keyboard that shrinks the page leaves it as it was held: portrait stays portrait.
    var landscape = typingNow ? body.classList.contains('landscape') : window.innerWidth > window.innerHeight;
    body.classList.toggle('landscape', landscape);
    // Three groups of keys side by side where the page is wide enough for them.
    body.classList.toggle('wide', !landscape && pageW >= 3 * 148 + 200);
    function size(id) { var e = document.getElementById(id); return [e.offsetWidth, e.offsetHeight]; }
    var black = size('black-keys'), white = size('white-keys'), common = size('common-keys'), typing = size('typing-keys');
    var status = size('status')[1];
    var gap = 4, w = pageW, h = pageH - status - 3 * gap;
    if (typingNow && landscape) {
      w -= typing[0] + gap;
      h = pageH - 2 * gap;  // the line of messages under the typing keys
    }
    else if (typingNow) h -= typing[1] + gap;
    else if (landscape) w -= Math.max(black[0], common[0]) + Math.max(white[0], typing[0]) + 2 * gap;
    else if (body.classList.contains('wide')) h -= Math.max(black[1], white[1], common[1]) + typing[1] + 2 * gap;
    else h -= Math.max(black[1], white[1]) + common[1] + typing[1] + 3 * gap;
    var scale = Math.max(0.25, Math.min(w / 320, h / rows));
    canvas.style.width = Math.floor(320 * scale) + 'px';
    canvas.style.height = Math.floor(rows * scale) + 'px';
    return true;
  };
  // The keyboard drawn over the page shrinks only the visual viewport; the message line's
  // height changes with what it says.
  if (window.visualViewport) window.visualViewport.addEventListener('resize', function () {
    if (document.body.classList.contains('typing')) window.dispatchEvent(new Event('resize'));
  });
  if (window.ResizeObserver) new ResizeObserver(function () { window.dispatchEvent(new Event('resize')); })
    .observe(document.getElementById('status'));

  // ---- The key line ----------------------------------------------------------------------

  // Black steers by the keys' places (those of US W, A, S and Z): the line names them as the
  // player's own layout labels them, where the browser says; the US names otherwise. On a
  // touch screen it says what a finger does.
  function keyLine() {
    document.getElementById('keys').hidden = touch;
    document.getElementById('touch-line').hidden = !touch;
    var places = document.querySelectorAll('#keys kbd[data-code]');
    if (!navigator.keyboard || !navigator.keyboard.getLayoutMap) return;
    navigator.keyboard.getLayoutMap().then(function (layout) {
      Array.prototype.forEach.call(places, function (kbd) {
        var label = layout.get(kbd.getAttribute('data-code'));
        if (label && label.length === 1) kbd.textContent = label.toUpperCase();
      });
    }, function () { /* the US names stay */ });
  }

  keyLine();
  build();
})();
