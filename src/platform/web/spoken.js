// What a screen reader says of the game: each sentence the game's narration makes of what
// happened ("Black to play", "K10, empty", "Black C18, takes 1 stone"), put into the page's
// polite live region as it comes, once: each one a line of its own added there, so a sentence
// said again (a second stone refused on the same point) is heard again, and none is heard twice
// for one telling. The page's own messages (a save, a refused file) are the line under the
// screen's, a live region of its own.
(function () {
  'use strict';

  // The lines kept: enough for a screen reader that reads behind, few enough for the page.
  var KEPT = 12;

  function said(text) {
    var region = document.getElementById('spoken');
    if (!region || !text) return;
    var line = document.createElement('p');
    line.textContent = text;
    region.appendChild(line);
    while (region.childNodes.length > KEPT) region.removeChild(region.firstChild);
  }

  window.addEventListener('kalmiro-said', function (e) { said(e.detail); });
})();
