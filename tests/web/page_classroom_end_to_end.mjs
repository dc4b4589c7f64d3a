// The page as a class uses it, in Debian's headless Chromium: opened from
// the disk and from a host, offline and updated, on a phone and a
// projector, by keyboard only and by touch, in French and English, through
// links, and checked by axe-core.
//
//   node page_classroom_end_to_end.mjs BUILD_WEB_FOLDER REFERENCE_FOLDER
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {cp, mkdtemp, readFile, rm, writeFile} from 'node:fs/promises';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {brotliDecompressSync, gunzipSync} from 'node:zlib';

import {
  decodePng, expectReference, expectStatus, kHeight, kWidth, launchChromium, openWatchedPage,
  servePage, twoFrames, useReferenceFolder, waitForStatus,
} from './page_harness.mjs';

const [buildFolder, referenceFolder] = process.argv.slice(2);
assert.ok(buildFolder && referenceFolder,
          'usage: page_classroom_end_to_end.mjs BUILD_WEB REFERENCE');
useReferenceFolder(referenceFolder);

const axeSource =
    await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The page's own files, as the service worker keeps them and a host
// publishes them.
const kPageFiles = ['index.html', 'ripple.js', 'ripple.wasm', 'ripple-wasm.js', 'sw.js',
                    'manifest.webmanifest', 'icon-32.png', 'icon-192.png', 'icon-256.png',
                    'icon-384.png', 'icon-512.png'];
const kCompressedFiles = kPageFiles.filter((name) => !name.endsWith('.png'));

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

async function withPage(url, body, options = {}, origin = server.origin) {
  const watched = await openWatchedPage(browser, origin, options);
  try {
    await watched.page.goto(url.startsWith('file:') ? url : origin + url);
    await body(watched.page, watched);
    assert.deepEqual(watched.problems, []);
  } finally {
    await watched.close();
  }
}

const kFrench = {locale: 'fr-FR'};
const kEnglish = {locale: 'en-GB'};

function status(page) {
  return page.evaluate(() => {
    const status = document.getElementById('status');
    return {state: status.dataset.state, images: status.dataset.images, text: status.textContent};
  });
}

// Waits for an asynchronous condition in the page, asked again every
// tenth of a second (waitForFunction takes a promise for true).
async function until(page, condition, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await page.evaluate(condition))) {
    assert.ok(Date.now() < deadline, `still not so after ${timeoutMs} ms: ${condition}`);
    await page.waitForTimeout(100);
  }
}

// Every violation axe-core finds, of any impact, as one line each.
async function axeViolations(page) {
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations);
  return violations.map((found) => `${found.id} (${found.impact}): ` +
                                   found.nodes.map((node) => node.target.join(' ')).join(', '));
}

test('opened from the disk, the page reaches the first image and takes keys', async () => {
  const url = pathToFileURL(path.join(path.resolve(buildFolder), 'index.html')).href;
  await withPage(url, async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    await expectReference(page, 0);
    await page.keyboard.press('a');
    await expectStatus(page, 'waiting', 2, 'Image No. 1 / 16');
    await expectReference(page, 1);
    // What cannot work from the disk is said on the page.
    await page.locator('#about .from-disk:visible', {hasText: 'ouverte depuis le disque'})
        .waitFor();
  }, kFrench, 'null');
});

test('served, the page is kept by its service worker and reloads with no network', async () => {
  await withPage('/', async (page, watched) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((taken) =>
          navigator.serviceWorker.addEventListener('controllerchange', taken, {once: true}));
      }
    });
    assert.equal(await page.locator('.from-disk:visible').count(), 0);
    await page.context().setOffline(true);
    // Offline, the requests the page makes are the cache's, not failures.
    await page.reload();
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    await expectReference(page, 0);
    await page.keyboard.press('a');
    await expectStatus(page, 'waiting', 2, 'Image No. 1 / 16');
    // A link into the page works offline too.
    await page.goto(server.origin + '/?start=3');
    await expectStatus(page, 'waiting', 4, 'Image No. 3 / 16');
    await page.context().setOffline(false);
    assert.deepEqual(watched.problems, []);
  }, kFrench);
});

