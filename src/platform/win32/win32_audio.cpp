// Sound on Windows: effects through the system's wave player (one at a time,
// over the music), and music on the Windows MIDI sequencer through MCI, which
// plays the song file the game hands over and repeats it at its end. Without
// a sound device everything goes on in silence.
#include "platform/common/song_file.h"
#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_text_codec.h"

#include <mmsystem.h>

#include <vector>

namespace {

const wchar_t SONG_ALIAS[] = L"tavine_song";

bool musicStarted = false;
uint32_t nextSong = 1;
uint32_t openSong = 0;
bool sequencerOpen = false; // false: the song plays in silence (no MIDI device)

bool mci(const std::wstring& command, HWND notify = nullptr) {
    return mciSendStringW(command.c_str(), nullptr, 0, notify) == 0;
}

void closeSequencer() {
    if (sequencerOpen) {
        mci(std::wstring(L"close ") + SONG_ALIAS);
        sequencerOpen = false;
    }
}

void playFromStart() {
    if (sequencerOpen) {
        mci(std::wstring(L"play ") + SONG_ALIAS + L" from 0 notify", win32State().window);
    }
}

std::wstring fullPath(const char* path) {
    const std::wstring wide = win32Widen(path);
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) {
            return wide;
        }
        if (n < buffer.size()) {
            return std::wstring(buffer.data(), n);
        }
        buffer.resize(n + 1);
    }
}

} // namespace

void win32MusicNotify(WPARAM flags) {
    // The song reached its end: round again.
    if (flags == MCI_NOTIFY_SUCCESSFUL && openSong != 0) {
        playFromStart();
    }
}

void win32AudioShutdown() {
    platformSoundStop();
    closeSequencer();
    openSong = 0;
    musicStarted = false;
}

// ---------------------------------------------------------------- sound effects

void platformSoundPlay(const uint8_t* wav, size_t length) {
    if (wav == nullptr || length < 44) {
        platformSoundStop();
        return;
    }
    PlaySoundW(reinterpret_cast<LPCWSTR>(wav), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

void platformSoundStop() { PlaySoundW(nullptr, nullptr, 0); }

// ---------------------------------------------------------------- music

int platformMusicInit() {
    musicStarted = true;
    return 1;
}

uint32_t platformMusicOpen(const char* path) {
    if (!musicStarted || path == nullptr) {
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (!songFileRead(path, &bytes)) {
        return 0;
    }
    closeSequencer();
    // Quotes cannot be escaped in an MCI command; a name with one is no song here.
    const std::wstring file = fullPath(path);
    if (file.find(L'"') == std::wstring::npos) {
        sequencerOpen = mci(L"open \"" + file + L"\" type sequencer alias " + SONG_ALIAS);
    }
    openSong = nextSong++;
    if (nextSong == 0) {
        nextSong = 1;
    }
    return openSong;
}

void platformMusicPrepare(uint32_t) {
    // The sequencer is ready from the open on.
}

void platformMusicPlay(uint32_t song) {
    if (song != 0 && song == openSong) {
        playFromStart();
    }
}

int platformMusicSongOpen() { return openSong != 0 ? 1 : 0; }

void platformMusicClose(uint32_t song) {
    if (song == 0 || song != openSong) {
        return;
    }
    closeSequencer();
    openSong = 0;
}

int platformMusicShutdown() {
    closeSequencer();
    openSong = 0;
    musicStarted = false;
    return 1;
}
