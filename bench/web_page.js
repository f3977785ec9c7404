// Measures of the page in headless Chromium (Debian's, through
// playwright-core), served from 127.0.0.1 as scripts/web serves it:
//   start -> logo: from the page being asked for to the first picture on
//     the canvas (the page's own clock), over RUNS fresh loads;
//   key -> changed canvas: Down and Up in turn on the title's menu, from the
//     keydown to the changed rows on the canvas, 200 keys; the median against
//     one animation frame (16.7 ms);
//   idle CPU: the page's main-thread task time over SECONDS on the title,
//     the game ticking as its loop needs, as a share of one core.
// Usage: node bench/web_page.js SITE_DIR [RUNS] [SECONDS]
'use strict';
const fs = require('fs');
const path = require('path');

const site = process.argv[2] || path.join(__dirname, '..', 'build-web', 'site');
const runs = Number(process.argv[3] || 5);
const idleSeconds = Number(process.argv[4] || 10);
const { chromiumPath, CHROMIUM_FLAGS, serve, loadPlaywright } = require('../tests/web/page_server');
const { chromium } = loadPlaywright();

const median = (values) => { const s = [...values].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };

async function until(page, probe, limit = 60000) {
  const end = Date.now() + limit;
  while (!(await page.evaluate(probe))) {
    if (Date.now() > end) throw new Error('timed out: ' + probe);
    await new Promise((r) => setTimeout(r, 20));
  }
}

(async () => {
  const { server, url } = await serve(site);
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: CHROMIUM_FLAGS,
  });
  const results = {};
  try {
    const starts = [];
    for (let i = 0; i < runs; i++) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(url);
      await until(page, () => window.tavineMeasure && tavineMeasure.firstPresent >= 0);
      starts.push(await page.evaluate(() => tavineMeasure.firstPresent));
      await context.close();
    }
    results.startToLogoMs = { median: median(starts), all: starts };

    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url + '?test');
    await until(page, () => tavineMeasure.texts.includes('本編'));
    // The wipe to the title ends: the canvas holds still.
    await until(page, () => {
      const seen = tavineMeasure.presents;
      return new Promise((r) => setTimeout(() => r(tavineMeasure.presents === seen), 500));
    });
    const latencies = [];
    for (let i = 0; i < 200; i++) {
      const before = await page.evaluate(() => tavineMeasure.keyLatencies.length);
      await page.keyboard.press(i % 2 === 0 ? 'ArrowDown' : 'ArrowUp');
      await until(page, `tavineMeasure.keyLatencies.length > ${before}`, 5000);
      latencies.push(await page.evaluate(() => tavineMeasure.keyLatencies[tavineMeasure.keyLatencies.length - 1]));
    }
    results.keyToCanvasMs = { median: median(latencies), max: Math.max(...latencies), frame: 16.7,
      withinOneFrame: median(latencies) <= 16.7 };

    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const t0 = await task();
    const w0 = Date.now();
    await new Promise((r) => setTimeout(r, idleSeconds * 1000));
    const t1 = await task();
    results.idleCpuShareOfOneCore = (t1 - t0) / ((Date.now() - w0) / 1000);
    results.idleSeconds = idleSeconds;
    const weight = fs.readdirSync(site, { recursive: true }).map((f) => path.join(site, f))
      .filter((f) => fs.statSync(f).isFile()).reduce((sum, f) => sum + fs.statSync(f).size, 0);
    results.pageBytes = weight;
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(JSON.stringify(results, null, 2));
})().catch((error) => { console.error(error); process.exit(1); });
