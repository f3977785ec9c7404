// The character select scene: its entries with their profiles and pictures,
// its streams on "ga", "wa" and "ta", the screen and frame surfaces, and the
// blink of the portrait, whose state carries over from one opening to the
// next. Pictures are decoded once per member name at open: entries that
// share a picture share its surface, and every picture that cannot be read
// shares one black surface.

#include "scenes/select.h"

#include "archive/member_stream.h"
#include "archive/record_reader.h"
#include "battle/fighter.h"
#include "graphics/bitmap.h"
#include "graphics/screen.h"
#include "platform/platform.h"
#include "scenes/my_words.h"
#include "scenes/progress.h"
#include "scenes/text_cut.h"
#include "shell/input.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "sound/music.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Shows a list of fighters read from a "ta" member, with the selected one's portrait, bars and
// texts beside it. openSelect opens the streams, loads the entries the progress allows and paints
// the first picture; selectTick then blinks the portrait and moves the selection until Enter picks
// an entry. The caller reads the choice through the selected... functions before closeSelect,
// which frees all that was opened. Everything lives in `scene` except the blink state, which
// outlasts it.
constexpr int32_t SCREEN_WIDTH = 640;
constexpr int32_t SCREEN_HEIGHT = 480;
constexpr int32_t PORTRAIT_LEFT = 278;
constexpr int32_t PORTRAIT_TOP = 21;
constexpr int32_t PORTRAIT_WIDTH = 315;
constexpr int32_t PORTRAIT_HEIGHT = 260;
constexpr int32_t LIST_LEFT = 21;
constexpr int32_t LIST_TOP = 117;
constexpr int32_t LIST_SPACING = 45;
constexpr int32_t TEXT_BOX = 200;
constexpr int32_t LINE_LIMIT = 99; // bytes of marker and name together
constexpr const char* TRAINING_LIST = "trchar";
constexpr char OWN_WORDS_NAME[] = // じぶんの言葉
    "\x82\xB6\x82\xD4\x82\xF1\x82\xCC\x8C\xBE\x97t";
constexpr int32_t BAR_HEIGHT = 17;
constexpr int32_t BAR_UNIT = 10;
constexpr uint32_t WINK_MILLISECONDS = 100;

constexpr const char* MARKER_SELECTED = "\x81\xA8";   // →
constexpr const char* MARKER_OTHER = "\x81\x40";      // ideographic space

// The three fields of a list record, copied and cut to size, so they do not depend on the reader
// after the next line is read.
struct SelectEntry {
    char name[SELECT_TEXT_SIZE];
    char characterFile[SELECT_TEXT_SIZE];
    char eventName[SELECT_TEXT_SIZE];
};

// entries, profiles, stands and winks run in parallel: index i means the same fighter in each, and
// loadSelectList gives them equal lengths.
struct SelectState {
    int open = 0;
    int32_t mode = 0;
    std::vector<SelectEntry> entries;
    std::vector<FighterProfile> profiles;
    std::vector<Surface*> stands; // shared: owned by `pictures` or `black`
    std::vector<Surface*> winks;
    // Owns each decoded surface once, by member name, however many entries point at it.
    std::map<std::string, Surface*> pictures;
    Surface* black = nullptr;
    int32_t selection = 0;
    MemberStream* picturesStream = nullptr;
    MemberStream* soundsStream = nullptr;
    MemberStream* textsStream = nullptr;
    Surface* screen = nullptr;
    Surface* frame = nullptr;
};

SelectState scene;

// Persist across openings.
int eyesClosed = 0;
uint32_t blinkInterval = 0;
uint32_t blinkClock = 0;

// The portrait surface of a "ga" member, decoded on first use.
Surface* portrait(const char* member) {
    const std::string name(member);
    const auto found = scene.pictures.find(name);
    if (found != scene.pictures.end()) {
        return found->second;
    }
    Surface* surface = nullptr;
    // An empty name is not tried. Nor is a failure remembered, so another entry with the same
    // unreadable name tries the stream again before it gets the black surface.
    if (!name.empty() && streamOpenMember(scene.picturesStream, member) == 1) {
        surface = surfaceCreate(PORTRAIT_WIDTH, PORTRAIT_HEIGHT);
        bitmapLoad(surface, 0, 0, scene.picturesStream);
        streamCloseMember(scene.picturesStream);
    }
    if (surface == nullptr) {
        if (scene.black == nullptr) {
            scene.black = surfaceCreate(PORTRAIT_WIDTH, PORTRAIT_HEIGHT);
        }
        // Left out of `pictures`, because closeSelect destroys the black surface separately and
        // would otherwise destroy it twice.
        return scene.black;
    }
    scene.pictures.emplace(name, surface);
    return surface;
}

