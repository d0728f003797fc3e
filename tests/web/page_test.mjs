// The page in headless Chromium against the headless host, same input: on a
// desktop (a scripted first visit, then a reload played with real keys and
// the mouse), on a phone upright and on its side (taps and the on-screen
// keys only), offline, installable, without storage, with the browser's
// keys, with URL options, at three page shapes, in both languages, and
// through an accessibility audit. The browser is a French one unless a case
// says otherwise, as the page follows the browser's language.
//
//   node page_test.mjs QUINTA PAGE_DIR WORK_DIR
// QUINTA_WEB_TESTS=phone,keys runs only the cases named.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';
import { canvasPicture, launch, serve } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [quinta, pageDir, work] = process.argv.slice(2);
fs.rmSync(work, { recursive: true, force: true });

// The headless host's pictures of a script, on a drive of its own unless
// one is given; the page finds the pictures where an installed game keeps
// them, headless they lie on the drive.
function headless(script, shots, { drive = path.join(shots, 'drive'), args = [] } = {}) {
  fs.mkdirSync(drive, { recursive: true });
  for (const name of ['QUINTA.PCZ', 'QUINTAEN.PCZ', 'QUINTA.PFT']) {
    fs.copyFileSync(path.join(pageDir, name), path.join(drive, name));
  }
  execFileSync(
    quinta,
    [
      '--headless',
      '--drive',
      drive,
      '--script',
      path.resolve(here, script),
      '--shots',
      shots,
      '--final-shot',
      path.join(shots, 'final.png'),
      ...args,
    ],
    { stdio: 'ignore' },
  );
  return shots;
}

function reference(folder, name) {
  const png = PNG.sync.read(fs.readFileSync(path.join(folder, name + '.png')));
  const rgb = Buffer.alloc(png.width * png.height * 3);
  for (let i = 0, j = 0; i < png.data.length; i += 4, j += 3) png.data.copy(rgb, j, i, i + 3);
  return { width: png.width, height: png.height, rgb };
}

function same(a, b) {
  return a.width === b.width && a.height === b.height && a.rgb.equals(b.rgb);
}

// A picture that differs is kept beside the reference, for a look.
function keep(picture, file) {
  const png = new PNG({ width: picture.width, height: picture.height });
  for (let i = 0, j = 0; j < picture.rgb.length; i += 4, j += 3) {
    picture.rgb.copy(png.data, i, j, j + 3);
    png.data[i + 3] = 255;
  }
  fs.writeFileSync(file, PNG.sync.write(png));
}

function expectSame(actual, folder, name) {
  const want = reference(folder, name);
  if (same(actual, want)) return;
  const file = path.join(work, `page-${path.basename(folder)}-${name}.png`);
  keep(actual, file);
  assert.fail(
    `the page's ${name} (${actual.width} x ${actual.height}, kept as ${file}) ` +
      `differs from the headless host's (${want.width} x ${want.height})`,
  );
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A page that is still navigating (a reload, a new run) has no context to
// look into yet: that is "not yet", not a failure.
const navigating = /Execution context was destroyed|Cannot find context|detached Frame/;

async function until(what, test, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    let got;
    try {
      got = await test();
    } catch (e) {
      if (!navigating.test(String(e?.message))) throw e;
    }
    if (got) return got;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// Waits until the canvas shows the reference picture.
async function showing(page, folder, name, ms = 20000) {
  const want = reference(folder, name);
  let last = null;
  try {
    await until(
      `the ${name} screen`,
      async () => {
        last = await canvasPicture(page);
        return same(last, want);
      },
      ms,
    );
  } catch (e) {
    if (last) expectSame(last, folder, name);
    throw e;
  }
}

// The phone's game, headless, once a language: its board is every case's
// board. In English the pause prompt ends the game with E.
const phoneShots = (lang = 'fr') => {
  const folder = path.join(work, 'phone-' + lang);
  if (fs.existsSync(folder)) return folder;
  if (lang === 'fr') return headless('phone.txt', folder);
  fs.mkdirSync(folder, { recursive: true });
  const script = path.join(folder, 'phone.txt');
  fs.writeFileSync(script, fs.readFileSync(path.join(here, 'phone.txt'), 'utf8').replace('\nkey f\n', '\nkey e\n'));
  return headless(script, folder, { args: ['--lang', 'en'] });
};

const startPicture = (page) => until('the start picture', async () => (await canvasPicture(page)).width === 320);
const rect = (page, selector) =>
  page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, right: r.right, bottom: r.bottom };
  });

// The point of the page that the mouse driver reads as (x, y) on a screen
// of `range` pixels.
async function pointOf(page, x, y, rangeY = 350) {
  const box = await rect(page, '#screen');
  const onPage = (want, start, size, range) => {
    for (let p = Math.floor(start); p < start + size; ++p) {
      if (Math.floor((Math.trunc(p - start) * range) / Math.trunc(size)) === want) return p;
    }
    assert.fail(`no point of the page gives ${want}`);
  };
  return [onPage(x, box.left, box.width, 640), onPage(y, box.top, box.height, rangeY)];
}

const server = await serve([pageDir, here]);
const chromium = await launch();
const pageFiles = [
  '/',
  '/index.html',
  '/page.js',
  '/draw.js',
  '/screen.js',
  '/sound.js',
  '/input.js',
  '/touch.js',
  '/panels.js',
  '/storage.js',
  '/lang.js',
  '/viewer.js',
  '/share.js',
  '/answers.js',
  '/again.js',
  '/magnifier.js',
  '/update.js',
  '/page.css',
  '/quinta.js',
  '/quinta.wasm',
  '/QUINTA.PCZ',
  '/QUINTAEN.PCZ',
  '/QUINTA.PFT',
  '/sw.js',
  '/manifest.webmanifest',
  '/icon.svg',
  '/icon-32.png',
  '/icon-192.png',
  '/icon-512.png',
];

// Chromium may refuse a new page while a closed context's targets (its
// drawing worker's among them) are still going ("Session with given id not
// found"): it is asked once more then.
async function newPage(owner) {
  try {
    return await owner.newPage();
  } catch (e) {
    if (!/Session with given id not found/.test(e.message)) throw e;
    await sleep(200);
    return owner.newPage();
  }
}

