// The page around the game, its start-up: reads the page's options, makes
// the picture, the speaker, the keys, touch, the panels and the drive's
// storage, loads the program and hands it its files.
import { hostKeys, makeSleeper } from './input.js';
import { languageSwitch, pageLanguage, pageWords, showLanguage } from './lang.js';
import { panels, showScores } from './panels.js';
import { makeScreen } from './screen.js';
import { makeSpeaker } from './sound.js';
import { keepTable, openDatabase } from './storage.js';
import { touchControls } from './touch.js';
import { updateNotice } from './update.js';
import { answerKeys } from './answers.js';
import { playAgain } from './again.js';
import { keptGames, linkOf, share, shareButton } from './share.js';
import { linkCode, viewerControls } from './viewer.js';

const $ = (id) => document.getElementById(id);
const canvas = $('screen'),
  stage = $('stage'),
  status = $('status');
let failed = false;

function fail(line) {
  failed = true;
  status.textContent = line;
  status.className = 'error';
}
function say(line) {
  if (!failed) status.textContent = line;
}

// The page's parameters are the host's options: ?adapter=ega&args=/S
// runs "quinta --adapter ega -- /S"; ?script=NAME plays a script of the
// page's own folder.
const params = new URLSearchParams(location.search);
const lang = pageLanguage(params);
showLanguage(lang);
const words = pageWords(lang);
languageSwitch($('lang'), lang);

// When each picture size was first shown, in ms from the navigation.
const firstShown = {};
const screen = makeScreen({
  canvas,
  stage,
  play: $('play'),
  handAllowed: !params.has('no-mouse'),
  shown(size) {
    if (Object.keys(firstShown).length === 0) setTimeout(keepFiles, 1000);
    firstShown[size] ??= performance.now();
  },
});
const sound = makeSpeaker($('mute'));
const sleep = makeSleeper();
const fastForward = hostKeys({
  canvas,
  screen,
  sound,
  buttons: { fullscreen: $('fullscreen'), screenshot: $('screenshot') },
});
const asSheets = panels();
updateNotice();
const touch = touchControls({ canvas, stage, screen, sound, touched: asSheets });

// Installable and offline: the files are kept, once the game has shown its
// first picture, so that keeping them takes nothing from its start.
function keepFiles() {
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
}

