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

// `entries`: [{ place, name, points }] from the best on.
export function showScores(entries) {
  const body = document.querySelector('#scores-table tbody');
  body.textContent = '';
  for (const e of entries) {
    const tr = body.insertRow();
    for (const text of [String(e.place), e.name, String(e.points)]) tr.insertCell().textContent = text;
  }
  $('scores-table').hidden = entries.length === 0;
  $('scores-empty').hidden = entries.length !== 0;
}
