// The speaker: a square wave, from the first gesture on.
const kLevel = 0.08,
  kLatency = 0.05;

export function makeSpeaker(muteButton) {
  let audio = null,
    tone = null,
    level = null,
    master = null;
  let speakerOn = false,
    speakerHz = 0,
    muted = false;
  function schedule(at) {
    const audible = speakerOn && speakerHz > 0 && speakerHz * 2 < audio.sampleRate;
    if (audible) tone.frequency.setValueAtTime(speakerHz, at);
    level.gain.setValueAtTime(audible ? kLevel : 0, at);
  }
  // At every gesture until it runs: a browser may not count the first key.
  // A silent speaker costs nothing: the context sleeps after a second
  // without a tone, and wakes for the next one, which it then plays late
  // by the wake rather than losing its start.
  let resting = false,
    restTimer = 0;
  function start() {
    if (audio !== null) {
      if (!resting && audio.state !== 'running') audio.resume().catch(() => {});
      return;
    }
    if (typeof AudioContext !== 'function') return;
    audio = new AudioContext();
    tone = audio.createOscillator();
    tone.type = 'square';
    level = audio.createGain();
    master = audio.createGain();
    level.gain.value = 0;
    master.gain.value = muted ? 0 : 1;
    tone.connect(level).connect(master).connect(audio.destination);
    tone.start();
    schedule(audio.currentTime);
    rest(0);
  }
  function rest(afterMs) {
    clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      if (speakerOn && !muted) return;
      resting = true;
      audio.suspend().catch(() => {});
    }, afterMs + 1000);
  }
  function wake() {
    clearTimeout(restTimer);
    if (!resting) return;
    resting = false;
    audio.resume().catch(() => {});
  }
  function speaker(atMs, on, hz) {
    speakerOn = on !== 0;
    speakerHz = hz;
    if (audio === null) return;
    // A tone the program reached late still starts in its place, within the
    // latency kept for it.
    const ahead = Math.max(-kLatency * 1000, atMs - performance.now());
    if (speakerOn && !muted) wake();
    schedule(audio.currentTime + ahead / 1000 + kLatency);
    if (!speakerOn) rest(ahead);
  }
  // The button says what pressing it does.
  function toggleMute() {
    muted = !muted;
    const french = document.documentElement.lang === 'fr';
    muteButton.textContent = muted ? (french ? 'Son' : 'Unmute') : french ? 'Muet' : 'Mute';
    muteButton.setAttribute('aria-pressed', String(muted));
    if (master === null) return;
    master.gain.value = muted ? 0 : 1;
    if (muted) rest(0);
    else if (speakerOn) wake();
  }
  muteButton.addEventListener('click', toggleMute);
  return { start, speaker, toggleMute, state: () => audio?.state ?? 'none' };
}
