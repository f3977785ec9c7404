#pragma once
// A small game data set for battle and scene tests, built in code: "ga" with
// a frame, a hit-point icon, name plates, portraits in every pose, winks and
// lettering, each in a colour of its own so that a pixel probe tells which
// picture it sees; "wa" with seven tiny WAVs (each different) and a song per
// opponent; "ta" with a player and opponents with known words; and a "type"
// kana table for those words.
//
//   TempDir dir;
//   BattleFixture data = battleFixtureDefault();
//   data.addCharacter("e09", {{"speed", "40"}}, {{"AIUEO", FIXTURE_AIUEO}});
//   data.addText("e01next", "#enemy,e02\n");
//   ASSERT_TRUE(data.write());       // ga, wa, ta, type in the working directory
//   kanaTableReset(); kanaTableLoad();
//
// Text is Shift-JIS bytes; the kana used by the fixture words are below.

#include "support/tar_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct FixtureColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const FixtureColor&) const = default;
};

// A picture built pixel by pixel; (0, 0) is its top-left pixel.
struct FixturePicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<FixtureColor> pixels; // row by row from the top

    FixturePicture(int32_t w, int32_t h, FixtureColor fill);
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, FixtureColor color);
    FixtureColor at(int32_t x, int32_t y) const;
};

// A 24-bit BMP file as bitmapLoad reads it: rows bottom-up, bytes blue, green, red.
std::string fixtureBitmap(const FixturePicture& picture);
// The same with red and blue exchanged in storage, as the keyed decoder
// (name plates, lettering) reads it; its key is the bottom-left pixel.
std::string fixtureBitmapSwapped(const FixturePicture& picture);
// A 16-bit mono PCM WAV image of `samples` samples, all equal to `value`.
std::string fixtureWav(int32_t samples, int16_t value);
// A minimal standard MIDI file (one empty track); `tag` makes songs differ.
std::string fixtureMidi(uint8_t tag = 0);

// Shift-JIS kana.
#define FIXTURE_KANA_A "\x82\xa0"
#define FIXTURE_KANA_I "\x82\xa2"
#define FIXTURE_KANA_U "\x82\xa4"
#define FIXTURE_KANA_E "\x82\xa6"
#define FIXTURE_KANA_O "\x82\xa8"
#define FIXTURE_KANA_KA "\x82\xa9"
#define FIXTURE_KANA_TA "\x82\xbd"
#define FIXTURE_KANA_NA "\x82\xc8"
// Readings: 5 kana (10 bytes, typed "aiueo"), 3 kana ("katana"), 1 kana ("a").
#define FIXTURE_AIUEO FIXTURE_KANA_A FIXTURE_KANA_I FIXTURE_KANA_U FIXTURE_KANA_E FIXTURE_KANA_O
#define FIXTURE_KATANA FIXTURE_KANA_KA FIXTURE_KANA_TA FIXTURE_KANA_NA
// The kana table: every kana above with a single spelling, so the guide is
// exactly what must be typed.
std::string fixtureKanaTable();

// Colours of the fixture pictures.
constexpr FixtureColor FIXTURE_FRAME{40, 60, 80};
constexpr FixtureColor FIXTURE_COPY_KEY{255, 0, 255};   // top-left key of winks and the icon
constexpr FixtureColor FIXTURE_DECODER_KEY{0, 255, 0};  // bottom-left key of plates and lettering
constexpr FixtureColor FIXTURE_NOTE{250, 250, 0};
constexpr FixtureColor FIXTURE_PLATE[2] = {{0, 0, 250}, {0, 250, 250}};
constexpr FixtureColor FIXTURE_WIN_LETTERS{255, 255, 255};
constexpr FixtureColor FIXTURE_LOSE_LETTERS{128, 0, 0};
constexpr FixtureColor FIXTURE_SPECIAL_LETTERS{0, 128, 0};
// Portrait of a side (0 player, 1 opponent) in a pose 0..6; for pose 6 the
// colour of the wink's eyes.
FixtureColor fixturePoseColor(int32_t side, int32_t pose);

// Geometry of the fixture pictures (inside each picture).
constexpr int32_t FIXTURE_PLATE_W = 200, FIXTURE_PLATE_H = 40;      // block 20..179 x 10..29
constexpr int32_t FIXTURE_LETTERS_W = 200, FIXTURE_LETTERS_H = 60;  // block 20..179 x 10..49
constexpr int32_t FIXTURE_NOTE_BLOCK_X = 4, FIXTURE_NOTE_BLOCK_Y = 4; // block 4..16 x 4..20
constexpr int32_t FIXTURE_EYES_X = 100, FIXTURE_EYES_Y = 60;        // block 100..214 x 60..99
constexpr int32_t FIXTURE_EYES_W = 115, FIXTURE_EYES_H = 40;

// The WAV of sound slot 0..6 ("type.wgz" .. "damage.wgz").
std::string fixtureSound(int32_t slot);
extern const char* const FIXTURE_SOUND_MEMBERS[7];

struct BattleFixture {
    std::vector<TarMember> pictures; // "ga"
    std::vector<TarMember> sounds;   // "wa"
    std::vector<TarMember> texts;    // "ta"
    std::string kanaTable;           // "type"

    // Adds or replaces a member.
    void addPicture(const std::string& name, const std::string& bytes);
    void addSound(const std::string& name, const std::string& bytes);
    void addText(const std::string& name, const std::string& bytes);
    void removePicture(const std::string& name);
    void removeSound(const std::string& name);
    // The seven portraits "<id>_stand.bgz" .. "<id>_wink.bgz" and the plate
    // "<id>_name.bgz", in the colours of the side.
    void addFighterPictures(const std::string& id, int32_t side);
    // A character file "<id>": the picture keys of addFighterPictures and
    // "midi" "<id>.mgz" first, then `keys` (later ones win), "#end", the words
    // (display text, reading).
    void addCharacter(const std::string& id, const std::vector<std::pair<std::string, std::string>>& keys,
                      const std::vector<std::pair<std::string, std::string>>& words = {});
    // Writes "ga", "wa", "ta" and "type" into the working directory.
    bool write() const;
};

// A character file: "#key,value" lines, "#end", "display,reading" lines.
std::string fixtureCharacterFile(const std::vector<std::pair<std::string, std::string>>& keys,
                                 const std::vector<std::pair<std::string, std::string>>& words);

// The default set: frame, icon, lettering, seven sounds, the kana table;
// player "s0a" (pictures of side 0, number 0); opponent "e01" (side 1,
// number 7, one word "AIUEO" read FIXTURE_AIUEO, next "e01next", perfect
// "e01perfect", song "e01.mgz"); opponent "e02" with no words (number 8,
// next "e02next"). Each opponent has its pictures and its song.
BattleFixture battleFixtureDefault();
