// The rendered lines of a face (see text_line_cache.h).
#include "platform/common/text_line_cache.h"

#include <utility>

// The pointer leads into the map: later insertions of other keys leave it valid, but emptying the
// cache ends it.
const TextLine* textLineCacheFind(const TextLineCache& cache, const std::string& key) {
    auto known = cache.lines.find(key);
    return known == cache.lines.end() ? nullptr : &known->second;
}

const TextLine* textLineCacheStore(TextLineCache* cache, std::string key, TextLine line) {
    // Emptying before the insert keeps the returned line alive: with 128 lines held, the next
    // store leaves just the new one.
    if (cache->lines.size() >= cache->limit) {
        cache->lines.clear();
    }
    auto placed = cache->lines.insert_or_assign(std::move(key), std::move(line));
    return &placed.first->second;
}

int32_t textWidthCached(TextWidthCache* cache, std::string key,
                        const std::function<int32_t(const std::string& key)>& measure) {
    auto known = cache->widths.find(key);
    if (known != cache->widths.end()) {
        return known->second;
    }
    // Measured before `key` is moved into the map below.
    const int32_t width = measure(key);
    if (cache->widths.size() >= cache->limit) {
        cache->widths.clear();
    }
    cache->widths.emplace(std::move(key), width);
    return width;
}
