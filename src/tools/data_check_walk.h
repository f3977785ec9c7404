#pragma once
// The data checker's walk (see data_check.h): the archives as it reads them,
// and the Checker that follows every name the game follows, from the lists
// through character files and event scripts to pictures and songs. Its parts
// live by data kind: data_check.cpp (archives, fixed members, references,
// character lists), data_check_words.cpp (kana table, words, character files)
// and data_check_scripts.cpp (event scripts and their narration).

#include "tools/data_check.h"
#include "tools/data_check_pictures.h"
#include "tools/data_check_text.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct MemberStream;

namespace datacheck {

inline constexpr size_t PROFILE_FIELD_LIMIT = 127; // character file texts and list fields
inline constexpr size_t EVENT_NAME_LIMIT = 255;    // "#enemy" and "#me" names
inline constexpr size_t KANA_FIELD_LIMIT = 9;      // a kana unit or a spelling
inline constexpr size_t SELECT_TEXT_PIXELS = 200;  // character select text boxes (16 px font)
inline constexpr int32_t LIST_VISIBLE_ENTRIES = 8; // entry 9 is drawn below the screen
inline constexpr int32_t DIALOGUE_LINES = 5;
inline constexpr size_t MEMBER_SIZE_LIMIT = 64u << 20; // more than any real member

// ------------------------------------------------------------ archives

struct Archive {
    std::string name;
    bool present = false;
    std::set<std::string> members;
    MemberStream* stream = nullptr;
};

bool openArchive(Archive& archive, const char* name);

void closeArchive(Archive& archive);

// The whole decompressed member; false when it is missing or does not open.
bool readMember(Archive& archive, const std::string& name, std::string& bytes);

struct TextLine {
    int32_t number;
    std::string text;
    std::vector<std::string> fields;
};

// A text member as the game's member reader cuts it.
bool readTextMember(Archive& archive, const std::string& name, std::vector<TextLine>& lines);

// ------------------------------------------------------------ pictures

enum class Key { None, Copy, Decoder };

// How a picture is used: its exact size or the largest it may be, and its key.
struct PictureUse {
    int32_t width;
    int32_t height;
    bool exact;
    Key key;
    const char* role;
};

// ------------------------------------------------------------ the checker

struct Checker {
    DataCheckReport* report;
    Archive ga, wa, ta;
    bool haveKanaTable = false;
    std::map<std::string, PictureInfo> pictures;
    std::set<std::string> checkedScripts;
    std::set<std::string> readableTexts; // ta members that read as valid text

    void find(const std::string& where, const std::string& what) { report->findings.push_back(where + ": " + what); }

    static std::string at(const std::string& member, int32_t line) {
        return "ta:" + dataCheckShow(member) + ":" + std::to_string(line);
    }

    // --------------------------------------------------- fixed members

    void checkArchivesPresent();

    void checkMemberFormats();

    void checkFixedMembers();

    // --------------------------------------------------- references

    void checkPicture(const std::string& where, const std::string& name, const PictureUse& use, const char* by = nullptr);

    // White narration over the background the scene shows at that moment:
    // unreadable where the background under the text is too light.
    std::map<std::string, Luminance> luminances;

    void checkNarration(const std::string& where, const std::string& back, const std::string& text);

    void checkSound(const std::string& where, const std::string& name, const char* by = nullptr);

    bool checkTextMemberExists(const std::string& where, const std::string& name, const char* what);

    // --------------------------------------------------- kana table

    void checkKanaTable();

    static bool spellingFinishes(const std::string& unit, const std::string& spelling);

    // --------------------------------------------------- words

    // Empty when the reading is made of what the table can type, else why not.
    std::string readingCharacterProblem(const std::string& reading);

    // Empty when a matcher fed its own guide finishes the word, else why not.
    static std::string typingProblem(const std::string& display, const std::string& reading);

    void checkWord(const std::string& where, const std::string& display, const std::string& reading);

    // --------------------------------------------------- character files

    static bool isNumberKey(const std::string& key);
    static bool isTextKey(const std::string& key);
    static bool numberIsWellFormed(const std::string& value);

    // What one character file gave, kept so that a file named again (as a
    // player in one place, as an opponent in another) is read once.
    struct CharacterSeen {
        bool readable = false;
        bool checkedAsOpponent = false;
        bool checkedInStory = false;
        int32_t words = 0;
        std::string next, perfect, nextWhere, perfectWhere;
    };
    std::map<std::string, CharacterSeen> characters;

    // How a character file is used: as the player's side, as an opponent
    // (its words are typed), or as a story opponent, after whose defeat the
    // game goes on with its next (or perfect) script.
    enum class Role { Player, Opponent, StoryOpponent };

    // The character file named at `where`.
    void checkCharacter(const std::string& where, const std::string& name, Role role);

    CharacterSeen readCharacter(const std::string& name);

    void checkSelectText(const std::string& where, const std::string& text);

    // --------------------------------------------------- event scripts

    enum class ScriptUse { Story, Extras, Staff };

    void checkDialogue(const std::string& where, const std::string& text, size_t limit);

    void checkScript(const std::string& where, const std::string& name, ScriptUse use);

    // --------------------------------------------------- character lists

    void checkList(const char* list, bool training, ScriptUse use);

    void run();
};

} // namespace datacheck
