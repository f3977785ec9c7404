// The whole page in a real browser: Debian's Chromium, headless, driven by
// playwright-core. The site is served from 127.0.0.1 by Python's own server,
// as scripts/web does. The test waits for conditions, never for fixed times:
//   the logo and then the title are seen on the canvas (its pixels); after
//   the first key the title's song plays, and the fight plays its effects;
//   Alt+M opens the main menu and Escape closes it; the right button opens
//   the pop-up;
//   the first story chapter is won by typing: Enter on the title and the
//   list and through the event scenes, and in the battle the first letter
//   of the romaji guide the game draws, as the headless play driver does;
//   a reload continues: the progress and the records are read back from the
//   browser's storage, and the records hold the fight.
// Usage: node browser_test.js SITE_DIR [OUTPUT_DIR]
'use strict';
const fs = require('fs');
const path = require('path');
const os = require('os');
const { chromiumPath, CHROMIUM_FLAGS, serve, loadPlaywright } = require('./page_server');

const site = process.argv[2];
const output = process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'tavine-web-'));
const DEADLINE_MS = 420000;
const started = Date.now();
let passed = 0;
let failed = 0;




function check(ok, what) {
  if (ok) { passed++; console.log('ok - ' + what); } else { failed++; console.log('not ok - ' + what); }
  return ok;
}

