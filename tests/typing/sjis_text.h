#pragma once
// Shift-JIS (CP932) bytes for the kana the typing tests write, so that the
// cases can be read as kana: hiragana and katakana map to CP932 by their fixed
// ranges, the long vowel mark and a few punctuation marks one by one; ASCII
// stays as it is.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

inline std::string sjis(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = lead;
        size_t extra = 0;
        if (lead >= 0xF0) {
            cp = lead & 0x07u;
            extra = 3;
        } else if (lead >= 0xE0) {
            cp = lead & 0x0Fu;
            extra = 2;
        } else if (lead >= 0xC0) {
            cp = lead & 0x1Fu;
            extra = 1;
        }
        for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        i += extra + 1;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp >= 0x3041 && cp <= 0x3093) { // ぁ..ん
            out += static_cast<char>(0x82);
            out += static_cast<char>(0x9F + (cp - 0x3041));
        } else if (cp >= 0x30A1 && cp <= 0x30F6) { // ァ..ヶ, skipping trail byte 0x7F
            uint32_t trail = 0x40 + (cp - 0x30A1);
            if (trail >= 0x7F) {
                ++trail;
            }
            out += static_cast<char>(0x83);
            out += static_cast<char>(trail);
        } else if (cp == 0x30FC) { // ー
            out += "\x81\x5B";
        } else if (cp == 0x3001) { // 、
            out += "\x81\x41";
        } else if (cp == 0x3002) { // 。
            out += "\x81\x42";
        } else if (cp == 0xFF01) { // ！
            out += "\x81\x49";
        } else if (cp == 0xFF1F) { // ？
            out += "\x81\x48";
        } else if (cp == 0x300C) { // 「
            out += "\x81\x75";
        } else if (cp == 0x300D) { // 」
            out += "\x81\x76";
        } else if (cp == 0x30FB) { // ・
            out += "\x81\x45";
        } else if (cp == 0xFF5E) { // ～
            out += "\x81\x60";
        } else {
            ADD_FAILURE() << "no CP932 mapping in the test helper for U+" << std::hex << cp;
        }
    }
    return out;
}
