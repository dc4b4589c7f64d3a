// Takes docs/web-page.png: the page in headless Chromium on image 4, typed
// there with the A key as a person would.
//
//   tools/bootstrap web-test && node tools/web_screenshot.mjs
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const {launchChromium, openWatchedPage, servePage, waitForStatus} =
    await import(pathToFileURL(path.join(root, 'tests', 'web', 'page_harness.mjs')));

const server = await servePage(path.join(root, 'build-web'));
const browser = await launchChromium();
try {
  const watched = await openWatchedPage(browser, server.origin, {
    viewport: {width: 960, height: 620},
    locale: 'fr-FR',
  });
  await watched.page.goto(server.origin + '/');
  for (let image = 1; image <= 4; image++) {
    await waitForStatus(watched.page, 'waiting', image);
    await watched.page.keyboard.press('a');
  }
  await waitForStatus(watched.page, 'waiting', 5);
  await watched.page.screenshot({path: path.join(root, 'docs', 'web-page.png')});
  if (watched.problems.length > 0) throw new Error(watched.problems.join('\n'));
  await watched.close();
} finally {
  await browser.close();
  await server.close();
}
