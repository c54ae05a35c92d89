// Shared pieces of the page tests: a static server for build/web on a free
// loopback port, the installed chromium (headless, software WebGL) and a page
// at a phone's size with touch.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { before, after } from 'node:test';
import puppeteer from 'puppeteer-core';

export const WEB_DIR = process.env.OREWORKS_WEB || path.resolve(import.meta.dirname, '../../build/web');
export const CHROMIUM = process.env.OREWORKS_CHROMIUM || '/usr/bin/chromium';
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const PHONE_LANDSCAPE = { ...PHONE, width: 844, height: 390, isLandscape: true };

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Serves `dir` on 127.0.0.1 (gzip when asked, as a real server would). Resolves to { url, close, bytesSent }.
export function serve(dir = WEB_DIR) {
  const stats = { bytesSent: 0 };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    let body = fs.readFileSync(file);
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' };
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && !file.endsWith('.png')) {
      body = zlib.gzipSync(body, { level: 6 });
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    stats.bytesSent += body.length;
    res.writeHead(200, headers).end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, stats, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

// The server and browser a test file shares: started before its tests,
// closed after them. Use as `const shared = sharedBrowser();` at the top.
export function sharedBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await serve();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

export async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  // Chromium's sandbox refuses to run as root; only then is it switched off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, protocolTimeout: 90000 });
}

// A new page at the phone viewport, console errors collected in page.errors.
export async function phonePage(browser, viewport = PHONE) {  // a browser or a browser context
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  await page.setViewport(viewport);
  return page;
}

// Waits until the page's first frame is drawn (or it shows a message).
export async function waitForGame(page, timeout = 60000) {
  await page.waitForFunction(() => window.oreworksPage && window.oreworksPage.state !== 'checking' &&
                                   window.oreworksPage.state !== 'loading', { timeout });
  return page.evaluate(() => window.oreworksPage.state);
}

export async function state(page) {
  return page.evaluate(() => Module.oreworksState());
}

// Waits `n` more game frames.
export async function frames(page, n) {
  const start = (await state(page)).frames;
  await page.waitForFunction((s, k) => Module.oreworksState().frames >= s + k,
                             { timeout: 60000, polling: 50 }, start, n);
}