test('a new version on the host is picked up on the next visit', async () => {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'ripple-page-'));
  const host = await (async () => {
    for (const name of kPageFiles) await cp(path.join(buildFolder, name), path.join(folder, name));
    return servePage(folder);
  })();
  const watched = await openWatchedPage(browser, host.origin, kFrench);
  try {
    const page = watched.page;
    const activeWorker = () => page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      return registration.active.scriptURL;
    });
    await page.goto(host.origin + '/');
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    await activeWorker();
    // The new version: another heading, and the service worker that comes
    // with it (its cache name changes with every file).
    const index = await readFile(path.join(folder, 'index.html'), 'utf8');
    await writeFile(path.join(folder, 'index.html'),
                    index.replace('<h1>ripple</h1>', '<h1>ripple 2</h1>'));
    const worker = await readFile(path.join(folder, 'sw.js'), 'utf8');
    await writeFile(path.join(folder, 'sw.js'), worker.replace(/ripple-[0-9a-f]+/, 'ripple-next'));
    await rm(path.join(folder, 'index.html.br'), {force: true});
    await rm(path.join(folder, 'index.html.gz'), {force: true});
    // The visit that finds it still shows the page it has, complete.
    await page.goto(host.origin + '/');
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    assert.equal(await page.locator('h1').textContent(), 'ripple');
    await until(page, async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      const names = await caches.keys();
      return registration.active?.state === 'activated' && names.length === 1 &&
          names[0] === 'ripple-next';
    });
    // The next one shows the new version.
    await page.goto(host.origin + '/');
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    assert.equal(await page.locator('h1').textContent(), 'ripple 2');
    assert.deepEqual(watched.problems, []);
  } finally {
    await watched.close();
    await host.close();
    await rm(folder, {recursive: true, force: true});
  }
});

test('the host serves only the page, with its policy and nosniff as headers', async () => {
  const index = await readFile(path.join(buildFolder, 'index.html'), 'utf8');
  const policy = /http-equiv="Content-Security-Policy"\s+content="([^"]*)"/.exec(index)[1];
  const cases = [
    {path: '/', status: 200, type: 'text/html; charset=utf-8'},
    {path: '/index.html?keys=A', status: 200, type: 'text/html; charset=utf-8'},
    {path: '/ripple.js', status: 200, type: 'text/javascript; charset=utf-8'},
    {path: '/ripple.wasm', status: 200, type: 'application/wasm'},
    {path: '/manifest.webmanifest', status: 200, type: 'application/manifest+json'},
    {path: '/icon-512.png', status: 200, type: 'image/png'},
    {path: '/CMakeCache.txt', status: 404},
    {path: '/compile_commands.json', status: 404},
    {path: '/build.log', status: 404},
    {path: '/ripple.js.br', status: 404},
    {path: '/src/', status: 404},
    {path: '/host-tools/tools/make_icons', status: 404},
    {path: '/%2e%2e/CMakeLists.txt', status: 404},
    {path: '/index.html/', status: 404},
  ];
  for (const wanted of cases) {
    const response = await fetch(server.origin + wanted.path);
    assert.equal(response.status, wanted.status, wanted.path);
    assert.equal(response.headers.get('x-content-type-options'), 'nosniff', wanted.path);
    assert.equal(response.headers.get('content-security-policy'),
                 policy + "; frame-ancestors 'none'", wanted.path);
    if (wanted.type) assert.equal(response.headers.get('content-type'), wanted.type, wanted.path);
  }
  // The precompressed copies are the files themselves, served to a browser
  // that takes them.
  for (const name of kCompressedFiles) {
    const plain = await readFile(path.join(buildFolder, name));
    assert.ok(gunzipSync(await readFile(path.join(buildFolder, name + '.gz'))).equals(plain), name);
    assert.ok(brotliDecompressSync(await readFile(path.join(buildFolder, name + '.br')))
                  .equals(plain), name);
  }
  const compressed = await fetch(server.origin + '/ripple.js', {headers: {'accept-encoding': 'br'}});
  assert.equal(compressed.headers.get('content-encoding'), 'br');
  assert.ok(Buffer.from(await compressed.arrayBuffer()).equals(
      await readFile(path.join(buildFolder, 'ripple.js'))));
});

// Another server on the port (often 8000) is said in one line naming the
// port and the way to pick another, not in a traceback.
test('a port already taken is said in one line', () => {
  const port = new URL(server.origin).port;
  const serve = fileURLToPath(new URL('../../tools/serve_web.py', import.meta.url));
  const run = spawnSync('python3', [serve, buildFolder, port], {encoding: 'utf8', timeout: 30000});
  assert.equal(run.status, 1, run.stderr);
  assert.equal(run.stdout, '');
  assert.match(run.stderr, new RegExp(`^ripple: cannot serve the page on 127\\.0\\.0\\.1:${port}: ` +
                                      '.+ \\(RIPPLE_WEB_PORT=N picks another port\\)\n$'));
});

test('the manifest, the icons, the title, the description and the theme colour', async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    const href = await page.locator('link[rel="manifest"]').getAttribute('href');
    const manifest = JSON.parse(await readFile(path.join(buildFolder, href), 'utf8'));
    assert.equal(manifest.short_name, 'ripple');
    assert.match(manifest.name, /onde circulaire/);
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.display, 'standalone');
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.equal(await page.locator('meta[name="theme-color"]').getAttribute('content'),
                 manifest.theme_color);
    const sides = manifest.icons.map((icon) => Number(icon.sizes.split('x')[0]));
    assert.equal(Math.min(...sides), 192);
    assert.equal(Math.max(...sides), 512);
    const favicon = await page.locator('link[rel="icon"]').getAttribute('href');
    for (const icon of [...manifest.icons, {src: favicon, sizes: '32x32'}]) {
      const png = decodePng(await readFile(path.join(buildFolder, icon.src)));
      const side = Number(icon.sizes.split('x')[0]);
      assert.deepEqual([png.width, png.height], [side, side], icon.src);
      // The wave's own greys: no icon is blank.
      assert.ok(new Set(png.pixels).size >= 8, `${icon.src} shows the wave`);
      assert.equal(png.channels, 1, `${icon.src} is grey levels only`);
    }
    assert.equal(await page.title(), 'ripple — une onde circulaire, image par image');
    assert.match(await page.locator('meta[name="description"]').getAttribute('content'),
                 /onde circulaire/);
    const readme = page.getByRole('link', {name: /README/});
    assert.match(await readme.getAttribute('href'), /#readme$/);
  }, kFrench);
});

