// The page's own parts that need no browser (src/platform/web/site/tavine-parts.js),
// under node's test runner: the game's key events from keyboard events, the
// menu labels, the canvas's scaling rule, WAV decoding and CP932 encoding.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const P = require(path.join(__dirname, '..', '..', 'src', 'platform', 'web', 'site', 'tavine-parts.js'));
const { EVENT, KEY } = P;

const key = (code, k, more = {}) => ({ code, key: k, altKey: false, ctrlKey: false, metaKey: false, repeat: false,
  isComposing: false, ...more });

test('keys give the same events as the desktops', () => {
  const cases = [
    // A letter: its key, then the character it types (a capital stays a capital: the game folds it).
    [key('KeyA', 'a'), [{ type: EVENT.KEY_DOWN, key: KEY.LETTER_A }, { type: EVENT.CHARACTER, character: 97 }]],
    [key('KeyA', 'A', { shiftKey: true }), [{ type: EVENT.KEY_DOWN, key: KEY.LETTER_A }, { type: EVENT.CHARACTER, character: 65 }]],
    // Enter and Escape type nothing; Space types its character, which the game ignores.
    [key('Enter', 'Enter'), [{ type: EVENT.KEY_DOWN, key: KEY.RETURN }]],
    [key('NumpadEnter', 'Enter'), [{ type: EVENT.KEY_DOWN, key: KEY.RETURN }]],
    [key('Escape', 'Escape'), [{ type: EVENT.KEY_DOWN, key: KEY.ESCAPE }]],
    [key('Space', ' '), [{ type: EVENT.KEY_DOWN, key: KEY.SPACE }, { type: EVENT.CHARACTER, character: 32 }]],
    [key('ArrowUp', 'ArrowUp'), [{ type: EVENT.KEY_DOWN, key: KEY.UP }]],
    [key('ArrowDown', 'ArrowDown'), [{ type: EVENT.KEY_DOWN, key: KEY.DOWN }]],
    [key('F10', 'F10'), [{ type: EVENT.KEY_DOWN, key: KEY.F10 }]],
    // A punctuation key types its character; a key of another layout types what it shows.
    [key('Minus', '-'), [{ type: EVENT.KEY_DOWN, key: KEY.OTHER }, { type: EVENT.CHARACTER, character: 45 }]],
    [key('KeyQ', 'a'), [{ type: EVENT.KEY_DOWN, key: KEY.LETTER_A + 16 }, { type: EVENT.CHARACTER, character: 97 }]],
    // With Ctrl no character; an input method composing gives nothing at all.
    [key('KeyC', 'c', { ctrlKey: true }), [{ type: EVENT.KEY_DOWN, key: KEY.LETTER_A + 2 }]],
    [key('KeyA', 'Process'), []],
    [key('KeyA', 'a', { isComposing: true }), []],
  ];
  for (const [event, expected] of cases) {
    assert.deepStrictEqual(P.translateKeyDown(event, P.keyState()), expected, JSON.stringify(event));
  }
});

test('Alt makes system keys, and Alt alone is marked when it is let go', () => {
  const state = P.keyState();
  assert.deepStrictEqual(P.translateKeyDown(key('AltLeft', 'Alt', { altKey: true }), state),
    [{ type: EVENT.SYSTEM_KEY_DOWN, key: KEY.ALT }]);
  assert.deepStrictEqual(P.translateKeyDown(key('KeyM', 'm', { altKey: true }), state),
    [{ type: EVENT.SYSTEM_KEY_DOWN, key: KEY.LETTER_A + 12 }]);
  assert.deepStrictEqual(P.translateKeyUp(key('AltLeft', 'Alt'), state),
    [{ type: EVENT.SYSTEM_KEY_UP, key: KEY.ALT, flag: false }]);
  // Alt+Enter: a system key, no character.
  P.translateKeyDown(key('AltLeft', 'Alt', { altKey: true }), state);
  assert.deepStrictEqual(P.translateKeyDown(key('Enter', 'Enter', { altKey: true }), state),
    [{ type: EVENT.SYSTEM_KEY_DOWN, key: KEY.RETURN }]);
  P.translateKeyUp(key('AltLeft', 'Alt'), state);
  // Alt pressed and let go alone (its repeats too) opens the menu bar.
  P.translateKeyDown(key('AltLeft', 'Alt', { altKey: true }), state);
  P.translateKeyDown(key('AltLeft', 'Alt', { altKey: true, repeat: true }), state);
  assert.deepStrictEqual(P.translateKeyUp(key('AltLeft', 'Alt'), state),
    [{ type: EVENT.SYSTEM_KEY_UP, key: KEY.ALT, flag: true }]);
  // After Alt, keys are ordinary again; a lost focus lets Alt go.
  assert.strictEqual(P.translateKeyDown(key('KeyA', 'a'), state)[0].type, EVENT.KEY_DOWN);
  P.translateKeyDown(key('AltLeft', 'Alt', { altKey: true }), state);
  assert.deepStrictEqual(P.releaseAlt(state), [{ type: EVENT.SYSTEM_KEY_UP, key: KEY.ALT, flag: false }]);
  assert.deepStrictEqual(P.releaseAlt(state), []);
});

