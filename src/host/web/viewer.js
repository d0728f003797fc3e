// The viewer's controls: a kept game opened from its link (#g=CODE) is
// watched with buttons that press the viewer's keys.
import { sendKey } from './touch.js';

const $ = (id) => document.getElementById(id);

// The best known game (docs/record-256.game) as quinta-solve --link gives it.
const kBestGame = [
  '1yAq2BcREeU5GdAjGC0yHFybHlHrqUUDgVcZPnFQkvxhHwfrxaeOBYmBKGe49lPpJaJ3El7v',
  'DjNroGJFJZDkfGXXfyGChSGPc83F1JNlSkk8im9_wvNi770D-m6dBDySipFX5CRl7ULHYtnJ',
  'bhYUBdINcbSg0XFRir7PIRFR0GnJO4fg1NM_CnAV3YjCFcjonVjrsFZpWiVKpkixkMxlaSAC',
  'W6v3IqqotkxkusiRGdVath8jakbMtpcDOQwPGXTBGdM4TjS0uNsLRL6Ahhc-Y3oiLm7sFS6Q',
  'DiwKEHXmDL_C3bGAw_PPQY1aezEtCstjNbsXJGAtMc7disYRCoKaXZ_-lSdDn60Yfy7C-LDn',
  'STKImxuzRi9zDXPME0p0iz6y8-kCcYwwLzwl3JbDCqZkXaPLDZL46isIj9F2KIPqDsD2NORI',
  'Rvzw8kc1NAwe4kkA4FbIq3q9roAoedICln8nJIa930GfxswIAwrFap1SeYBQzPEQpze8QtXA',
  'xPWhXQDB7MLO4ChcvVxQtzr098e5ODl1ygvCCF5MfHlDqucq6jhcME7REscOha71dkMQfOof',
  'Jn0gxh9cPVXtLedH3bqgv69eMDar0OLwyzuWyOGc2',
].join('');

// The code of the page's address, or null: the link's characters only, so
// that nothing else of an address reaches the program.
export function linkCode(hash) {
  const m = /^#g=([A-Za-z0-9_-]{0,4000})$/.exec(hash);
  return m ? m[1] : null;
}

export function viewerControls(code) {
  $('watch-best').href = '#g=' + kBestGame;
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