test('on an upright phone the picture spans the width, touch targets are 44 px', async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    const box = await page.locator('#screen').boundingBox();
    assert.ok(Math.abs(box.width - 390) <= 1, `the picture is ${box.width} px wide`);
    assert.ok(Math.abs(box.height - 390 * 3 / 4) <= 1);
    const targets = await page.evaluate(() =>
      Array.from(document.querySelectorAll('#bar button, #bar a'))
          .filter((target) => target.offsetParent !== null)
          .map((target) => {
            const box = target.getBoundingClientRect();
            return {name: target.id, width: box.width, height: box.height};
          }));
    assert.ok(targets.length >= 7);
    for (const target of targets) {
      assert.ok(target.width >= 44 && target.height >= 44, JSON.stringify(target));
    }
    // A finger on the picture gives it the keys.
    await page.locator('#key-esc').focus();
    await page.locator('#screen').tap();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  }, {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
      ...kFrench});
});

test('on a 1366x768 projector the picture fills the height the bar leaves, sharply', async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    const box = await page.locator('#screen').boundingBox();
    const bar = await page.locator('#bar').boundingBox();
    assert.ok(Math.abs(box.height + bar.height - 768) <= 1,
              `picture ${box.height} + bar ${bar.height} of 768`);
    assert.ok(Math.abs(box.width - box.height * 4 / 3) <= 1.5);

    // Sharp: the canvas holds the picture enlarged by the next whole
    // number, pixel for pixel, and the browser reduces it smoothly. On the
    // screen, row 455 crosses the caption box's right edge (white to x =
    // 300, the background after it) away from its letters, which end by
    // x = 280: the edge is blended over at most two pixels, and every
    // pixel beside it is the picture's own grey.
    const canvas = await page.evaluate(() => {
      const screen = document.getElementById('screen');
      return {width: screen.width, height: screen.height,
              rendering: getComputedStyle(screen).imageRendering};
    });
    assert.deepEqual(canvas, {width: 2 * kWidth, height: 2 * kHeight, rendering: 'auto'});
    const scale = box.width / kWidth;
    const shot = decodePng(await page.screenshot({
      clip: {x: box.x, y: Math.round(box.y + 455 * scale), width: Math.floor(box.width), height: 1},
    }));
    const from = Math.round(285 * scale);
    const to = Math.round(320 * scale);
    const greyAt = (x) => shot.pixels[x * shot.channels];
    const white = greyAt(from);
    const background = greyAt(to);
    assert.deepEqual([white, background], [255, 158]);
    const blended = [];
    for (let x = from; x <= to; x++) {
      if (greyAt(x) !== white && greyAt(x) !== background) blended.push(x);
    }
    assert.ok(blended.length >= 1 && blended.length <= 2, `blended at ${blended}`);
    for (const x of blended) assert.ok(Math.abs(x + 0.5 - 301 * scale) <= 1.5, `a blend at ${x}`);

    // « Pixels entiers »: the largest whole number of device pixels, here 1.
    await page.getByRole('button', {name: 'Pixels entiers'}).click();
    await page.locator('#whole[aria-pressed="true"]').waitFor();
    await page.waitForFunction(() => document.getElementById('screen').width === 640);
    const whole = await page.locator('#screen').boundingBox();
    assert.deepEqual([whole.width, whole.height], [kWidth, kHeight]);
    await page.getByRole('button', {name: 'Pixels entiers'}).click();
    await page.waitForFunction(() => document.getElementById('screen').width > 640);
  }, {viewport: {width: 1366, height: 768}, ...kFrench});
});

