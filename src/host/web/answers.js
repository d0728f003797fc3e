// The answers the program waits for, as buttons in the key row: "Yes (O)",
// "Continue"; the device's keyboard opens by itself for the name.
import { sendKey } from './touch.js';

const named = { 13: ['Enter', 'Enter'], 27: ['Escape', 'Escape'], 8: ['Backspace', 'Backspace'], 32: [' ', 'Space'] };

// One answer per line: its key's character, a tab, its meaning.
export function parseAnswers(text) {
  return text
    .split('\n')
    .filter((line) => line.length > 2)
    .map((line) => {
      const c = line.charCodeAt(0);
      const [key, code] = named[c] ?? [line[0], 'Key' + line[0].toUpperCase()];
      return { key, code, meaning: line.slice(2), letter: named[c] ? '' : line[0].toUpperCase() };
    });
}

// `first`: the line that tells what to do while the program waits at its
// first screen, the start picture.
// On a touch screen they lead the key row; on a desktop, which shows no key
// row, they follow the page's bar, so that the picture keeps its size.
export function answerKeys({ row, first, typing, sound, lang }) {
  let asked = 0; // the waits of this run so far
  const keys = row.parentElement,
    bar = document.getElementById('bar');
  function place() {
    const touch = document.body.classList.contains('touch');
    if (touch && row.parentElement !== keys) keys.prepend(first, row);
    if (!touch && row.parentElement !== bar) bar.append(first, row);
  }
  function asking(text) {
    place();
    const answers = parseAnswers(text);
    if (answers.length > 0) asked++;
    first.hidden = !(asked === 1 && answers.length === 1 && answers[0].key === 'Enter');
    if (!first.hidden) {
      first.textContent =
        lang === 'fr'
          ? `Appuyez sur ${answers[0].meaning} (ou Entrée) pour commencer.`
          : `Press ${answers[0].meaning} (or Enter) to begin.`;
    }
    // Text to type (the name) takes Backspace: the device's keyboard opens,
    // and Back is already a key of the row.
    const typed = answers.some((a) => a.key === 'Backspace');
    const shown = answers.filter((a) => a.key !== 'Backspace');
    row.replaceChildren(
      ...shown.map((a) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.className = 'answer';
        b.textContent = a.letter ? `${a.meaning} (${a.letter})` : a.meaning;
        b.dataset.key = a.key;
        b.addEventListener('click', () => {
          sound.start();
          sendKey(a.key, a.code);
        });
        return b;
      }),
    );
    row.hidden = shown.length === 0;
    if (typed && document.body.classList.contains('touch')) typing.focus();
    else if (document.activeElement === typing) typing.blur();
  }
  asking.newRun = () => {
    asked = 0;
    asking('');
  };
  return asking;
}
