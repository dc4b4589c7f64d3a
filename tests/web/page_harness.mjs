// What the page's end-to-end test and its benchmark share: the built page
// served on 127.0.0.1 by the project's own static server
// (tools/serve_web.py), Debian's Chromium driven headless, and PNG pictures
// read back with node's zlib.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {once} from 'node:events';
import {readFile} from 'node:fs/promises';
import path from 'node:path';
import {createInterface} from 'node:readline';
import {fileURLToPath} from 'node:url';
import {inflateSync} from 'node:zlib';

import {chromium} from 'playwright-core';

const kServer = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'tools',
                          'serve_web.py');

// The page's files from `folder` as tools/bootstrap web serves them, on a
// free port; `origin` is where.
export async function servePage(folder) {
  const server = spawn('python3', [kServer, folder, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  // A test that dies on the way leaves no server behind.
  const stop = () => server.kill('SIGTERM');
  process.on('exit', stop);
  const lines = createInterface({input: server.stdout});
  const [first] = await Promise.race([
    once(lines, 'line'),
    once(server, 'exit').then(([code]) => {
      throw new Error(`serve_web.py ended with status ${code}`);
    }),
  ]);
  const origin = new URL(first.replace(/^ripple: /, '')).origin;
  return {
    origin,
    close: async () => {
      process.off('exit', stop);
      if (server.exitCode === null) {
        server.kill('SIGTERM');
        await once(server, 'exit');
      }
    },
  };
}

// Chromium from Debian, with nothing of its own to fetch on the closed
// network; Playwright adds --no-sandbox itself when run as root.
export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.RIPPLE_CHROMIUM || '/usr/bin/chromium',
    args: [
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
}

// What the page says would make a run fail, noted in `problems` as it
// comes: a console error, an uncaught exception or a failed request.
export function noteProblems(page, problems) {
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
}

// A page that records what would make a run fail: the problems above, or
// a request that leaves the page's origin, which is refused.
export async function openWatchedPage(browser, origin, options = {}) {
  const context = await browser.newContext({acceptDownloads: true, ...options});
  const page = await context.newPage();
  const problems = [];
  noteProblems(page, problems);
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (new URL(url).origin === origin) return route.continue();
    problems.push(`request outside the page's origin: ${url}`);
    return route.abort();
  });
  return {page, problems, close: () => context.close()};
}

// A PNG as width, height, bytes per pixel and its unfiltered rows, packed
// samples left as they are (the pictures here are 8-bit).
export function decodePng(bytes) {
  let at = 8;
  let header = null;
  const compressed = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = {
        width: data.readUInt32BE(0),
        height: data.readUInt32BE(4),
        depth: data[8],
        colourType: data[9],
      };
    } else if (type === 'IDAT') {
      compressed.push(data);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (header === null || header.depth !== 8) throw new Error('not an 8-bit PNG');
  const channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[header.colourType];
  const stride = header.width * channels;
  const raw = inflateSync(Buffer.concat(compressed));
  const pixels = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; y++) {
    const filter = raw[y * (stride + 1)];
    const input = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = y * stride;
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? pixels[row + i - channels] : 0;
      const b = y > 0 ? pixels[row - stride + i] : 0;
      const c = y > 0 && i >= channels ? pixels[row - stride + i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[row + i] = (input[i] + predictor) & 0xff;
    }
  }
  return {...header, channels, pixels};
}

// Two of the browser's frames: a key event delivered before this has been
// taken by the program, which resumes at the frame after the event.
export function twoFrames(page) {
  return page.evaluate(
      () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

export async function waitForStatus(page, state, images) {
  await page.waitForFunction(
      ([wantedState, wantedImages]) => {
        const status = document.getElementById('status');
        return status.dataset.state === wantedState && status.dataset.images === wantedImages;
      },
      [state, String(images)], {timeout: 60000});
}

// The pictures of tests/data/reference, and the page's picture compared
// with them.
export const kWidth = 640;
export const kHeight = 480;
export const kBackground = 6;

// The grey a colour index shows after the ramp: round((63 - 4k) * 255 / 63).
export const ramp = Array.from({length: 16}, (_, k) => Math.round((63 - 4 * k) * 255 / 63));

// The caption cells, whose glyphs depend on the font: text row 28 columns
// 2..19, row 29 columns 2..35, row 30 columns 2..37.
export function inCaptionText(x, y) {
  const row = Math.floor(y / 16) + 1;
  const column = Math.floor(x / 8) + 1;
  if (column < 2) return false;
  return (row === 28 && column <= 19) || (row === 29 && column <= 35) ||
      (row === 30 && column <= 37);
}

const references = new Map();
let referenceFolder = null;
export function useReferenceFolder(folder) {
  referenceFolder = folder;
}

export async function reference(image) {
  if (!references.has(image)) {
    const name = `image-${String(image).padStart(2, '0')}.png`;
    const png = decodePng(await readFile(path.join(referenceFolder, name)));
    assert.equal(png.colourType, 3, `${name} is indexed`);
    references.set(image, png.pixels);
  }
  return references.get(image);
}

// The 640x480 picture the page shows, before it is fitted to the screen.
export async function canvasPixels(page) {
  // Carried out of the page as base64: a plain array of 1.2 million
  // numbers would take a second each way.
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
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
export function compare(rgba, expected, what) {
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

export async function expectReference(page, image) {
  const indices = await reference(image);
  compare(await canvasPixels(page), (x, y) => indices[y * kWidth + x], `image ${image}`);
}

export async function expectStatus(page, state, images, caption) {
  await waitForStatus(page, state, images);
  assert.equal(await page.locator('#status').textContent(), caption);
}

