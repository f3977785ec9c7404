// The player's files in the browser. The game runs in /game, where the page
// put its data (ga, wa, ta, type); the files the game replaces there ("sa",
// "records.txt") are copied, each time, into /save, a folder kept in the
// browser's IndexedDB (emscripten's IDBFS), which is then written out. The
// page reads /save back before the game starts and puts its files into
// /game (site/tavine-page.js), so a reload or a new visit goes on where the
// player was. When the browser cannot keep them, the page says so and the
// game goes on.
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

// clang-format off
EM_JS(void, web_storage_write, (const char* name, const uint8_t* bytes, size_t size), {
    TavinePage.storageWrite(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

void webStorageReplaced(const char* name) {
    if (name == nullptr) {
        return;
    }
    const std::string base(name);
    // Only the player's own files beside the data, by bare name.
    if (base.empty() || base.find('/') != std::string::npos || base == "temp.mid") {
        return;
    }
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    web_storage_write(name, bytes.data(), bytes.size());
}
