#pragma once
// The data checker: reads a game data folder (ga, wa, ta, type) with the
// game's own archive streams, record reader, kana table and typing matcher,
// follows every name the game would follow (lists, character files, event
// scripts, pictures, songs), and reports each problem that would show up in
// play as a missing picture, a silent song, a word that cannot be typed or
// garbled text. Each finding is one line "<where>: <what>", where <where> is
// "<archive>:<member>:<line>" or "<archive>:<member>" or "type:<line>".

#include <cstdint>
#include <string>
#include <vector>

struct Surface;

struct DataCheckReport {
    std::vector<std::string> findings;
    std::vector<std::string> scripts; // every event script the walk reached, in the order it did
};

// Checks the data folder; 1 when it ran (findings or not), 0 when the folder
// could not be entered. Loads the kana table from the folder's "type" into the
// game's process-wide table (it is reset first).
int dataCheckFolder(const char* folder, DataCheckReport* report);

// Shift-JIS text as UTF-8 for messages: ASCII, kana, ー and common
// punctuation are shown as they are, anything else as \xNN.
std::string dataCheckShow(const std::string& sjis);

// Every picture member of the folder's "ga" decoded with the game's decoder
// onto one surface, packed in rows at most maxRowWidth pixels wide, written as
// an RGB PNG. Each cell's name and picture rectangle are returned; the 20
// pixels above each picture are left free for a label. 1 on success.
struct ContactSheetCell {
    std::string name;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
int dataContactSheet(const char* folder, const char* pngPath, int32_t maxRowWidth,
                     std::vector<ContactSheetCell>* cells);

// A surface as an RGB PNG file. 1 on success.
int dataWritePng(const Surface* surface, const char* pngPath);

// Every step of event scripts as the game's own event scene shows it (on the
// headless backend): "<script>_NN.png" in outDir after the opening pause and
// after each Enter, until the script ends (at most 100 steps a script). With
// no scripts named, every script the data checker reaches. The written paths
// are returned; 1 on success, 0 when the folder or outDir cannot be used.
int dataSceneShots(const char* folder, const char* outDir, const std::vector<std::string>& scripts,
                   std::vector<std::string>* written);
