// Background music, one song at a time for the whole process. A song is
// copied out of its ".mgz" member of "wa" into "temp.mid" in the working
// directory and handed to the music player by name; the file lives as long as
// the song is open and is deleted when it stops.

#include "sound/music.h"

#include "sound/kbgm.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr const char* MUSIC_FILE = "temp.mid";

// Written by KbgmOpen and never cleared: after a close it still holds the last song.
uint32_t songHandle = 0;

// Copies the open member into the file; false when a write failed, so that a
// truncated song is never handed to the player.
bool copyMemberToFile(MemberStream* stream, std::FILE* file) {
    bool written = true;
    while (streamAtEnd(stream) == 0) {
        const int byte = streamReadByte(stream);
        if (byte < 0) {
            break;
        }
        if (std::fputc(byte, file) == EOF) {
            written = false;
            break;
        }
    }
    return written;
}

} // namespace

void initMusic() { KbgmInit(10, -1); }

void playMusic(MemberStream* stream, const char* name) {
    stopMusic();
    if (stream == nullptr || name == nullptr) {
        return;
    }
    if (streamOpenMember(stream, name) != 1) {
        return;
    }
    std::FILE* file = std::fopen(MUSIC_FILE, "wb");
    if (file == nullptr) {
        streamCloseMember(stream);
        return;
    }
    bool written = copyMemberToFile(stream, file);
    if (std::fclose(file) != 0) {
        written = false;
    }
    streamCloseMember(stream);
    if (!written) {
        return;
    }
    if (KbgmOpen(&songHandle, MUSIC_FILE) != 0) {
        return; // no song; the file stays until the next song overwrites it
    }
    KbgmPrepare(songHandle, 0, 0);
    KbgmPlay(songHandle, 1);
}

void stopMusic() {
    if (KbgmStatus() == KBGM_NO_SONG) {
        return;
    }
    KbgmClose(songHandle);
    std::remove(MUSIC_FILE); // a missing file is no error
}

void shutdownMusic() {
    stopMusic();
    while (KbgmExit() == KBGM_NOT_DONE) {
    }
}
