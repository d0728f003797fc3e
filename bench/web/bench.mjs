// The page's figures in headless Chromium: navigation to the start
// picture's first frame, the page's CPU while the board waits for a click,
// and what the program weighs on the wire.
//
//   node bench/web/bench.mjs [PAGE_DIR]     (make bench-web)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, serve } from '../../tests/web/browser.mjs';

const pageDir = process.argv[2] ?? 'build/web';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const runs = 5;

const gz = (name) => zlib.gzipSync(fs.readFileSync(path.join(pageDir, name)), { level: 9 }).length;
const wasm = gz('quinta.wasm'), js = gz('quinta.js');

const server = await serve([pageDir]);
const chromium = await launch();
try {
  // A fresh tab each time; the browser's cache is off (no-store).
  const starts = [];
  for (let i = 0; i < runs; ++i) {
    const page = await chromium.browser.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.quinta?.firstShown['320x200'] !== undefined, { timeout: 30000 });
    starts.push(await page.evaluate(() => window.quinta.firstShown['320x200']));
    await page.close();
  }
  starts.sort((a, b) => a - b);

  const page = await chromium.browser.newPage();
  await page.setViewport({ width: 960, height: 760 });
  await page.goto(server.url);
  await page.waitForFunction(() => window.quinta?.firstShown['320x200'] !== undefined);
  for (let i = 0; i < 5; ++i) {
    await page.keyboard.press('Enter');
    await sleep(1500);
  }
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    return { task: m.TaskDuration, at: m.Timestamp };
  };
  await sleep(1000);
  const a = await busy();
  await sleep(10000);
  const b = await busy();
  const cpu = (100 * (b.task - a.task)) / (b.at - a.at);

  console.log(`navigation to the start picture's first frame: ${starts[Math.floor(runs / 2)].toFixed(0)} ms ` +
    `(median of ${runs}; ${starts[0].toFixed(0)} to ${starts[runs - 1].toFixed(0)})`);
  console.log(`page CPU while the board waits, over ${(b.at - a.at).toFixed(1)} s: ${cpu.toFixed(2)} % of a core`);
  console.log(`quinta.wasm + quinta.js gzipped: ${(wasm / 1024).toFixed(0)} KiB + ${(js / 1024).toFixed(0)} KiB ` +
    `= ${((wasm + js) / 1024).toFixed(0)} KiB`);
} finally {
  await chromium.close();
  await server.close();
}
