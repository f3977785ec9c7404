// Any kana table with any reading and any keys. The input is cut at its first
// two NUL bytes into the bytes of "type", the reading, and the keys; a key
// byte 0xFE restarts the word and 0xFD types the guide's next letter, so that
// runs get deep into words. Checks the matcher's promises after every key.

#include "support/tar_writer.h"
#include "support/temp_dir.h"
#include "typing/kana_table.h"
#include "typing/typing_matcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr unsigned char KEY_RESET = 0xFE;
constexpr unsigned char KEY_GUIDE = 0xFD;

// The loader reads "type" from the working directory: it is written into a
// scratch directory of our own (removed when the fuzzer exits), and the
// working directory moves there only around the load, so that libFuzzer's
// relative corpus paths keep working.
TempDir& scratch() {
    static TempDir dir(false);
    return dir;
}

int loadTableFromScratch() {
    scratch().enter();
    const int result = kanaTableLoad();
    scratch().leave();
    return result;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "kana_fuzz: %s\n", what);
        std::abort();
    }
}

void checkMatcher(const TypingMatcher* m, size_t readingLength) {
    check(m->position >= 0 && static_cast<size_t>(m->position) <= readingLength, "position outside the reading");
    check(m->candidateCount >= 0 && m->candidateCount <= 10, "candidate count out of range");
    check(m->typed >= 0 && m->typed <= 9, "typed out of range");
    check(m->guideCapacity > 0 && std::memchr(m->guide, '\0', static_cast<size_t>(m->guideCapacity)) != nullptr,
          "guide not terminated inside its buffer");
    for (int32_t i = 0; i < m->candidateCount; ++i) {
        check(std::memchr(m->candidateSpellings[i], '\0', 10) != nullptr, "spelling slot not terminated");
        check(std::memchr(m->candidatePieces[i], '\0', 10) != nullptr, "piece slot not terminated");
        check(std::strlen(m->candidateSpellings[i]) >= static_cast<size_t>(m->typed), "candidate shorter than typed");
        check(std::strncmp(m->candidateSpellings[i], m->candidateSpellings[0], static_cast<size_t>(m->typed)) == 0,
              "live candidates disagree on the typed letters");
        const size_t piece = std::strlen(m->candidatePieces[i]);
        check(static_cast<size_t>(m->position) + piece <= readingLength, "piece reaches past the reading");
    }
    // The guide starts with what is left of the first live candidate.
    if (m->candidateCount > 0) {
        const char* rest = m->candidateSpellings[0] + m->typed;
        check(std::strncmp(m->guide, rest, std::strlen(rest)) == 0, "guide does not follow candidate 0");
    }
    if (static_cast<size_t>(m->position) >= readingLength) {
        check(m->guide[0] == '\0' && m->candidateCount == 0, "finished word with a guide or candidates");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (scratch().path().empty()) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* end = bytes + size;
    const char* cut1 = static_cast<const char*>(std::memchr(bytes, '\0', size));
    const char* tableEnd = cut1 != nullptr ? cut1 : end;
    const char* readingStart = cut1 != nullptr ? cut1 + 1 : end;
    const char* cut2 = static_cast<const char*>(std::memchr(readingStart, '\0', static_cast<size_t>(end - readingStart)));
    const char* readingEnd = cut2 != nullptr ? cut2 : end;
    const char* keysStart = cut2 != nullptr ? cut2 + 1 : end;

    if (!scratch().write("type", std::string(bytes, tableEnd))) {
        return 0;
    }

    kanaTableReset();
    check(loadTableFromScratch() == 1, "table written but not loaded");
    check(kanaTableEntryCount() >= 0 && kanaTableEntryCount() <= KANA_ENTRY_CAPACITY, "entry count out of range");

    const std::string reading(readingStart, readingEnd);
    TypingMatcher* m = typingMatcherCreate("fuzz", reading.c_str());
    if (m == nullptr) {
        return 0;
    }
    checkMatcher(m, reading.size());
    bool finished = reading.empty();
    for (const char* p = keysStart; p < end; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte == KEY_RESET) {
            typingMatcherReset(m);
            finished = reading.empty();
            check(m->misses == 0 && m->position == 0, "reset kept progress");
            checkMatcher(m, reading.size());
            continue;
        }
        int key = byte;
        if (byte == KEY_GUIDE) {
            key = static_cast<unsigned char>(m->guide[0]);
            if (key == 0) {
                key = 'a';
            }
        }
        const int32_t missesBefore = m->misses;
        const int32_t runBefore = m->missRun;
        const int result = typingMatcherKey(m, key);
        check(result == -1 || result == 0 || result == 1, "result out of range");
        if (finished) {
            check(result == -1, "a finished word took a key");
        }
        if (result == -1) {
            check(m->misses == missesBefore + (runBefore == 0 ? 1 : 0), "miss counted wrongly");
        } else {
            check(m->misses == missesBefore && m->missRun == 0, "accepted key changed the misses");
            check(result == 0 ? static_cast<size_t>(m->position) == reading.size()
                              : static_cast<size_t>(m->position) < reading.size(),
                  "result disagrees with the position");
            finished = result == 0;
        }
        checkMatcher(m, reading.size());
    }
    typingMatcherDestroy(m);
    return 0;
}
