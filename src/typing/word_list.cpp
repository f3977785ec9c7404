// Word lists: the display texts and readings of an opponent's words, each list
// one block of NUL-terminated strings found by offset, plus a table of the
// offsets. Both blocks grow by doubling, so adding a word rarely allocates.

#include "typing/word_list.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t WORD_TEXT_START = 32;
constexpr int32_t WORD_TABLE_START = 2;
constexpr int64_t WORD_CAPACITY_LIMIT = INT32_MAX;

} // namespace

WordList* wordListCreate() {
    WordList* list = static_cast<WordList*>(std::malloc(sizeof(WordList)));
    if (list == nullptr) {
        return nullptr;
    }
    list->text = static_cast<char*>(std::malloc(WORD_TEXT_START));
    if (list->text == nullptr) {
        std::free(list);
        return nullptr;
    }
    list->offsets = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * WORD_TABLE_START));
    if (list->offsets == nullptr) {
        std::free(list->text);
        std::free(list);
        return nullptr;
    }
    list->used = 0;
    list->textCapacity = WORD_TEXT_START;
    list->count = 0;
    list->tableCapacity = WORD_TABLE_START;
    return list;
}

int wordListAdd(WordList* list, const char* text) {
    if (list == nullptr || text == nullptr) {
        return 0;
    }
    const size_t length = std::strlen(text);
    // Sizes stay within the signed 32-bit fields; a list that would outgrow
    // them fails like one that ran out of memory.
    const int64_t needed = static_cast<int64_t>(list->used) + static_cast<int64_t>(length) + 1;
    if (needed > WORD_CAPACITY_LIMIT) {
        return 0;
    }
    if (needed >= list->textCapacity) {
        // A string that would exactly fill the block grows it as well.
        int64_t capacity = static_cast<int64_t>(list->textCapacity) * 2;
        while (needed >= capacity) {
            capacity *= 2;
        }
        if (capacity > WORD_CAPACITY_LIMIT) {
            capacity = WORD_CAPACITY_LIMIT;
        }
        char* grown = static_cast<char*>(std::realloc(list->text, static_cast<size_t>(capacity)));
        if (grown == nullptr) {
            return 0;
        }
        list->text = grown;
        list->textCapacity = static_cast<int32_t>(capacity);
    }
    if (list->count >= list->tableCapacity) {
        if (list->tableCapacity > INT32_MAX / 2) {
            return 0;
        }
        const int32_t capacity = list->tableCapacity * 2;
        int32_t* grown = static_cast<int32_t*>(
            std::realloc(list->offsets, sizeof(int32_t) * static_cast<size_t>(capacity)));
        if (grown == nullptr) {
            return 0;
        }
        list->offsets = grown;
        list->tableCapacity = capacity;
    }
    std::memcpy(list->text + list->used, text, length + 1);
    list->offsets[list->count] = list->used;
    list->used = static_cast<int32_t>(needed);
    ++list->count;
    return 1;
}

const char* wordListGet(const WordList* list, int32_t index) {
    if (list == nullptr || index < 0 || index >= list->count) {
        return nullptr;
    }
    return list->text + list->offsets[index];
}

int32_t wordListCount(const WordList* list) {
    return list == nullptr ? 0 : list->count;
}

void wordListDestroy(WordList* list) {
    if (list == nullptr) {
        return;
    }
    std::free(list->text);
    std::free(list->offsets);
    std::free(list);
}
