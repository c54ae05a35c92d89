// The browser build's numbers beside the desktop window's, in one run:
//   download size (gzip, as served), first frame after the page starts,
//   frame time at 540x960 in headless chromium (software WebGL) and in the
//   desktop window under xvfb (--bench-frames).
// Usage: node bench/web_bench.mjs [frames]   (make bench-web)
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { serve, launch } from '../tests/web/harness.mjs';

const frames = Number(process.argv[2] || 300);
const desktop = process.env.OREWORKS_BIN || path.resolve(import.meta.dirname, '../build/release/oreworks');

const server = await serve();
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
  await page.goto(server.url);
  await page.waitForFunction(() => window.oreworksPage && window.oreworksPage.firstFrameMs !== null, { timeout: 60000 });
  const firstFrameMs = await page.evaluate(() => window.oreworksPage.firstFrameMs);
  const downloaded = server.stats.bytesSent;
  await page.close();

  const bench = await browser.newPage();
  await bench.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
  await bench.goto(`${server.url}?bench-frames=${frames}`);
  await bench.waitForFunction(() => window.oreworksPage && window.oreworksPage.bench, { timeout: 600000, polling: 500 });
  const web = await bench.evaluate(() => window.oreworksPage.bench);

  let native = '(desktop build not found: make build)';
  try {
    native = execFileSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', desktop, '--bench-frames', String(frames),
                                       '--data-dir', `/tmp/oreworks-web-bench-${process.pid}`], { encoding: 'utf8' })
      .split('\n').filter((l) => / frames at /.test(l)).join('\n');
  } catch (e) {
    native = `(desktop run failed: ${e.message.split('\n')[0]})`;
  }
  console.log(`web: download ${(downloaded / 1048576).toFixed(2)} MB gzip (goal <= 6 MB), first frame ${firstFrameMs.toFixed(0)} ms after the page started (goal <= 2000 ms)`);
  console.log(`web:     ${web}`);
  console.log(`desktop: ${native}`);
} finally {
  await browser.close();
  await server.close();
}
