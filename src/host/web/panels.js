// The panels beside the game: how to play, and the high scores as the drive
// holds them, read by the program's own reader.
const $ = (id) => document.getElementById(id);

export function panels() {
  for (const [button, panel] of [
    ['show-help', 'help'],
    ['show-scores', 'scores'],
  ]) {
    $(button).addEventListener('click', () => {
      const shown = $(panel).hidden;
      $(panel).hidden = !shown;
      $(button).setAttribute('aria-expanded', String(shown));
    });
  }
}

// `entries`: [{ place, name, points }] from the best on; `games`: the kept
// records ({ name, score, text }), and `linkOf` their links, so that an
// entry whose game is kept can be watched and shared.
export function showScores(entries, games = [], linkOf = () => null, share = () => {}) {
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
    watch.setAttribute('aria-label', 'Watch the game of ' + e.name);
    watch.title = 'Watch';
    const send = document.createElement('button');
    send.type = 'button';
    send.className = 'share';
    send.setAttribute('aria-label', 'Share the game of ' + e.name);
    send.title = 'Share';
    send.addEventListener('click', () => share(url));
    cell.append(watch, send);
  }
  $('scores-table').hidden = entries.length === 0;
  $('scores-empty').hidden = entries.length !== 0;
}