// The training list ends with the player's own words when there are any,
// whatever the progress allows of the list's own entries.
void addOwnWordsEntry(const char* listName) {
    if (listName == nullptr || std::strcmp(listName, TRAINING_LIST) != 0 || myWordsCount() <= 0) {
        return;
    }
    SelectEntry entry;
    copyTextCut(entry.name, SELECT_TEXT_SIZE, OWN_WORDS_NAME);
    copyTextCut(entry.characterFile, SELECT_TEXT_SIZE, MY_WORDS_FIGHTER);
    copyTextCut(entry.eventName, SELECT_TEXT_SIZE, "none");
    scene.entries.push_back(entry);
}

void loadSelectList(const char* listName) {
    scene.entries.clear();
    // Starting at 2 gives the doubling below a capacity to work from: 2, 4, 8.
    scene.entries.reserve(2);
    const int32_t progress = readProgress();
    RecordReader* reader = memberReader();
    if (listName != nullptr && streamOpenMember(scene.textsStream, listName) == 1) {
        while (recordReadLine(reader, scene.textsStream) != nullptr) {
            if (scene.entries.size() == scene.entries.capacity()) {
                scene.entries.reserve(scene.entries.capacity() * 2);
            }
            // A line without exactly three fields is skipped and does not count towards the
            // progress limits.
            if (recordFieldCount(reader) != 3) {
                continue;
            }
            SelectEntry entry;
            copyTextCut(entry.name, SELECT_TEXT_SIZE, recordField(reader, 0));
            copyTextCut(entry.characterFile, SELECT_TEXT_SIZE, recordField(reader, 1));
            copyTextCut(entry.eventName, SELECT_TEXT_SIZE, recordField(reader, 2));
            scene.entries.push_back(entry);
            const int32_t count = static_cast<int32_t>(scene.entries.size());
            // The entry is already added when the limits are tested, so a list with a valid record
            // shows at least one. In story mode progress 3 gives four entries and progress 0 gives
            // one.
            if (scene.mode == SELECT_MODE_STORY && count > progress) {
                break;
            }
            // In extras mode progress 5 gives three entries; at 3 or less just the first is shown.
            // SELECT_MODE_ALL meets neither limit and reads the whole member.
            if (scene.mode == SELECT_MODE_EXTRAS && count >= progress - 2) {
                break;
            }
        }
        streamCloseMember(scene.textsStream);
    }
    recordRelease(reader);
    // Added after the limits and before the arrays below are sized, so this entry gets a profile
    // and pictures like the others.
    addOwnWordsEntry(listName);

    const size_t count = scene.entries.size();
    scene.profiles.assign(count, FighterProfile{});
    scene.stands.assign(count, nullptr);
    scene.winks.assign(count, nullptr);
    for (size_t i = 0; i < count; ++i) {
        fighterProfileClear(&scene.profiles[i]);
        // Uses the same stream as the list, whose member has been closed by now.
        readFighterHeader(scene.textsStream, scene.entries[i].characterFile, &scene.profiles[i]);
        scene.stands[i] = portrait(scene.profiles[i].stand);
        scene.winks[i] = portrait(scene.profiles[i].wink);
    }
}

int32_t entryCount() {
    return static_cast<int32_t>(scene.entries.size());
}

// A bar 10 pixels a unit; the width is worked out wide, so a huge value
// simply fills to the screen's edge.
void drawBar(int32_t left, int32_t top, int32_t value) {
    if (value <= 0) {
        return;
    }
    // A value of 7 gives 70 pixels. 300000000 would give 3000000000, too much for 32 bits, and is
    // cut to 640.
    const int64_t width = static_cast<int64_t>(value) * BAR_UNIT;
    const int32_t w = static_cast<int32_t>(width > SCREEN_WIDTH ? SCREEN_WIDTH : width);
    surfaceFillRect(scene.screen, left, top, w, BAR_HEIGHT, 255, 102, 102);
}

