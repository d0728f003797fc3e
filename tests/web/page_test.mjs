// The page in headless Chromium against the headless host, same input:
// a scripted first visit, then a reload played with real keys and the
// mouse, whose high-score table must still hold the first visit's name.
//
//   node page_test.mjs QUINTA PAGE_DIR WORK_DIR
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';
import { canvasPicture, launch, serve } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [quinta, pageDir, work] = process.argv.slice(2);
fs.rmSync(work, { recursive: true, force: true });
const drive = path.join(work, 'drive');
fs.mkdirSync(drive, { recursive: true });
// The page finds the pictures where an installed game keeps them; headless,
// they lie on the drive.
for (const name of ['QUINTA.PCZ', 'QUINTA.PFT']) {
  fs.copyFileSync(path.join(pageDir, name), path.join(drive, name));
}

// The headless host's pictures of both visits, on one drive.
function headless(script, shots) {
  execFileSync(quinta, ['--headless', '--drive', drive, '--script', path.join(here, script),
    '--shots', shots, '--final-shot', path.join(shots, 'final.png')], { stdio: 'ignore' });
}
const first = path.join(work, 'first'), second = path.join(work, 'second');
headless('first.txt', first);
headless('second.txt', second);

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
  assert.fail(`the page's ${name} (${actual.width} x ${actual.height}, kept as ${file}) ` +
    `differs from the headless host's (${want.width} x ${want.height})`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, test, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await test();
    if (got) return got;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// Waits until the canvas shows the reference picture.
async function showing(page, folder, name) {
  const want = reference(folder, name);
  let last = null;
  try {
    await until(`the ${name} screen`, async () => {
      last = await canvasPicture(page);
      return same(last, want);
    });
  } catch (e) {
    if (last) expectSame(last, folder, name);
    throw e;
  }
}

const server = await serve([pageDir, here]);
const chromium = await launch();
const problems = [];
try {
  const page = await chromium.browser.newPage();
  await page.setViewport({ width: 960, height: 760 });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('request', (r) => {
    if (!r.url().startsWith(server.url) && !r.url().startsWith('data:')) {
      problems.push(`a request outside the page's folder: ${r.url()}`);
    }
  });

  // First visit: the script, with the fast-forward key held for speed.
  await page.goto(server.url + '?script=first.txt');
  await until('the program', () => page.evaluate(() => window.quinta?.started === true));
  await page.keyboard.down('Alt');
  await page.keyboard.down('F12');
  await until('the end of the first visit', () => page.evaluate(() => window.quinta.exitStatus !== null), 60000);
  await page.keyboard.up('F12');
  await page.keyboard.up('Alt');
  assert.equal(await page.evaluate(() => window.quinta.exitStatus), 0);
  const shots = fs.readdirSync(first).filter((f) => f !== 'final.png').map((f) => f.slice(0, -4));
  for (const name of shots) {
    const shot = await page.evaluate((n) => {
      const s = window.quinta.shots[n];
      return s ? { width: s.width, height: s.height, rgba: Array.from(s.data) } : null;
    }, name);
    assert.ok(shot, `the page took no ${name} shot`);
    const rgb = Buffer.alloc(shot.width * shot.height * 3);
    for (let i = 0, j = 0; i < shot.rgba.length; i += 4, j += 3) {
      rgb[j] = shot.rgba[i], rgb[j + 1] = shot.rgba[i + 1], rgb[j + 2] = shot.rgba[i + 2];
    }
    expectSame({ width: shot.width, height: shot.height, rgb }, first, name);
  }
  expectSame(await canvasPicture(page), first, 'final');
  await until('the high scores in the browser\'s storage',
    () => page.evaluate(() => window.quinta.saves > 0 && !window.quinta.writing));

  // Second visit: the page again, real keys and a real click on the same cell.
  await page.goto(server.url);
  await until('the start picture', async () => (await canvasPicture(page)).width === 320);
  await page.keyboard.press('Enter');
  await showing(page, second, 'title');
  await page.keyboard.press('Enter');
  await until('the about screen', async () => (await canvasPicture(page)).height === 350);
  await page.keyboard.press('Enter');
  await showing(page, second, 'rules1');
  await page.keyboard.press('Enter');
  await showing(page, second, 'rules2');
  await page.keyboard.press('Enter');
  await showing(page, second, 'board');
  // The point of the page that the mouse driver reads as (174, 94).
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const onPage = (want, start, size, range) => {
    for (let p = Math.floor(start); p < start + size; ++p) {
      if (Math.floor(Math.trunc(p - start) * range / Math.trunc(size)) === want) return p;
    }
    assert.fail(`no point of the page gives ${want}`);
  };
  await page.mouse.click(onPage(174, box.left, box.width, 640), onPage(94, box.top, box.height, 350));
  await showing(page, second, 'line');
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
  await page.keyboard.press('f');
  await sleep(300);
  await page.keyboard.type('ANA', { delay: 50 });
  await page.keyboard.press('Enter');
  await showing(page, second, 'scores');
  await page.keyboard.press('n');
  await sleep(300);
  await page.keyboard.press('Enter');
  // (The text cursor of the farewell blinks by the page's clock here.)
  await until('the end of the second visit', () => page.evaluate(() => window.quinta.exitStatus !== null));
  assert.equal(await page.evaluate(() => window.quinta.exitStatus), 0);

  const allowed = new Set(['/', '/index.html', '/page.js', '/page.css', '/quinta.js', '/quinta.wasm',
    '/QUINTA.PCZ', '/QUINTA.PFT', '/first.txt']);
  for (const r of server.requests) assert.ok(allowed.has(r), `the page asked for ${r}`);
  assert.deepEqual(problems, []);
  console.log('1 passed, 0 failed');
} finally {
  await chromium.close();
  await server.close();
}