// The ring that shows the picture has the keyboard (which it has from the
// start) must not cover the picture: its last rows hold the caption that
// says how to quit. The screen is compared with the picture focused and
// not, and the ring must still be seen on at least two sides, also where
// the stage is exactly the picture's shape.
test('the focus ring lies around the picture, never over it', async () => {
  const kRing = [255, 210, 74];
  const screens = [
    {name: 'an upright phone', width: 390, height: 844, phone: true},
    {name: 'a phone on its side', width: 844, height: 390, phone: true},
    {name: 'a 1920x1080 projector', width: 1920, height: 1080},
    {name: 'a 1280x720 projector', width: 1280, height: 720},
    {name: 'a stage of exactly 4:3', width: 1024, height: 0},
  ];
  for (const screen of screens) {
    const device = screen.phone ? {deviceScaleFactor: 3, isMobile: true, hasTouch: true} : {};
    await withPage('/', async (page) => {
      await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
      if (screen.height === 0) {
        // The bar's height depends on the fonts: the stage is made 1024x768.
        const bar = await page.locator('#bar').boundingBox();
        await page.setViewportSize({width: screen.width, height: 768 + Math.round(bar.height)});
        await twoFrames(page);
      }
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
      const stage = await page.locator('#stage').boundingBox();
      const box = await page.locator('#screen').boundingBox();
      const focused = decodePng(await page.screenshot({clip: stage}));
      await page.evaluate(() => document.activeElement.blur());
      await twoFrames(page);
      const blurred = decodePng(await page.screenshot({clip: stage}));
      await page.locator('#screen').focus();

      // Inside the picture's box, the two screens are the same.
      const scale = focused.width / stage.width;
      const left = Math.ceil((box.x - stage.x) * scale);
      const top = Math.ceil((box.y - stage.y) * scale);
      const right = Math.floor((box.x + box.width - stage.x) * scale);
      const bottom = Math.floor((box.y + box.height - stage.y) * scale);
      let covered = 0;
      let ring = 0;
      for (let y = 0; y < focused.height; y++) {
        for (let x = 0; x < focused.width; x++) {
          const at = (y * focused.width + x) * focused.channels;
          const inside = x >= left && x < right && y >= top && y < bottom;
          const same = [0, 1, 2].every((c) => focused.pixels[at + c] === blurred.pixels[at + c]);
          if (inside && !same) covered += 1;
          if (!inside && [0, 1, 2].every((c) => focused.pixels[at + c] === kRing[c])) ring += 1;
        }
      }
      assert.equal(covered, 0, `on ${screen.name}, the ring covers ${covered} of the picture's ` +
                                   `pixels (${box.width}x${box.height} in ${stage.width}x` +
                                   `${stage.height})`);
      const shorterSide = Math.min(right - left, bottom - top);
      assert.ok(ring >= 2 * shorterSide,
                `on ${screen.name}, only ${ring} pixels of the ring are seen around a picture ` +
                    `of ${right - left}x${bottom - top}`);
    }, {viewport: {width: screen.width, height: screen.height || 900}, ...device, ...kFrench});
  }
});

test('by keyboard only: Tab reaches every control and never the program', async () => {
  // At 100 columns a second the first image takes 6.4 s: Tab typed while it
  // is drawn would stop it if it reached the program.
  await withPage('/?pace=100', async (page) => {
    await expectStatus(page, 'drawing', 0, 'Image No. 0 / 16');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    const reached = [];
    for (let step = 0; step < 11; step++) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => {
        const focused = document.activeElement;
        const style = getComputedStyle(focused);
        return {id: focused.id, outline: style.outlineStyle, width: parseFloat(style.outlineWidth)};
      }));
    }
    // The last is the panel's link to the README, below the picture.
    assert.deepEqual(reached.map((focused) => focused.id),
                     ['key-a', 'key-esc', 'play', 'slower', 'faster', 'fullscreen', 'whole',
                      'capture', 'help', 'language', '']);
    for (const focused of reached) {
      assert.ok(focused.outline !== 'none' && focused.width >= 2, JSON.stringify(focused));
    }
    const drawing = await status(page);
    assert.equal(drawing.state, 'drawing', 'Tab did not stop the image');
  }, {viewport: {width: 1000, height: 700}, ...kFrench});

  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    // Enter and Space on the « A » button each type one A.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'key-a');
    await page.keyboard.press('Enter');
    await expectStatus(page, 'waiting', 2, 'Image No. 1 / 16');
    await page.keyboard.press('Space');
    await expectStatus(page, 'waiting', 3, 'Image No. 2 / 16');
    // A key aimed at a button is that button's: a does nothing here.
    await page.keyboard.press('a');
    await twoFrames(page);
    assert.equal((await status(page)).images, '3');
    // Capture from the keyboard gives the download.
    for (let step = 0; step < 7; step++) await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'capture');
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.keyboard.press('Enter')]);
    assert.match(download.suggestedFilename(), /^ripple-\d{4}\.png$/);
    // Back on the picture, the keys are the program's again.
    for (let step = 0; step < 8; step++) await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.keyboard.press('a');
    await expectStatus(page, 'waiting', 4, 'Image No. 3 / 16');
    await expectReference(page, 3);
    await page.keyboard.press('Escape');
    await expectStatus(page, 'ended', 4, 'Image No. 3 / 16');
    // The end leaves the focus on « Recommencer », and Enter starts again.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
    await page.keyboard.press('Enter');
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  }, kFrench);
});