// "%s%s" of the marker and the name, cut to 99 bytes on a character boundary.
void formListLine(char line[LINE_LIMIT + 1], int32_t i, int32_t k) {
    // Both markers are two bytes long, so names line up whether selected or not. The name gets the
    // remaining 97 bytes and its terminator.
    std::memcpy(line, i == k ? MARKER_SELECTED : MARKER_OTHER, 2);
    copyTextCut(line + 2, LINE_LIMIT + 1 - 2, scene.entries[i].name);
}

void drawSelect(int32_t k) {
    // The frame covers the old picture completely, so nothing of the former selection remains.
    // With no valid k only the frame and the list are drawn.
    surfaceCopy(scene.screen, scene.frame, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    const int32_t count = entryCount();
    if (k >= 0 && k < count) {
        surfaceCopy(scene.screen, scene.stands[k], PORTRAIT_LEFT, PORTRAIT_TOP, 0, 0, PORTRAIT_WIDTH,
                    PORTRAIT_HEIGHT);
        const FighterProfile& profile = scene.profiles[k];
        drawBar(405, 299, profile.offense);
        drawBar(405, 323, profile.defense);
        drawBar(404, 347, profile.speed);
        drawBar(404, 371, profile.time);
        surfaceDrawText(scene.screen, profile.nature, 404, 396, TEXT_BOX);
        surfaceDrawText(scene.screen, profile.opera, 404, 420, TEXT_BOX);
        surfaceDrawText(scene.screen, profile.singer, 404, 444, TEXT_BOX);
    }
    for (int32_t i = 0; i < count; ++i) {
        // Row 8 starts at 477 and is still drawn in part; row 9 would start at 522, so at most
        // nine rows appear.
        const int32_t top = LIST_TOP + LIST_SPACING * i;
        if (top >= SCREEN_HEIGHT) {
            break; // entries further down lie wholly below the screen
        }
        char line[LINE_LIMIT + 1];
        formListLine(line, i, k);
        surfaceDrawText(scene.screen, line, LIST_LEFT, top, TEXT_BOX);
    }
}

// Alternates between waiting with open eyes and a short wink. The option governs only the closing:
// eyes already closed open again even if it is switched off meanwhile.
void blinkStep() {
    const uint32_t now = platformMilliseconds();
    const int32_t k = scene.selection;
    const bool hasEntry = k >= 0 && k < entryCount();
    if (optionFlag(OPTION_BLINK) == 1 && eyesClosed == 0) {
        // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 is 16 ms.
        if (now - blinkClock > blinkInterval) {
            // The next wait is drawn now, at the closing: 1000 ms plus a random part.
            blinkInterval = 1000 + static_cast<uint32_t>(randomScale(randomNext(), 2000));
            if (hasEntry) {
                surfaceCopyKeyed(scene.screen, scene.winks[k], PORTRAIT_LEFT, PORTRAIT_TOP, 0, 0, PORTRAIT_WIDTH,
                                 PORTRAIT_HEIGHT);
            }
            blinkClock = now;
            eyesClosed = 1;
            screenPresent();
        }
    } else if (eyesClosed != 0) {
        if (now - blinkClock > WINK_MILLISECONDS) {
            if (hasEntry) {
                // Copying the whole open-eyed picture removes the wink drawn over it.
                surfaceCopy(scene.screen, scene.stands[k], PORTRAIT_LEFT, PORTRAIT_TOP, 0, 0, PORTRAIT_WIDTH,
                            PORTRAIT_HEIGHT);
            }
            blinkClock = now;
            eyesClosed = 0;
            screenPresent();
        }
    }
}

} // namespace

