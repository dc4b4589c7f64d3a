// The page as a person uses it, in Debian's headless Chromium: typed at,
// clicked, its canvas read back and compared with the reference pictures
// through the colours it shows.
//
//   node page_end_to_end.mjs BUILD_WEB_FOLDER REFERENCE_FOLDER
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {
  canvasPixels, compare, decodePng, expectReference, expectStatus, inCaptionText, kBackground,
  kHeight, kWidth, launchChromium, openWatchedPage, ramp, reference, servePage, twoFrames,
  useReferenceFolder,
} from './page_harness.mjs';

const [buildFolder, referenceFolder] = process.argv.slice(2);
assert.ok(buildFolder && referenceFolder, 'usage: page_end_to_end.mjs BUILD_WEB REFERENCE');

useReferenceFolder(referenceFolder);

let server;
let browser;

before(async () => {
  server = await servePage(buildFolder);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A page in a French browser, as the program's own captions are.
async function withPage(url, body, options) {
  const watched = await openWatchedPage(browser, server.origin, {locale: 'fr-FR', ...options});
  try {
    await watched.page.goto(server.origin + url);
    await body(watched.page);
    assert.deepEqual(watched.problems, []);
  } finally {
    await watched.close();
  }
}

test('typed a, A, b and Esc, the page shows the reference images and ends', async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    await expectReference(page, 0);
    assert.equal(await page.locator('#status').getAttribute('aria-live'), 'polite');

    await page.keyboard.press('a');
    await expectStatus(page, 'waiting', 2, 'Image No. 1 / 16');
    await expectReference(page, 1);

    await page.keyboard.press('Shift+A');
    await expectStatus(page, 'waiting', 3, 'Image No. 2 / 16');
    await expectReference(page, 2);

    // b is ignored: the picture and the image number stay.
    await page.keyboard.press('b');
    await twoFrames(page);
    await expectStatus(page, 'waiting', 3, 'Image No. 2 / 16');
    await expectReference(page, 2);

    // Esc ends the program; the last picture stays, with the notice beside.
    await page.keyboard.press('Escape');
    await expectStatus(page, 'ended', 3, 'Image No. 2 / 16');
    await expectReference(page, 2);
    await page.getByRole('button', {name: 'Recommencer'}).waitFor({state: 'visible'});
  });
});

test('a held A repeats: each repeat that comes while the program waits steps an image', async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    await page.keyboard.down('a');
    await expectStatus(page, 'waiting', 2, 'Image No. 1 / 16');
    await page.keyboard.down('a');  // the key's repeat, as the keyboard sends it
    await expectStatus(page, 'waiting', 3, 'Image No. 2 / 16');
    await page.keyboard.up('a');
    await expectReference(page, 2);
  });
});

test('the buttons step, capture, end and start the program again', async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    await page.getByRole('button', {name: 'A', exact: true}).click();
    await expectStatus(page, 'waiting', 2, 'Image No. 1 / 16');
    await expectReference(page, 1);

    // The capture is the 640x480 picture shown, colour for colour.
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', {name: 'Capture'}).click(),
    ]);
    assert.match(download.suggestedFilename(), /^ripple-\d{4}\.png$/);
    const capture = decodePng(await readFile(await download.path()));
    assert.equal(capture.width, kWidth);
    assert.equal(capture.height, kHeight);
    const shown = await canvasPixels(page);
    const captured = [];
    for (let at = 0; at < kWidth * kHeight; at++) {
      const pixel = capture.pixels.subarray(at * capture.channels, at * capture.channels + 3);
      captured.push(...pixel, 255);
    }
    assert.ok(captured.every((value, at) => value === shown[at]), 'the capture is the canvas');

    await page.getByRole('button', {name: 'Échap'}).click();
    await expectStatus(page, 'ended', 2, 'Image No. 1 / 16');
    await expectReference(page, 1);
    assert.ok(await page.getByRole('button', {name: 'A', exact: true}).isDisabled());

    // A new run: image 0 again, with the generator from its start.
    await page.getByRole('button', {name: 'Recommencer'}).click();
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    await expectReference(page, 0);
    assert.ok(await page.locator('#ended').isHidden());
  });
});

