#pragma once
// The kana units a reading may contain and the romaji spellings accepted for
// each, loaded once from the file "type" into fixed static storage.

#include <cstdint>

constexpr int32_t KANA_ENTRY_CAPACITY = 300;
constexpr int32_t KANA_SPELLING_CAPACITY = 30;
constexpr int32_t KANA_SLOT_SIZE = 10;
constexpr int32_t KANA_BUCKET_COUNT = 3000;
constexpr int32_t KANA_NODE_CAPACITY = 500;

struct KanaEntry {
    char unit[KANA_SLOT_SIZE];
    char spellings[KANA_SPELLING_CAPACITY][KANA_SLOT_SIZE];
    int32_t spellingCount;
};

struct KanaHashNode {
    const char* key;
    int32_t entryIndex;
    KanaHashNode* next;
};

// Reads "type" from the working directory: 1 when it was read to its end,
// 0 when it could not be opened.
int kanaTableLoad();
// The entry whose unit equals the text byte for byte, or null.
const KanaEntry* kanaTableFind(const char* text);
KanaHashNode* kanaTableFindOrInsert(const char* key, int32_t entryIndex);
uint32_t kanaTableBucket(const char* text);
int32_t kanaTableEntryCount();
// Empties the table again (tests and tools that load several tables).
void kanaTableReset();

const char* kanaEntryUnit(const KanaEntry* entry);
int32_t kanaEntrySpellingCount(const KanaEntry* entry);
const char* kanaEntrySpelling(const KanaEntry* entry, int32_t i);

bool isVowel(int c);