void openSelect(const char* listName, int32_t mode, const char* musicMember) {
    // Opening over an open list releases the old one first, so its streams and surfaces are not
    // lost.
    if (scene.open != 0) {
        closeSelect();
    }
    scene.open = 1;
    scene.mode = mode;
    scene.picturesStream = streamCreate("ga");
    scene.soundsStream = streamCreate("wa");
    scene.textsStream = streamCreate("ta");
    // Needs the mode and the streams set above: the mode limits the entries, and the list, headers
    // and portraits are read from the streams.
    loadSelectList(listName);
    scene.selection = 0;
    scene.screen = surfaceCreate(SCREEN_WIDTH, SCREEN_HEIGHT);
    scene.frame = surfaceCreate(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (streamOpenMember(scene.picturesStream, "sframe.bgz") == 1) {
        bitmapLoad(scene.frame, 0, 0, scene.picturesStream);
        streamCloseMember(scene.picturesStream);
    }
    surfaceSetFont(scene.screen, 16);
    // This step may wink and draw a new interval, but drawSelect paints over it and the eyes count
    // as open from here. The interval it leaves is the wait before the first wink.
    blinkStep();
    drawSelect(0);
    blinkClock = platformMilliseconds();
    eyesClosed = 0;
    playMusic(scene.soundsStream, musicMember);
}

// Returns 0 only when Enter picks an existing entry, otherwise 1. Escape is not handled here; it
// is the caller's to check first.
int selectTick(int32_t code) {
    if (scene.open == 0) {
        return 1;
    }
    blinkStep();
    const int32_t count = entryCount();
    switch (code) {
    case INPUT_UP:
        if (count > 0) {
            // The selection wraps at both ends: with three entries, up from 0 goes to 2 and down
            // from 2 goes to 0.
            scene.selection = scene.selection <= 0 ? count - 1 : scene.selection - 1;
            drawSelect(scene.selection);
            screenPresent();
        }
        return 1;
    case INPUT_DOWN:
        if (count > 0) {
            scene.selection = scene.selection + 1 >= count ? 0 : scene.selection + 1;
            drawSelect(scene.selection);
            screenPresent();
        }
        return 1;
    case INPUT_ENTER:
        // In an empty list Enter picks nothing and the scene stays.
        return scene.selection >= 0 && scene.selection < count ? 0 : 1;
    default:
        return 1;
    }
}

// Points into the entries, so the name is gone after closeSelect; open the next scene with it
// first. An empty string means there is no selection.
const char* selectedEventName() {
    const int32_t k = scene.selection;
    return k >= 0 && k < entryCount() ? scene.entries[k].eventName : "";
}

const char* selectedCharacterFile() {
    const int32_t k = scene.selection;
    return k >= 0 && k < entryCount() ? scene.entries[k].characterFile : "";
}

Surface* selectScreen() {
    return scene.screen;
}

// Does nothing when already closed. stands and winks only borrow their surfaces, so they are
// emptied without destroying anything.
void closeSelect() {
    if (scene.open == 0) {
        return;
    }
    for (auto& [name, surface] : scene.pictures) {
        surfaceDestroy(surface);
    }
    scene.pictures.clear();
    surfaceDestroy(scene.black);
    scene.black = nullptr;
    scene.stands.clear();
    scene.winks.clear();
    scene.profiles.clear();
    scene.entries.clear();
    scene.entries.shrink_to_fit();
    // The font was set on this surface, so it is released while the surface still exists.
    surfaceReleaseFont(scene.screen);
    surfaceDestroy(scene.screen);
    surfaceDestroy(scene.frame);
    scene.screen = nullptr;
    scene.frame = nullptr;
    streamDestroy(scene.picturesStream);
    streamDestroy(scene.soundsStream);
    streamDestroy(scene.textsStream);
    scene.picturesStream = nullptr;
    scene.soundsStream = nullptr;
    scene.textsStream = nullptr;
    scene.selection = 0;
    scene.open = 0;
}

int selectIsOpen() {
    return scene.open;
}

int32_t selectEntryCount() {
    return entryCount();
}

int32_t selectSelection() {
    return scene.selection;
}

const char* selectEntryName(int32_t index) {
    return index >= 0 && index < entryCount() ? scene.entries[index].name : "";
}

const char* selectListText(int32_t index) {
    // One buffer serves all calls, so a returned line lasts only until the next one.
    static char line[LINE_LIMIT + 1];
    line[0] = '\0';
    if (index >= 0 && index < entryCount()) {
        formListLine(line, index, scene.selection);
    }
    return line;
}

int selectEyesClosed() {
    return eyesClosed;
}

// Puts the blink back as in a fresh process. With an interval of 0, the next step closes the eyes
// as soon as the clock is past 0, if the option is on.
void selectResetBlink() {
    eyesClosed = 0;
    blinkInterval = 0;
    blinkClock = 0;
}
