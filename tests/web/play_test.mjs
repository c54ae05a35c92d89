// Playing the page with a finger, and what the page keeps and refuses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedBrowser, phonePage, waitForGame, state, frames, PHONE } from './harness.mjs';

const shared = sharedBrowser();

// A fresh profile (own storage) with the game running in a phone page.
async function freshGame() {
  const context = await shared.browser.createBrowserContext();
  const page = await phonePage(context);
  await page.goto(shared.server.url);
  assert.equal(await waitForGame(page), 'running');
  await frames(page, 5);
  return { context, page };
}

// Fingers over the DevTools protocol: points in CSS pixels, ids kept per finger.
async function fingers(page) {
  const cdp = await page.createCDPSession();
  const down = new Map();
  const send = (type) =>
    cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: [...down.entries()].map(([id, [x, y]]) => ({ x, y, id, radiusX: 5, radiusY: 5, force: 1 })),
    });
  return {
    async start(id, x, y) { down.set(id, [x, y]); await send('touchStart'); },
    async move(id, x, y) { down.set(id, [x, y]); await send('touchMove'); },
    async end(id) {
      const last = down.get(id);
      down.delete(id);
      // Chromium releases the points missing from the list; touchEnd would release them all.
      await send(down.size ? 'touchMove' : 'touchEnd');
      return last;
    },
  };
}

// Drawable pixels (origin bottom left) to CSS pixels (origin top left).
const toCss = ([x, y]) => [x / PHONE.deviceScaleFactor, PHONE.height - y / PHONE.deviceScaleFactor];