// Relative luminance and contrast ratio of two sRGB colours, as WCAG
// defines them.
function contrast(one, other) {
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((value) => {
      const c = value / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// A focus ring is seen where it changes what is around a control by a
// contrast of 3:1 or more: on the dark bar, on the light panel below the
// picture, and at the end around « Recommencer », which takes the focus by
// itself. Each stop is shot focused and not; the pixels changed that much
// must make at least the control's perimeter.
test('every focus ring stands out from what is around its control', async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    const viewport = page.viewportSize();
    const checkStop = async (what) => {
      const {box, clip} = await page.evaluate(([width, height]) => {
        const focused = document.activeElement;
        const b = focused.getBoundingClientRect();
        const x = Math.max(0, Math.floor(b.x - 8));
        const y = Math.max(0, Math.floor(b.y - 8));
        return {
          box: {width: b.width, height: b.height},
          clip: {x, y, width: Math.min(width, Math.ceil(b.right + 8)) - x,
                 height: Math.min(height, Math.ceil(b.bottom + 8)) - y},
        };
      }, [viewport.width, viewport.height]);
      const focused = decodePng(await page.screenshot({clip}));
      await page.evaluate(() => {
        window.focusStop = document.activeElement;
        window.focusStop.blur();
      });
      await twoFrames(page);
      const blurred = decodePng(await page.screenshot({clip}));
      await page.evaluate(() => window.focusStop.focus({preventScroll: true}));
      let seen = 0;
      for (let at = 0; at < focused.pixels.length; at += focused.channels) {
        const rgb = (png) => Array.from(png.pixels.subarray(at, at + 3));
        if (contrast(rgb(focused), rgb(blurred)) >= 3) seen += 1;
      }
      const perimeter = 2 * (box.width + box.height);
      assert.ok(seen >= perimeter,
                `the focus ring of ${what} changes ${seen} pixels by 3:1, fewer than its ` +
                    `perimeter of ${perimeter}`);
    };
    const stops = ['screen', 'key-a', 'key-esc', 'play', 'slower', 'faster', 'fullscreen', 'whole',
                   'capture', 'help', 'language', 'the README link'];
    for (const [index, stop] of stops.entries()) {
      if (index > 0) await page.keyboard.press('Tab');
      const id = await page.evaluate(() => document.activeElement.id);
      assert.equal(id || 'the README link', stop);
      await checkStop(stop);
    }
    await page.locator('#screen').focus();
    await page.keyboard.press('Escape');
    await expectStatus(page, 'ended', 1, 'Image No. 0 / 16');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
    await checkStop('restart');
  }, {viewport: {width: 1280, height: 720}, ...kFrench});
});

test('the « A » button held down repeats, with a mouse and with a finger', async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    const button = await page.locator('#key-a').boundingBox();
    const x = button.x + button.width / 2;
    const y = button.y + button.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.waitForTimeout(1200);
    await page.mouse.up();
    await twoFrames(page);
    const heldByMouse = Number((await status(page)).images);
    // Half a second before the repeat, then 25 a second: far more than one.
    assert.ok(heldByMouse >= 6, `${heldByMouse - 1} images for a held button`);
    await page.waitForTimeout(300);
    assert.equal(Number((await status(page)).images), heldByMouse, 'the repeat stops on release');
    // The focus stayed on the picture.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');

    const touch = await page.context().newCDPSession(page);
    await touch.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    await page.waitForTimeout(1200);
    await touch.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await twoFrames(page);
    const heldByFinger = Number((await status(page)).images) - heldByMouse;
    assert.ok(heldByFinger >= 6, `${heldByFinger} images for a held finger`);
  }, {hasTouch: true, ...kFrench});
});

test('?start=N opens on image N in full, then takes keys', async () => {
  for (const start of [0, 4, 16]) {
    await withPage(`/?start=${start}`, async (page) => {
      await expectStatus(page, 'waiting', start + 1, `Image No. ${start} / 16`);
      await expectReference(page, start);
      await page.keyboard.press('a');
      // After image 16 the count starts again at 1.
      const next = start + 1;
      await expectStatus(page, 'waiting', start + 2, `Image No. ${next % 16} / 16`);
      if (next <= 16) await expectReference(page, next);
    }, kFrench);
  }
});

