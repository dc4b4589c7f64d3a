import http from 'node:http'; import {readFile} from 'node:fs/promises'; import path from 'node:path';
import {launchChromium, openWatchedPage, waitForStatus} from './page_harness.mjs';
const folders = process.argv.slice(2);
const types = {'.html':'text/html','.js':'text/javascript','.wasm':'application/wasm','.png':'image/png','.webmanifest':'application/manifest+json'};
const servers = [];
for (const folder of folders) {
  const server = http.createServer(async (q, r) => { const n = q.url.split('?')[0].replace(/^\/$/, '/index.html'); try { const b = await readFile(path.join(folder, n)); r.writeHead(200, {'Content-Type': types[path.extname(n)] || 'application/octet-stream'}).end(b);} catch { r.writeHead(404).end(); } });
  await new Promise((l) => server.listen(0, '127.0.0.1', l));
  servers.push({server, origin: `http://127.0.0.1:${server.address().port}`, rows: []});
}
const browser = await launchChromium();
for (let i = 0; i < 12; i++) for (const s of servers) {
  const watched = await openWatchedPage(browser, s.origin);
  await watched.page.goto(s.origin + '/'); await waitForStatus(watched.page, 'waiting', 1);
  s.rows.push(await watched.page.evaluate(() => { const n = performance.getEntriesByType('navigation')[0]; const js = performance.getEntriesByName(location.origin + '/ripple.js')[0]; return [Math.round(js.responseEnd), Math.round(n.domInteractive), Math.round(performance.getEntriesByName('ripple-ready')[0].startTime), Math.round(performance.getEntriesByName('ripple-first-image')[0].startTime)]; }));
  await watched.close();
}
for (const s of servers) { const med = (k) => s.rows.map(r => r[k]).sort((a,b)=>a-b)[6]; console.log('jsEnd', med(0), 'domInteractive', med(1), 'ready', med(2), 'first', med(3), 'min first', Math.min(...s.rows.map(r=>r[3]))); }
await browser.close(); for (const s of servers) s.server.close();
