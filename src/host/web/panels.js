// The panels beside the game: how to play, and the high scores as the drive
// holds them, read by the program's own reader.
import { pageWords } from './lang.js';

const $ = (id) => document.getElementById(id);

const kPanels = [
  ['show-help', 'help'],
  ['show-scores', 'scores'],
];
export function showPanel(panel, shown) {
  $(panel).hidden = !shown;
  $(kPanels.find(([, p]) => p === panel)[0]).setAttribute('aria-expanded', String(shown));
}
// On a touch screen the panels are sheets over the page, shut at first,
// opened from keys beside the picture (one at a time) and shut by one tap.
// Returns what turns them into sheets.
export function panels() {
  for (const [button, panel] of kPanels) {
    $(button).addEventListener('click', () => {
      const open = $(panel).hidden;
      if (open && document.body.classList.contains('touch')) {
        for (const [, other] of kPanels) showPanel(other, false);
      }
      showPanel(panel, open);
    });
  }
  for (const close of document.querySelectorAll('#panels .close')) {
    close.addEventListener('click', () => showPanel(close.dataset.panel, false));
  }
  return function asSheets() {
    const keys = $('keys');
    for (const [button, panel] of kPanels) {
      keys.append($(button));
      showPanel(panel, false);
    }
  };
}

// `entries`: [{ place, name, points }] from the best on; `games`: the kept
// records ({ name, score, text }), and `linkOf` their links, so that an
// entry whose game is kept can be watched and shared.
export function showScores(entries, games = [], linkOf = () => null, share = () => {}, words = pageWords('en')) {
  const body = document.querySelector('#scores-table tbody');
  body.textContent = '';
  for (const e of entries) {
    const tr = body.insertRow();
    for (const text of [String(e.place), e.name, String(e.points)]) tr.insertCell().textContent = text;
    const game = games.find((g) => g.name === e.name && g.score === e.points);
    const url = game ? linkOf(game.text) : null;
    const cell = tr.insertCell();
    if (url === null) continue;
    // Labelled, their signs drawn by the style sheet: the row reads as the table does.
    const watch = document.createElement('a');
    watch.href = url;
    watch.className = 'watch';
    watch.setAttribute('aria-label', words.watchOf(e.name));
    watch.title = words.watch;
    const send = document.createElement('button');
    send.type = 'button';
    send.className = 'share';
    send.setAttribute('aria-label', words.shareOf(e.name));
    send.title = words.share;
    send.addEventListener('click', () => share(url));
    cell.append(watch, send);
  }
  $('scores-table').hidden = entries.length === 0;
  $('scores-empty').hidden = entries.length !== 0;
}
