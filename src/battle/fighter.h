#pragma once
// One fighter as its character file in "ta" describes it: fighting values,
// picture, music and script names, the three description lines of the
// character select, and (for an opponent) the words to type against it.
//
// A character file is comma-separated Shift-JIS text, one record a line.
// Two-field lines only: "#key,value" sets a field, ";..." is a comment and any
// other two-field line is a word (display text, reading). Key lines stand
// before the one-field line "#end", word lines after it.

#include "archive/member_stream.h"
#include "typing/word_list.h"

#include <cstdint>

constexpr int32_t FIGHTER_TEXT_SIZE = 128;   // NUL included: at most 127 bytes of text
constexpr int32_t FIGHTER_WORD_LIMIT = 1000; // word lines read from one file

// Pose numbers of a fighter's pictures.
constexpr int32_t POSE_STAND = 0;
constexpr int32_t POSE_WIN = 1;
constexpr int32_t POSE_LOSE = 2;
constexpr int32_t POSE_DAMAGE = 3;
constexpr int32_t POSE_ATTACK = 4;
constexpr int32_t POSE_SPECIAL = 5;
constexpr int32_t POSE_WINK = 6;
constexpr int32_t POSE_COUNT = 7;

struct FighterProfile {
    int32_t number;          // handed to the progress after a won battle
    int32_t offense;
    int32_t defense;
    int32_t life;            // full health in tens of hit points (one icon per ten)
    int32_t hitPoints;       // current hit points
    int32_t speed;           // an opponent's speed makes the player's word time run faster
    int32_t time;            // the player's time sets how much time a word gets
    int32_t wordTimeGranted; // the current word's allowance (player's profile only)
    int32_t wordTimeLeft;
    char name[FIGHTER_TEXT_SIZE];    // "ga" member of the name plate
    char nature[FIGHTER_TEXT_SIZE];  // three description lines of the character select
    char opera[FIGHTER_TEXT_SIZE];
    char singer[FIGHTER_TEXT_SIZE];
    char stand[FIGHTER_TEXT_SIZE];   // "ga" members of the 315 x 260 portraits, by pose
    char win[FIGHTER_TEXT_SIZE];
    char lose[FIGHTER_TEXT_SIZE];
    char damage[FIGHTER_TEXT_SIZE];
    char attack[FIGHTER_TEXT_SIZE];
    char special[FIGHTER_TEXT_SIZE];
    char wink[FIGHTER_TEXT_SIZE];
    char midi[FIGHTER_TEXT_SIZE];    // "wa" member of the battle music
    char next[FIGHTER_TEXT_SIZE];    // "ta" script after a won battle
    char perfect[FIGHTER_TEXT_SIZE]; // ... after one won without losing a hit point; may be empty
};

// Where an opponent's word lines go: display texts and readings in parallel,
// and how many words were read.
struct FighterWordTarget {
    WordList* displayTexts;
    WordList* readings;
    int32_t count;
};

// Every number 0 and every text empty (the character select's starting state).
void fighterProfileClear(FighterProfile* profile);

// Applies one key line. Keys are exact (case matters); unknown keys are ignored.
// A text value keeps its first 127 bytes. A number is decimal with optional
// leading white space and sign and nothing after the digits; an empty value is
// 0; anything else, or a value outside the signed 32-bit range, leaves the field.
void applyFighterKey(FighterProfile* profile, const char* key, const char* value);

// Reads a whole character file from a stream of its own on "ta": key lines
// wherever they stand, and with a word target (an opponent) up to 1000 word
// lines; reading stops after the 1000th. Without a word target words are
// ignored. 1, or 0 when no stream on "ta" could be created (nothing changed).
int loadFighterFile(const char* memberName, FighterProfile* profile, FighterWordTarget* words);

// Reads the key lines of one file from the caller's "ta" stream, up to "#end";
// the stream stays open.
void readFighterHeader(MemberStream* stream, const char* memberName, FighterProfile* profile);

// The picture member name of a pose 0..6, or null for any other pose.
const char* fighterPicture(const FighterProfile* profile, int32_t pose);
