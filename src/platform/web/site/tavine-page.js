// The page around the game: everything the browser backend
// (src/platform/web/) asks of the browser. It loads the game (with a loading
// bar), reads the keys, draws the menu bar, the pop-up and the message boxes
// in HTML from the game's own menu data, scales the canvas, asks for full
// screen, draws text with the served gothic, plays effects through Web Audio
// and music through a SoundFont synthesizer, and keeps the player's files in
// the browser's storage. The game reaches it as the global TavinePage.
(function () {
  'use strict';
  const P = window.TavineParts;
  const { EVENT, KEY, ACTION } = P;
  const GAME_WIDTH = 640;
  const GAME_HEIGHT = 480;
  const FONT_FAMILY = 'TavineGothic';
  const SOUNDFONT = 'soundfont/TimGM6mb.sf2';
  const MUSIC_GAIN = 0.5;

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const frame = $('frame');
  const bar = $('menubar');
  const notice = $('notice');
  const testing = /[?&]test\b/.test(location.search);

  const queue = [];
  const keys = P.keyState();
  let image = null;
  let windowShown = false;
  let gameOver = false;

  // Measures for the benchmark page and the tests.
  const measure = {
    started: performance.now(), firstPresent: -1, presents: 0, keyAt: -1, keyLatencies: [],
    texts: [], textCount: 0, storageWrites: 0, storageSyncs: 0, storageFailures: 0,
  };

  function tell(text) {
    const line = document.createElement('div');
    line.textContent = text;
    notice.appendChild(line);
    notice.hidden = false;
  }

  // ------------------------------------------------------------ picture

  function layout() {
    const full = !!document.fullscreenElement;
    // Full screen, the page is the screen.
    const availableWidth = full ? window.innerWidth : window.innerWidth - 16;
    const availableHeight = full ? window.innerHeight : window.innerHeight - bar.offsetHeight - notice.offsetHeight - 16;
    const fit = P.fitPicture(GAME_WIDTH, GAME_HEIGHT, Math.max(availableWidth, 1), Math.max(availableHeight, 1),
      window.devicePixelRatio || 1, full);
    canvas.style.width = fit.width + 'px';
    canvas.style.height = fit.height + 'px';
    canvas.style.imageRendering = fit.crisp ? 'pixelated' : 'auto';
    canvas.dataset.scale = String(fit.scale);
  }
  window.addEventListener('resize', layout);

  function present(heap, pointer, width, height, top, bottom) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = null;
    }
    if (!image || image.data.buffer !== heap.buffer || image.pointer !== pointer) {
      image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4), width, height);
      image.pointer = pointer;
    }
    context.putImageData(image, 0, 0, 0, top, width, bottom - top);
    const now = performance.now();
    measure.presents++;
    if (measure.firstPresent < 0) measure.firstPresent = now; // since the page was asked for
    if (measure.keyAt >= 0) {
      measure.keyLatencies.push(now - measure.keyAt);
      measure.keyAt = -1;
    }
  }

  // ------------------------------------------------------------ menus

  let menuData = null;        // the bar's items
  const checks = new Map();   // command -> checked
  let modal = null;           // the open menu or dialog
  let modalResult = 0;

  function labelNode(text) {
    const label = P.menuLabel(text);
    const span = document.createElement('span');
    span.append(label.before);
    if (label.mark) {
      const u = document.createElement('u');
      u.textContent = label.mark;
      span.append(u);
    }
    span.append(label.after);
    return { node: span, letter: label.letter };
  }

  function setMenuBar(items) {
    menuData = items;
    bar.textContent = '';
    (items || []).forEach((item, index) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'bar-item';
      button.setAttribute('role', 'menuitem');
      button.setAttribute('aria-haspopup', 'true');
      button.tabIndex = -1;
      button.append(labelNode(item.text).node);
      button.addEventListener('mousedown', (e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        startAudio();
        if (modal && modal.kind === 'bar') {
          if (modal.index === index) closeModal(0); else openBarMenu(index, false);
        } else if (!modal) {
          queue.push({ action: ACTION.OPEN_MENU, argument: index, flag: false });
        }
      });
      bar.appendChild(button);
    });
    layout();
  }

  function showMenuBar(visible) {
    bar.hidden = !visible;
    layout();
  }

  function checkItem(command, checked) {
    checks.set(command, checked);
    document.querySelectorAll('[data-command="' + command + '"]').forEach((node) => {
      node.setAttribute('aria-checked', checked ? 'true' : 'false');
    });
  }

  // One drop-down list of items at (left, top) in page coordinates.
  function buildList(items, checkedOf, left, top, level) {
    const list = document.createElement('div');
    list.className = 'menu';
    list.setAttribute('role', 'menu');
    list.style.left = left + 'px';
    list.style.top = top + 'px';
    const entries = [];
    items.forEach((item) => {
      const row = document.createElement('div');
      const label = labelNode(item.text);
      const parent = Array.isArray(item.children);
      row.className = 'menu-item';
      row.setAttribute('role', parent ? 'menuitem' : 'menuitemcheckbox');
      if (!parent) {
        row.dataset.command = String(item.command);
        row.setAttribute('aria-checked', checkedOf(item.command) ? 'true' : 'false');
      }
      const mark = document.createElement('span');
      mark.className = 'check';
      mark.textContent = '\u2713';
      const arrow = document.createElement('span');
      arrow.className = 'arrow';
      arrow.textContent = parent ? '\u25B6' : '';
      row.append(mark, label.node, arrow);
      const entry = { item, row, letter: label.letter };
      row.addEventListener('mouseenter', () => highlight(level, entries.indexOf(entry)));
      row.addEventListener('mouseup', (e) => { if (e.button === 0 || modal.kind === 'popup') activate(level, entries.indexOf(entry), false); });
      entries.push(entry);
      list.appendChild(row);
    });
    // In full screen the browser shows only what lies in the element that
    // fills the screen: a list outside it would be open but unseen.
    (document.fullscreenElement || document.body).appendChild(list);
    // Kept on the screen.
    const box = list.getBoundingClientRect();
    if (box.right > window.innerWidth) list.style.left = Math.max(0, window.innerWidth - box.width) + 'px';
    if (box.bottom > window.innerHeight) list.style.top = Math.max(0, window.innerHeight - box.height) + 'px';
    return { list, entries, selected: -1 };
  }

  function closeLevels(from) {
    while (modal.levels.length > from) modal.levels.pop().list.remove();
  }

  function highlight(level, index) {
    if (!modal || level >= modal.levels.length) return;
    closeLevels(level + 1);
    const current = modal.levels[level];
    current.selected = index;
    current.entries.forEach((entry, i) => entry.row.classList.toggle('selected', i === index));
  }

  function openChild(level, index, select) {
    const entry = modal.levels[level].entries[index];
    if (!entry || !Array.isArray(entry.item.children)) return false;
    closeLevels(level + 1);
    const box = entry.row.getBoundingClientRect();
    modal.levels.push(buildList(entry.item.children, modal.checkedOf, box.right - 2, box.top - 3, level + 1));
    if (select) highlight(level + 1, 0);
    return true;
  }

  function activate(level, index, fromKeyboard) {
    const entry = modal.levels[level] && modal.levels[level].entries[index];
    if (!entry) return;
    if (Array.isArray(entry.item.children)) {
      highlight(level, index);
      openChild(level, index, fromKeyboard);
      return;
    }
    closeModal(entry.item.command);
  }

  function openBarMenu(index, fromKeyboard) {
    if (modal) closeModal(0, true);
    const items = menuData || [];
    if (items.length === 0) return;
    const at = index >= 0 && index < items.length ? index : 0;
    const button = bar.children[at];
    const box = button.getBoundingClientRect();
    modal = { kind: 'bar', index: at, levels: [], checkedOf: (c) => !!checks.get(c) };
    button.classList.add('open');
    modal.levels.push(buildList(items[at].children || [], modal.checkedOf, box.left, box.bottom, 0));
    if (fromKeyboard) highlight(0, 0);
  }

  function openPopup(data, x, y) {
    const checked = new Set(data.checked);
    const box = canvas.getBoundingClientRect();
    const left = box.left + (x * box.width) / GAME_WIDTH;
    const top = box.top + (y * box.height) / GAME_HEIGHT;
    modal = { kind: 'popup', levels: [], checkedOf: (c) => checked.has(c) };
    modal.levels.push(buildList(data.items, modal.checkedOf, left, top, 0));
  }

  function closeModal(result, reopening) {
    if (!modal) return;
    if (modal.kind === 'dialog') {
      modal.dialog.close();
      modal.dialog.remove();
    } else {
      closeLevels(0);
      Array.from(bar.children).forEach((b) => b.classList.remove('open'));
    }
    modal = null;
    if (!reopening) modalResult = result;
  }

  function menuKey(e) {
    const level = modal.levels.length - 1;
    const current = modal.levels[level];
    const count = current.entries.length;
    switch (e.key) {
      case 'ArrowDown': highlight(level, count ? (current.selected + 1) % count : -1); return;
      case 'ArrowUp': highlight(level, count ? (current.selected + count - 1) % count : -1); return;
      case 'ArrowRight':
        if (current.selected >= 0 && openChild(level, current.selected, true)) return;
        if (modal.kind === 'bar') openBarMenu((modal.index + 1) % menuData.length, true);
        return;
      case 'ArrowLeft':
        if (level > 0) { closeLevels(level); return; }
        if (modal.kind === 'bar') openBarMenu((modal.index + menuData.length - 1) % menuData.length, true);
        return;
      case 'Enter': case ' ':
        if (current.selected >= 0) activate(level, current.selected, true);
        return;
      case 'Escape':
        if (level > 0) closeLevels(level); else closeModal(0);
        return;
      case 'Alt': case 'F10':
        closeModal(0);
        return;
      default: {
        const letter = (e.code || '').startsWith('Key') ? e.code.slice(3).toLowerCase() : (e.key || '').toLowerCase();
        const index = current.entries.findIndex((entry) => entry.letter && entry.letter === letter);
        if (index >= 0) activate(level, index, true);
      }
    }
  }

  document.addEventListener('mousedown', (e) => {
    if (modal && modal.kind !== 'dialog' && !e.target.closest('.menu') && !e.target.closest('#menubar')) {
      closeModal(0);
    }
  });

  // ------------------------------------------------------------ message boxes

  function messageBox(text, caption, flags) {
    const dialog = document.createElement('dialog');
    dialog.className = 'message';
    const title = document.createElement('div');
    title.className = 'caption';
    title.textContent = caption;
    const body = document.createElement('p');
    body.textContent = text;
    if (flags & 1) body.classList.add('warning');
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.textContent = 'OK';
    ok.addEventListener('click', () => closeModal(0));
    dialog.append(title, body, ok);
    dialog.addEventListener('cancel', (e) => { e.preventDefault(); closeModal(0); });
    document.body.appendChild(dialog);
    dialog.showModal();
    ok.focus();
    modal = { kind: 'dialog', dialog };
  }

  // ------------------------------------------------------------ keys and mouse

  function canvasPoint(e) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - box.left) * GAME_WIDTH) / box.width);
    const y = Math.floor(((e.clientY - box.top) * GAME_HEIGHT) / box.height);
    return { x: Math.min(Math.max(x, 0), GAME_WIDTH - 1), y: Math.min(Math.max(y, 0), GAME_HEIGHT - 1) };
  }

  // Keys the browser keeps (reload, its developer tools, zoom, its own full screen).
  function browserKey(e) {
    if (e.ctrlKey || e.metaKey) return true;
    return /^F([1-9]|11|12)$/.test(e.key);
  }

  document.addEventListener('keydown', (e) => {
    startAudio();
    if (gameOver) return;
    if (modal) {
      if (modal.kind === 'dialog') {
        if (e.key === 'Enter' || e.key === 'Escape' || e.key === ' ') { e.preventDefault(); closeModal(0); }
        return;
      }
      e.preventDefault();
      menuKey(e);
      return;
    }
    if (browserKey(e) && !e.altKey) return;
    e.preventDefault();
    const events = P.translateKeyDown(e, keys);
    if (events.length > 0) measure.keyAt = performance.now();
    queue.push(...events);
  }, true);

  document.addEventListener('keyup', (e) => {
    if (gameOver) return;
    // Alt let go while a menu is open still reaches the game (after the menu),
    // but opens no menu.
    const events = P.translateKeyUp(e, keys);
    if (modal) events.forEach((event) => { event.flag = false; });
    queue.push(...events);
  }, true);

  window.addEventListener('blur', () => queue.push(...P.releaseAlt(keys)));

  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('mousedown', (e) => {
    startAudio();
    if (modal || gameOver || e.button !== 2) return;
    const point = canvasPoint(e);
    queue.push({ type: EVENT.RIGHT_BUTTON, x: point.x, y: point.y });
  });

  // ------------------------------------------------------------ full screen

  let fullScreenAnswer = 0;
  function fullScreen(on) {
    if (on) {
      fullScreenAnswer = -1;
      measure.fullScreenAsked = (measure.fullScreenAsked || 0) + 1;
      const ask = frame.requestFullscreen ? frame.requestFullscreen() : Promise.reject(new Error('none'));
      // A browser that never answers has refused.
      const late = setTimeout(() => { if (fullScreenAnswer < 0) { fullScreenAnswer = 0; measure.fullScreenRefused = 'no answer'; } }, 3000);
      ask.then(() => { clearTimeout(late); fullScreenAnswer = 1; layout(); },
        (error) => { clearTimeout(late); fullScreenAnswer = 0; measure.fullScreenRefused = String(error); });
    } else if (document.fullscreenElement) {
      gameLeaves = true;
      document.exitFullscreen().catch(() => { gameLeaves = false; });
    }
  }
  // Full screen left by the browser itself (its Escape), not by the game: the
  // game is told so that it leaves too. Only while it is still out when the
  // game comes to it (a quick Alt+Enter may have gone back in meanwhile).
  let gameLeaves = false;
  document.addEventListener('fullscreenchange', () => {
    layout();
    if (document.fullscreenElement) return;
    if (gameLeaves) { gameLeaves = false; return; }
    queue.push({ action: ACTION.FULL_SCREEN_LEFT });
  });

  // ------------------------------------------------------------ text

  const faces = [null];
  const measureCanvas = document.createElement('canvas');
  const measureContext = measureCanvas.getContext('2d', { willReadFrequently: true });
  const CELL_PROBES = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\u3042\u6F22\u7403\u300C\u300D\uFF3F\u3085\u2026';

  function fontOf(weight, size) { return weight + ' ' + size + 'px ' + FONT_FAMILY; }

  // The rows the ink of the cell's probe characters takes above and below
  // the baseline at this size (the backend picks the size, common/text_cell).
  function fontInk(weight, size) {
    if (!document.fonts.check(fontOf(weight, size), '\u3042')) return null;
    measureContext.font = fontOf(weight, size);
    let above = 0;
    let below = 0;
    for (const ch of CELL_PROBES) {
      const m = measureContext.measureText(ch);
      above = Math.max(above, Math.ceil(m.actualBoundingBoxAscent - 0.05));
      below = Math.max(below, Math.ceil(m.actualBoundingBoxDescent - 0.05));
    }
    return { above, below };
  }

  function fontFace(weight, size, baseline) {
    faces.push({ weight, size, baseline });
    return faces.length - 1;
  }

  // A line: each character (separated by U+001F) centred in its place on the
  // grid, `cells` giving how many halves of the cell each takes.
  function textDraw(id, characters, cells, half, width, height, heap, pointer) {
    const face = faces[id];
    if (!face || width <= 0) return false;
    if (measureCanvas.width < width || measureCanvas.height < height) {
      measureCanvas.width = Math.max(measureCanvas.width, width);
      measureCanvas.height = Math.max(measureCanvas.height, height);
    }
    const c = measureContext;
    c.clearRect(0, 0, width, height);
    c.font = fontOf(face.weight, face.size);
    c.fillStyle = '#fff';
    c.textBaseline = 'alphabetic';
    const pieces = characters.split('\u001F');
    let x = 0;
    pieces.forEach((piece, i) => {
      const advance = half * Number(cells[i] || 1);
      c.fillText(piece, x + Math.round((advance - c.measureText(piece).width) / 2), face.baseline);
      x += advance;
    });
    const pixels = c.getImageData(0, 0, width, height).data;
    for (let i = 0, n = width * height; i < n; i++) heap[pointer + i] = pixels[i * 4 + 3];
    return true;
  }

  function textSeen(text) {
    measure.textCount++;
    measure.texts.push(text);
    if (measure.texts.length > 64) measure.texts.shift();
  }

  // ------------------------------------------------------------ sound

  let audio = null;
  let effect = null;
  let musicOut = null;
  let synth = null;
  let synthReady = null;
  let soundFont = null;
  let song = null;        // the bytes of the song that should be playing
  let musicChain = Promise.resolve();

  function startAudio() {
    if (audio) {
      if (audio.state === 'suspended') audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    musicOut = audio.createGain();
    musicOut.gain.value = MUSIC_GAIN;
    musicOut.connect(audio.destination);
    startSynth();
  }

  function soundPlay(bytes) {
    if (!audio) return;
    soundStop();
    const wav = P.decodeWav(bytes);
    const play = (buffer) => {
      soundStop();
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start();
      effect = source;
      measure.effectsPlayed = (measure.effectsPlayed || 0) + 1;
    };
    if (wav) {
      const buffer = audio.createBuffer(wav.channels.length, Math.max(1, wav.channels[0].length), wav.rate);
      wav.channels.forEach((data, c) => buffer.copyToChannel(data, c));
      play(buffer);
    } else {
      audio.decodeAudioData(bytes.buffer.slice(0)).then(play, () => {});
    }
  }

  function soundStop() {
    if (effect) {
      try { effect.stop(); } catch (e) { /* ended already */ }
      effect.disconnect();
      effect = null;
    }
  }

  // The synthesizer runs in the audio thread (an AudioWorklet), away from
  // the game's frame loop; the page only sends it the songs.
  function startSynth() {
    if (synthReady || !window.JSSynth || !soundFont || !audio.audioWorklet) return;
    synthReady = audio.audioWorklet.addModule('synth/libfluidsynth.js')
      .then(() => audio.audioWorklet.addModule('synth/js-synthesizer.worklet.min.js'))
      .then(() => soundFont)
      .then((font) => {
        synth = new JSSynth.AudioWorkletNodeSynthesizer();
        synth.init(audio.sampleRate);
        const node = synth.createAudioNode(audio);
        node.connect(musicOut);
        return synth.loadSFont(font);
      })
      .then(() => { measure.musicReady = true; if (song) playSong(song); }, (error) => {
        synth = null;
        tell('音楽を再生できません (' + error + ')。ゲームはこのまま続けられます。 The music cannot play.');
      });
  }

  function playSong(bytes) {
    musicChain = musicChain.then(async () => {
      await synth.stopPlayer();
      synth.midiAllSoundsOff();
      if (song !== bytes) return;
      await synth.resetPlayer();
      await synth.addSMFDataToPlayer(bytes.slice().buffer);
      synth.setPlayerLoop(-1);
      await synth.playPlayer();
    }).catch(() => {});
  }

  function musicPlay(bytes) {
    song = bytes;
    if (synth && synthReady) synthReady.then(() => playSong(bytes));
  }

  function musicStop() {
    song = null;
    if (!synth) return;
    musicChain = musicChain.then(async () => {
      await synth.stopPlayer();
      synth.midiAllSoundsOff();
    }).catch(() => {});
  }

  // ------------------------------------------------------------ the player's files

  let syncing = false;
  let syncAgain = false;
  let storageOk = true;

  function syncStorage() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    (Module.FS || window.FS).syncfs(false, (error) => {
      syncing = false;
      measure.storageSyncs++;
      if (error) {
        measure.storageFailures++;
        if (storageOk) {
          tell('このブラウザに進行状況と記録を保存できませんでした (' + (error.message || error) +
            ')。ゲームはこのまま続けられますが、ページを閉じると失われます。' +
            ' Your progress could not be kept in this browser; the game goes on.');
        }
        storageOk = false;
      }
      if (syncAgain) { syncAgain = false; syncStorage(); }
    });
  }

  function storageWrite(name, bytes) {
    measure.storageWrites++;
    try {
      const FS = Module.FS || window.FS;
      FS.writeFile('/save/' + name + '.new', bytes);
      FS.rename('/save/' + name + '.new', '/save/' + name);
    } catch (error) {
      measure.storageFailures++;
      tell('進行状況を保存できませんでした (' + error + ')。 Your progress could not be kept.');
      return;
    }
    syncStorage();
  }

  // Before the game starts: the saved files into the working folder.
  function loadStorage() {
    const FS = Module.FS || window.FS;
    try { FS.mkdir('/game'); } catch (e) { /* made by the data package */ }
    try {
      FS.mkdir('/save');
      FS.mount(Module.IDBFS || IDBFS, {}, '/save');
    } catch (error) {
      storageOk = false;
      tell('このブラウザには進行状況を保存できません (' + error + ')。 This browser cannot keep your progress.');
      FS.chdir('/game');
      return;
    }
    Module.addRunDependency('save');
    FS.syncfs(true, (error) => {
      if (error) {
        storageOk = false;
        tell('保存した進行状況を読めませんでした (' + (error.message || error) + ')。ゲームは最初から始まります。' +
          ' Your saved progress could not be read; the game starts afresh.');
      } else {
        for (const name of FS.readdir('/save')) {
          if (name === '.' || name === '..' || name.endsWith('.new')) continue;
          try {
            if (FS.isFile(FS.stat('/save/' + name).mode)) FS.writeFile('/game/' + name, FS.readFile('/save/' + name));
          } catch (e) { /* a file it cannot read stays behind */ }
        }
      }
      FS.chdir('/game');
      Module.removeRunDependency('save');
    });
  }

  // ------------------------------------------------------------ the window

  function setTitle(title) { document.title = title; }

  function showWindow() {
    windowShown = true;
    $('loading').hidden = true;
    frame.hidden = false;
    layout();
    canvas.focus();
  }

  function closeWindow() {
    if (!windowShown || gameOver) return;
    gameOver = true;
    if (modal) closeModal(0);
    musicStop();
    soundStop();
    bar.hidden = true;
    frame.classList.add('ended');
    tell('ゲームを終了しました。ページを再読み込みすると、また遊べます。 The game has ended: reload the page to play again.');
  }

  window.TavinePage = {
    nextEvent: () => queue.shift(),
    setTitle, setMenuBar, showMenuBar, checkItem,
    openMenuBar: openBarMenu, openPopup, messageBox,
    modalOpen: () => modal !== null,
    modalResult: () => { const r = modalResult; modalResult = 0; return r; },
    fullScreen, fullScreenAnswer: () => fullScreenAnswer, fullScreenShown: () => !!document.fullscreenElement,
    showWindow, closeWindow, present,
    fontInk, fontFace, textDraw, watchingText: () => testing, textSeen,
    soundPlay, soundStop, musicPlay, musicStop,
    storageWrite,
  };

  // What the tests and the benchmark read.
  window.tavineMeasure = measure;
  window.tavineTest = {
    measure,
    modal: () => (modal ? { kind: modal.kind, text: modal.kind === 'dialog' ? modal.dialog.textContent : '' } : null),
    readFile: (name) => { try { return Array.from((Module.FS || window.FS).readFile(name)); } catch (e) { return null; } },
    readText: (name) => { try { return (Module.FS || window.FS).readFile(name, { encoding: 'utf8' }); } catch (e) { return null; } },
    storageIdle: () => !syncing,
    musicPlaying: () => (synth && synthReady ? synthReady.then(() => synth.isPlayerPlaying()) : Promise.resolve(false)),
  };

  // ------------------------------------------------------------ loading

  const progress = $('progress');
  const status = $('status');
  function setStatus(text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) {
      progress.max = Number(m[2]);
      progress.value = Number(m[1]);
      status.textContent = '読み込み中… Loading… ' + Math.round((100 * Number(m[1])) / Math.max(1, Number(m[2]))) + '%';
    } else if (text) {
      status.textContent = text;
    }
  }

  soundFont = fetch(SOUNDFONT).then((r) => {
    if (!r.ok) throw new Error('HTTP ' + r.status);
    return r.arrayBuffer();
  });
  soundFont.catch(() => {});

  const fontsReady = Promise.all([fontOf(400, 16), fontOf(700, 16)].map((f) => document.fonts.load(f, '\u3042')));

  window.Module = {
    canvas,
    preRun: [() => {
      loadStorage();
      Module.addRunDependency('font');
      fontsReady.then(() => Module.removeRunDependency('font'), () => {
        tell('ゲームの文字を読み込めませんでした。 The game\'s font could not be loaded.');
        Module.removeRunDependency('font');
      });
    }],
    setStatus,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => tell('ゲームが止まりました (' + what + ')。ページを再読み込みしてください。 The game stopped: reload the page.'),
  };
  layout();
})();