test('?keys= runs a key script that stops image 2 after column 0, at ?scale=2', async () => {
  const script = encodeURIComponent('A A @0:x');
  await withPage(`/index.html?keys=${script}&scale=2`, async (page) => {
    await expectStatus(page, 'ended', 3, 'Image No. 2 / 16');
    // Column 0 and the caption box as in image 2; the rest still background.
    const indices = await reference(2);
    compare(await canvasPixels(page), (x, y) => {
      const drawn = x === 0 || (x <= 300 && y >= 430);
      return drawn ? indices[y * kWidth + x] : kBackground;
    }, 'image 2 stopped after column 0');
    // Each pixel of the picture is two by two device pixels of the screen.
    const box = await page.locator('#screen').boundingBox();
    assert.equal(box.width, 2 * kWidth);
    assert.equal(box.height, 2 * kHeight);
    const shown = await page.evaluate(() => {
      const screen = document.getElementById('screen');
      const data = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
      const picture = document.getElementById('picture').getContext('2d')
                          .getImageData(0, 0, 640, 480).data;
      let differ = 0;
      for (let y = 0; y < screen.height; y++) {
        for (let x = 0; x < screen.width; x++) {
          const from = ((y >> 1) * 640 + (x >> 1)) * 4;
          const to = (y * screen.width + x) * 4;
          if (data[to] !== picture[from]) differ += 1;
        }
      }
      return {width: screen.width, differ};
    });
    assert.deepEqual(shown, {width: 2 * kWidth, differ: 0});
    assert.equal(
        await page.locator('#screen').evaluate((canvas) => getComputedStyle(canvas).imageRendering),
        'pixelated');
    // The keyboard is the script's: the browser's keys change nothing.
    assert.ok(await page.getByRole('button', {name: 'A', exact: true}).isDisabled());
  }, {viewport: {width: 1400, height: 1100}});
});

test('?pace= draws the sweep at its pace, and a key typed half way shows the image stopped', async () => {
  // 200 columns a second: image 0 takes 3.2 s, so the x typed here comes
  // well before its end.
  await withPage('/?pace=200', async (page) => {
    await expectStatus(page, 'drawing', 0, 'Image No. 0 / 16');
    await page.waitForTimeout(300);
    await page.keyboard.press('x');
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    // The columns up to the stop are image 0's, every one after it is
    // still background but for the caption box, drawn before the sweep.
    const indices = await reference(0);
    const rgba = await canvasPixels(page);
    const shows = (x, y, index) => {
      const at = (y * kWidth + x) * 4;
      return inCaptionText(x, y) || rgba[at] === ramp[index];
    };
    const columnIsReference = (x) => {
      for (let y = 0; y < kHeight; y++) {
        if (!shows(x, y, indices[y * kWidth + x])) return false;
      }
      return true;
    };
    let stop = -1;
    while (stop + 1 < kWidth && columnIsReference(stop + 1)) stop += 1;
    assert.ok(stop >= 0 && stop < kWidth - 1, `image 0 stopped part way, not after column ${stop}`);
    compare(rgba, (x, y) => {
      const drawn = x <= stop || (x <= 300 && y >= 430);
      return drawn ? indices[y * kWidth + x] : kBackground;
    }, `image 0 stopped after column ${stop}`);
  });
});

test('Alt+Enter on the picture switches fullscreen, and is no key for the program', async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor),
                 'rgb(0, 0, 0)');
    await page.keyboard.press('Alt+Enter');
    // The button says so once the change has been announced.
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.locator('#fullscreen[aria-pressed="true"]').waitFor();
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.locator('#fullscreen[aria-pressed="false"]').waitFor();
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
  }, {viewport: {width: 900, height: 700}});
});

// The page compiles ripple.wasm as it arrives, which needs the type a
// server names it by; a host that sends it as plain bytes gets the same
// program by the slower way, with nothing said on the page or the console.
test('ripple.wasm sent as plain bytes still gives the reference image', async () => {
  const wasm = await readFile(path.join(buildFolder, 'ripple.wasm'));
  const watched = await openWatchedPage(browser, server.origin, {locale: 'fr-FR'});
  try {
    let served = 0;
    await watched.page.route('**/ripple.wasm', (route) => {
      served += 1;
      return route.fulfill({body: wasm, headers: {'content-type': 'application/octet-stream'}});
    });
    await watched.page.goto(server.origin + '/');
    await expectStatus(watched.page, 'waiting', 1, 'Image No. 0 / 16');
    await expectReference(watched.page, 0);
    // Fetched once for the streaming compilation that refused it, once for
    // the bytes.
    assert.equal(served, 2);
    assert.deepEqual(watched.problems, []);
  } finally {
    await watched.close();
  }
});
