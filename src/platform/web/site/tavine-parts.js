// The parts of the page's script that need no page: the game's key codes
// from keyboard events, menu labels with their accelerator letters, the
// canvas's scaling rule, WAV decoding and the player's text to CP932. The page loads this file first;
// the tests run it under node (tests/web/parts_test.js).
(function (root) {
  'use strict';

  // The game's event types and keys (platform.h).
  const EVENT = {
    PAINT: 2, KEY_DOWN: 3, CHARACTER: 4, SYSTEM_KEY_DOWN: 5, SYSTEM_KEY_UP: 6,
    COMMAND: 7, RIGHT_BUTTON: 9, CLOSE: 10,
  };
  const KEY = {
    OTHER: 0, RETURN: 1, ESCAPE: 2, SPACE: 3, UP: 4, DOWN: 5, LEFT: 6, RIGHT: 7,
    ALT: 8, F10: 9, LETTER_A: 0x100,
  };
  const ACTION = { OPEN_MENU: 1, FULL_SCREEN_LEFT: 2 };

  const NAMED = {
    Enter: KEY.RETURN, NumpadEnter: KEY.RETURN, Escape: KEY.ESCAPE, Space: KEY.SPACE,
    ArrowUp: KEY.UP, ArrowDown: KEY.DOWN, ArrowLeft: KEY.LEFT, ArrowRight: KEY.RIGHT,
    F10: KEY.F10, AltLeft: KEY.ALT, AltRight: KEY.ALT,
  };

  // The key by its place on the keyboard (a letter key is its letter on a
  // QWERTY layout, as the desktops' key codes are), whatever it types.
  function keyCode(code) {
    if (Object.prototype.hasOwnProperty.call(NAMED, code)) return NAMED[code];
    const letter = /^Key([A-Z])$/.exec(code || '');
    if (letter) return KEY.LETTER_A + (letter[1].charCodeAt(0) - 65);
    return KEY.OTHER;
  }

  // A keyboard state for translate(): whether Alt is held, and whether it
  // has been held alone so far.
  function keyState() { return { altDown: false, altAlone: false }; }

  // The game's events for one keydown: the key (a system key while Alt is
  // held), then the character it types (none with Ctrl, Alt or Meta, none
  // while an input method composes). `e` has code, key, altKey, ctrlKey,
  // metaKey, repeat, isComposing.
  function translateKeyDown(e, state) {
    const events = [];
    if (e.isComposing || e.key === 'Process') return events;
    const key = keyCode(e.code);
    const isAlt = e.key === 'Alt' || key === KEY.ALT;
    if (isAlt) {
      if (!e.repeat) state.altAlone = !state.altDown;
      state.altDown = true;
      events.push({ type: EVENT.SYSTEM_KEY_DOWN, key: KEY.ALT });
      return events;
    }
    if (state.altDown || e.altKey) {
      state.altAlone = false;
      events.push({ type: EVENT.SYSTEM_KEY_DOWN, key });
      return events;
    }
    events.push({ type: EVENT.KEY_DOWN, key });
    const typed = typeof e.key === 'string' && [...e.key].length === 1 ? e.key.codePointAt(0) : -1;
    if (typed >= 0 && !e.ctrlKey && !e.metaKey) {
      events.push({ type: EVENT.CHARACTER, character: typed });
    }
    return events;
  }

  function translateKeyUp(e, state) {
    const isAlt = e.key === 'Alt' || keyCode(e.code) === KEY.ALT;
    if (!isAlt || !state.altDown) return [];
    state.altDown = false;
    const alone = state.altAlone;
    state.altAlone = false;
    return [{ type: EVENT.SYSTEM_KEY_UP, key: KEY.ALT, flag: alone }];
  }

  // Focus went elsewhere with Alt held: Alt is up for the game.
  function releaseAlt(state) {
    if (!state.altDown) return [];
    state.altDown = false;
    state.altAlone = false;
    return [{ type: EVENT.SYSTEM_KEY_UP, key: KEY.ALT, flag: false }];
  }

  // "フルスクリーン(&F)" → the text without "&", the letter and where it is.
  function menuLabel(text) {
    const at = text.indexOf('&');
    if (at < 0 || at + 1 >= text.length) return { text, letter: '', before: text, mark: '', after: '' };
    return {
      text: text.slice(0, at) + text.slice(at + 1),
      letter: text[at + 1].toLowerCase(),
      before: text.slice(0, at),
      mark: text[at + 1],
      after: text.slice(at + 2),
    };
  }

  // The canvas's size on the page, in CSS pixels, and whether it is crisp:
  // the picture keeps its shape; windowed it is the largest whole multiple
  // (in device pixels) that fits, at least one; full screen it fills the
  // screen, crisp only where that is a whole multiple, smooth in between.
  function fitPicture(width, height, availableWidth, availableHeight, pixelRatio, fullScreen) {
    const ratio = pixelRatio > 0 ? pixelRatio : 1;
    const fit = Math.min((availableWidth * ratio) / width, (availableHeight * ratio) / height);
    if (!fullScreen) {
      const whole = Math.max(1, Math.floor(fit + 1e-9));
      return { width: (width * whole) / ratio, height: (height * whole) / ratio, crisp: true, scale: whole };
    }
    const scale = fit > 0 ? fit : 1;
    const crisp = Math.abs(scale - Math.round(scale)) < 1e-6;
    return { width: (width * scale) / ratio, height: (height * scale) / ratio, crisp, scale };
  }

  // A WAV image's PCM samples (8, 16, 24 or 32-bit integers, 32-bit float)
  // as one Float32Array a channel; null when it is no PCM WAV.
  function decodeWav(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const tag = (at) => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
    if (bytes.length < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') return null;
    let format = null;
    let data = null;
    for (let at = 12; at + 8 <= bytes.length;) {
      const size = view.getUint32(at + 4, true);
      const body = at + 8;
      if (tag(at) === 'fmt ' && size >= 16 && body + 16 <= bytes.length) {
        format = {
          code: view.getUint16(body, true), channels: view.getUint16(body + 2, true),
          rate: view.getUint32(body + 4, true), bits: view.getUint16(body + 14, true),
        };
        if (format.code === 0xFFFE && size >= 40) format.code = view.getUint16(body + 24, true);
      } else if (tag(at) === 'data') {
        data = { at: body, size: Math.min(size, bytes.length - body) };
      }
      at = body + size + (size & 1);
    }
    if (!format || !data || format.channels < 1 || format.rate < 1) return null;
    const step = format.bits / 8;
    const isFloat = format.code === 3 && format.bits === 32;
    if (!(format.code === 1 || isFloat) || ![8, 16, 24, 32].includes(format.bits)) return null;
    const frames = Math.floor(data.size / (step * format.channels));
    const channels = [];
    for (let c = 0; c < format.channels; c++) channels.push(new Float32Array(frames));
    for (let i = 0; i < frames; i++) {
      for (let c = 0; c < format.channels; c++) {
        const at = data.at + (i * format.channels + c) * step;
        let v;
        if (isFloat) v = view.getFloat32(at, true);
        else if (format.bits === 8) v = (bytes[at] - 128) / 128;
        else if (format.bits === 16) v = view.getInt16(at, true) / 32768;
        else if (format.bits === 24) v = ((view.getUint8(at + 2) << 24 >> 8) | (view.getUint8(at + 1) << 8) | view.getUint8(at)) / 8388608;
        else v = view.getInt32(at, true) / 2147483648;
        channels[c][i] = v;
      }
    }
    return { rate: format.rate, channels };
  }

  // UTF-8 text (the player's own files) to the game's Shift-JIS (CP932):
  // null when it is not UTF-8 or holds a character CP932 has no code for.
  // The table is the browser's own Shift_JIS decoder turned round, the first
  // code of each character kept, past the NEC-selected IBM rows (ED, EE)
  // whose characters have codes of their own, as the web's encoder does.
  let cp932Table = null;
  function encodeCp932(bytes) {
    let text;
    try { text = new TextDecoder('utf-8', { fatal: true }).decode(bytes); } catch (e) { return null; }
    if (!cp932Table) {
      cp932Table = new Map();
      const decoder = new TextDecoder('shift_jis');
      for (let lead = 0x81; lead <= 0xFC; lead++) {
        if ((lead > 0x9F && lead < 0xE0) || (lead >= 0xED && lead <= 0xEF)) continue;
        for (let trail = 0x40; trail <= 0xFC; trail++) {
          if (trail === 0x7F) continue;
          const ch = decoder.decode(new Uint8Array([lead, trail]));
          if (ch.length === 1 && ch !== '\uFFFD' && !cp932Table.has(ch)) cp932Table.set(ch, (lead << 8) | trail);
        }
      }
    }
    const out = [];
    for (const ch of text) {
      const point = ch.codePointAt(0);
      if (point < 0x80) out.push(point);
      else if (point >= 0xFF61 && point <= 0xFF9F) out.push(point - 0xFF61 + 0xA1);
      else if (cp932Table.has(ch)) { const code = cp932Table.get(ch); out.push(code >> 8, code & 0xFF); }
      else return null;
    }
    return Uint8Array.from(out);
  }

  const parts = { EVENT, KEY, ACTION, keyCode, keyState, translateKeyDown, translateKeyUp, releaseAlt,
    menuLabel, fitPicture, decodeWav, encodeCp932 };
  if (typeof module !== 'undefined' && module.exports) module.exports = parts;
  else root.TavineParts = parts;
})(this);
