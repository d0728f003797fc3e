// Play again: once the program has ended, a new run of it in place, on a
// new machine and the same drive, with the high scores in view.
const $ = (id) => document.getElementById(id);

export function playAgain({ run, say }) {
  const button = $('play-again');
  button.addEventListener('click', () => {
    button.hidden = true;
    say('');
    run();
  });
  // After a run that ended well; a failed one is left to be read.
  return function ended(code) {
    if (code !== 0) return;
    button.hidden = false;
    $('scores').hidden = false;
    $('show-scores').setAttribute('aria-expanded', 'true');
    button.focus();
  };
}