// A page in a browser context of its own (its own storage and service
// worker); errors of the page and requests outside its folder are kept.
async function open(viewport, { context = true, within = null, languages = ['fr-FR', 'fr'] } = {}) {
  const ctx = within === null && context ? await chromium.browser.createBrowserContext() : null;
  const page = await newPage(within ?? ctx ?? chromium.browser);
  await page.evaluateOnNewDocument((list) => {
    Object.defineProperty(navigator, 'languages', { get: () => list });
    Object.defineProperty(navigator, 'language', { get: () => list[0] });
  }, languages);
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('request', (r) => {
    // The drawing worker's code is a blob of the page's own making.
    if (!r.url().startsWith(server.url) && !r.url().startsWith('data:') && !r.url().startsWith('blob:' + server.url)) {
      problems.push(`a request outside the page's folder: ${r.url()}`);
    }
  });
  await page.setViewport(viewport);
  return {
    page,
    problems,
    close: async () => (ctx ? ctx.close() : page.close()),
  };
}

const cases = [];
const test = (name, fn) => cases.push({ name, fn });

test('desktop', async () => {
  const drive = path.join(work, 'desktop-drive');
  const first = headless('first.txt', path.join(work, 'first'), { drive });
  const second = headless('second.txt', path.join(work, 'second'), { drive });
  const { page, problems, close } = await open({ width: 960, height: 760 }, { context: false });
  // First visit: the script, with the fast-forward key held for speed.
  await page.goto(server.url + '?script=first.txt');
  await until('the program', () => page.evaluate(() => window.quinta?.started === true));
  assert.equal(await page.evaluate(() => window.quinta.drawsIn()), 'worker');
  await page.keyboard.down('Alt');
  await page.keyboard.down('F12');
  await until('the end of the first visit', () => page.evaluate(() => window.quinta.exitStatus !== null), 60000);
  await page.keyboard.up('F12');
  await page.keyboard.up('Alt');
  assert.equal(await page.evaluate(() => window.quinta.exitStatus), 0);
  const shots = fs
    .readdirSync(first)
    .filter((f) => f.endsWith('.png') && f !== 'final.png')
    .map((f) => f.slice(0, -4));
  for (const name of shots) {
    const shot = await page.evaluate((n) => {
      const s = window.quinta.shots[n];
      return s ? { width: s.width, height: s.height, rgba: Array.from(s.data) } : null;
    }, name);
    assert.ok(shot, `the page took no ${name} shot`);
    const rgb = Buffer.alloc(shot.width * shot.height * 3);
    for (let i = 0, j = 0; i < shot.rgba.length; i += 4, j += 3) {
      (rgb[j] = shot.rgba[i]), (rgb[j + 1] = shot.rgba[i + 1]), (rgb[j + 2] = shot.rgba[i + 2]);
    }
    expectSame({ width: shot.width, height: shot.height, rgb }, first, name);
  }
  expectSame(await canvasPicture(page), first, 'final');
  await until("the high scores in the browser's storage", () =>
    page.evaluate(() => window.quinta.saves > 0 && !window.quinta.writing),
  );

  // Second visit: the page again, real keys and a real click on the same cell.
  await page.goto(server.url);
  await startPicture(page);
  const cursor = () => page.$eval('#screen', (c) => getComputedStyle(c).cursor);
  await page.keyboard.press('Enter');
  await showing(page, second, 'title');
  // No hand of the program's here: the system's pointer shows.
  await page.mouse.move(...(await pointOf(page, 300, 100, 400)));
  assert.equal(await cursor(), 'default', 'the pointer on the title screen');
  await page.keyboard.press('Enter');
  await until('the about screen', async () => (await canvasPicture(page)).height === 350);
  await page.keyboard.press('Enter');
  await showing(page, second, 'rules1');
  await page.keyboard.press('Enter');
  await showing(page, second, 'rules2');
  await page.keyboard.press('Enter');
  await showing(page, second, 'board');
  // A silent speaker costs nothing: the sound sleeps, and wakes for a tone
  // (Ctrl+B twice: the sounds off, then on with a beep).
  const audio = () => page.evaluate(() => window.quinta.audioState());
  await until('the sound asleep', async () => (await audio()) === 'suspended', 5000);
  await page.keyboard.down('Control');
  await page.keyboard.press('b');
  await sleep(200);
  await page.keyboard.press('b');
  await page.keyboard.up('Control');
  await until('the sound awake for the beep', async () => (await audio()) === 'running', 2000);
  await until('the sound asleep again', async () => (await audio()) === 'suspended', 5000);
  await page.mouse.click(...(await pointOf(page, 174, 94)));
  await showing(page, second, 'line');
  // The program draws its hand on the board: the system's is hidden.
  await until('the pointer hidden over the hand', async () => (await cursor()) === 'none');
  // The screenshot is the picture as seen: 4:3, each row a whole copy of one of the machine's.
  const seen = await page.evaluate(() => {
    const c = window.quinta.pictureAsSeen();
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const rows = [];
    for (const y of [0, 1, 2, 100, 101, 240, 241, 479]) {
      const row = [];
      for (let x = 0; x < c.width; ++x)
        row.push(d[(y * c.width + x) * 4], d[(y * c.width + x) * 4 + 1], d[(y * c.width + x) * 4 + 2]);
      rows.push({ y, row });
    }
    return { width: c.width, height: c.height, rows };
  });
  assert.deepEqual([seen.width, seen.height], [640, 480]);
  const line = reference(second, 'line');
  for (const { y, row } of seen.rows) {
    const from = Math.floor(((y + 0.5) * 350) / 480) * 640 * 3;
    assert.ok(Buffer.from(row).equals(line.rgb.subarray(from, from + 640 * 3)), `row ${y} of the screenshot`);
  }
  if (process.env.QUINTA_UPDATE_DOCS) {
    await page.screenshot({ path: path.join(here, '..', '..', 'docs', 'web-page.png') });
  }
  await page.keyboard.press('Escape');
  await sleep(300);
  // The prompt's frame closes in for a while: fast-forward through it.
  await page.keyboard.down('Alt');
  await page.keyboard.down('F12');
  await sleep(2500);
  await page.keyboard.up('F12');
  await page.keyboard.up('Alt');
  // On a desktop too the pause prompt's answers are buttons in view.
  await until('the answers in view', () =>
    page
      .$$eval('#answers button', (bs) =>
        bs
          .filter((b) => b.offsetHeight > 0 && b.getBoundingClientRect().bottom <= innerHeight)
          .map((b) => b.textContent)
          .join(),
      )
      .then((shown) => shown === 'Reprise (R),Fin (F),Sans aide (S)'),
  );
  await page.keyboard.press('f');
  await sleep(300);
  await page.keyboard.type('ANA', { delay: 50 });
  await page.keyboard.press('Enter');
  await showing(page, second, 'scores');
  // The Mute button says what pressing it does, in the page's language.
  assert.equal(await page.$eval('#mute', (b) => b.textContent), 'Muet');
  await page.click('#mute');
  assert.equal(await page.$eval('#mute', (b) => b.textContent), 'Son');
  await page.focus('#screen');
  await page.keyboard.press('n');
  await sleep(300);
  await page.keyboard.press('Enter');
  // (The text cursor of the farewell blinks by the page's clock here.)
  await until('the end of the second visit', () => page.evaluate(() => window.quinta.exitStatus !== null));
  assert.equal(await page.evaluate(() => window.quinta.exitStatus), 0);
  // Both names, read from the drive into the page's table.
  await until('both names in the high scores', () =>
    page.$eval('#scores-table', (t) => !t.hidden && /ZOE/.test(t.textContent) && /ANA/.test(t.textContent)),
  );

  const allowed = new Set([...pageFiles, '/first.txt']);
  for (const r of server.requests) assert.ok(allowed.has(r), `the page asked for ${r}`);
  assert.deepEqual(problems, []);
  await close();
});

