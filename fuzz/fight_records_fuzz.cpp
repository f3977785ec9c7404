// Any bytes as the fight records file "records.txt". A text the book accepts
// must come back from it unchanged in meaning: written out and read again it
// gives the same text. As a file in a scratch folder, loading and recording a
// fight must either keep what it read or set the bytes aside untouched, and
// always leave a records file that reads whole.

#include "scenes/records.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The records live in the working directory: a scratch folder of our own
// (removed when the fuzzer exits), entered only around the file calls so that
// libFuzzer's relative corpus paths keep working.
TempDir& scratch() {
    static TempDir dir(false);
    return dir;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fight_records_fuzz: %s\n", what);
        std::abort();
    }
}

std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void clearFolder() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        std::filesystem::remove_all(entry.path(), error);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (scratch().path().empty()) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    RecordBook* book = recordBookCreate();
    RecordBook* again = recordBookCreate();
    check(book != nullptr && again != nullptr, "no book");

    const int parsed = recordBookParse(book, bytes, size);
    if (parsed == 1) {
        size_t length = 0;
        const std::string first(recordBookText(book, &length));
        check(first.size() == length, "text length");
        check(recordBookParse(again, first.data(), first.size()) == 1, "own text refused");
        size_t againLength = 0;
        check(std::string(recordBookText(again, &againLength)) == first, "text changed on a second round");
        check(recordBookCount(again) == recordBookCount(book), "entry count changed");
        check(recordBookRecentKeysCount(again) == recordBookRecentKeysCount(book), "last fights' counts changed");
    } else {
        check(recordBookCount(book) == 0, "a refused text left entries");
    }

    scratch().enter();
    clearFolder();
    {
        std::ofstream out(RECORDS_FILE, std::ios::binary);
        out.write(bytes, static_cast<std::streamsize>(size));
    }
    const std::string original(bytes, size);
    char aside[64];
    const int32_t loaded = loadRecords(again, aside, sizeof aside);
    check(loaded == (parsed == 1 ? RECORDS_LOADED : RECORDS_SET_ASIDE), "load result");
    if (loaded == RECORDS_SET_ASIDE) {
        check(readFile(aside) == original, "the set-aside file changed");
    }
    // A fight recorded on top: the file that results reads whole and holds it.
    BattleFigures figures{};
    figures.keysAccepted = static_cast<int32_t>(size);
    figures.timedKeys = static_cast<int32_t>(size);
    figures.typingMilliseconds = 1000;
    // Its keys and units from the input's first bytes.
    for (size_t i = 0; i + 1 < size && i < 32; i += 2) {
        keyTallyAddKey(&figures.keys, data[i], data[i + 1] & 7, data[i + 1] >> 5);
        const char unit[3] = {static_cast<char>(data[i] | 0x80), static_cast<char>(data[i + 1] | 0x40), '\0'};
        keyTallyAddUnit(&figures.keys, unit, data[i] & 3, data[i + 1] & 3);
    }
    const int32_t before = recordBookCount(again);
    auto fuzzFights = [](const RecordBook* b) {
        for (int32_t i = 0; i < recordBookCount(b); ++i) {
            const RecordEntry* e = recordBookEntry(b, i);
            if (e->mode == RECORD_MODE_TRAINING && std::string(e->opponent) == "fuzz") {
                return e->wins + e->losses;
            }
        }
        return 0;
    };
    const int32_t fuzzBefore = fuzzFights(again);
    recordFight("fuzz", RECORD_MODE_TRAINING, &figures, static_cast<int>(size & 1));
    const int32_t after = loadRecords(book, nullptr, 0);
    check(after == RECORDS_LOADED, "recording left a file that does not read");
    check(recordBookCount(book) >= before, "entries lost by recording");
    // A fight that was kept has its counts as the book's newest.
    const int32_t recent = recordBookRecentKeysCount(book);
    if (fuzzFights(book) > fuzzBefore) {
        check(recent >= 1 && recent <= RECORD_RECENT, "the fight's counts were not kept");
        const KeyTally* newest = recordBookRecentKeys(book, recent - 1, nullptr);
        for (int32_t k = 32; k <= 126; ++k) {
            check(newest->keys[k].typed == figures.keys.keys[k].typed &&
                      newest->keys[k].missed == figures.keys.keys[k].missed,
                  "the fight's key counts changed");
        }
        check(newest->unitCount <= figures.keys.unitCount, "units the fight did not have");
    }
    if (loaded == RECORDS_SET_ASIDE) {
        check(readFile(aside) == original, "the set-aside file was overwritten");
    }
    clearFolder();
    scratch().leave();

    recordBookDestroy(again);
    recordBookDestroy(book);
    return 0;
}
