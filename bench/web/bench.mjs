// The page's figures in headless Chromium, each beside a second page (the
// page as it was before, built by `make bench-web`) measured in the same
// run: the first frame of the start picture on a cold first visit (a fresh
// browser profile) and on a warm one (the same browser again), the CPU
// while the start picture cycles its colours and while the board waits
// (the page's main thread, and the whole browser's process tree), the bytes
// on the wire for the whole first visit, and an accessibility audit.
//
//   node bench/web/bench.mjs PAGE_DIR [OLD_PAGE_DIR]     (make bench-web)
// Each page is served as its make serve-web serves it: the new one by
// scripts/serve-web.py (gzip copies), the old one by python3 -m http.server.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { launch } from '../../tests/web/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..', '..');
const [pageDir = 'build/web', oldDir] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const runs = 5;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// A server of its own for a page, behind a proxy that counts the bytes it
// sends to the browser.
async function start(command, args, portFrom) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    const look = (chunk) => {
      text += chunk;
      const m = portFrom.exec(text);
      if (m) resolve(Number(m[1]));
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', (code) => reject(new Error(`${command} ended (${code}): ${text}`)));
  });
  const counter = { bytes: 0 };
  const proxy = net.createServer((socket) => {
    const back = net.connect(port, '127.0.0.1');
    socket.pipe(back);
    back.on('data', (d) => {
      counter.bytes += d.length;
    });
    back.pipe(socket);
    const end = () => {
      socket.destroy();
      back.destroy();
    };
    socket.on('error', end);
    back.on('error', end);
  });
  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${proxy.address().port}/`,
    counter,
    close() {
      proxy.close();
      child.kill();
    },
  };
}

// CPU time of a process and each of its children, in seconds, by pid:
// the sum of its threads' run time, to the nanosecond (the ticks of
// /proc/PID/stat are 10 ms: at 1 % over 20 s, one tick is a twentieth of
// the figure).
function treeCpu(pid) {
  const stats = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const s = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
      stats.push({ pid: Number(name), ppid: Number(f[1]) });
    } catch {
      /* gone */
    }
  }
  const runTime = (p) => {
    let ns = 0;
    for (const t of fs.readdirSync(`/proc/${p}/task`)) {
      try {
        ns += Number(fs.readFileSync(`/proc/${p}/task/${t}/schedstat`, 'utf8').split(' ')[0]);
      } catch {
        /* gone */
      }
    }
    return ns / 1e9;
  };
  const inTree = new Set([pid]);
  for (let grown = true; grown; ) {
    grown = false;
    for (const p of stats) {
      if (!inTree.has(p.pid) && inTree.has(p.ppid)) inTree.add(p.pid), (grown = true);
    }
  }
  const times = new Map();
  for (const p of inTree) {
    try {
      times.set(p, runTime(p));
    } catch {
      /* gone */
    }
  }
  return times;
}
// What the tree spent between two looks: a process that ended meanwhile
// takes its time with it, a new one counts whole.
function spent(a, b) {
  let t = 0;
  for (const [pid, s] of b) t += s - (a.get(pid) ?? 0);
  return t;
}

const firstFrame = (page) =>
  page
    .waitForFunction(() => window.quinta?.firstShown['320x200'] !== undefined, { timeout: 30000 })
    .then(() => page.evaluate(() => window.quinta.firstShown['320x200']));

// The share of a core the page's main thread and the browser used over ms.
async function cpuOver(page, pid, ms) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    return { task: m.TaskDuration, at: m.Timestamp, tree: treeCpu(pid) };
  };
  const a = await busy();
  await sleep(ms);
  const b = await busy();
  await cdp.detach();
  return { main: (100 * (b.task - a.task)) / (b.at - a.at), tree: (100 * spent(a.tree, b.tree)) / (b.at - a.at) };
}

// A fresh browser has work of its own in its first half minute (about a
// fifth of a second of CPU near 30 s, an empty tab's browser too): a
// waiting page is measured after it, over 30 s, beside an empty tab
// measured the same way.
const kSettledMs = 40000;
const kIdleMs = 30000;

async function emptyTab() {
  const chromium = await launch();
  try {
    const launched = Date.now();
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 960, height: 760 });
    await page.goto('about:blank');
    await sleep(launched + kSettledMs - Date.now());
    return await cpuOver(page, chromium.browser.process().pid, kIdleMs);
  } finally {
    await chromium.close();
  }
}

async function measure(server) {
  const cold = [],
    warm = [];
  let bytes = 0,
    audit = null,
    picture = null,
    idle = null;
  for (let i = 0; i < runs; ++i) {
    const chromium = await launch();
    const launched = Date.now();
    try {
      const pid = chromium.browser.process().pid;
      const before = server.counter.bytes;
      let page = await chromium.browser.newPage();
      await page.setViewport({ width: 960, height: 760 });
      await page.goto(server.url);
      cold.push(await firstFrame(page));
      // The whole first visit: what a service worker keeps comes after.
      await page.evaluate(
        () =>
          navigator.serviceWorker?.ready &&
          Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(r, 3000))]),
      );
      await sleep(1500);
      if (i === 0) bytes = server.counter.bytes - before;
      await page.close();
      page = await chromium.browser.newPage();
      await page.setViewport({ width: 960, height: 760 });
      await page.goto(server.url);
      warm.push(await firstFrame(page));
      if (i === 0) {
        await sleep(500);
        picture = await cpuOver(page, pid, 6000);
        for (let k = 0; k < 5; ++k) {
          await page.keyboard.press('Enter');
          await sleep(1500);
        }
        await sleep(Math.max(1000, launched + kSettledMs - Date.now()));
        idle = await cpuOver(page, pid, kIdleMs);
        const packages = process.env.QUINTA_NODE_PACKAGES;
        // From where npm ci ran (the build tree), else beside the tests.
        const from = path.join(packages ? path.resolve(packages) : path.join(root, 'tests', 'web'), 'package.json');
        const axe = createRequire(from).resolve('axe-core/axe.min.js');
        await page.addScriptTag({ path: axe });
        audit = await page.evaluate(async () => {
          const r = await window.axe.run(document, {
            runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'],
          });
          return {
            violations: r.violations.length,
            nodes: r.violations.reduce((n, v) => n + v.nodes.length, 0),
            passes: r.passes.length,
          };
        });
      }
    } finally {
      await chromium.close();
    }
  }
  return { cold, warm, bytes, picture, idle, audit };
}

const pages = [
  [
    'this page',
    pageDir,
    () =>
      start(
        'python3',
        [path.join(root, 'scripts', 'serve-web.py'), '--port', '0', pageDir],
        /http:\/\/127\.0\.0\.1:(\d+)\//,
      ),
  ],
];
if (oldDir) {
  pages.push([
    'the page before',
    oldDir,
    () => start('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', oldDir], /port (\d+)/),
  ]);
}
const results = [];
for (const [name, dir, serve] of pages) {
  const server = await serve();
  try {
    results.push({ name, dir, ...(await measure(server)) });
  } finally {
    server.close();
  }
}

const empty = await emptyTab();

const ms = (v) => `${median(v).toFixed(0)} ms (${Math.min(...v).toFixed(0)} to ${Math.max(...v).toFixed(0)})`;
const rows = [
  ['first frame, cold first visit (median of 5)', (r) => ms(r.cold)],
  ['first frame, warm visit (median of 5)', (r) => ms(r.warm)],
  ['start picture, main thread', (r) => `${r.picture.main.toFixed(2)} % of a core`],
  ['start picture, whole browser', (r) => `${r.picture.tree.toFixed(2)} %`],
  ['board waiting, main thread (30 s)', (r) => `${r.idle.main.toFixed(2)} %`],
  ['board waiting, whole browser (30 s)', (r) => `${r.idle.tree.toFixed(2)} %`],
  ['bytes on the wire, whole first visit', (r) => `${(r.bytes / 1024).toFixed(0)} KiB`],
  [
    'axe-core audit: violations (nodes) / rules passed',
    (r) => `${r.audit.violations} (${r.audit.nodes}) / ${r.audit.passes}`,
  ],
];
const width = Math.max(...rows.map(([label]) => label.length));
console.log(`${''.padEnd(width)}  ${results.map((r) => r.name.padEnd(28)).join('')}`);
for (const [label, show] of rows)
  console.log(`${label.padEnd(width)}  ${results.map((r) => show(r).padEnd(28)).join('')}`);
console.log(`${'an empty tab, whole browser (the same 30 s)'.padEnd(width)}  ${empty.tree.toFixed(2)} %`);
console.log(
  `(headless Chromium on the loopback, ${new Date().toISOString().slice(0, 10)}; the cold visits each in a fresh profile)`,
);