async function until(page, pred, what, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await state(page);
    if (pred(s)) return s;
    if (Date.now() > end) assert.fail(`${what}: still not so after ${timeout} ms: ${JSON.stringify(s)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Drags from the lower middle of the screen toward the nearest rock pile until
// ore reaches the miner; returns the touch helper with finger 0 lifted.
async function mineOnce(page) {
  const s = await state(page);
  const player = toCss(s.layout.player);
  const mine = s.layout.mines.map(toCss).sort((a, b) => Math.hypot(a[0] - player[0], a[1] - player[1]) -
                                                          Math.hypot(b[0] - player[0], b[1] - player[1]))[0];
  const d = [mine[0] - player[0], mine[1] - player[1]], len = Math.hypot(d[0], d[1]);
  const from = [PHONE.width / 2, PHONE.height * 0.75];
  const to = [from[0] + d[0] / len * 120, from[1] + d[1] / len * 120];
  const touch = await fingers(page);
  const ore = (x) => x.currencies.coal + x.currencies.copper_ore + x.currencies.iron_ore;
  const before = ore(s);
  await touch.start(0, ...from);
  for (let i = 1; i <= 5; i++) await touch.move(0, from[0] + (to[0] - from[0]) * i / 5, from[1] + (to[1] - from[1]) * i / 5);
  await until(page, (x) => x.joystick.down && Math.hypot(...x.joystick.raw) > 0.5, 'the joystick follows the finger');
  await frames(page, 3);  // every move of the drag has arrived
  const walking = await state(page);
  // The miner walks toward the pile.
  await until(page, (x) => Math.hypot(x.player[0] - s.player[0], x.player[1] - s.player[1]) > 1, 'the miner walks');
  return { touch, before, walking, ore, from, to };
}

test('a touch drag walks the miner to a rock pile and ore is collected; a second finger moves nothing', async () => {
  const { context, page } = await freshGame();
  const { touch, before, walking, ore } = await mineOnce(page);
  // A second finger lands and sweeps to the far side of the screen: the joystick keeps the first finger's drag.
  const [fx, fy] = [PHONE.width / 2 - walking.joystick.raw[0] * 150, PHONE.height * 0.75 + walking.joystick.raw[1] * 150];
  await touch.start(1, PHONE.width / 2, PHONE.height / 3);
  for (let i = 1; i <= 5; i++)
    await touch.move(1, PHONE.width / 2 + (fx - PHONE.width / 2) * i / 5, PHONE.height / 3 + (fy - PHONE.height / 3) * i / 5);
  await frames(page, 3);
  const withSecond = await state(page);
  assert.ok(withSecond.joystick.down, 'still steering');
  assert.ok(Math.abs(withSecond.joystick.raw[0] - walking.joystick.raw[0]) < 0.05 &&
            Math.abs(withSecond.joystick.raw[1] - walking.joystick.raw[1]) < 0.05,
            `second finger moved the joystick: ${walking.joystick.raw} -> ${withSecond.joystick.raw}`);
  await touch.end(1);
  await frames(page, 2);
  assert.ok((await state(page)).joystick.down, 'lifting the second finger ends nothing');
  // Keep walking until the miner stands at the pile and its ore reaches the backpack.
  await until(page, (x) => ore(x) > before, 'ore collected', 90000);
  await touch.end(0);
  await until(page, (x) => !x.joystick.down, 'the joystick lets go');
  // Sound: OpenAL on Web Audio, started by the first touch, and mining was heard.
  const heard = await until(page, (x) => x.audio && x.audio.plays > 0, 'sounds played');
  assert.ok(heard.audio.device, 'the game opened an audio device');
  assert.equal(await page.evaluate(() => AL.currentCtx && AL.currentCtx.audioCtx.state), 'running');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('progress is back after a reload, and after the page was hidden mid-play', async () => {
  const { context, page } = await freshGame();
  const { touch, before, ore } = await mineOnce(page);
  const mined = await until(page, (x) => ore(x) > before, 'ore collected', 90000);
  await touch.end(0);
  await frames(page, 10);
  const step = (what) => process.env.OREWORKS_TEST_STEPS && console.log('step:', what);
  step('mined');
  const saved = (p) => p.waitForFunction(() => Module.oreworksSaves > 0 && !Module.oreworksSaving(), { timeout: 20000 });
  await saved(page);
  const kept = await state(page);
  assert.ok(ore(kept) >= ore(mined));

  step('saved');
  await page.reload();
  assert.equal(await waitForGame(page), 'running');
  step('reloaded');
  await frames(page, 5);
  const back = await state(page);
  assert.deepEqual(back.currencies, kept.currencies);
  assert.equal(back.level, kept.level);
  assert.equal(back.tiles_unlocked, kept.tiles_unlocked);

  // Mine again, then the page goes to the background in the middle of it.
  const again = await mineOnce(page);
  await until(page, (x) => ore(x) > again.before, 'more ore collected', 90000);
  step('mined again');
  const hiddenAt = await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
    return Module.oreworksState();
  });
  assert.ok(hiddenAt.paused, 'hidden: the game pauses');
  step('hidden');
  await saved(page);
  step('saved again');
  await page.reload();
  assert.equal(await waitForGame(page), 'running');
  await frames(page, 5);
  const after = await state(page);
  for (const [id, amount] of Object.entries(hiddenAt.currencies))
    assert.ok(after.currencies[id] >= amount, `${id}: ${amount} when hidden, ${after.currencies[id]} after the reload`);
  assert.equal(after.level, hiddenAt.level);
  assert.equal(after.tiles_unlocked, hiddenAt.tiles_unlocked);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a second tab is refused with its message and the first plays on', async () => {
  const { context, page } = await freshGame();
  const second = await phonePage(context);
  await second.goto(shared.server.url);
  assert.equal(await waitForGame(second), 'second-tab');
  const message = await second.$eval('#message', (m) => getComputedStyle(m).display !== 'none' && m.textContent);
  assert.match(message, /already open in another tab/);
  assert.equal(await second.evaluate(() => typeof window.Module), 'undefined', 'the second tab loads no game');
  // Back to the first tab (a tab in the background is paused, as it should be): it plays on.
  await page.bringToFront();
  const was = (await state(page)).frames;
  await frames(page, 10);
  assert.ok((await state(page)).frames >= was + 10);
  await second.close();
  await context.close();
});

test('the page says so when storage is refused or WebGL 2 is missing', async () => {
  const context = await shared.browser.createBrowserContext();
  const page = await phonePage(context);
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('denied', 'SecurityError'); } });
  });
  await page.goto(shared.server.url);
  assert.equal(await waitForGame(page), 'running', 'the game plays without storage');
  await frames(page, 5);
  const notice = await page.$eval('#notice', (n) => getComputedStyle(n).display !== 'none' && n.textContent);
  assert.match(notice, /progress will not be kept/);

  const bare = await phonePage(context);
  await bare.evaluateOnNewDocument(() => {
    delete window.WebGL2RenderingContext;
    const plain = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : plain.call(this, kind, ...rest); };
  });
  await bare.goto(shared.server.url);
  assert.equal(await waitForGame(bare), 'no-webgl2');
  assert.match(await bare.$eval('#message', (m) => m.textContent), /no WebGL 2/);
  await context.close();
});