// A link the page cannot follow: one message, in the page's language, with
// data-state="error", and nothing else (no loading text, no end notice).
test('a bad link shows one clear message in the page\'s language', async () => {
  const kCases = [
    {query: 'keys=Z%3C', fr: /^Ce lien ne peut pas être suivi : \?keys= contient « Z< »/,
     en: /^This link cannot be followed: \?keys= holds “Z<”/},
    {query: 'keys=A%20%3CNope%3E', fr: /« <Nope> », un nom de touche inconnu\.$/,
     en: /“<Nope>”, an unknown key name\.$/},
    {query: 'keys=A%00%3Cx%3E', fr: /\?keys= contient « A\\x00<x> »/,
     en: /\?keys= holds “A\\x00<x>”/},
    {query: 'keys=%400%3Ax%2Cx%2C', fr: /il manque une touche après la dernière virgule\.$/,
     en: /a key is missing after the last comma\.$/},
    {query: 'pace=0', fr: /\?pace= prend un nombre entier de 1 à 1\s000\s000, pas « 0 »\.$/,
     en: /\?pace= takes a whole number from 1 to 1,000,000, not “0”\.$/},
    {query: 'scale=17', fr: /\?scale= prend un nombre entier de 1 à 16, pas « 17 »/,
     en: /\?scale= takes a whole number from 1 to 16, not “17”/},
    {query: 'start=-1', fr: /\?start= prend un nombre entier de 0 à 16, pas « -1 »/,
     en: /\?start= takes a whole number from 0 to 16, not “-1”/},
    {query: 'start=2&keys=A', fr: /\?start= et \?keys= ne vont pas ensemble/,
     en: /\?start= and \?keys= do not go together/},
    {query: 'play=61', fr: /\?play= prend un nombre entier de 1 à 60, pas « 61 »/,
     en: /\?play= takes a whole number from 1 to 60, not “61”/},
    {query: 'play=8&keys=A', fr: /\?play= et \?keys= ne vont pas ensemble/,
     en: /\?play= and \?keys= do not go together/},
    {query: 'lang=de', fr: /\?lang= prend fr ou en, pas « de »/,
     en: /\?lang= takes fr or en, not “de”/},
  ];
  for (const wanted of kCases) {
    for (const language of ['fr', 'en']) {
      await withPage(`/?${wanted.query}`, async (page) => {
        await page.locator('#status[data-state="error"]').waitFor();
        await twoFrames(page);
        const shown = await status(page);
        assert.match(shown.text, wanted[language], `${wanted.query} in ${language}`);
        assert.equal(shown.images, '0');
        assert.equal(await page.evaluate(() => document.documentElement.lang), language);
        assert.ok(await page.locator('#ended').isHidden(), 'no end notice beside it');
        assert.ok(await page.getByRole('button', {name: 'A', exact: true}).isDisabled());
        assert.deepEqual(await page.getByRole('alert').all(), []);
      }, language === 'fr' ? kFrench : kEnglish);
    }
  }
});

test('a program that cannot start says so in words, in the page\'s language', async () => {
  for (const [options, wanted] of [[kFrench, /^Le programme ne peut pas démarrer/],
                                   [kEnglish, /^The program cannot start/]]) {
    // The host loses ripple.wasm: the page has its script and no program.
    const watched = await openWatchedPage(browser, server.origin, options);
    try {
      await watched.page.route('**/ripple.wasm', (route) => route.fulfill({status: 404}));
      await watched.page.goto(server.origin + '/');
      await watched.page.locator('#status[data-state="error"]').waitFor();
      const shown = await status(watched.page);
      assert.match(shown.text, wanted);
      assert.ok(await watched.page.getByRole('button', {name: 'A', exact: true}).isDisabled());
      assert.ok(await watched.page.locator('#ended').isHidden());
    } finally {
      await watched.close();
    }
  }
});

test('a long key script reaches the program through the heap', async () => {
  // 1.4 million blanks (a + in a query) and one A: far past the stack. A
  // host would refuse so long an address, a page opened from the disk
  // takes it.
  const blanks = '+'.repeat(1400000);
  const file = pathToFileURL(path.join(path.resolve(buildFolder), 'index.html')).href;
  await withPage(`${file}?keys=${blanks}A`, async (page) => {
    await expectStatus(page, 'ended', 2, 'Image No. 1 / 16');
    await expectReference(page, 1);
  }, kFrench, 'null');
});

test('four thousand million A\'s at one column end at once, the tab alive', async () => {
  // The sixteen the keyboard's buffer holds are typed, the rest are lost as
  // on the PC, at once: the run ends as the sixteen are read.
  await withPage(`/?keys=${encodeURIComponent('@5:A*4294967296')}`, async (page) => {
    await page.locator('#status[data-state="ended"]').waitFor({timeout: 10000});
    const ended = await status(page);
    assert.ok(Number(ended.images) >= 1 && Number(ended.images) <= 17, JSON.stringify(ended));
    assert.equal(await page.evaluate(() => 'answered'), 'answered');
  }, kFrench);
});

