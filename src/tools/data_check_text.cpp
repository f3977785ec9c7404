// Shift-JIS for the data checker (see data_check_text.h), and the readable
// form of Shift-JIS text in its messages (dataCheckShow, see data_check.h).

#include "tools/data_check_text.h"

#include "tools/data_check.h"

#include <cstdio>

namespace datacheck {

namespace {

// Lead bytes that CP932 assigns (rows 85-86 and EB-EC, EF-F9 are empty).
bool isAssignedLead(uint8_t b) {
    // Narrower than isLeadByte, which accepts the whole lead ranges: 0x85 or 0xEB can begin a
    // two-byte character by its range, but no character is assigned there.
    return (b >= 0x81 && b <= 0x84) || (b >= 0x87 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA) ||
           (b >= 0xED && b <= 0xEE) || (b >= 0xFA && b <= 0xFC);
}

// 0x7F is left out of the trail range. Trail bytes overlap ASCII letters, which is why text has to
// be read from its start and not byte by byte.
bool isTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Handles code points up to U+FFFF, enough for those dataCheckShow passes. U+3042 takes the last
// branch and becomes E3 81 82.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

bool isLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Stops at 0xEF where isLeadByte goes on to 0xFC. The event script check reports bytes from 0xF0
// up because of this difference.
bool isDialogueLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// Stops at the first problem and counts bytes from 1 in its message. Tabs are accepted, other
// control bytes are not.
std::string cp932Problem(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t b = uint8_t(text[i]);
        char buffer[96];
        if (b < 0x20 && b != '\t') {
            std::snprintf(buffer, sizeof buffer, "control byte 0x%02X at byte %zu", b, i + 1);
            return buffer;
        }
        // ASCII and the half-width katakana (0xA1 to 0xDF) are complete in one byte.
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
        if (!isLeadByte(b) || !isAssignedLead(b)) {
            std::snprintf(buffer, sizeof buffer, "byte 0x%02X at byte %zu is no CP932 character", b, i + 1);
            return buffer;
        }
        if (i + 1 >= text.size() || !isTrailByte(uint8_t(text[i + 1]))) {
            std::snprintf(buffer, sizeof buffer, "broken two-byte character at byte %zu", i + 1);
            return buffer;
        }
        // Steps over the trail byte, which would otherwise be judged as a character of its own.
        ++i;
    }
    return std::string();
}

// Eight pixels a byte suits both widths, because a full-width character has two bytes and so comes
// to 16.
size_t textPixels16(const std::string& text) { return text.size() * 8; }

} // namespace datacheck

using datacheck::isLeadByte;

std::string dataCheckShow(const std::string& sjis) {
    std::string out;
    for (size_t i = 0; i < sjis.size(); ++i) {
        uint8_t b = uint8_t(sjis[i]);
        if (b >= 0x20 && b < 0x7F) {
            out += char(b);
            continue;
        }
        if (isLeadByte(b) && i + 1 < sjis.size()) {
            uint32_t code = (uint32_t(b) << 8) | uint8_t(sjis[i + 1]);
            uint32_t u = 0;
            // Hiragana stand in the same order in both codes, so an offset is enough: 0x82A0 is 1
            // past 0x829F and becomes U+3042. Katakana need two ranges because 0x7F is no trail
            // byte: 0x837E is U+30DF and 0x8380 follows as U+30E0.
            if (code >= 0x829F && code <= 0x82F1) u = 0x3041 + (code - 0x829F);          // hiragana
            else if (code >= 0x8340 && code <= 0x837E) u = 0x30A1 + (code - 0x8340);     // katakana ァ..ミ
            else if (code >= 0x8380 && code <= 0x8396) u = 0x30E0 + (code - 0x8380);     // katakana ム..ヶ
            else if (code == 0x815B) u = 0x30FC;                                          // ー
            else if (code == 0x8141) u = 0x3001;                                          // 、
            else if (code == 0x8142) u = 0x3002;                                          // 。
            else if (code == 0x8149) u = 0xFF01;                                          // ！
            else if (code == 0x8148) u = 0xFF1F;                                          // ？
            else if (code == 0x8140) u = 0x3000;                                          // ideographic space
            if (u) {
                datacheck::appendUtf8(out, u);
                ++i;
                continue;
            }
        }
        // Escapes one byte, not the pair: the trail byte of an unlisted character comes round as
        // the next byte. The bytes 88 9F show as \x88\x9F, and 89 41 as \x89A, since 0x41 is
        // printable.
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\x%02X", b);
        out += buffer;
    }
    return out;
}
