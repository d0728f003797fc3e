// The viewer's controls: a kept game opened from its link (#g=CODE) is
// watched with buttons that press the viewer's keys.
import { sendKey } from './touch.js';

const $ = (id) => document.getElementById(id);

// The code of the page's address, or null: the link's characters only, so
// that nothing else of an address reaches the program.
export function linkCode(hash) {
  const m = /^#g=([A-Za-z0-9_-]{0,4000})$/.exec(hash);
  return m ? m[1] : null;
}

export function viewerControls(code) {
  // Another link in the same page is another game, and the first.
  window.addEventListener('hashchange', () => location.reload());
  const group = $('viewer');
  if (code === null) return;
  group.hidden = false;
  document.body.classList.add('watching');
  for (const b of group.querySelectorAll('button[data-key]')) {
    b.addEventListener('click', () => sendKey(b.dataset.key, b.dataset.code));
  }
}
