// The kana table: every kana unit a reading may contain with the romaji
// spellings accepted for it, read once from "type" into fixed static storage
// (300 entries, a 3000-bucket hash index and a pool of 500 chain nodes).

#include "typing/kana_table.h"

#include "archive/record_reader.h"

#include <cstdio>
#include <cstring>

namespace {

KanaEntry kanaEntries[KANA_ENTRY_CAPACITY];
int32_t kanaEntriesUsed = 0;
KanaHashNode* kanaBuckets[KANA_BUCKET_COUNT];
KanaHashNode kanaNodes[KANA_NODE_CAPACITY];
int32_t kanaNodesUsed = 0;

// Copies at most slot size - 1 bytes and fills the rest of the slot with
// zeros, so that an over-long field is cut and every slot stays terminated.
void kanaCopySlot(char* slot, const char* text) {
    size_t length = std::strlen(text);
    if (length > KANA_SLOT_SIZE - 1) {
        length = KANA_SLOT_SIZE - 1;
    }
    std::memcpy(slot, text, length);
    std::memset(slot + length, 0, KANA_SLOT_SIZE - length);
}

} // namespace

uint32_t kanaTableBucket(const char* text) {
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        h = h * 31u + *p; // wraps modulo 2^32
    }
    return h % static_cast<uint32_t>(KANA_BUCKET_COUNT);
}

KanaHashNode* kanaTableFindOrInsert(const char* key, int32_t entryIndex) {
    if (key == nullptr) {
        return nullptr;
    }
    const uint32_t bucket = kanaTableBucket(key);
    for (KanaHashNode* node = kanaBuckets[bucket]; node != nullptr; node = node->next) {
        if (std::strcmp(node->key, key) == 0) {
            return node;
        }
    }
    if (kanaNodesUsed >= KANA_NODE_CAPACITY) {
        return nullptr;
    }
    KanaHashNode* node = &kanaNodes[kanaNodesUsed++];
    node->key = key;
    node->entryIndex = entryIndex;
    node->next = kanaBuckets[bucket];
    kanaBuckets[bucket] = node;
    return node;
}

const KanaEntry* kanaTableFind(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    for (const KanaHashNode* node = kanaBuckets[kanaTableBucket(text)]; node != nullptr; node = node->next) {
        if (std::strcmp(node->key, text) == 0) {
            return &kanaEntries[node->entryIndex];
        }
    }
    return nullptr;
}

int kanaTableLoad() {
    std::FILE* file = std::fopen("type", "r"); // text mode: a CR before LF is not part of a line
    if (file == nullptr) {
        return 0;
    }
    RecordReader* reader = fileReader();
    // A read error ends the table as the end of the file does, so that a
    // broken file cannot keep the loader spinning.
    while (!std::feof(file) && !std::ferror(file)) {
        if (recordReadLine(reader, file) == nullptr) {
            continue;
        }
        const char* unit = recordField(reader, 0);
        const int32_t fieldCount = recordFieldCount(reader);
        if (unit == nullptr || fieldCount < 2) {
            continue;
        }
        // The storage holds 300 entries; further lines are ignored.
        if (kanaEntriesUsed >= KANA_ENTRY_CAPACITY) {
            break;
        }
        const int32_t n = kanaEntriesUsed;
        KanaEntry* entry = &kanaEntries[n];
        kanaCopySlot(entry->unit, unit);
        entry->spellingCount = 0;
        for (int32_t i = 1; i < fieldCount && entry->spellingCount < KANA_SPELLING_CAPACITY; ++i) {
            kanaCopySlot(entry->spellings[entry->spellingCount], recordField(reader, i));
            ++entry->spellingCount;
        }
        // A unit that an earlier line defined keeps its first entry; this
        // line still uses up its place in the storage.
        kanaTableFindOrInsert(entry->unit, n);
        ++kanaEntriesUsed;
    }
    recordRelease(reader);
    std::fclose(file);
    return 1;
}

int32_t kanaTableEntryCount() {
    return kanaEntriesUsed;
}

void kanaTableReset() {
    std::memset(kanaEntries, 0, sizeof kanaEntries);
    std::memset(kanaNodes, 0, sizeof kanaNodes);
    for (KanaHashNode*& head : kanaBuckets) {
        head = nullptr;
    }
    kanaEntriesUsed = 0;
    kanaNodesUsed = 0;
}

const char* kanaEntryUnit(const KanaEntry* entry) {
    return entry == nullptr ? nullptr : entry->unit;
}

int32_t kanaEntrySpellingCount(const KanaEntry* entry) {
    return entry == nullptr ? 0 : entry->spellingCount;
}

const char* kanaEntrySpelling(const KanaEntry* entry, int32_t i) {
    if (entry == nullptr || i < 0 || i >= entry->spellingCount) {
        return nullptr;
    }
    return entry->spellings[i];
}

bool isVowel(int c) {
    return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o';
}
