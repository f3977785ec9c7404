#pragma once
// A bank of sound-effect slots, each holding one whole WAV image from a member
// of "wa", played asynchronously from memory while the sound option is on.

#include "archive/member_stream.h"

#include <cstdint>

constexpr int32_t SOUND_SLOT_COUNT = 7;

struct SoundSlot {
    uint8_t* data;     // null when empty
    int32_t length;
    int32_t capacity;
};

// A bank starts zeroed (every slot empty), e.g. `SoundBank bank{};`.
struct SoundBank {
    SoundSlot slots[SOUND_SLOT_COUNT];
};

// Fills one slot from the named member of the stream; a null stream or a missing
// member leaves the slot empty.
void loadSoundEffect(SoundBank* bank, MemberStream* stream, int32_t slot, const char* name);
void playSoundEffect(SoundBank* bank, int32_t slot);
// Stops any effect still playing, then frees every slot.
void releaseSoundEffects(SoundBank* bank);
