// A new build: its service worker takes the page over while this one runs
// on. The page says so and waits for the player's Reload, so that a game in
// progress is never cut off.
const $ = (id) => document.getElementById(id);

export function updateNotice() {
  if (!('serviceWorker' in navigator)) return;
  // The first visit's worker takes an uncontrolled page: nothing new to tell.
  const kept = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (kept) $('update').hidden = false;
  });
  $('reload').addEventListener('click', () => location.reload());
}
