#pragma once
// A growable pool of NUL-terminated strings addressed by index; all strings
// share one block, found by offset so that the block may move when it grows.

#include <cstdint>

struct WordList {
    char* text;
    int32_t used;
    int32_t textCapacity;
    int32_t* offsets;
    int32_t count;
    int32_t tableCapacity;
};

WordList* wordListCreate();
// Nonzero on success, 0 (nothing added) when memory runs out.
int wordListAdd(WordList* list, const char* text);
// String number index, or null; valid until the next add on the same list.
const char* wordListGet(const WordList* list, int32_t index);
int32_t wordListCount(const WordList* list);
void wordListDestroy(WordList* list);