// Two tabs of one page each finish a game at the same time: the table
// keeps both entries, and every open tab's panel shows the new table.
test('two tabs', async () => {
  const ctx = await chromium.browser.createBrowserContext();
  const viewport = { width: 960, height: 760 };
  const tabs = [];
  for (const script of ['tab-a.txt', 'tab-b.txt']) {
    const tab = await open(viewport, { within: ctx });
    await tab.page.goto(server.url + '?script=' + script);
    tabs.push(tab);
  }
  const names = (page) => page.$eval('#scores-table', (t) => (t.hidden ? '' : t.tBodies[0].textContent));
  const both = (text) => /AAA/.test(text) && /BBB/.test(text);
  for (const { page } of tabs) {
    await until('a game over', () => page.evaluate(() => window.quinta?.exitStatus !== null), 60000);
    assert.equal(await page.evaluate(() => window.quinta.exitStatus), 0);
    await until('the table stored', () => page.evaluate(() => window.quinta.saves > 0 && !window.quinta.writing));
  }
  const third = await open(viewport, { within: ctx });
  await third.page.goto(server.url);
  await until('the third tab', () => third.page.evaluate(() => window.quinta?.started === true));
  assert.ok(both(await names(third.page)), `the third tab lists ${await names(third.page)}`);
  // Without a reload, the tab that finished first learns of the other's entry.
  for (const { page } of tabs) await until('both entries on each tab', async () => both(await names(page)), 5000);
  for (const tab of [...tabs, third]) assert.deepEqual(tab.problems, []);
  await ctx.close();
});

