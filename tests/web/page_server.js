// What the browser test and the page benchmark share: Debian's Chromium from
// PATH, and the site served from 127.0.0.1 by Python's own web server on a
// port it picks itself.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

function chromiumPath() {
  if (process.env.TAVINE_CHROMIUM) return process.env.TAVINE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    try { fs.accessSync(candidate, fs.constants.X_OK); return candidate; } catch (e) { /* next */ }
  }
  return '/usr/bin/chromium';
}

// The flags of a quiet headless browser (Playwright adds --no-sandbox).
const CHROMIUM_FLAGS = ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run'];

// Resolves { server, url } once the server says its port.
function serve(directory) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', directory],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /port (\d+)/.exec(text);
      if (m) resolve({ server, url: 'http://127.0.0.1:' + m[1] + '/' });
    });
    server.on('exit', (code) => reject(new Error('the web server ended (' + code + ')')));
  });
}

function loadPlaywright() {
  const root = path.resolve(__dirname, '..', '..');
  return require(require.resolve('playwright-core', { paths: [root] }));
}

module.exports = { chromiumPath, CHROMIUM_FLAGS, serve, loadPlaywright };