function start() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail(words.noWebAssembly);
    return;
  }
  const hostArgs = [],
    programArgs = [];
  let scriptName = null;
  for (const [name, value] of params) {
    if (name === 'args') programArgs.push(...value.split(' ').filter((a) => a !== ''));
    else if (name === 'script') scriptName = value;
    else if (name === 'lang') continue;
    else {
      hostArgs.push('--' + name);
      if (value !== '') hostArgs.push(value);
    }
  }
  // A practice game is an option of the program: the toggle starts anew.
  const practice = $('practice');
  practice.checked = params.has('practice');
  practice.addEventListener('change', () => {
    const next = new URLSearchParams(location.search);
    if (practice.checked) next.set('practice', '');
    else next.delete('practice');
    const query = next.toString().replace(/=(&|$)/g, '$1');
    location.assign(location.pathname + (query ? '?' + query : ''));
  });
  if (scriptName !== null && !/^[A-Za-z0-9_][A-Za-z0-9_.-]*$/.test(scriptName)) {
    fail(words.scriptOutside);
    return;
  }
  const scriptPath = '/tmp/script.txt';
  if (scriptName !== null) hostArgs.push('--script', scriptPath);
  hostArgs.push('--lang', lang);
  // A link's game is watched, not played: its moves alone, checked again by
  // the program's rules.
  const code = linkCode(location.hash);
  if (location.hash.startsWith('#g=') && code === null) {
    fail(words.notAGame);
    return;
  }
  if (code !== null) hostArgs.push('--replay', 'g=' + code);
  viewerControls(code);

  // What the program prints before its first picture (--help, --version)
  // is for the page, not only the console.
  const output = $('output');
  function print(line) {
    console.log(line);
    if (Object.keys(firstShown).length === 0) {
      output.hidden = false;
      output.textContent += line + '\n';
    }
  }

  async function fetchBytes(name) {
    const r = await fetch(name);
    if (!r.ok) throw new Error(name + ': ' + r.status);
    return new Uint8Array(await r.arrayBuffer());
  }

  const page = {
    drive: '/home/web_user/.local/share/quinta',
    // One drive per copy of the page on an origin.
    driveName: 'quinta:' + location.pathname.replace(/[^/]*$/, ''),
    // Where an installed game keeps its pictures, as the program looks there.
    pictureFolder: '/usr/share/games/quinta',
    pictures: [],
    script: null,
    scriptPath,
    started: false,
    saves: 0,
    writing: false,
    storage: true,
    shots: {},
    exitStatus: null,
    firstShown,
    fail,
    say,
    words,
    present: screen.present,
    pointer: screen.pointer,
    // Where the magnifier stands for a finger at a client point, or null.
    magnifierAt: touch.magnifierAt,
    speaker: sound.speaker,
    asking: answerKeys({ row: $('answers'), first: $('first-hint'), typing: $('typing'), sound, lang }),
    sleep,
    pictureAsSeen: screen.pictureAsSeen,
    showScores: () => {
      if (page.started) {
        showScores(page.tables.entries(), keptGames(page.drive), linkOf, (url) => share(url, say, words), words);
      }
    },
    // A game is kept in the drive: it may be shared now.
    gameKept() {
      page.gamesKept++;
      showShare();
      page.showScores();
    },
    gamesKept: 0,
    // The viewer's place: which move of how many, or the line that stopped it.
    replayAt(shown, total, playing, fault) {
      page.replay = { shown, total, playing, fault };
      say(words.place(shown, total, fault, !playing && shown < total));
    },
    replay: null,
    lastLink: null,
    audioState: sound.state,
    fastForward,
    keepFiles,
    saved() {
      page.saves++;
      page.showScores();
    },
    picture: screen.picture,
    drawsIn: screen.drawsIn,
    // A script's shot: the canvas as it shows the frame the file holds.
    shot(name) {
      screen.picture().then((image) => {
        page.shots[name] = image;
      });
    },
    ended(code) {
      // Once every shot asked for is in.
      screen.picture().then(() => {
        page.exitStatus = code;
      });
      say(words.ended(code));
      page.again(code);
    },
  };
  window.quinta = page;
  page.runs = 1;
  page.again = playAgain({
    say,
    run() {
      // After a watched game, a game of one's own: the page without the link.
      if (code !== null) {
        location.assign(location.pathname + location.search);
        return;
      }
      page.runs++;
      page.exitStatus = null;
      page.asking.newRun();
      window.Module.callMain(window.Module.arguments);
      canvas.focus();
    },
  });
  const showShare = shareButton(page);
  page.database = openDatabase(page.driveName);
  page.tables = keepTable(page);

  // Every download at once: the program, its code, the pictures, a script.
  // A missing picture is skipped by the game, as on a disk without it.
  const pictures = ['QUINTA.PCZ', 'QUINTA.PFT', ...(lang === 'en' ? ['QUINTAEN.PCZ'] : [])].map((name) =>
    fetchBytes(name).then(
      (bytes) => page.pictures.push({ name, bytes }),
      () => {},
    ),
  );
  const script =
    scriptName === null
      ? Promise.resolve()
      : fetchBytes(scriptName).then((bytes) => {
          page.script = bytes;
        });
  page.files = Promise.all([...pictures, script]);
  page.files.catch((error) => fail(`${words.notLoaded}: ${error.message}`));
  const wasm = fetch('quinta.wasm');
  const compile = (imports) => wasm.then((r) => r.arrayBuffer()).then((b) => WebAssembly.instantiate(b, imports));

  window.Module = {
    page,
    canvas,
    arguments: [...hostArgs, '--', ...programArgs],
    print,
    printErr: (line) => {
      console.error(line);
      fail(line);
    },
    // Compiled while it downloads.
    instantiateWasm(imports, receive) {
      const compiled = WebAssembly.instantiateStreaming
        ? WebAssembly.instantiateStreaming(wasm, imports).catch(() => compile(imports))
        : compile(imports);
      compiled.then(
        (r) => receive(r.instance, r.module),
        () => fail(words.notLoaded + '.'),
      );
      return {};
    },
    onRuntimeInitialized: () => {
      page.started = true;
      page.tables.started();
      say(page.storage ? '' : words.noStorage);
      page.showScores();
      canvas.focus();
    },
    onAbort: (what) => fail(words.stopped + what),
  };
  const s = document.createElement('script');
  s.src = 'quinta.js';
  s.onerror = () => fail(words.notLoaded + '.');
  document.body.appendChild(s);
}
start();