test('French and English follow the browser, with a switch, and every word follows', async () => {
  const kWords = {
    fr: {buttons: ['A', 'Échap', 'Lecture', 'Plus lent', 'Plus vite', 'Plein écran',
                   'Pixels entiers', 'Capture', 'English'],
         link: 'Ce que vous voyez', heading: 'Ce que vous voyez', ended: 'Le programme est terminé.',
         restart: 'Recommencer', panel: [/\(50, 100\)/, /32 pixels/, /2 pixels/, /seize images/,
                                        /valeur du champ/, /enveloppe/, /Image suivante/]},
    en: {buttons: ['A', 'Esc', 'Play', 'Slower', 'Faster', 'Full screen', 'Whole pixels',
                   'Capture', 'Français'],
         link: 'What you see', heading: 'What you see', ended: 'The program has ended.',
         restart: 'Start again', panel: [/\(50, 100\)/, /32 pixels/, /2 pixels/, /sixteen images/,
                                        /field's value/, /envelope/, /Next image: press « A »/]},
  };
  const kWaitingOnImage0 = {state: 'waiting', images: '1', text: 'Image No. 0 / 16'};
  const expectLanguage = async (page, language) => {
    const words = kWords[language];
    assert.equal(await page.evaluate(() => document.documentElement.lang), language);
    const names = [];
    for (const button of await page.locator('#bar button:visible').all()) {
      names.push(await button.evaluate((node) => node.getAttribute('aria-label') ||
                                                   node.textContent));
    }
    assert.deepEqual(names, words.buttons);
    assert.equal(await page.locator('#help').textContent(), words.link);
    const panel = page.locator('#about > div:visible');
    assert.equal(await panel.getAttribute('lang'), language);
    assert.equal(await panel.locator('h2').textContent(), words.heading);
    const text = await panel.textContent();
    for (const phrase of words.panel) assert.match(text, phrase);
    assert.deepEqual(await axeViolations(page), [], `axe in ${language}`);
  };
  for (const [options, language] of [[kFrench, 'fr'], [kEnglish, 'en'], [{locale: 'de-DE'}, 'en']]) {
    await withPage('/', async (page) => {
      await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
      await expectLanguage(page, language);
      const other = language === 'fr' ? 'en' : 'fr';
      await page.locator('#language').click();
      await expectLanguage(page, other);
      // The status still names the image shown, in either language.
      assert.deepEqual(await status(page), kWaitingOnImage0, 'the status after the switch');
      // The switch is kept for the next visit.
      await page.reload();
      await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
      await expectLanguage(page, other);
      // The end, in the chosen language, and axe on it too.
      await page.locator('#screen').click();
      await page.keyboard.press('Escape');
      await expectStatus(page, 'ended', 1, 'Image No. 0 / 16');
      assert.equal(await page.locator('#ended p').textContent(), kWords[other].ended);
      assert.equal(await page.locator('#restart').textContent(), kWords[other].restart);
      assert.deepEqual(await axeViolations(page), [], 'axe on the end');
      await page.locator('#language').click();
      assert.deepEqual(await status(page), {...kWaitingOnImage0, state: 'ended'},
                       'the status after a switch at the end');
    }, options);
  }
  // ?lang= for one link, and a failure switched with the page.
  await withPage('/?lang=en&pace=x', async (page) => {
    await page.locator('#status[data-state="error"]').waitFor();
    assert.match((await status(page)).text, /^This link cannot be followed/);
    assert.deepEqual(await axeViolations(page), [], 'axe on a failure');
    await page.locator('#language').click();
    assert.match((await status(page)).text, /^Ce lien ne peut pas être suivi/);
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
  }, kFrench);
});

test('the picture takes the focus at start and on a click, and keeps it from the A button',
     async () => {
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.getByRole('button', {name: 'Plein écran'}).focus();
    await page.keyboard.press('a');
    await twoFrames(page);
    assert.equal((await status(page)).images, '1', 'a key on a button is not the program\'s');
    await page.locator('#screen').click();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.keyboard.press('a');
    await expectStatus(page, 'waiting', 2, 'Image No. 1 / 16');
    await page.getByRole('button', {name: 'A', exact: true}).click();
    await expectStatus(page, 'waiting', 3, 'Image No. 2 / 16');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.keyboard.press('a');
    await expectStatus(page, 'waiting', 4, 'Image No. 3 / 16');
  }, kFrench);
});

// A teacher clicks « Plein écran » and then types A, or Space to play: the
// keys must still be the picture's (Space on the button would leave
// fullscreen). Every button of the bar, clicked or touched, leaves the
// keyboard where it was.
test('a button clicked or touched leaves the keyboard with the picture', async () => {
  const buttons = ['fullscreen', 'whole', 'capture', 'language', 'key-esc'];
  for (const how of ['click', 'tap']) {
    await withPage('/', async (page) => {
      await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
      let images = 1;
      for (const id of buttons) {
        if (id === 'key-esc') {
          // After the end, « Recommencer » takes the focus, and gives it
          // back to the picture as it starts again.
          await page.locator('#key-esc')[how]();
          await expectStatus(page, 'ended', images, `Image No. ${images - 1} / 16`);
          await page.locator('#restart')[how]();
          images = 1;
          await expectStatus(page, 'waiting', images, 'Image No. 0 / 16');
        } else if (id === 'capture') {
          await Promise.all([page.waitForEvent('download'), page.locator('#capture')[how]()]);
        } else {
          await page.locator(`#${id}`)[how]();
        }
        assert.equal(await page.evaluate(() => document.activeElement.id), 'screen',
                     `the focus after a ${how} on #${id}`);
        await page.keyboard.press('a');
        images += 1;
        await expectStatus(page, 'waiting', images, `Image No. ${images - 1} / 16`);
      }
      // Space after « Plein écran » plays; it does not leave fullscreen,
      // which the loop above left on.
      assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true,
                   `fullscreen after a ${how} on #fullscreen`);
      await page.keyboard.press('Space');
      await page.locator('#play', {hasText: 'Pause'}).waitFor();
      assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true,
                   `Space after a ${how} on #fullscreen`);
    }, {hasTouch: how === 'tap', ...kFrench});
  }
});

