// Any bytes as the player's "my-words.txt": reading them never fails the
// game, and what comes out is always a word the battle can hold: a display
// text that fits the word box, a reading of whole two-byte kana that the
// kana table can type to its end. Every line is either a word, a problem or
// nothing (a comment or a blank), and the message about the problems is
// plain text.
//
// Input: the file's bytes as they stand.

#include "scenes/my_words.h"
#include "support/temp_dir.h"
#include "typing/kana_table.h"
#include "typing/typing_matcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// あ い う か き く し しゃ っ ん ー ね こ, as the bundled table spells them (a few).
const char* const TABLE = "\x82\xa0,a\n\x82\xa2,i\n\x82\xa4,u\n\x82\xa9,ka,ca\n\x82\xab,ki\n\x82\xad,ku\n"
                          "\x82\xb5,si,shi\n\x82\xb5\x82\xe1,sya,sha\n\x82\xc1,xtu,ltu\n\x82\xf1,nn,xn\n"
                          "\x81\x5b,-\n\x82\xcb,ne\n\x82\xb1,ko\n";

TempDir& scratch() {
    static TempDir dir(false);
    return dir;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "my_words_fuzz: %s\n", what);
        std::abort();
    }
}

bool leadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Types the reading along the guide's first candidates to its end.
bool typesToTheEnd(const char* reading) {
    TypingMatcher* m = typingMatcherCreate("", reading);
    if (m == nullptr) {
        return false;
    }
    const auto length = static_cast<int32_t>(std::strlen(reading));
    bool ok = true;
    for (int32_t guard = 0; m->position < length && ok && guard < 1000; ++guard) {
        if (m->candidateCount == 0) {
            ok = false;
            break;
        }
        char spelling[sizeof m->candidateSpellings[0]];
        std::memcpy(spelling, m->candidateSpellings[0], sizeof spelling);
        spelling[sizeof spelling - 1] = '\0';
        for (size_t k = static_cast<size_t>(m->typed); spelling[k] != '\0' && ok; ++k) {
            ok = typingMatcherKey(m, static_cast<unsigned char>(spelling[k])) >= 0;
        }
    }
    ok = ok && m->position >= length;
    typingMatcherDestroy(m);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (scratch().path().empty()) {
        return 0;
    }
    scratch().enter();
    static bool tableLoaded = false;
    if (!tableLoaded) {
        std::ofstream("type", std::ios::binary) << TABLE;
        kanaTableReset();
        check(kanaTableLoad() == 1, "the table did not load");
        tableLoaded = true;
    }
    {
        std::ofstream out(MY_WORDS_FILE, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const int32_t count = myWordsLoad();
    check(count == myWordsCount(), "the count differs from the words held");
    check(count >= 0 && count <= MY_WORDS_LIMIT, "more words than a battle holds");
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i) {
        lines += data[i] == '\n' ? 1 : 0;
    }
    check(static_cast<size_t>(count) + static_cast<size_t>(myWordsProblemCount()) <= lines + 1,
          "more words and problems than lines");
    for (int32_t i = 0; i < count; ++i) {
        const char* text = myWordsText(i);
        const char* reading = myWordsReading(i);
        check(text != nullptr && reading != nullptr, "a word without its texts");
        const size_t textLength = std::strlen(text);
        const size_t readingLength = std::strlen(reading);
        check(textLength > 0 && textLength <= static_cast<size_t>(MY_WORDS_TEXT_BYTES), "a text that does not fit");
        check(readingLength > 0 && readingLength % 2 == 0, "a reading of half a kana");
        for (size_t k = 0; k < readingLength; k += 2) {
            check(leadByte(static_cast<unsigned char>(reading[k])), "a reading byte that starts no kana");
        }
        for (size_t k = 0; k < textLength; ++k) {
            check(static_cast<unsigned char>(text[k]) >= 0x20 && text[k] != 0x7F, "a control byte in a text");
        }
        check(typesToTheEnd(reading), "a reading that cannot be typed");
    }
    for (int32_t i = 0; i < myWordsProblemCount() && i < 1000; ++i) {
        const MyWordsProblem* p = myWordsProblem(i);
        check(p != nullptr && p->kind >= MY_WORDS_NO_COMMA && p->kind <= MY_WORDS_UNREADABLE, "an unknown problem");
        check(p->line >= 0 && static_cast<size_t>(p->line) <= lines, "a problem past the last line");
    }
    const char* message = myWordsProblemsText();
    check((myWordsProblemCount() == 0) == (message[0] == '\0'), "a message without problems or none with them");
    check(std::strlen(message) < 8192, "a message longer than its ten lines");
    myWordsClear();
    scratch().leave();
    return 0;
}