test('menu labels show the accelerator letter', () => {
  assert.deepStrictEqual(P.menuLabel('フルスクリーン(&F)'),
    { text: 'フルスクリーン(F)', letter: 'f', before: 'フルスクリーン(', mark: 'F', after: ')' });
  assert.deepStrictEqual(P.menuLabel('ゲームの終了'), { text: 'ゲームの終了', letter: '', before: 'ゲームの終了', mark: '', after: '' });
  assert.strictEqual(P.menuLabel('&').letter, '');
});

test('the picture scales crisp at whole multiples and smooth in between, keeping its shape', () => {
  const cases = [
    // windowed: the largest whole multiple that fits, at least one
    [[640, 480, 1000, 700, 1, false], { width: 640, height: 480, crisp: true, scale: 1 }],
    [[640, 480, 1920, 1000, 1, false], { width: 1280, height: 960, crisp: true, scale: 2 }],
    [[640, 480, 300, 200, 1, false], { width: 640, height: 480, crisp: true, scale: 1 }],
    // device pixels count: at a ratio of 2 a 640 x 480 page area holds the picture twice over
    [[640, 480, 640, 480, 2, false], { width: 640, height: 480, crisp: true, scale: 2 }],
    // full screen: the whole screen, aspect kept
    [[640, 480, 1280, 1024, 1, true], { width: 1280, height: 960, crisp: true, scale: 2 }],
    [[640, 480, 1920, 1080, 1, true], { width: 1440, height: 1080, crisp: false, scale: 2.25 }],
  ];
  for (const [args, expected] of cases) assert.deepStrictEqual(P.fitPicture(...args), expected, JSON.stringify(args));
});

function wav(channels, rate, bits, samples, code = 1) {
  const data = Buffer.alloc(samples.length * (bits / 8));
  samples.forEach((v, i) => {
    if (bits === 8) data.writeUInt8(v, i);
    else if (bits === 16) data.writeInt16LE(v, i * 2);
  });
  const header = Buffer.alloc(44);
  header.write('RIFF', 0); header.writeUInt32LE(36 + data.length, 4); header.write('WAVE', 8);
  header.write('fmt ', 12); header.writeUInt32LE(16, 16); header.writeUInt16LE(code, 20);
  header.writeUInt16LE(channels, 22); header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * channels * bits / 8, 28); header.writeUInt16LE(channels * bits / 8, 32);
  header.writeUInt16LE(bits, 34); header.write('data', 36); header.writeUInt32LE(data.length, 40);
  return new Uint8Array(Buffer.concat([header, data]));
}

test('WAV images decode to samples, and what is no PCM WAV to nothing', () => {
  const mono = P.decodeWav(wav(1, 22050, 8, [128, 255, 0]));
  assert.strictEqual(mono.rate, 22050);
  assert.deepStrictEqual(Array.from(mono.channels[0]), [0, 127 / 128, -1]);
  const stereo = P.decodeWav(wav(2, 44100, 16, [16384, -32768, 0, 32767]));
  assert.strictEqual(stereo.channels.length, 2);
  assert.deepStrictEqual(Array.from(stereo.channels[0]), [0.5, 0]);
  assert.deepStrictEqual(Array.from(stereo.channels[1]), [-1, 32767 / 32768]);
  assert.strictEqual(P.decodeWav(new Uint8Array(10)), null);
  assert.strictEqual(P.decodeWav(wav(1, 8000, 16, [0, 0], 2)), null); // ADPCM
  // A data chunk that claims more than there is stops at the end.
  const cut = wav(1, 8000, 16, [1000, 2000, 3000]).slice(0, 44 + 4);
  assert.strictEqual(P.decodeWav(cut).channels[0].length, 2);
});

test('the player\'s UTF-8 text becomes CP932, and what CP932 cannot hold is refused', () => {
  const enc = (text) => { const r = P.encodeCp932(new TextEncoder().encode(text)); return r && Array.from(r); };
  assert.deepStrictEqual(enc('abc'), [0x61, 0x62, 0x63]);
  assert.deepStrictEqual(enc('あ漢'), [0x82, 0xA0, 0x8A, 0xBF]);
  assert.deepStrictEqual(enc('ｱ'), [0xB1]);
  assert.deepStrictEqual(enc('①'), [0x87, 0x40]); // NEC row 13
  assert.deepStrictEqual(enc('ⅰ'), [0xFA, 0x40]); // the IBM row, not the NEC-selected ED/EE
  assert.strictEqual(enc('😀'), null);
  assert.strictEqual(enc('é'), null);
  assert.strictEqual(P.encodeCp932(new Uint8Array([0xC3])), null); // no UTF-8
  // Round trip through the browser's decoder.
  const text = 'タイピング対戦ゲーム「早打町」';
  assert.strictEqual(new TextDecoder('shift_jis').decode(P.encodeCp932(new TextEncoder().encode(text))), text);
});
