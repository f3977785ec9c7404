// The battle scene's bank of sound effects: each slot holds one whole WAV
// image read out of a member of "wa", handed to the platform's sound player
// when the scene plays it. The player reads the bytes while the effect sounds,
// so a buffer is only freed after the player has been stopped.

#include "sound/sound_effects.h"

#include "platform/platform.h"
#include "shell/settings.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int32_t SOUND_FIRST_CAPACITY = 16;

bool slotInRange(int32_t slot) { return slot >= 0 && slot < SOUND_SLOT_COUNT; }

void slotClear(SoundSlot* slot) {
    std::free(slot->data);
    slot->data = nullptr;
    slot->length = 0;
    slot->capacity = 0;
}

} // namespace

void loadSoundEffect(SoundBank* bank, MemberStream* stream, int32_t slot, const char* name) {
    if (bank == nullptr || !slotInRange(slot)) {
        return;
    }
    SoundSlot* target = &bank->slots[slot];
    if (target->data != nullptr) {
        // Loading over a filled slot: the old image may be the one playing.
        platformSoundStop();
        slotClear(target);
    }
    target->length = 0;
    target->capacity = 0;
    if (stream == nullptr || name == nullptr) {
        return;
    }
    auto* buffer = static_cast<uint8_t*>(std::malloc(SOUND_FIRST_CAPACITY));
    if (buffer == nullptr) {
        return;
    }
    if (streamOpenMember(stream, name) != 1) {
        std::free(buffer);
        return;
    }
    int32_t capacity = SOUND_FIRST_CAPACITY;
    int32_t length = 0;
    while (streamAtEnd(stream) == 0) {
        const int byte = streamReadByte(stream);
        if (byte < 0) {
            break;
        }
        if (length == capacity) {
            // A doubling that fails (or would overflow) keeps what was read.
            if (capacity > INT32_MAX / 2) {
                break;
            }
            auto* grown = static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(capacity) * 2));
            if (grown == nullptr) {
                break;
            }
            buffer = grown;
            capacity *= 2;
        }
        buffer[length++] = static_cast<uint8_t>(byte);
    }
    streamCloseMember(stream);
    target->data = buffer;
    target->length = length;
    target->capacity = capacity;
}

void playSoundEffect(SoundBank* bank, int32_t slot) {
    if (optionFlag(OPTION_SOUND) != 1) {
        return;
    }
    if (bank == nullptr || !slotInRange(slot)) {
        return;
    }
    const SoundSlot& source = bank->slots[slot];
    if (source.data == nullptr) {
        return;
    }
    // The effect still playing is cut off; the new one starts from its beginning.
    platformSoundStop();
    platformSoundPlay(source.data, static_cast<size_t>(source.length));
}

void releaseSoundEffects(SoundBank* bank) {
    if (bank == nullptr) {
        return;
    }
    platformSoundStop();
    for (SoundSlot& slot : bank->slots) {
        slotClear(&slot);
    }
}
