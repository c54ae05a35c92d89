// The browser build in chromium at a phone's size: the page shows the island,
// a touch drag walks the miner, a second finger is ignored, progress survives
// a reload and a hidden page, a second tab is refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import { sharedBrowser, phonePage, waitForGame, state, frames, PHONE } from './harness.mjs';

const shared = sharedBrowser();

// RGBA pixels of a PNG screenshot (8-bit RGB/RGBA, no interlace: what chromium writes).
function decodePng(buffer) {
  let at = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (at < buffer.length) {
    const len = buffer.readUInt32BE(at), type = buffer.toString('ascii', at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      channels = data[9] === 6 ? 4 : 3;
    }
    if (type === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? line[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[x] = (line[x] + pred) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < channels; k++) out[(y * width + x) * 4 + k] = line[x * channels + k];
      if (channels === 3) out[(y * width + x) * 4 + 3] = 255;
    }
    prev = line;
  }
  return { width, height, at: (x, y) => { const i = (Math.round(y) * width + Math.round(x)) * 4; return [out[i] / 255, out[i + 1] / 255, out[i + 2] / 255]; } };
}

// Pixels in a rect ([x, y, w, h], origin bottom left) for which pred holds.
function count(image, rect, pred) {
  let n = 0;
  for (let y = rect[1]; y < rect[1] + rect[3]; y++)
    for (let x = rect[0]; x < rect[0] + rect[2]; x++)
      if (pred(image.at(x, image.height - 1 - y))) n++;
  return n;
}

test('the page shows the island: money display, miner and sunlit tiles, sharp at the device pixel ratio', async () => {
  const page = await phonePage(shared.browser);
  await page.goto(shared.server.url);
  assert.equal(await waitForGame(page), 'running');
  await frames(page, 30);
  const s = await state(page);
  const image = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
  // The canvas is the screen at 3 device pixels per CSS pixel.
  assert.equal(image.width, PHONE.width * PHONE.deviceScaleFactor);
  assert.equal(image.height, PHONE.height * PHONE.deviceScaleFactor);
  const canvas = await page.$eval('#canvas', (c) => [c.width, c.height]);
  assert.deepEqual(canvas, [image.width, image.height]);

  const { layout } = s;
  assert.ok(count(image, layout.money_label, ([r, g, b]) => r > 0.85 && g > 0.85 && b > 0.85) > 40,
            'the money amount is written in white in its label');
  assert.ok(count(image, layout.money_icon, ([r, g, b]) => r > 0.8 && g > 0.55 && b < 0.4) > 40, 'the coin icon beside it');
  const chest = [layout.player[0] - 12, layout.player[1] - 12, 24, 24];
  assert.ok(count(image, chest, ([r, g, b]) => r - g > 0.2 || (b > g && b > r)) > 5, "the miner's red shirt or blue overalls");
  for (const { at, lit } of layout.grass) {
    const got = image.at(at[0], image.height - 1 - at[1]);
    for (let k = 0; k < 3; k++)
      assert.ok(Math.abs(got[k] - Math.min(1, lit[k])) <= 0.05, `sunlit grass at ${at}: got ${got}, want ${lit}`);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});
