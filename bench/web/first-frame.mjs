// Where a cold first visit's time goes before the start picture's first
// frame: each file's response, the page's first paint, the .wasm compiled,
// the runtime up, the first frame; medians of fresh browser profiles.
//
//   QUINTA_NODE_PACKAGES=build/web-tree/packages node --import ./scripts/node-packages.mjs \
//     bench/web/first-frame.mjs PAGE_DIR [RUNS]     (packages from make bench-web)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, serve } from '../../tests/web/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [pageDir = path.join(here, '..', '..', 'build', 'web'), runsArg = '7'] = process.argv.slice(2);
const runs = Number(runsArg);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// Marks taken inside the page, in ms from the navigation.
function watch() {
  const at = (name) => {
    window.__marks[name] ??= performance.now();
  };
  window.__marks = {};
  const streaming = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = function (...args) {
    at('wasm asked');
    return streaming.apply(this, args).then((r) => {
      at('wasm compiled');
      return r;
    });
  };
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set(m) {
      module = m;
      const ready = m.onRuntimeInitialized;
      m.onRuntimeInitialized = () => {
        at('runtime up');
        ready?.();
      };
    },
  });
}

const server = await serve([pageDir]);
const rows = {};
try {
  for (let i = 0; i < runs; ++i) {
    const chromium = await launch();
    try {
      const page = await chromium.browser.newPage();
      await page.setViewport({ width: 960, height: 760 });
      await page.evaluateOnNewDocument(watch);
      await page.goto(server.url);
      await page.waitForFunction(() => window.quinta?.firstShown['320x200'] !== undefined, { timeout: 30000 });
      const m = await page.evaluate(() => {
        const out = { ...window.__marks, 'first frame': window.quinta.firstShown['320x200'] };
        const nav = performance.getEntriesByType('navigation')[0];
        out['html response'] = nav.responseEnd;
        out['DOM parsed'] = nav.domInteractive;
        for (const p of performance.getEntriesByType('paint')) out[p.name] = p.startTime;
        for (const r of performance.getEntriesByType('resource')) {
          const name = r.name.replace(/^.*\//, '');
          if (/\.(js|css|wasm|PCZ|PFT)$/.test(name)) out[name + ' end'] = r.responseEnd;
        }
        return out;
      });
      for (const [k, v] of Object.entries(m)) (rows[k] ??= []).push(v);
    } finally {
      await chromium.close();
    }
  }
} finally {
  await server.close();
}
const order = Object.entries(rows).sort((a, b) => median(a[1]) - median(b[1]));
for (const [k, v] of order)
  console.log(
    `${k.padEnd(22)} ${median(v).toFixed(0).padStart(5)} ms  (${Math.min(...v).toFixed(0)} to ${Math.max(...v).toFixed(0)})`,
  );
