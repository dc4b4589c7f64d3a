// The page as a person uses it, in Debian's headless Chromium: typed at,
// clicked, its canvas read back and compared with the reference pictures
// through the colours it shows.
//
//   node page_end_to_end.mjs BUILD_WEB_FOLDER REFERENCE_FOLDER
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {decodePng, launchChromium, openWatchedPage, servePage, twoFrames, waitForStatus}
    from './page_harness.mjs';

const [buildFolder, referenceFolder] = process.argv.slice(2);
assert.ok(buildFolder && referenceFolder, 'usage: page_end_to_end.mjs BUILD_WEB REFERENCE');

const kWidth = 640;
const kHeight = 480;
const kBackground = 6;

// The grey a colour index shows after the ramp: round((63 - 4k) * 255 / 63).
const ramp = Array.from({length: 16}, (_, k) => Math.round((63 - 4 * k) * 255 / 63));

// The caption cells, whose glyphs depend on the font: text row 28 columns
// 2..19, row 29 columns 2..35, row 30 columns 2..37.
function inCaptionText(x, y) {
  const row = Math.floor(y / 16) + 1;
  const column = Math.floor(x / 8) + 1;
  if (column < 2) return false;
  return (row === 28 && column <= 19) || (row === 29 && column <= 35) ||
      (row === 30 && column <= 37);
}

const references = new Map();
async function reference(image) {
  if (!references.has(image)) {
    const name = `image-${String(image).padStart(2, '0')}.png`;
    const png = decodePng(await readFile(path.join(referenceFolder, name)));
    assert.equal(png.colourType, 3, `${name} is indexed`);
    references.set(image, png.pixels);
  }
  return references.get(image);
}

async function canvasPixels(page) {
  // Carried out of the page as base64: a plain array of 1.2 million
  // numbers would take a second each way.
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    let binary = '';
    for (let at = 0; at < data.length; at += 0x8000) {
      binary += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
    }
    return btoa(binary);
  });
  const rgba = Buffer.from(base64, 'base64');
  assert.equal(rgba.length, kWidth * kHeight * 4);
  return rgba;
}

// Compares RGBA pixels with the colour indices `expected(x, y)` gives,
// every pixel but the caption text, which may only be ink or paper.
function compare(rgba, expected, what) {
  let mismatches = 0;
  let first = null;
  for (let y = 0; y < kHeight; y++) {
    for (let x = 0; x < kWidth; x++) {
      const at = (y * kWidth + x) * 4;
      const [r, g, b, a] = rgba.subarray(at, at + 4);
      const grey = r === g && g === b && a === 255 ? r : -1;
      const wanted = inCaptionText(x, y) ? [ramp[0], ramp[15]] : [ramp[expected(x, y)]];
      if (!wanted.includes(grey)) {
        mismatches += 1;
        first ??= `(${x}, ${y}) shows ${[r, g, b, a]}, not ${wanted}`;
      }
    }
  }
  assert.equal(mismatches, 0, `${what}: ${mismatches} pixels differ, the first at ${first}`);
}

async function expectReference(page, image) {
  const indices = await reference(image);
  compare(await canvasPixels(page), (x, y) => indices[y * kWidth + x], `image ${image}`);
}

async function expectStatus(page, state, images, caption) {
  await waitForStatus(page, state, images);
  assert.equal(await page.locator('#status').textContent(), caption);
}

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

async function withPage(url, body, options) {
  const watched = await openWatchedPage(browser, server.origin, options);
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
    const box = await page.locator('#screen').boundingBox();
    assert.equal(box.width, 2 * kWidth);
    assert.equal(box.height, 2 * kHeight);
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

test('a pace that is not a whole number from 1 to 1000000 is named beside the canvas', async () => {
  await withPage('/?pace=0', async (page) => {
    await page.locator('#failure').getByText('?pace takes a whole number').waitFor();
    assert.match(await page.locator('#failure').textContent(), /"0"/);
    assert.equal(await page.locator('#status').getAttribute('data-state'), null);
  });
});

test('a key script that cannot be read is named beside the canvas', async () => {
  await withPage(`/?keys=${encodeURIComponent('A <Nope>')}`, async (page) => {
    await page.locator('#failure').getByText('unknown key name').waitFor();
    assert.match(await page.locator('#failure').textContent(), /"<Nope>"/);
    assert.equal(await page.locator('#status').getAttribute('data-state'), null);
    await page.getByRole('button', {name: 'Recommencer'}).waitFor({state: 'visible'});
  });
});

test('the picture is fitted by whole scales on the border colour, Alt+Enter fullscreen', async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    const box = await page.locator('#screen').boundingBox();
    assert.equal(box.width, kWidth);
    assert.equal(box.height, kHeight);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor),
                 'rgb(0, 0, 0)');
    await page.setViewportSize({width: 1400, height: 1200});
    await page.waitForFunction(
        () => document.getElementById('screen').getBoundingClientRect().width === 1280);
    await page.keyboard.press('Alt+Enter');
    // The button says so once the change has been announced.
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.locator('#fullscreen[aria-pressed="true"]').waitFor();
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.locator('#fullscreen[aria-pressed="false"]').waitFor();
    // Alt+Enter is no key for the program: it still waits on image 0.
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
  }, {viewport: {width: 900, height: 700}});
});
