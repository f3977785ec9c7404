// Cutting Shift-JIS text on character boundaries.

#include "scenes/text_cut.h"

#include <cstring>

// Copies text one character at a time and stops before the first that does not fit: with size 4,
// one single byte and one pair fill it. A lead byte just before the terminator counts as one byte,
// so the walk never passes the end.
void copyTextCut(char* slot, size_t size, const char* text) {
    if (slot == nullptr || size == 0) {
        return;
    }
    size_t out = 0;
    if (text != nullptr) {
        size_t i = 0;
        while (text[i] != '\0') {
            const bool pair = sjisLeadByte(static_cast<uint8_t>(text[i])) && text[i + 1] != '\0';
            const size_t length = pair ? 2 : 1;
            if (out + length > size - 1) {
                break;
            }
            std::memcpy(slot + out, text + i, length);
            out += length;
            i += length;
        }
    }
    slot[out] = '\0';
}