// A French class types - on the 6 key, a German one + and - right of P and
// of the full stop: the rate follows the characters typed, not the US
// places of the keys.
test('the rate keys follow the keyboard\'s layout', async () => {
  const strokes = [
    {what: 'French + (Shift and =)', code: 'Equal', key: '+', shift: true, rate: '10 images/s'},
    {what: 'French - (the 6 key)', code: 'Digit6', key: '-', rate: '8 images/s'},
    {what: 'French ) (the US - place)', code: 'Minus', key: ')', rate: '8 images/s'},
    {what: 'German + (the US ] place)', code: 'BracketRight', key: '+', rate: '10 images/s'},
    {what: 'German - (the US / place)', code: 'Slash', key: '-', rate: '8 images/s'},
  ];
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    const keyboard = await page.context().newCDPSession(page);
    for (const stroke of strokes) {
      const event = {code: stroke.code, key: stroke.key, modifiers: stroke.shift ? 8 : 0};
      await keyboard.send('Input.dispatchKeyEvent', {type: 'keyDown', text: stroke.key, ...event});
      await keyboard.send('Input.dispatchKeyEvent', {type: 'keyUp', ...event});
      await twoFrames(page);
      assert.equal(await page.locator('#rate').textContent(), stroke.rate, stroke.what);
    }
    // ) reached the program, which ignores it as it waits: image 0 stays.
    assert.deepEqual(await status(page), {state: 'waiting', images: '1', text: 'Image No. 0 / 16'});
  }, kFrench);
});

test('the play button plays and pauses, the rate control and ?play= set the speed', async () => {
  const images = async (page) => Number((await status(page)).images);
  await withPage('/', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    const play = page.locator('#play');
    assert.equal(await play.textContent(), 'Lecture');
    assert.equal(await page.locator('#rate').textContent(), '8 images/s');
    // The fastest rate, then Lecture: the images go on by themselves.
    for (let step = 0; step < 12; step++) await page.getByRole('button', {name: 'Plus vite'}).click();
    await page.locator('#rate', {hasText: '60 images/s'}).waitFor();
    await play.click();
    await page.locator('#play', {hasText: 'Pause'}).waitFor();
    await page.waitForFunction(() => Number(document.getElementById('status').dataset.images) >= 12);
    // Pause: nothing moves any more.
    await page.getByRole('button', {name: 'Pause'}).click();
    await page.locator('#play', {hasText: 'Lecture'}).waitFor();
    const paused = await images(page);
    await page.waitForTimeout(400);
    assert.equal(await images(page), paused);
    // Space on the picture plays and pauses too, and never reaches the
    // program; the button says so.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.keyboard.press('Space');
    await page.locator('#play', {hasText: 'Pause'}).waitFor();
    await page.waitForFunction((before) =>
      Number(document.getElementById('status').dataset.images) >= before + 5, paused);
    await page.keyboard.press('Space');
    await page.locator('#play', {hasText: 'Lecture'}).waitFor();
    // - slows down one step.
    await page.getByRole('button', {name: 'Plus lent'}).click();
    await page.locator('#rate', {hasText: '50 images/s'}).waitFor();
  }, kFrench);

  // ?play=2 plays from the start, two images a second, in English.
  await withPage('/?play=2', async (page) => {
    await expectStatus(page, 'waiting', 1, 'Image No. 0 / 16');
    assert.equal(await page.locator('#play').textContent(), 'Pause');
    assert.equal(await page.locator('#rate').textContent(), '2 images/s');
    const started = Date.now();
    await expectStatus(page, 'waiting', 3, 'Image No. 2 / 16');
    const took = Date.now() - started;
    assert.ok(took >= 700 && took < 5000, `two images at 2 a second took ${took} ms`);
    // Paused, the image shown is complete: the reference of its number.
    await page.getByRole('button', {name: 'Pause'}).click();
    await page.locator('#play', {hasText: 'Play'}).waitFor();
    await page.waitForFunction(() => document.getElementById('status').dataset.state === 'waiting');
    const shown = await status(page);
    await expectReference(page, Number(shown.images) - 1);
    // Esc while playing ends the program, and the button no longer says
    // it plays.
    await page.locator('#screen').press('Space');
    await page.locator('#play', {hasText: 'Pause'}).waitFor();
    await page.locator('#screen').press('Escape');
    await page.locator('#status[data-state="ended"]').waitFor();
    await page.locator('#play', {hasText: 'Play'}).waitFor();
    assert.ok(await page.locator('#play').isDisabled());
  }, kEnglish);

  // ?start=3&play=60 shows image 3 first, then plays from it.
  await withPage('/?start=3&play=60', async (page) => {
    await page.waitForFunction(() => Number(document.getElementById('status').dataset.images) >= 8);
    assert.equal(await page.locator('#play').textContent(), 'Pause');
  }, kFrench);
});
