// What the browser test and the page benchmark share: a static server on
// the loopback, Debian's Chromium in headless mode, the canvas's pixels.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// Serves the files of `folders` (the first that has a name wins) on
// 127.0.0.1, a file's .gz copy gzipped; `requests` lists every path asked
// for.
export async function serve(folders) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    requests.push(name);
    const file = name === '/' ? 'index.html' : name.slice(1);
    if (file.includes('/') || file.startsWith('.')) {
      res.writeHead(404).end();
      return;
    }
    for (const folder of folders) {
      const p = path.join(folder, file);
      if (fs.existsSync(p)) {
        const gz = /\bgzip\b/.test(req.headers['accept-encoding'] ?? '') && fs.existsSync(p + '.gz');
        res.writeHead(200, {
          'Content-Type': kTypes[path.extname(p)] ?? 'application/octet-stream',
          'Cache-Control': 'no-store',
          ...(gz ? { 'Content-Encoding': 'gzip' } : {}),
        });
        res.end(fs.readFileSync(gz ? p + '.gz' : p));
        return;
      }
    }
    res.writeHead(404).end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export const chromiumPath = process.env.QUINTA_CHROMIUM ?? '/usr/bin/chromium';

// Headless Chromium with a profile of its own, which `close` removes.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quinta-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--mute-audio',
    // Timers of a page that headless Chromium thinks hidden are slowed down.
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    headless: false,
    args,
    userDataDir: profile,
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The canvas as RGB bytes at its own size, as the page draws it.
export async function canvasPicture(page) {
  const { width, height, data } = await page.evaluate(async () => {
    const image = await window.quinta?.picture();
    if (!image) return { width: 0, height: 0, data: '' };
    const d = image.data;
    const rgb = new Uint8Array(image.width * image.height * 3);
    for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
      rgb[j] = d[i];
      rgb[j + 1] = d[i + 1];
      rgb[j + 2] = d[i + 2];
    }
    let s = '';
    for (let i = 0; i < rgb.length; i += 0x8000) {
      s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    }
    return { width: image.width, height: image.height, data: btoa(s) };
  });
  return { width, height, rgb: Buffer.from(data, 'base64') };
}
