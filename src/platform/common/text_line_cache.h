#pragma once
// The rendered lines a rasteriser keeps, per face: a screen draws a few dozen
// different lines, and the battle screen draws its texts again on every key.
// A full cache is emptied and begun again (a line of 20-pixel text is about
// 8 KiB of coverage).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct TextLine {
    int32_t width = 0;
    std::vector<uint8_t> coverage; // width x cell height, top-down
};

struct TextLineCache {
    size_t limit = 128;
    std::unordered_map<std::string, TextLine> lines; // key: the CP932 bytes
};

// The line of these CP932 bytes, or null.
const TextLine* textLineCacheFind(const TextLineCache& cache, const std::string& key);
// Keeps a line (emptying a full cache first) and hands it back.
const TextLine* textLineCacheStore(TextLineCache* cache, std::string key, TextLine line);

// The widths of lines a face has measured: layout asks for the same lines
// again and again. A full cache is emptied and begun again.
struct TextWidthCache {
    size_t limit = 1024;
    std::unordered_map<std::string, int32_t> widths; // key: the CP932 bytes
};

// The width of the line `key`, measured by `measure` the first time.
int32_t textWidthCached(TextWidthCache* cache, std::string key,
                        const std::function<int32_t(const std::string& key)>& measure);