// A whole game by taps and the on-screen keys only, each screen the
// headless host's; then a reload shows the name in the table.
async function phone(width, height, lang) {
  const want = phoneShots(lang);
  const { page, problems, close } = await open(
    { width, height, hasTouch: true, isMobile: true },
    { languages: lang === 'fr' ? ['fr-FR', 'fr'] : ['en-GB', 'fr'] },
  );
  // The hint as the headless host gives it, however busy the machine.
  await page.goto(server.url + '?steady-hint');
  await startPicture(page);

  // Keys a finger can hit, none of them over the picture.
  const screen = await rect(page, '#screen');
  const keys = await page.$$eval('#keys > button', (bs) =>
    bs.map((b) => {
      const r = b.getBoundingClientRect();
      return { label: b.textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    }),
  );
  assert.equal(keys.length, 9);
  // How to play and High scores: sheets shut at first, opened by a key
  // beside the picture, shut by one tap; the touch keys' list in view.
  const sheet = (id) =>
    page.$eval(id, (e) => {
      const r = e.getBoundingClientRect();
      return { shown: !e.hidden, bottom: r.bottom, top: r.top, fixed: getComputedStyle(e).position === 'fixed' };
    });
  assert.equal((await sheet('#help')).shown, false, 'How to play is open at first');
  assert.equal((await sheet('#scores')).shown, false, 'High scores is open at first');
  await page.tap('#show-help');
  const help = await sheet('#help');
  assert.ok(
    help.shown && help.fixed && help.top >= 0 && Math.abs(help.bottom - height) <= 1,
    'How to play is no sheet',
  );
  assert.deepEqual(
    await page.$$eval('#help dl', (ls) => ls.filter((l) => l.offsetHeight > 0).map((l) => l.className)),
    ['touch-keys'],
  );
  await page.tap('#help .close');
  assert.equal((await sheet('#help')).shown, false, 'Close left the sheet open');
  await page.tap('#show-scores');
  assert.ok((await sheet('#scores')).shown, 'no High scores sheet');
  await page.tap('#scores .close');
  assert.equal((await sheet('#scores')).shown, false, 'Close left the sheet open');
  for (const k of keys) {
    assert.ok(
      k.right - k.left >= 44 && k.bottom - k.top >= 44,
      `the ${k.label} key is ${k.right - k.left} x ${k.bottom - k.top}`,
    );
    assert.ok(k.right <= width && k.bottom <= height, `the ${k.label} key is off the screen`);
    const over = k.left < screen.right && k.right > screen.left && k.top < screen.bottom && k.bottom > screen.top;
    assert.ok(!over, `the ${k.label} key covers the picture`);
  }
  if (height > width) {
    assert.ok(Math.abs(screen.width - width) <= 1, `upright, the picture is ${screen.width} wide`);
    assert.ok(
      keys.every((k) => k.top >= screen.bottom),
      'upright, the keys sit below the picture',
    );
  } else {
    assert.ok(Math.abs(screen.height - height) <= 1, `on its side, the picture is ${screen.height} high`);
    assert.ok(
      keys.every((k) => k.left >= screen.right),
      'on its side, the keys sit beside the picture',
    );
  }

  const key = (code) => page.tap(`#keys button[data-code="${code}"]`);
  const typed = async (text) => {
    await page.tap('#type');
    for (const ch of text) {
      await page.keyboard.sendCharacter(ch);
      await sleep(150);
    }
  };
  const tapAt = async (x, y) => page.touchscreen.tap(...(await pointOf(page, x, y)));
  // An answer's button, once the game asks for it.
  const answer = async (label) => {
    const labels = () => page.$$eval('#answers button', (bs) => bs.map((b) => b.textContent));
    await until(`the ${label} button`, async () => (await labels()).includes(label));
    const at = (await labels()).indexOf(label);
    await page.tap(`#answers button:nth-child(${at + 1})`);
  };
  await key('Enter');
  await showing(page, want, 'title');
  await key('Enter');
  await until('the about screen', async () => (await canvasPicture(page)).height === 350);
  await key('Enter');
  await showing(page, want, 'rules1');
  await key('Enter');
  await showing(page, want, 'rules2');
  await key('Enter');
  await showing(page, want, 'board');
  // The first point by a finger held down: the magnifier shows the picture
  // under it (the board's blue and its lines), and the lift plays the point.
  await page.touchscreen.touchStart(...(await pointOf(page, 173, 94)));
  await sleep(300);
  const loupe = await page.$eval('#loupe', (l) => {
    const d = l.getContext('2d').getImageData(0, 0, l.width, l.height).data;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { shown: l.classList.contains('shown'), colours: [...colours] };
  });
  assert.ok(loupe.shown, 'no magnifier under the finger');
  assert.ok(
    loupe.colours.includes(0x0000aa) && loupe.colours.length >= 3,
    `the magnifier shows ${loupe.colours.map((c) => c.toString(16)).join(', ')}, not the board`,
  );
  await page.touchscreen.touchEnd();
  await showing(page, want, 'line1');
  await tapAt(173, 256);
  await showing(page, want, 'line2');
  await tapAt(198, 76);
  await showing(page, want, 'line3');
  await key('F1');
  await showing(page, want, 'hint');
  if (process.env.QUINTA_UPDATE_DOCS && height > width) {
    await page.screenshot({ path: path.join(here, '..', '..', 'docs', 'web-phone.png') });
  }
  await key('Escape');
  // The prompt's frame closes in, 200 ms a step.
  await showing(page, want, 'pause', 40000);
  const fr = lang === 'fr';
  assert.deepEqual(
    await page.$$eval('#answers button', (bs) => bs.map((b) => b.textContent)),
    fr ? ['Reprise (R)', 'Fin (F)', 'Sans aide (S)'] : ['Resume (R)', 'End (E)', 'Hints off (N)'],
  );
  await answer(fr ? 'Fin (F)' : 'End (E)');
  await sleep(300);
  await typed('ZOE');
  await showing(page, want, 'name');
  await key('Enter');
  await showing(page, want, 'scores');
  await until("the table in the browser's storage", () =>
    page.evaluate(() => window.quinta.saves > 0 && !window.quinta.writing),
  );
  await answer(fr ? 'Non (N)' : 'No (N)');
  await sleep(300);
  await answer(fr ? 'Continuer' : 'Continue');
  await until('the end of the game', () => page.evaluate(() => window.quinta.exitStatus !== null));
  if (height > width) await sharedGame(page);
  // Play again: the high scores in view, then a new run on the same drive,
  // from the start picture to its board.
  assert.ok(await page.$eval('#scores', (s) => !s.hidden), 'the high scores are out of view at the end');
  await until('the name in the High scores panel', () =>
    page.$eval('#scores-table', (t) => !t.hidden && t.rows[1]?.textContent === '1ZOE3'),
  );
  await page.tap('#play-again');
  await startPicture(page);
  await answer(fr ? 'Continuer' : 'Continue');
  await showing(page, want, 'title');
  for (let k = 0; k < 4; k++) await key('Enter');
  await showing(page, want, 'board');
  await page.reload();
  await until('the name in the High scores panel', () =>
    page.$eval('#scores-table', (t) => !t.hidden && t.rows[1]?.textContent === '1ZOE3'),
  );
  assert.deepEqual(problems, []);
  await close();
}
test('phone upright', () => phone(390, 844, 'fr'));
// An English browser's first visit: the game in English.
test('phone on its side', () => phone(844, 390, 'en'));

// ?lang= for a link, the switch kept by the browser over the browser's own
// language, and the program told by --lang, its English picture fetched.
test('languages', async () => {
  const english = phoneShots('en');
  const { page, problems, close } = await open({ width: 960, height: 760 }, { languages: ['en-US', 'en'] });
  const state = () =>
    page.evaluate(() => ({
      lang: document.documentElement.lang,
      other: document.getElementById('lang').textContent,
      args: window.Module.arguments.join(' '),
      help: document.querySelector('[data-lang="fr"]').hidden ? 'en' : 'fr',
      pictures: window.quinta.pictures.map((p) => p.name).sort(),
    }));
  await page.goto(server.url + '?lang=fr');
  await startPicture(page);
  let s = await state();
  assert.deepEqual([s.lang, s.other, s.help], ['fr', 'English', 'fr']);
  assert.match(s.args, /--lang fr --$/);
  assert.deepEqual(s.pictures, ['QUINTA.PCZ', 'QUINTA.PFT']);

  await page.goto(server.url);
  await startPicture(page);
  s = await state();
  assert.deepEqual([s.lang, s.other, s.help], ['en', 'Français', 'en'], 'an English browser');
  assert.match(s.args, /--lang en --$/);
  assert.deepEqual(s.pictures, ['QUINTA.PCZ', 'QUINTA.PFT', 'QUINTAEN.PCZ']);
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Enter'), await sleep(400);
  await showing(page, english, 'rules1');

  // The switch: French, and still French at the page's plain address.
  await Promise.all([page.waitForNavigation(), page.click('#lang')]);
  await startPicture(page);
  assert.equal((await state()).lang, 'fr');
  await page.goto(server.url);
  await startPicture(page);
  s = await state();
  assert.deepEqual([s.lang, s.other], ['fr', 'English'], 'the switch is kept');
  assert.match(s.args, /--lang fr --$/);
  assert.deepEqual(problems, []);
  await close();
});

// After a game, Share makes its link; the link opened in a browser of its
// own shows the board the headless viewer ends on, and keeps nothing there.
async function sharedGame(page) {
  await until('the Share button', () => page.$eval('#share', (b) => !b.hidden));
  await page.tap('#share');
  const link = await until('the link', () => page.evaluate(() => window.quinta.lastLink));
  assert.match(link, /#g=1[A-Za-z0-9_-]+$/);
  assert.ok(link.startsWith(server.url), link);
  const code = link.slice(link.indexOf('#g=') + 3);
  const folder = path.join(work, 'shared');
  fs.mkdirSync(path.join(folder, 'drive'), { recursive: true });
  for (const name of ['QUINTA.PCZ', 'QUINTA.PFT']) {
    fs.copyFileSync(path.join(pageDir, name), path.join(folder, 'drive', name));
  }
  execFileSync(
    quinta,
    [
      '--headless',
      '--drive',
      path.join(folder, 'drive'),
      '--replay',
      'g=' + code,
      '--final-shot',
      path.join(folder, 'final.png'),
    ],
    { stdio: 'ignore' },
  );
  const other = await open({ width: 390, height: 844, hasTouch: true, isMobile: true });
  await other.page.goto(link);
  await showing(other.page, folder, 'final');
  await until('the move the viewer stands at', () =>
    other.page.$eval('#status', (st) => st.textContent === 'Coup 3 sur 3'),
  );
  assert.ok(await other.page.$eval('#viewer', (v) => !v.hidden), 'no viewer buttons');
  assert.deepEqual(await other.page.evaluate(() => window.quinta.gamesKept), 0);
  // The page's own link to the best known game is a game the viewer plays to its end.
  const best = await other.page.$eval('#watch-best', (a) => a.getAttribute('href'));
  assert.match(best, /^#g=1[A-Za-z0-9_-]{600,}$/);
  // Watched to its End there, it is the board of 256 the headless viewer ends on.
  const bestFolder = path.join(work, 'best');
  fs.mkdirSync(path.join(bestFolder, 'drive'), { recursive: true });
  execFileSync(
    quinta,
    [
      '--headless',
      '--drive',
      path.join(bestFolder, 'drive'),
      '--pictures',
      pageDir,
      '--replay',
      'g=' + best.slice(3),
      '--final-shot',
      path.join(bestFolder, 'final.png'),
    ],
    { stdio: 'ignore' },
  );
  // On a phone How to play is a sheet, shut until its key is tapped.
  await other.page.tap('#show-help');
  await other.page.click('#watch-best');
  // The link reloads the page; until() waits through the reload.
  await until('the best game in the viewer', () =>
    other.page.$eval('#status', (st) => /^Coup \d+ sur 264/.test(st.textContent)),
  );
  await other.page.click('#viewer button[data-key="End"]');
  await showing(other.page, bestFolder, 'final');
  assert.equal(await other.page.$eval('#status', (st) => st.textContent), 'Coup 264 sur 264');
  // Play again after watching is a game of one's own, not the link again.
  // Esc leaves the viewer as it leaves the game: through the start picture.
  await other.page.tap('#keys button[data-code="Escape"]');
  await startPicture(other.page);
  await other.page.tap('#keys button[data-code="Enter"]');
  await until('Play again', () => other.page.$eval('#play-again', (b) => !b.hidden));
  await other.page.tap('#play-again');
  await until('a game of its own', () =>
    other.page.evaluate(() => location.hash === '' && window.quinta?.started === true),
  );
  await startPicture(other.page);
  assert.ok(await other.page.$eval('#viewer', (v) => v.hidden), 'the viewer buttons still shown');
  assert.deepEqual(other.problems, []);
  await other.close();
}

test('offline', async () => {
  const want = headless('options.txt', path.join(work, 'offline'));
  const { page, problems, close } = await open({ width: 960, height: 760 });
  await page.goto(server.url);
  await until("the page's files kept", () =>
    page.evaluate(async (kept) => {
      const reg = await navigator.serviceWorker.getRegistration();
      if (!reg?.active) return false;
      const names = (await caches.keys()).filter((n) => n.startsWith('quinta-'));
      if (names.length !== 1) return false;
      // Every file of the page but the service worker itself.
      return (await (await caches.open(names[0])).keys()).length >= kept;
    }, pageFiles.length - 1),
  );
  // On the page's own session: a drawing worker's takes no network conditions.
  const network = await page.createCDPSession();
  const offline = (yes) =>
    network.send('Network.emulateNetworkConditions', {
      offline: yes,
      latency: 0,
      downloadThroughput: -1,
      uploadThroughput: -1,
    });
  await network.send('Network.enable');
  await offline(true);
  await page.reload();
  await startPicture(page);
  await page.keyboard.press('Enter');
  await showing(page, want, 'title');
  for (let i = 0; i < 4; ++i) await page.keyboard.press('Enter'), await sleep(400);
  await until(
    'the board',
    async () => (await canvasPicture(page)).height === 350 && (await page.evaluate(() => window.quinta.started)),
  );
  await showing(page, phoneShots(), 'board');
  await offline(false);
  await network.detach();
  assert.deepEqual(problems, []);
  await close();
});

// A second build under the same address: the next visit runs on with the
// kept one and says a new version is ready; its Reload shows the new build.
// A test of its own (web.PageUpdate), for the time it takes.
test('new version', async () => {
  const [first, second] = ['build-1', 'build-2'].map((name) => path.join(work, name));
  for (const folder of [first, second]) {
    fs.rmSync(folder, { recursive: true, force: true });
    fs.cpSync(pageDir, folder, { recursive: true });
  }
  // The second build: another page and another worker, without their .gz copies.
  for (const name of ['index.html', 'sw.js']) fs.rmSync(path.join(second, name + '.gz'), { force: true });
  const index = path.join(second, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<h1>QUINTA</h1>', '<h1 data-build="2">QUINTA</h1>'));
  const worker = path.join(second, 'sw.js');
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/'quinta-([0-9a-f]+)'/, "'quinta-$1-2'"));
  const folders = [first, here];
  const site = await serve(folders);
  const { page, problems, close } = await open({ width: 960, height: 760 });
  const build = () => page.$eval('h1', (h) => h.dataset.build ?? '1');
  const controlled = () =>
    until('the kept build in control', () => page.evaluate(() => navigator.serviceWorker.controller !== null));
  await page.goto(site.url);
  await controlled();
  folders[0] = second;
  // The next visit: the kept build, and a game begun.
  await page.goto(site.url);
  await startPicture(page);
  for (let i = 0; i < 5; ++i) await page.keyboard.press('Enter'), await sleep(400);
  await showing(page, phoneShots(), 'board');
  await until('the notice', () => page.$eval('#update', (u) => !u.hidden));
  assert.equal(
    await page.$eval('#update', (u) => u.textContent.replace(/\s+/g, ' ').trim()),
    'Une nouvelle version est prête Recharger',
  );
  assert.equal(await build(), '1');
  // The game goes on, on the same page.
  await sleep(500);
  await showing(page, phoneShots(), 'board');
  await page.click('#reload');
  await until('the new build', async () => (await build()) === '2');
  // Its requests are to its own address.
  assert.deepEqual(
    problems.filter(
      (p) => !p.startsWith(`a request outside the page's folder: ${site.url}`) && !p.includes(`blob:${site.url}`),
    ),
    [],
  );
  await close();
  site.close();
});

test('installable', async () => {
  const { page, problems, close } = await open({ width: 960, height: 760 }, { context: false });
  await page.goto(server.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  // The manifest's icons load, at the sizes it states.
  const icons = await page.evaluate(async () => {
    const m = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    return Promise.all(
      m.icons.map(async (icon) => {
        const image = new Image();
        image.src = icon.src;
        await image.decode();
        return { sizes: icon.sizes, got: `${image.naturalWidth}x${image.naturalHeight}`, type: icon.type };
      }),
    );
  });
  for (const i of icons) if (i.sizes !== 'any') assert.equal(i.got, i.sizes, `the icon of ${i.sizes}`);
  assert.ok(icons.some((i) => i.sizes === '512x512') && icons.some((i) => i.sizes === '192x192'));
  assert.deepEqual(problems, []);
  await close();
});

test('storage refused, no OffscreenCanvas', async () => {
  // An English browser: the page's own lines follow its language.
  const { page, problems, close } = await open({ width: 960, height: 760 }, { languages: ['en-GB', 'en'] });
  // As a browser that refuses the page its storage (the open fails later)
  // and has no OffscreenCanvas (the page draws on its own thread).
  await page.evaluateOnNewDocument(() => {
    delete window.OffscreenCanvas;
    IDBFactory.prototype.open = function () {
      const request = {};
      setTimeout(() => request.onerror?.({ target: request, preventDefault() {} }), 0);
      return request;
    };
  });
  await page.goto(server.url);
  await startPicture(page);
  for (let i = 0; i < 5; ++i) await page.keyboard.press('Enter'), await sleep(400);
  await showing(page, phoneShots('en'), 'board');
  assert.match(await page.$eval('#status', (s) => s.textContent), /scores will not be kept/);
  assert.equal(await page.evaluate(() => window.quinta.drawsIn()), 'page');
  assert.deepEqual(problems, []);
  await close();
});

// The page's controls by the keyboard: Tab reaches each, with its focus
// shown; Enter and Space work the focused one and never reach the game.
test('keyboard', async () => {
  const { page, problems, close } = await open({ width: 1366, height: 768 });
  await page.goto(server.url);
  await startPicture(page);
  assert.equal(
    await page.$eval('#first-hint', (p) => (p.hidden ? '' : p.textContent)),
    'Appuyez sur Continuer (ou Entrée) pour commencer.',
  );
  // The high scores in view beside the picture, before How to play.
  const [scores, stage] = [await rect(page, '#scores-empty'), await rect(page, '#stage')];
  assert.ok(scores.bottom <= 768 && scores.left >= stage.right, `the high scores are out of view at ${scores.top}`);
  await page.evaluate(() => document.activeElement.blur());
  const reached = [];
  for (let i = 0; i < 20; i++) {
    await page.keyboard.press('Tab');
    const f = await page.evaluate(() => {
      const e = document.activeElement;
      const r = e.getBoundingClientRect();
      return {
        id: e.id || e.outerHTML.slice(0, 60),
        size: r.width * r.height,
        outline: getComputedStyle(e).outlineStyle,
      };
    });
    if (reached.some((r) => r.id === f.id)) break;
    // Past the last control the focus leaves the page, then comes round again.
    if (f.id.startsWith('<body')) continue;
    reached.push(f);
  }
  const ids = reached.map((r) => r.id);
  for (const id of ['screen', 'fullscreen', 'screenshot', 'mute', 'show-help', 'show-scores', 'practice', 'panels'])
    assert.ok(ids.includes(id), `Tab never reaches ${id} (${ids.join(', ')})`);
  for (const r of reached) {
    assert.ok(r.size > 1, `an invisible focus stop: ${r.id}`);
    assert.notEqual(r.outline, 'none', `no focus shown on ${r.id} (${ids.join(', ')})`);
  }
  const picture = await canvasPicture(page);
  await page.focus('#show-help');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#help', (h) => h.hidden), true, 'Enter did not close How to play');
  await page.keyboard.press(' ');
  assert.equal(await page.$eval('#help', (h) => h.hidden), false, 'Space did not open How to play');
  await page.focus('#mute');
  await page.keyboard.press(' ');
  assert.equal(await page.$eval('#mute', (b) => b.textContent), 'Son');
  await sleep(500);
  assert.equal((await canvasPicture(page)).width, picture.width, 'a key of a control reached the game');
  assert.deepEqual(problems, []);
  await close();
});

// The magnifier for every point of the board: never over the finger, the
// aimed point at its centre, five points each way; none on a tablet, whose
// points a finger can aim at. Its pixels are the picture's, the aimed point
// clear of the hand.
test('magnifier', async () => {
  for (const [width, height] of [
    [390, 844],
    [844, 390],
    [820, 1180],
  ]) {
    const where = `${width} x ${height}`;
    const { page, problems, close } = await open({ width, height, hasTouch: true, isMobile: true });
    await page.goto(server.url);
    await startPicture(page);
    for (let i = 0; i < 5; ++i) await page.keyboard.press('Enter'), await sleep(400);
    await showing(page, phoneShots(), 'board');
    const faults = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      const found = [];
      for (let row = 0; row < 18; row++) {
        for (let column = 0; column < 18; column++) {
          const cx = 30 + 24 * column,
            cy = 22 + 18 * row;
          // The point's centre and near its corners.
          for (const [dx, dy] of [
            [0, 0],
            [-9, -6],
            [9, 6],
            [-9, 6],
            [9, -6],
          ]) {
            const x = r.left + ((cx + dx + 0.5) * r.width) / 640,
              y = r.top + ((cy + dy + 0.5) * r.height) / 350;
            const m = window.quinta.magnifierAt(x, y);
            const at = `${column},${row} (${dx},${dy})`;
            if ((24 * r.width) / 640 >= 28 && (18 * r.height) / 350 >= 28) {
              if (m !== null) found.push(`${at}: a magnifier over large points`);
              continue;
            }
            if (m === null) {
              found.push(`${at}: no magnifier`);
              continue;
            }
            const b = m.box;
            if (x >= b.left && x <= b.left + b.width && y >= b.top && y <= b.top + b.height)
              found.push(`${at}: over the finger`);
            if (
              b.left < -0.5 ||
              b.top < -0.5 ||
              b.left + b.width > innerWidth + 0.5 ||
              b.top + b.height > innerHeight + 0.5
            )
              found.push(`${at}: off the screen`);
            if (m.cell?.column !== column || m.cell?.row !== row)
              found.push(`${at}: aims at ${JSON.stringify(m.cell)}`);
            if (m.source.x + m.source.w / 2 !== cx || m.source.y + m.source.h / 2 !== cy)
              found.push(`${at}: not centred on the point`);
            if (m.source.w < 5 * 24 || m.source.h < 5 * 18) found.push(`${at}: fewer than 5 x 5 points`);
          }
        }
      }
      return found;
    });
    assert.deepEqual(faults.slice(0, 5), [], where);
    const large = (await rect(page, '#screen')).width >= (28 * 640) / 24;
    // A finger held on a few points: the magnifier where it was computed,
    // its middle point the picture's own pixels, the hand not over them.
    for (const [column, row] of [
      [0, 0],
      [17, 17],
      [6, 4],
    ]) {
      // Near the point's centre: not every picture pixel is a page pixel.
      const [x, y] = await pointOf(page, 30 + 24 * column, 22 + 18 * row).catch(() =>
        pointOf(page, 31 + 24 * column, 23 + 18 * row),
      );
      // The picture before the finger: the point as it is with no hand on it.
      await page.evaluate(async () => {
        window.before = await window.quinta.picture();
      });
      await page.touchscreen.touchStart(x, y);
      await sleep(300);
      const seen = await page.evaluate(
        async (x, y, column, row) => {
          const l = document.getElementById('loupe');
          const m = window.quinta.magnifierAt(x, y);
          if (m === null) return { shown: l.classList.contains('shown') };
          const box = l.getBoundingClientRect();
          const picture = window.before;
          const g = l.getContext('2d').getImageData(0, 0, l.width, l.height);
          const z = l.width / m.source.w;
          let differ = 0;
          const colours = new Set();
          for (let py = 13 + 18 * row + 1; py < 13 + 18 * row + 18; py++) {
            for (let px = 18 + 24 * column + 1; px < 18 + 24 * column + 24; px++) {
              const i = (py * picture.width + px) * 4;
              const lx = Math.floor((px - m.source.x) * z + z / 2),
                ly = Math.floor((py - m.source.y) * z + z / 2);
              const j = (ly * l.width + lx) * 4;
              const a = (picture.data[i] << 16) | (picture.data[i + 1] << 8) | picture.data[i + 2];
              const b = (g.data[j] << 16) | (g.data[j + 1] << 8) | g.data[j + 2];
              colours.add(a);
              if (a !== b) differ++;
            }
          }
          return {
            shown: l.classList.contains('shown'),
            placed: [
              box.left - m.box.left,
              box.top - m.box.top,
              box.width - m.box.width,
              box.height - m.box.height,
            ].every((d) => Math.abs(d) < 1),
            differ,
            colours: colours.size,
            hand: [m.hand.x, m.hand.y],
          };
        },
        x,
        y,
        column,
        row,
      );
      await page.touchscreen.touchEnd();
      await sleep(200);
      const at = `${where}, point ${column},${row}`;
      if (large) {
        assert.equal(seen.shown, false, `${at}: a magnifier over large points`);
        continue;
      }
      assert.ok(seen.shown && seen.placed, `${at}: the magnifier is not where it was computed`);
      assert.equal(
        seen.differ,
        0,
        `${at}: the magnified point is not as it was before the finger (hand at ${seen.hand})`,
      );
      // The point of the first line has its ring: more than the board's blue and a line.
      if (column === 6) assert.ok(seen.colours >= 2, `${at}: no ring in the magnifier (${seen.colours} colours)`);
    }
    assert.deepEqual(problems, []);
    await close();
  }
});

test('keys', async () => {
  const { page, problems, close } = await open({ width: 960, height: 760 });
  await page.goto(server.url);
  await until('the program', () => page.evaluate(() => window.quinta?.started === true));
  const cancelled = await page.evaluate(() => {
    const keys = {
      'Ctrl+=': { key: '=', code: 'Equal', ctrlKey: true },
      'Ctrl+-': { key: '-', code: 'Minus', ctrlKey: true },
      'Ctrl+0': { key: '0', code: 'Digit0', ctrlKey: true },
      'Ctrl+R': { key: 'r', code: 'KeyR', ctrlKey: true },
      F5: { key: 'F5', code: 'F5' },
      F11: { key: 'F11', code: 'F11' },
      F12: { key: 'F12', code: 'F12' },
      Tab: { key: 'Tab', code: 'Tab' },
      'Ctrl+L': { key: 'l', code: 'KeyL', ctrlKey: true },
      'Ctrl+F': { key: 'f', code: 'KeyF', ctrlKey: true },
      'Alt+Left': { key: 'ArrowLeft', code: 'ArrowLeft', altKey: true },
      'Ctrl+P': { key: 'p', code: 'KeyP', ctrlKey: true },
      'Ctrl+S': { key: 's', code: 'KeyS', ctrlKey: true },
      Enter: { key: 'Enter', code: 'Enter' },
      Esc: { key: 'Escape', code: 'Escape' },
      a: { key: 'a', code: 'KeyA' },
      F1: { key: 'F1', code: 'F1' },
      Backspace: { key: 'Backspace', code: 'Backspace' },
      'Ctrl+X': { key: 'x', code: 'KeyX', ctrlKey: true },
      'Ctrl+Z': { key: 'z', code: 'KeyZ', ctrlKey: true },
      'Ctrl+B': { key: 'b', code: 'KeyB', ctrlKey: true },
    };
    const out = {};
    for (const [name, init] of Object.entries(keys)) {
      const e = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
      window.dispatchEvent(e);
      window.dispatchEvent(new KeyboardEvent('keyup', { ...init, bubbles: true, cancelable: true }));
      out[name] = e.defaultPrevented;
    }
    return out;
  });
  const browser = [
    'Ctrl+=',
    'Ctrl+-',
    'Ctrl+0',
    'Ctrl+R',
    'F5',
    'F11',
    'F12',
    'Tab',
    'Ctrl+L',
    'Ctrl+F',
    'Alt+Left',
    'Ctrl+P',
    'Ctrl+S',
  ];
  for (const [name, was] of Object.entries(cancelled)) {
    assert.equal(was, !browser.includes(name), `${name} ${was ? 'was' : 'was not'} cancelled`);
  }
  // Tab leaves the picture for the page's buttons.
  await page.focus('#screen');
  await page.keyboard.press('Tab');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  assert.deepEqual(problems, []);
  await close();
});

test('options and shapes', async () => {
  // The headless runs first: they hold up this process, and with it the
  // browser's connection, for as long as they run.
  const ega = headless('options.txt', path.join(work, 'ega'), { args: ['--adapter', 'ega'] });
  const greek = headless('options.txt', path.join(work, 'greek'), { args: ['--', '/GR'] });
  // One context for them all: none of them keeps anything.
  const within = await chromium.browser.createBrowserContext();
  for (const [query, want] of [
    ['?adapter=ega', ega],
    ['?args=/GR', greek],
  ]) {
    const { page, problems, close } = await open({ width: 960, height: 760 }, { within });
    await page.goto(server.url + query);
    await until('the program', () => page.evaluate(() => window.quinta?.started === true));
    await sleep(500);
    await page.keyboard.press('Enter');
    await showing(page, want, 'title');
    await page.keyboard.press('Enter');
    await sleep(400);
    await page.keyboard.press('Enter');
    await showing(page, want, 'rules');
    assert.deepEqual(problems, []);
    await close();
  }
  {
    // ?help: the options on the page.
    const { page, close } = await open({ width: 960, height: 760 }, { within });
    await page.goto(server.url + '?help');
    await until('the options on the page', () =>
      page.$eval('#output', (o) => !o.hidden && /--adapter/.test(o.textContent)),
    );
    await close();
  }
  // The picture: 4:3, as large as its stage allows, centred, crisp.
  for (const [shape, width, height] of [
    ['wide', 1280, 720],
    ['tall', 600, 1000],
    ['square', 800, 800],
  ]) {
    const { page, close } = await open({ width, height }, { within });
    await page.goto(server.url);
    await startPicture(page);
    const stage = await rect(page, '#stage'),
      screen = await rect(page, '#screen');
    const where =
      `${shape} (${width} x ${height}): the picture ${screen.width} x ${screen.height} at ` +
      `${screen.left}, ${screen.top} in ${stage.width} x ${stage.height} at ${stage.left}, ${stage.top}`;
    assert.ok(Math.abs(screen.width * 3 - screen.height * 4) <= 4, `${where}: not 4:3`);
    assert.ok(
      Math.abs(screen.width - stage.width) <= 1 || Math.abs(screen.height - stage.height) <= 1,
      `${where}: not fitted`,
    );
    assert.ok(
      screen.left >= stage.left - 1 &&
        screen.right <= stage.right + 1 &&
        screen.top >= stage.top - 1 &&
        screen.bottom <= stage.bottom + 1,
      `${where}: not inside its stage`,
    );
    assert.ok(
      Math.abs(screen.left - stage.left - (stage.right - screen.right)) <= 1 &&
        Math.abs(screen.top - stage.top - (stage.bottom - screen.bottom)) <= 1,
      `${where}: not centred`,
    );
    if (shape === 'wide') {
      assert.ok(screen.height >= height * 0.75, `${where}: too small`);
      const panels = await rect(page, '#panels');
      assert.ok(panels.left >= stage.right, `${where}: the panels are not beside it`);
    } else {
      const inner = await page.evaluate(() => document.documentElement.clientWidth);
      assert.ok(Math.abs(screen.width - inner) <= 1, `${where}: not the full width (${inner})`);
    }
    assert.equal(await page.$eval('#screen', (c) => getComputedStyle(c).imageRendering), 'pixelated', where);
    await close();
  }
  await within.close();
});

test('accessibility', async () => {
  // From the packages' folder where npm ci ran (the build tree), else beside the test.
  const packages = process.env.QUINTA_NODE_PACKAGES;
  const from = packages ? path.join(path.resolve(packages), 'package.json') : import.meta.url;
  const axe = createRequire(from).resolve('axe-core/axe.min.js');
  for (const viewport of [
    { width: 1280, height: 800 },
    { width: 390, height: 844, hasTouch: true, isMobile: true },
  ]) {
    const { page, close } = await open(viewport);
    await page.goto(server.url);
    await startPicture(page);
    await page.addScriptTag({ path: axe });
    const violations = await page.evaluate(async () => {
      const r = await window.axe.run(document, {
        runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'],
      });
      return r.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
    });
    assert.deepEqual(violations, [], `at ${viewport.width} x ${viewport.height}`);
    await close();
  }
});

const only = process.env.QUINTA_WEB_TESTS?.split(',');
// Run only when named: each is a ctest entry of its own.
const kOwnTest = ['new version'];
let passed = 0,
  failed = 0;
try {
  for (const c of cases) {
    if (only ? !only.some((o) => c.name.startsWith(o)) : kOwnTest.includes(c.name)) continue;
    const start = Date.now();
    try {
      await c.fn();
      ++passed;
      console.log(`ok ${c.name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`FAILED ${c.name}: ${e.stack}`);
    }
  }
} finally {
  await chromium.close();
  await server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exitCode = failed === 0 ? 0 : 1;
