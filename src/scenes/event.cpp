// The event scene: three streams (the one on "ta" stays open on the script,
// whose body is read as the scene advances), six surfaces (screen,
// background, two balloons, two faces), the opening pause, and the two names
// that scripts leave for the scene flow, kept from one scene to the next.

#include "scenes/event.h"

#include "archive/member_stream.h"
#include "archive/record_reader.h"
#include "graphics/bitmap.h"
#include "graphics/screen.h"
#include "platform/platform.h"
#include "scenes/text_cut.h"
#include "shell/input.h"
#include "sound/music.h"

#include <algorithm>
#include <cstring>

namespace {

// Plays a script of two-field lines as a dialogue scene. openEvent creates the streams and
// surfaces and runs the preamble up to "#start"; eventTick waits out the opening pause, and then
// each Enter makes advance read on from the same open member until a command shows text. Drawing
// goes to scene.screen and is seen only after screenPresent, while scene.background keeps the
// picture without balloons or text, from which restore wipes areas. closeEvent frees all of this,
// but the two names live outside the state and stay.
constexpr int32_t SCREEN_WIDTH = 640;
constexpr int32_t SCREEN_HEIGHT = 480;
constexpr int32_t BALLOON_WIDTH = 380;
constexpr int32_t BALLOON_HEIGHT = 150;
constexpr int32_t FACE_SIZE = 120;
constexpr int32_t HIGH_X = 170, HIGH_Y = 10;  // upper balloon
constexpr int32_t LOW_X = 40, LOW_Y = 300;    // lower balloon
// The faces stand beside the balloons without overlap: 40 + 120 = 160 is left of 170, and the
// lower balloon ends at 40 + 380 = 420, left of 430. Wiping a balloon therefore leaves the faces
// whole.
constexpr int32_t HIGH_FACE_X = 40, HIGH_FACE_Y = 10;
constexpr int32_t LOW_FACE_X = 430, LOW_FACE_Y = 300;
constexpr int32_t LINE_SPACING = 23;
constexpr int32_t BYTE_WIDTH = 22;

// The default values are the closed state, which closeEvent puts back by assigning a fresh object.
struct EventState {
    int open = 0;
    int started = 0;
    // Start of the opening pause in milliseconds; not used once started is set.
    uint32_t clock = 0;
    MemberStream* pictures = nullptr;
    MemberStream* sounds = nullptr;
    MemberStream* script = nullptr; // on "ta", its member open for the whole scene
    Surface* screen = nullptr;
    Surface* background = nullptr;
    Surface* highBalloon = nullptr;
    Surface* lowBalloon = nullptr;
    Surface* highFace = nullptr;
    Surface* lowFace = nullptr;
};

EventState scene;
char enemyName[EVENT_NAME_SIZE] = "";
char playerName[EVENT_NAME_SIZE] = "";

// The one pictures stream serves every picture, so the member is closed again after loading. If
// the member does not open, the target keeps what it held.
void drawPicture(Surface* target, int32_t x, int32_t y, const char* member) {
    if (streamOpenMember(scene.pictures, member) == 1) {
        bitmapLoad(target, x, y, scene.pictures);
        streamCloseMember(scene.pictures);
    }
}

// Trims only the right and bottom edges, so x and y must lie on the screen. "#middle" asks for 640
// from x = 100 and gets 540.
void restore(int32_t x, int32_t y, int32_t w, int32_t h) {
    w = std::min(w, SCREEN_WIDTH - x);
    h = std::min(h, SCREEN_HEIGHT - y);
    surfaceCopy(scene.screen, scene.background, x, y, x, y, w, h);
}

// Copying the whole background also wipes balloons, faces and text from the screen.
void drawBack(const char* member) {
    drawPicture(scene.background, 0, 0, member);
    surfaceCopy(scene.screen, scene.background, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

// A line of exactly two fields: its command word and argument.
bool commandLine(RecordReader* reader, const char** word, const char** argument) {
    // Commands that ignore their argument, such as "#start" and "#clear", still need a second
    // field, or the line is skipped.
    if (recordFieldCount(reader) != 2) {
        return false;
    }
    *word = recordField(reader, 0);
    *argument = recordField(reader, 1);
    return *word != nullptr && *argument != nullptr;
}

// Leaves the script at the line after "#start", where advance goes on. Other commands are skipped
// here, so an "#enemy" before "#start" sets no name; without a "#start" the whole script is used
// up.
void readPreamble() {
    RecordReader* reader = memberReader();
    while (recordReadLine(reader, scene.script) != nullptr) {
        const char* word = nullptr;
        const char* argument = nullptr;
        if (!commandLine(reader, &word, &argument)) {
            continue;
        }
        if (std::strcmp(word, "#midi") == 0) {
            playMusic(scene.sounds, argument);
        } else if (std::strcmp(word, "#back") == 0) {
            drawBack(argument);
        } else if (std::strcmp(word, "#start") == 0) {
            return;
        }
    }
}

// Carries out one body command; true when it waits for the next advance.
bool bodyCommand(const char* word, const char* argument) {
    if (std::strcmp(word, "#high") == 0) {
        // The other speaker's balloon is wiped first, so that one balloon shows at a time. The
        // limit of 30 bytes is 15 two-byte characters.
        restore(LOW_X, LOW_Y, BALLOON_WIDTH, BALLOON_HEIGHT);
        surfaceCopyKeyed(scene.screen, scene.highBalloon, HIGH_X, HIGH_Y, 0, 0, BALLOON_WIDTH, BALLOON_HEIGHT);
        drawDialogue(argument, 206, 26, 30);
        screenPresent();
        return true;
    }
    if (std::strcmp(word, "#low") == 0) {
        restore(HIGH_X, HIGH_Y, BALLOON_WIDTH, BALLOON_HEIGHT);
        surfaceCopyKeyed(scene.screen, scene.lowBalloon, LOW_X, LOW_Y, 0, 0, BALLOON_WIDTH, BALLOON_HEIGHT);
        drawDialogue(argument, 56, 316, 30);
        screenPresent();
        return true;
    }
    if (std::strcmp(word, "#middle") == 0) {
        // The text colour stays with the surface, and the other commands count on the black set in
        // openEvent, so it is put back after drawing.
        surfaceSetTextColor(scene.screen, 255, 255, 255);
        restore(100, 220, 640, 150);
        drawDialogue(argument, 100, 220, 64);
        surfaceSetTextColor(scene.screen, 0, 0, 0);
        screenPresent();
        return true;
    }
    if (std::strcmp(word, "#battle") == 0) {
        restore(16, 359, 600, 60);
        drawDialogue(argument, 16, 359, 64);
        screenPresent();
        return true;
    }
    // The commands from here on do not wait or present: advance reads on, and their changes appear
    // together with the next text.
    if (std::strcmp(word, "#back") == 0) {
        drawBack(argument);
    } else if (std::strcmp(word, "#highface") == 0) {
        // Loaded into the face's own surface first, so a picture that does not open shows the
        // previous face again.
        drawPicture(scene.highFace, 0, 0, argument);
        surfaceCopy(scene.screen, scene.highFace, HIGH_FACE_X, HIGH_FACE_Y, 0, 0, FACE_SIZE, FACE_SIZE);
    } else if (std::strcmp(word, "#lowface") == 0) {
        drawPicture(scene.lowFace, 0, 0, argument);
        surfaceCopy(scene.screen, scene.lowFace, LOW_FACE_X, LOW_FACE_Y, 0, 0, FACE_SIZE, FACE_SIZE);
    } else if (std::strcmp(word, "#battleface") == 0) {
        // Drawn on the screen only, so a later restore over this area brings back the background,
        // not the face.
        drawPicture(scene.screen, 0, 83, argument);
    } else if (std::strcmp(word, "#clear") == 0) {
        // The balloons are left out because their pictures are loaded only once, in openEvent.
        surfaceClear(scene.screen);
        surfaceClear(scene.background);
        surfaceClear(scene.highFace);
        surfaceClear(scene.lowFace);
    } else if (std::strcmp(word, "#midi") == 0) {
        playMusic(scene.sounds, argument);
    } else if (std::strcmp(word, "#enemy") == 0) {
        copyTextCut(enemyName, sizeof enemyName, argument);
    } else if (std::strcmp(word, "#me") == 0) {
        copyTextCut(playerName, sizeof playerName, argument);
    }
    return false;
}

// 1 when a waiting command was shown, 0 at the end of the script.
int advance() {
    RecordReader* reader = memberReader();
    while (recordReadLine(reader, scene.script) != nullptr) {
        const char* word = nullptr;
        const char* argument = nullptr;
        // The order matters: word and argument are set only when commandLine returns true.
        if (commandLine(reader, &word, &argument) && bodyCommand(word, argument)) {
            return 1;
        }
    }
    return 0;
}

} // namespace

// Splits text at "_" and at the byte limit; text beyond the last line is dropped. "ab_cd" gives
// "ab" and "cd". An underscore is a break only right after a character; at the start of a line it
// is kept as text.
int32_t layoutDialogue(const char* text, int32_t limit, char lines[EVENT_DIALOGUE_LINES][EVENT_NAME_SIZE]) {
    // At least 2, so that a two-byte character fits on an empty line; at most one below the row
    // size, to leave room for the terminator.
    limit = std::clamp(limit, 2, EVENT_NAME_SIZE - 1);
    int32_t count = 0;
    int32_t length = 0;
    if (text == nullptr) {
        return 0;
    }
    const auto endLine = [&]() {
        lines[count][length] = '\0';
        ++count;
        length = 0;
    };
    size_t i = 0;
    while (text[i] != '\0' && count < EVENT_DIALOGUE_LINES) {
        // A lead byte just before the terminator counts as a single byte, so the copy cannot run
        // past the end of the text.
        const bool pair = sjisLeadByte(static_cast<uint8_t>(text[i])) && text[i + 1] != '\0';
        const int32_t size = pair ? 2 : 1;
        // A pair is not split: with 29 of 30 bytes used, a two-byte character starts the next
        // line.
        if (length + size > limit) {
            endLine();
            if (count == EVENT_DIALOGUE_LINES) {
                break;
            }
        }
        std::memcpy(&lines[count][length], text + i, static_cast<size_t>(size));
        length += size;
        i += static_cast<size_t>(size);
        // Looked at only after a whole character, since the second byte of a pair can itself be
        // "_", as in ダ (83 5F). A break right after a full line is used up here too, so no extra
        // line appears.
        if (length == limit || text[i] == '_') {
            endLine();
            if (text[i] == '_') {
                ++i;
            }
        }
    }
    if (length > 0 && count < EVENT_DIALOGUE_LINES) {
        endLine();
    }
    return count;
}

// Draws on scene.screen without presenting it; that is left to the caller. Lines starting at y =
// 26 follow at 49 and 72.
void drawDialogue(const char* text, int32_t x, int32_t y, int32_t limit) {
    char lines[EVENT_DIALOGUE_LINES][EVENT_NAME_SIZE];
    const int32_t count = layoutDialogue(text, limit, lines);
    for (int32_t n = 0; n < count; ++n) {
        const int32_t bytes = static_cast<int32_t>(std::strlen(lines[n]));
        surfaceDrawText(scene.screen, lines[n], x, y + LINE_SPACING * n, BYTE_WIDTH * bytes);
    }
}

void openEvent(const char* scriptName) {
    if (scene.open != 0) {
        closeEvent();
    }
    // Comes before the preamble, whose "#midi" may start the scene's own music.
    stopMusic();
    scene.open = 1;
    scene.pictures = streamCreate("ga");
    scene.sounds = streamCreate("wa");
    scene.script = streamCreate("ta");
    scene.highBalloon = surfaceCreate(BALLOON_WIDTH, BALLOON_HEIGHT);
    scene.lowBalloon = surfaceCreate(BALLOON_WIDTH, BALLOON_HEIGHT);
    scene.highFace = surfaceCreate(FACE_SIZE, FACE_SIZE);
    scene.lowFace = surfaceCreate(FACE_SIZE, FACE_SIZE);
    scene.background = surfaceCreate(SCREEN_WIDTH, SCREEN_HEIGHT);
    scene.screen = surfaceCreate(SCREEN_WIDTH, SCREEN_HEIGHT);
    surfaceSetFont(scene.screen, 20);
    surfaceSetTextColor(scene.screen, 0, 0, 0);
    drawPicture(scene.highBalloon, 0, 0, "fhigh.bgz");
    drawPicture(scene.lowBalloon, 0, 0, "flow.bgz");
    if (scriptName != nullptr && streamOpenMember(scene.script, scriptName) == 1) {
        readPreamble();
    }
    scene.started = 0;
    // Taken last, so that the time spent loading does not shorten the opening pause.
    scene.clock = platformMilliseconds();
}

// Has an effect only while the opening pause runs, which then counts from this call.
void restartEventClock() {
    if (scene.open != 0 && scene.started == 0) {
        scene.clock = platformMilliseconds();
    }
}

// Returns 1 while the scene goes on, and 0 when none is open or an Enter finds no more text. Keys
// pressed during the opening pause are ignored.
int eventTick(int32_t code) {
    if (scene.open == 0) {
        return 0;
    }
    if (scene.started == 0) {
        if (platformMilliseconds() - scene.clock > EVENT_OPENING_PAUSE) {
            scene.started = 1;
            // Shows what the preamble drew, before advance adds the first text without waiting for
            // a key.
            screenPresent();
            advance();
        }
        return 1;
    }
    if (code != INPUT_ENTER) {
        return 1;
    }
    return advance();
}

const char* eventEnemyName() {
    return enemyName;
}

const char* eventPlayerName() {
    return playerName;
}

// The scene keeps ownership: the pointer is null before openEvent and must not be used after
// closeEvent.
Surface* eventScreen() {
    return scene.screen;
}

void closeEvent() {
    if (scene.open == 0) {
        return;
    }
    // The font is released while its surface still exists, and likewise the script's member is
    // closed before its stream is destroyed.
    surfaceReleaseFont(scene.screen);
    surfaceDestroy(scene.screen);
    surfaceDestroy(scene.background);
    surfaceDestroy(scene.highBalloon);
    surfaceDestroy(scene.lowBalloon);
    surfaceDestroy(scene.highFace);
    surfaceDestroy(scene.lowFace);
    streamCloseMember(scene.script);
    streamDestroy(scene.pictures);
    streamDestroy(scene.sounds);
    streamDestroy(scene.script);
    // Clears the pointers and the open flag, so a second call returns at once.
    scene = EventState{};
}

int eventIsOpen() {
    return scene.open;
}

int eventStarted() {
    return scene.started;
}

void eventResetNames() {
    enemyName[0] = '\0';
    playerName[0] = '\0';
}