// Polls `probe` (in the page) every 50 ms until it gives a true value.
async function waitFor(page, what, probe, arg, limit = 60000) {
  const end = Math.min(Date.now() + limit, started + DEADLINE_MS);
  for (;;) {
    const value = await page.evaluate(probe, arg);
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// A summary of the canvas: how many pixels are not black, and a coarse
// signature of its colours to tell two pictures apart.
function canvasSummary() {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let lit = 0;
  const cells = [];
  for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++) cells.push(0);
  for (let i = 0; i < d.length; i += 4) {
    const v = d[i] + d[i + 1] + d[i + 2];
    if (v > 30) lit++;
    const p = i / 4;
    const cell = Math.floor((Math.floor(p / c.width) * 8) / c.height) * 8 + Math.floor(((p % c.width) * 8) / c.width);
    cells[cell] += v;
  }
  return { lit, total: d.length / 4, cells };
}

function differs(a, b) {
  let changed = 0;
  for (let i = 0; i < a.cells.length; i++) if (Math.abs(a.cells[i] - b.cells[i]) > 0.05 * (a.cells[i] + 1)) changed++;
  return changed;
}

const isGuide = (text) => /^[a-z0-9\-',.!?~]+$/.test(text) && /[a-z]/.test(text);

async function playFirstChapter(page) {
  // Title: the story is its first entry; then the first character of the list.
  let lastCount = await page.evaluate(() => tavineMeasure.textCount);
  let lastGuideAt = 0;
  let lastEnterAt = 0;
  let lastTypedAt = 0;
  let keys = 0;
  let typed = 0;
  const end = started + DEADLINE_MS - 30000;
  for (;;) {
    const state = await page.evaluate(() => ({
      count: tavineMeasure.textCount, texts: tavineMeasure.texts.slice(-4),
      sa: tavineTest.readFile('/game/sa'), modal: tavineTest.modal(),
    }));
    if (state.sa && state.sa.length === 1 && state.sa[0] >= 1) return { keys, progress: state.sa[0] };
    if (Date.now() > end) throw new Error('the first chapter was not won in time (' + keys + ' keys)');
    const now = Date.now();
    if (state.modal) {
      await page.keyboard.press('Enter');
    } else if (state.count !== lastCount && state.texts.length > 0 && isGuide(state.texts[state.texts.length - 1])) {
      const guide = state.texts[state.texts.length - 1];
      await page.keyboard.type(guide[0]);
      keys++;
      lastGuideAt = lastTypedAt = now;
      if (++typed === 5 || typed === 12) await page.screenshot({ path: path.join(output, 'battle-' + typed + '.png') });
    } else if (now - lastGuideAt < 2000 && now - lastTypedAt > 700 && state.texts.length > 0 &&
               isGuide(state.texts[state.texts.length - 1])) {
      // The key was not taken (an animation): the same guide again.
      await page.keyboard.type(state.texts[state.texts.length - 1][0]);
      lastTypedAt = now;
      keys++;
    } else if (now - lastGuideAt > 2500 && now - lastEnterAt > 400) {
      await page.keyboard.press('Enter');
      lastEnterAt = now;
      keys++;
    }
    lastCount = state.count;
    await new Promise((r) => setTimeout(r, 25));
  }
}

(async () => {
  const { chromium } = loadPlaywright();
  const { server, url } = await serve(site);
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: [...CHROMIUM_FLAGS, '--autoplay-policy=no-user-gesture-required'],
  });
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  try {
    await page.goto(url + '?test');

    // The logo, then the title: two different pictures, both lit.
    await waitFor(page, 'the first picture', () => tavineMeasure.presents > 0);
    const logo = await page.evaluate(canvasSummary);
    await page.screenshot({ path: path.join(output, 'logo.png') });
    check(logo.lit > logo.total * 0.01, 'the logo is on the canvas (' + logo.lit + ' lit pixels)');
    await waitFor(page, 'the title menu', () => tavineMeasure.texts.includes('本編'));
    // The wipe to the title has ended when the picture holds still.
    let title = await page.evaluate(canvasSummary);
    const titleEnd = Date.now() + 30000;
    for (;;) {
      await new Promise((r) => setTimeout(r, 100));
      const next = await page.evaluate(canvasSummary);
      if (differs(next, title) === 0 && differs(logo, next) >= 8) break;
      if (Date.now() > titleEnd) break;
      title = next;
    }
    await page.screenshot({ path: path.join(output, 'title.png') });
    check(title.lit > title.total * 0.5 && differs(logo, title) >= 8,
      'the title follows the logo on the canvas (' + differs(logo, title) + ' of 64 regions changed)');

    // The menu bar by its accelerator, and the pop-up.
    await page.keyboard.down('Alt');
    await page.keyboard.press('m');
    await page.keyboard.up('Alt');
    const menu = await waitFor(page, 'the main menu', () => {
      const m = tavineTest.modal();
      const list = document.querySelector('.menu');
      return m && m.kind === 'bar' && list ? list.textContent : null;
    }, null, 10000).catch(() => null);
    await page.screenshot({ path: path.join(output, 'menu.png') });
    check(menu !== null && menu.includes('フルスクリーン(F)') && menu.includes('クレジット(C)'),
      'Alt+M opens the main menu (' + menu + ')');
    await page.keyboard.press('Escape');
    const closed = await waitFor(page, 'the menu to close', () => !tavineTest.modal() && !document.querySelector('.menu'),
      null, 10000).catch(() => false);
    check(closed, 'Escape closes the main menu');
    const box = await page.locator('#screen').boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { button: 'right' });
    const popup = await waitFor(page, 'the pop-up', () => {
      const m = tavineTest.modal();
      const list = document.querySelector('.menu');
      return m && m.kind === 'popup' && list ? list.textContent : null;
    }, null, 10000).catch(() => null);
    check(popup !== null && popup.includes('難易度(D)'), 'the right button opens the pop-up (' + popup + ')');
    await page.keyboard.press('Escape');
    await waitFor(page, 'the pop-up to close', () => !tavineTest.modal(), null, 10000);

    // Sound starts with the first key: the title's song plays through the
    // SoundFont synthesizer.
    const music = await waitFor(page, 'the music', () => tavineTest.musicPlaying(), null, 30000).catch(() => false);
    check(music, 'the title\'s song plays after the first key');

    // Full screen: Alt+Enter fills the screen (the bar goes, the picture keeps
    // its shape), Alt+Enter again gives the window back; leaving through the
    // browser (its Escape) is leaving for the game too.
    const altEnter = async () => {
      await page.keyboard.down('Alt');
      await page.keyboard.press('Enter');
      await page.keyboard.up('Alt');
    };
    const layoutNow = () => ({ full: !!document.fullscreenElement, bar: !document.getElementById('menubar').hidden,
      scale: Number(document.getElementById('screen').dataset.scale), modal: tavineTest.modal() });
    await altEnter();
    const full = await waitFor(page, 'full screen', () => {
      const c = document.getElementById('screen');
      const l = { full: !!document.fullscreenElement, bar: !document.getElementById('menubar').hidden,
        scale: Number(c.dataset.scale), fit: Math.min(innerWidth / 640, innerHeight / 480),
        rendering: c.style.imageRendering };
      return l.full && !l.bar && Math.abs(l.scale - l.fit) < 1e-6 ? l : null;
    }, null, 10000).catch(() => null);
    check(full !== null && full.rendering === (Number.isInteger(full.fit) ? 'pixelated' : 'auto'),
      'Alt+Enter fills the screen without the bar, keeping the shape (' + JSON.stringify(full) + ')');
    // Without the bar, Alt+R opens 記録 as a pop-up at the picture's top left
    // corner; its R shows the records as from the bar.
    await page.keyboard.down('Alt');
    await page.keyboard.press('r');
    await page.keyboard.up('Alt');
    const recordsMenu = await waitFor(page, 'the 記録 pop-up', () => {
      const m = tavineTest.modal();
      const list = document.querySelector('.menu');
      if (!m || m.kind !== 'popup' || !list) return null;
      const at = list.getBoundingClientRect();
      const picture = document.getElementById('screen').getBoundingClientRect();
      const top = document.elementFromPoint(at.left + at.width / 2, at.top + at.height / 2);
      return { text: list.textContent, dx: Math.round(at.left - picture.left), dy: Math.round(at.top - picture.top),
        shown: !!(top && top.closest('.menu')) };
    }, null, 10000).catch(() => null);
    await page.screenshot({ path: path.join(output, 'full_screen_records.png') });
    check(recordsMenu !== null && recordsMenu.text.includes('対戦の記録(R)') && recordsMenu.text.includes('苦手特訓(T)') &&
      Math.abs(recordsMenu.dx) <= 2 && Math.abs(recordsMenu.dy) <= 2 && recordsMenu.shown,
      'in full screen Alt+R opens 記録 at the picture\'s top left corner (' + JSON.stringify(recordsMenu) + ')');
    await page.keyboard.press('r');
    const recordsTold = await waitFor(page, 'the records', () => {
      const m = tavineTest.modal();
      return m && m.kind === 'dialog' ? m.text : null;
    }, null, 10000).catch(() => null);
    check(recordsTold !== null && recordsTold.includes('記録'), 'its R shows the records (' + recordsTold + ')');
    await page.keyboard.press('Enter');
    await waitFor(page, 'the records to close', () => !tavineTest.modal(), null, 10000);
    await altEnter();
    const windowed = await waitFor(page, 'the window again', () => !document.fullscreenElement &&
      !document.getElementById('menubar').hidden, null, 10000).catch(() => false);
    check(windowed, 'Alt+Enter again gives the window and its bar back');
    await altEnter();
    await waitFor(page, 'full screen again', () => !!document.fullscreenElement, null, 10000);
    await page.evaluate(() => document.exitFullscreen());
    const left = await waitFor(page, 'the bar after the browser left full screen',
      () => !document.fullscreenElement && !document.getElementById('menubar').hidden, null, 10000).catch(() => false);
    await altEnter();
    const again = await waitFor(page, 'full screen after the browser left it', () => !!document.fullscreenElement,
      null, 10000).catch(() => false);
    check(left && again, 'leaving full screen through the browser leaves it for the game too');
    await altEnter();
    await waitFor(page, 'the window', () => !document.fullscreenElement, null, 10000);
    check((await page.evaluate(layoutNow)).modal === null, 'no message box came up');

    // The difficulty from the bar by its letters: the mark moves to 簡単 (easy,
    // which also keeps the fight below safe on a slow machine).
    const openDifficulty = async () => {
      await page.keyboard.down('Alt');
      await page.keyboard.press('d');
      await page.keyboard.up('Alt');
      return waitFor(page, 'the difficulty menu', () => {
        const rows = Array.from(document.querySelectorAll('.menu .menu-item'));
        return rows.length ? rows.map((r) => r.textContent.replace('\u2713', '') + '=' + r.getAttribute('aria-checked')) : null;
      }, null, 10000);
    };
    const marksBefore = await openDifficulty();
    await page.keyboard.press('e');
    await waitFor(page, 'the menu to close', () => !tavineTest.modal(), null, 10000);
    const marksAfter = await openDifficulty();
    await page.keyboard.press('Escape');
    await waitFor(page, 'the menu to close', () => !tavineTest.modal(), null, 10000);
    check(JSON.stringify(marksBefore) === JSON.stringify(['難しい(H)=false', '普通(N)=true', '簡単(E)=false']) &&
      JSON.stringify(marksAfter) === JSON.stringify(['難しい(H)=false', '普通(N)=false', '簡単(E)=true']),
      'Alt+D, E marks 簡単 (' + JSON.stringify(marksBefore) + ' then ' + JSON.stringify(marksAfter) + ')');

    // The first chapter, won by typing.
    const played = await playFirstChapter(page);
    await page.screenshot({ path: path.join(output, 'won.png') });
    check(played.progress >= 1, 'the first story chapter is won by typing (' + played.keys + ' keys, progress ' +
      played.progress + ')');
    check(await page.evaluate(() => (tavineMeasure.effectsPlayed || 0) > 0), 'the fight played its sound effects (' +
      await page.evaluate(() => tavineMeasure.effectsPlayed) + ')');
    const records = await waitFor(page, 'the records', () => tavineTest.readText('/game/records.txt'), null, 30000)
      .catch(() => null);
    check(records !== null && /^fight .* story .*$/m.test(records), 'the records hold the fight');
    await waitFor(page, 'the storage to be written', () =>
      tavineTest.storageIdle() && tavineMeasure.storageSyncs >= 1 && tavineMeasure.storageWrites >= 2, null, 30000);
    check(await page.evaluate(() => tavineMeasure.storageFailures === 0), 'the browser kept the files');

    // A reload goes on where the player was.
    await page.reload();
    await waitFor(page, 'the first picture after the reload', () => tavineMeasure.presents > 0);
    const kept = await page.evaluate(() => ({ sa: tavineTest.readFile('/game/sa'), records: tavineTest.readText('/game/records.txt') }));
    check(kept.sa !== null && kept.sa[0] === played.progress, 'a reload keeps the progress (' + JSON.stringify(kept.sa) + ')');
    check(kept.records === records, 'a reload keeps the records');
    // A browser that cannot keep the files: the page says so, and the game goes on.
    await page.evaluate(() => {
      Module.FS.syncfs = (populate, done) => setTimeout(() => done(new Error('QuotaExceededError')), 0);
      TavinePage.storageWrite('sa', new Uint8Array([1]));
    });
    const told = await waitFor(page, 'the storage failure to be told', () => {
      const n = document.getElementById('notice');
      return !n.hidden && n.textContent.includes('QuotaExceededError') ? n.textContent : null;
    }, null, 10000).catch(() => null);
    check(told !== null, 'a storage failure is told in the page (' + told + ')');
    const before = await page.evaluate(() => tavineMeasure.presents);
    await page.keyboard.press('ArrowDown');
    const goesOn = await waitFor(page, 'the game to go on', (n) => tavineMeasure.presents > n, before, 10000)
      .catch(() => false);
    check(goesOn, 'the game goes on after the storage failure');
    // The credit in a modal dialog, closed with Enter; then quitting from the menu.
    await page.keyboard.down('Alt');
    await page.keyboard.press('m');
    await page.keyboard.up('Alt');
    await waitFor(page, 'the main menu', () => tavineTest.modal() && tavineTest.modal().kind === 'bar', null, 10000);
    await page.keyboard.press('c');
    const credit = await waitFor(page, 'the credit', () => {
      const m = tavineTest.modal();
      return m && m.kind === 'dialog' && document.querySelector('dialog[open]') ? m.text : null;
    }, null, 10000).catch(() => null);
    await page.screenshot({ path: path.join(output, 'credit.png') });
    check(credit !== null && credit.includes('credit') && credit.includes('Tavine'), 'the credit is a modal dialog (' + credit + ')');
    await page.keyboard.press('Enter');
    check(await waitFor(page, 'the credit to close', () => !tavineTest.modal() && !document.querySelector('dialog'),
      null, 10000).catch(() => false), 'Enter closes the credit');
    await page.keyboard.down('Alt');
    await page.keyboard.press('m');
    await page.keyboard.up('Alt');
    await waitFor(page, 'the main menu', () => tavineTest.modal() && tavineTest.modal().kind === 'bar', null, 10000);
    await page.keyboard.press('ArrowUp'); // from the first item round to the last, ゲームの終了
    await page.keyboard.press('Enter');
    const ended = await waitFor(page, 'the game to end', () => {
      const n = document.getElementById('notice');
      return n.textContent.includes('ゲームを終了しました') ? n.textContent : null;
    }, null, 20000).catch(() => null);
    check(ended !== null, 'quitting from the menu ends the game and says so in the page');
    check(problems.length === 0, 'no errors in the page' + (problems.length ? ': ' + problems.join('; ') : ''));
  } catch (error) {
    check(false, String(error && error.stack || error));
    await page.screenshot({ path: path.join(output, 'failed.png') }).catch(() => {});
    console.log('page problems: ' + problems.join('; '));
    console.log('modal: ' + JSON.stringify(await page.evaluate(() => tavineTest.modal()).catch(() => null)) +
      ', full screen asked ' + await page.evaluate(() => tavineMeasure.fullScreenAsked).catch(() => null) + ', refused: ' + await page.evaluate(() => tavineMeasure.fullScreenRefused).catch(() => null));
    console.log('last texts: ' + JSON.stringify(await page.evaluate(() => tavineMeasure.texts.slice(-8)).catch(() => [])));
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed === 0 ? 0 : 1);
})();
