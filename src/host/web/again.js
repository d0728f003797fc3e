// Play again: once the program has ended, a new run of it in place, on a
// new machine and the same drive, with the high scores in view.
import { showPanel } from './panels.js';

const $ = (id) => document.getElementById(id);

export function playAgain({ run, say }) {
  const button = $('play-again');
  button.addEventListener('click', () => {
    button.hidden = true;
    if (document.body.classList.contains('touch')) showPanel('scores', false);
    say('');
    run();
  });
  // After a run that ended well; a failed one is left to be read.
  return function ended(code) {
    if (code !== 0) return;
    button.hidden = false;
    // On a touch screen the scores are a sheet over the bar: the button goes on it.
    if (document.body.classList.contains('touch')) $('scores').prepend(button);
    showPanel('scores', true);
    button.focus();
  };
}
