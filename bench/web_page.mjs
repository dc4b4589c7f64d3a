// The page's performance in Debian's headless Chromium: how soon the first
// image is shown after the page starts loading (nine fresh loads), how many
// images a second a key script of 200 A's gets through (five runs), and how
// many bytes a first visit transfers, compressed as tools/serve_web.py
// serves them, the service worker's copies included. The goals: a first
// image within 120 ms, at least 500 images a second, at most 300 KB.
//
//   tools/bootstrap web-test && node bench/web_page.mjs [build-web]
import {stat} from 'node:fs/promises';
import {createRequire} from 'node:module';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const testFolder = path.join(here, '..', 'tests', 'web');
// playwright-core lives with the page's tests, as their lock file has it.
createRequire(path.join(testFolder, 'package.json')).resolve('playwright-core');
const {launchChromium, noteProblems, servePage, waitForStatus} =
    await import(pathToFileURL(path.join(testFolder, 'page_harness.mjs')));

const buildFolder = process.argv[2] || path.join(here, '..', 'build-web');
const kLoads = 9;
const kImages = 200;
const kScriptRuns = 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The fastest, the median and the slowest of some measurements.
function spread(values, digits, unit) {
  const shown = (value) => value.toFixed(digits) + unit;
  return `min ${shown(Math.min(...values))}, median ${shown(median(values))},` +
      ` max ${shown(Math.max(...values))}`;
}

// A fresh page that notes what would make a run fail, as the tests' pages
// do: a console error, an uncaught exception, a failed request or one
// that leaves the page's origin. The requests are only watched, not
// routed through Playwright as the tests route them, which would add its
// round trip to every one of them and to the times measured here.
async function openObservedPage(browser, origin) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const problems = [];
  noteProblems(page, problems);
  context.on('request', (request) => {
    if (new URL(request.url()).origin !== origin) {
      problems.push(`request outside the page's origin: ${request.url()}`);
    }
  });
  return {page, problems, close: () => context.close()};
}

// The moment each image ends, on the page's own clock.
function recordImageEnds() {
  window.__imageEnds = [];
  document.addEventListener('DOMContentLoaded', () => {
    const status = document.getElementById('status');
    new MutationObserver(() => window.__imageEnds[Number(status.dataset.images)] =
                             performance.now())
        .observe(status, {attributes: true, attributeFilter: ['data-images']});
  });
}

const server = await servePage(buildFolder);
const browser = await launchChromium();
try {
  const firstImage = [];
  for (let load = 0; load < kLoads; load++) {
    const watched = await openObservedPage(browser, server.origin);
    await watched.page.goto(server.origin + '/');
    await waitForStatus(watched.page, 'waiting', 1);
    firstImage.push(await watched.page.evaluate(
        () => performance.getEntriesByName('ripple-first-image')[0].startTime));
    if (watched.problems.length > 0) throw new Error(watched.problems.join('\n'));
    await watched.close();
  }
  console.log(`first image shown after loading starts, ${kLoads} loads: ` +
              spread(firstImage, 0, ' ms'));

  const rates = [];
  const script = encodeURIComponent(Array(kImages).fill('A').join(' '));
  for (let run = 0; run < kScriptRuns; run++) {
    const watched = await openObservedPage(browser, server.origin);
    await watched.page.addInitScript(recordImageEnds);
    await watched.page.goto(`${server.origin}/?keys=${script}`);
    await waitForStatus(watched.page, 'ended', kImages + 1);
    const ends = await watched.page.evaluate(() => window.__imageEnds);
    rates.push(kImages / ((ends[kImages + 1] - ends[1]) / 1000));
    if (watched.problems.length > 0) throw new Error(watched.problems.join('\n'));
    await watched.close();
  }
  console.log(`${kImages} A's from a key script, ${kScriptRuns} runs: ` +
              spread(rates, 0, ' images/s'));

  // A first visit: the page, then what its service worker keeps, each
  // response's body as it came over the network, and its headers. The
  // context routes nothing, so that the browser's own cache answers the
  // service worker's second look at a file, as it would for a visitor.
  const context = await browser.newContext();
  const watched = {page: await context.newPage(), problems: [], close: () => context.close()};
  watched.page.on('pageerror', (error) => watched.problems.push(`uncaught: ${error.message}`));
  const transfers = [];
  context.on('requestfinished', (request) => {
    transfers.push(request.sizes().then((sizes) => ({
      url: request.url(),
      bytes: sizes.responseBodySize + sizes.responseHeadersSize,
    })));
  });
  await watched.page.goto(server.origin + '/');
  await waitForStatus(watched.page, 'waiting', 1);
  await watched.page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    await new Promise((later) => setTimeout(later, 500));
  });
  const received = await Promise.all(transfers);
  if (watched.problems.length > 0) throw new Error(watched.problems.join('\n'));
  await watched.close();
  const bytes = received.reduce((sum, one) => sum + one.bytes, 0);
  console.log(`a first visit transfers ${(bytes / 1000).toFixed(1)} KB in ${received.length}` +
              ' responses, the service worker\'s copies included');
  for (const one of received) console.log(`  ${one.bytes} ${one.url}`);
} finally {
  await browser.close();
  await server.close();
}

