// The window icon, number 200: a key cap with the kana タ, in the colours of
// the game's pictures (cream cap, warm shade, plum outline, vermilion kana).
// Drawn as a 32 x 32 character map and expanded to RGBA when compiled.

#include "shell/resources.h"

#include <array>
#include <cstdint>

namespace {

// . clear   o outline   s side   d lower lip   e rim   t top face   k kana
constexpr const char* ICON_MAP[RESOURCE_ICON_SIZE] = {
    "................................",
    "....oooooooooooooooooooooooo....",
    "...ooeeeeeeeeeeeeeeeeeeeeeeoo...",
    "..ooeettttttttkttttttttttteeoo..",
    ".ooeettttttttkkkttttttttttteeoo.",
    ".osettttttttkkkttttttttttttteso.",
    ".osettttttttkkkkkkkkkktttttteso.",
    ".osetttttttkkkkkkkkkkkkttttteso.",
    ".osettttttkkkkkkkkkkkkkttttteso.",
    ".osetttttkkkttttttttkkkttttteso.",
    ".osettttkkktttttttttkktttttteso.",
    ".osettttkkkkkkttttttkktttttteso.",
    ".osetttttttkkkkktttkkktttttteso.",
    ".osetttttttttkkkkktkkttttttteso.",
    ".osetttttttttttkkkkkkttttttteso.",
    ".osetttttttttttttkkktttttttteso.",
    ".osettttttttttttkkkttttttttteso.",
    ".osetttttttttttkkktttttttttteso.",
    ".osetttttttttkkkkttttttttttteso.",
    ".osetttttttkkkkktttttttttttteso.",
    ".osettttttkkkktttttttttttttteso.",
    ".osetttttkkktttttttttttttttteso.",
    ".oseetttttttttttttttttttttteeso.",
    ".oseeetttttttttttttttttttteeeso.",
    ".osseeeeeeeeeeeeeeeeeeeeeeeesso.",
    ".ossseeeeeeeeeeeeeeeeeeeeeessso.",
    ".osssssssssssssssssssssssssssso.",
    ".oossddddddddddddddddddddddssoo.",
    "..oosddddddddddddddddddddddsoo..",
    "...oossssssssssssssssssssssoo...",
    "....oooooooooooooooooooooooo....",
    "................................",
};

struct PaletteEntry {
    char code;
    uint8_t red, green, blue, alpha;
};

constexpr PaletteEntry PALETTE[] = {
    {'.', 0x00, 0x00, 0x00, 0x00}, {'o', 0x2B, 0x22, 0x33, 0xFF}, {'s', 0xCD, 0xBD, 0x9C, 0xFF},
    {'d', 0xB0, 0x9E, 0x7C, 0xFF}, {'e', 0xE3, 0xD6, 0xBB, 0xFF}, {'t', 0xFF, 0xF3, 0xC8, 0xFF},
    {'k', 0xE0, 0x62, 0x3C, 0xFF},
};

constexpr int32_t ICON_BYTES = RESOURCE_ICON_SIZE * RESOURCE_ICON_SIZE * 4;

constexpr std::array<uint8_t, ICON_BYTES> expandIcon() {
    std::array<uint8_t, ICON_BYTES> rgba{};
    for (int32_t y = 0; y < RESOURCE_ICON_SIZE; ++y) {
        for (int32_t x = 0; x < RESOURCE_ICON_SIZE; ++x) {
            for (const PaletteEntry& entry : PALETTE) {
                if (entry.code == ICON_MAP[y][x]) {
                    const int32_t at = (y * RESOURCE_ICON_SIZE + x) * 4;
                    rgba[at + 0] = entry.red;
                    rgba[at + 1] = entry.green;
                    rgba[at + 2] = entry.blue;
                    rgba[at + 3] = entry.alpha;
                }
            }
        }
    }
    return rgba;
}

constexpr std::array<uint8_t, ICON_BYTES> ICON_RGBA = expandIcon();

} // namespace

const uint8_t* resourceIcon(int32_t id) {
    return id == RESOURCE_ICON_ID ? ICON_RGBA.data() : nullptr;
}
