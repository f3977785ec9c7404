// The data checker (see data_check.h). It walks the data the way the game
// does: from the fixed names the scene flow uses (the four character lists,
// the player files, the staff battle's scripts) through every list entry,
// character file key and event script command, and checks each thing named
// where the game would read it. Text is read with the game's record reader,
// character files also with the game's own fighter reader, and every reading
// is typed with the game's typing matcher fed its own guide.

#include "tools/data_check.h"

#include "tools/data_check_pictures.h"
#include "tools/data_check_text.h"

#include "archive/archive_index.h"
#include "archive/member_stream.h"
#include "archive/record_reader.h"
#include "battle/fighter.h"
#include "typing/kana_table.h"
#include "typing/typing_matcher.h"
#include "typing/word_list.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace datacheck;

constexpr size_t PROFILE_FIELD_LIMIT = 127; // character file texts and list fields
constexpr size_t EVENT_NAME_LIMIT = 255;    // "#enemy" and "#me" names
constexpr size_t KANA_FIELD_LIMIT = 9;      // a kana unit or a spelling
constexpr size_t SELECT_TEXT_PIXELS = 200;  // character select text boxes (16 px font)
constexpr int32_t LIST_VISIBLE_ENTRIES = 8; // entry 9 is drawn below the screen
constexpr int32_t DIALOGUE_LINES = 5;
constexpr size_t MEMBER_SIZE_LIMIT = 64u << 20; // more than any real member

// ------------------------------------------------------------ archives

struct Archive {
    std::string name;
    bool present = false;
    std::set<std::string> members;
    MemberStream* stream = nullptr;
};

bool openArchive(Archive& archive, const char* name) {
    archive.name = name;
    ArchiveIndex* index = archiveOpen(name);
    if (!index) return false;
    for (int32_t i = 0; i < index->count; ++i) {
        char text[101];
        std::memcpy(text, index->entries[i].header, 100);
        text[100] = 0;
        if (text[0]) archive.members.insert(text);
    }
    archiveClose(index);
    archive.stream = streamCreate(name);
    archive.present = archive.stream != nullptr;
    return archive.present;
}

void closeArchive(Archive& archive) {
    if (archive.stream) streamDestroy(archive.stream);
    archive.stream = nullptr;
}

// The whole decompressed member; false when it is missing or does not open.
bool readMember(Archive& archive, const std::string& name, std::string& bytes) {
    bytes.clear();
    if (!archive.present || !archive.members.count(name)) return false;
    if (!streamOpenMember(archive.stream, name.c_str())) {
        streamCloseMember(archive.stream);
        return false;
    }
    while (!streamAtEnd(archive.stream) && bytes.size() < MEMBER_SIZE_LIMIT) {
        int c = streamReadByte(archive.stream);
        if (c < 0) break;
        bytes += char(c);
    }
    streamCloseMember(archive.stream);
    return true;
}

struct TextLine {
    int32_t number;
    std::string text;
    std::vector<std::string> fields;
};

// A text member as the game's member reader cuts it.
bool readTextMember(Archive& archive, const std::string& name, std::vector<TextLine>& lines) {
    lines.clear();
    if (!archive.present || !archive.members.count(name)) return false;
    if (!streamOpenMember(archive.stream, name.c_str())) {
        streamCloseMember(archive.stream);
        return false;
    }
    RecordReader* reader = memberReader();
    int32_t number = 0;
    while (!streamAtEnd(archive.stream)) {
        const char* text = recordReadLine(reader, archive.stream);
        if (!text) break;
        TextLine line;
        line.number = ++number;
        line.text = text;
        for (int32_t i = 0; i < recordFieldCount(reader); ++i) line.fields.push_back(recordField(reader, i));
        lines.push_back(std::move(line));
    }
    recordRelease(reader);
    streamCloseMember(archive.stream);
    return true;
}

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

    void checkArchivesPresent() {
        const char* names[] = {"ga", "wa", "ta"};
        Archive* archives[] = {&ga, &wa, &ta};
        for (int i = 0; i < 3; ++i) {
            if (!openArchive(*archives[i], names[i])) find(names[i], "archive is missing or cannot be read");
        }
    }

    void checkMemberFormats() {
        std::string bytes;
        for (const std::string& name : ga.members) {
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bgz") != 0) continue;
            if (!readMember(ga, name, bytes)) {
                find("ga:" + dataCheckShow(name), "member is not a readable gzip file");
                continue;
            }
            PictureInfo info = inspectPicture(bytes);
            if (!info.problem.empty()) find("ga:" + dataCheckShow(name), info.problem);
            pictures[name] = info;
        }
        for (const std::string& name : wa.members) {
            bool song = name.size() > 4 && name.compare(name.size() - 4, 4, ".mgz") == 0;
            bool sound = name.size() > 4 && name.compare(name.size() - 4, 4, ".wgz") == 0;
            if (!song && !sound) continue;
            if (!readMember(wa, name, bytes)) {
                find("wa:" + dataCheckShow(name), "member is not a readable gzip file");
                continue;
            }
            if (song && bytes.compare(0, 4, "MThd") != 0) find("wa:" + dataCheckShow(name), "not a MIDI file");
            if (sound && (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0))
                find("wa:" + dataCheckShow(name), "not a WAV file");
        }
        for (const std::string& name : ta.members) {
            std::vector<TextLine> lines;
            if (!readTextMember(ta, name, lines)) {
                find("ta:" + dataCheckShow(name), "member is not a readable gzip file");
                continue;
            }
            bool valid = true;
            for (const TextLine& line : lines) {
                std::string problem = cp932Problem(line.text);
                if (!problem.empty()) {
                    find(at(name, line.number), "text is not valid CP932: " + problem);
                    valid = false;
                }
            }
            if (valid) readableTexts.insert(name);
        }
    }

    void checkFixedMembers() {
        const PictureUse screen{640, 480, true, Key::None, "screen picture"};
        struct Fixed {
            const char* name;
            PictureUse use;
        };
        const Fixed fixed[] = {
            {"logo.bgz", {196, 96, false, Key::None, "logo"}},
            {"title.bgz", screen},
            {"sframe.bgz", screen},
            {"frame.bgz", screen},
            {"notetip.bgz", {21, 25, true, Key::Copy, "hit-point icon"}},
            {"winfont.bgz", {315, 260, true, Key::Decoder, "lettering"}},
            {"losefont.bgz", {315, 260, true, Key::Decoder, "lettering"}},
            {"spfont.bgz", {315, 260, true, Key::Decoder, "lettering"}},
            {"fhigh.bgz", {380, 150, true, Key::Copy, "speech balloon"}},
            {"flow.bgz", {380, 150, true, Key::Copy, "speech balloon"}},
        };
        for (const Fixed& f : fixed) checkPicture("ga", f.name, f.use, "the game");
        const char* songs[] = {"01.mgz", "s00.mgz", "kuso.mgz"};
        for (const char* s : songs) checkSound("wa", s, "the game");
        const char* sounds[] = {"type.wgz", "miss.wgz", "win.wgz", "lose.wgz", "special.wgz", "attack.wgz", "damage.wgz"};
        for (const char* s : sounds) checkSound("wa", s, "the game");
    }

    // --------------------------------------------------- references

    void checkPicture(const std::string& where, const std::string& name, const PictureUse& use, const char* by = nullptr) {
        (void)by;
        if (name.empty()) {
            find(where, std::string("no ") + use.role + " named");
            return;
        }
        if (!ga.members.count(name)) {
            find(where, "picture " + dataCheckShow(name) + " is missing from ga");
            return;
        }
        auto found = pictures.find(name);
        if (found == pictures.end() || !found->second.problem.empty()) return; // reported with the member
        const PictureInfo& info = found->second;
        char buffer[200];
        if (use.exact ? (info.width != use.width || info.height != use.height)
                      : (info.width > use.width || info.height > use.height)) {
            std::snprintf(buffer, sizeof buffer, "picture %s is %d x %d, a %s must be %s%d x %d", name.c_str(), info.width,
                          info.height, use.role, use.exact ? "" : "at most ", use.width, use.height);
            find(where, buffer);
        }
        if (use.key == Key::Copy && !info.keyElsewhereCopy)
            find(where, "picture " + name + " has no key colour: its top-left colour appears nowhere else, so the " +
                            use.role + " is drawn as a solid box");
        if (use.key == Key::Decoder && !info.keyElsewhereDecoder)
            find(where, "picture " + name + " has no key colour: its first stored (bottom-left) colour appears nowhere "
                            "else, so the " + use.role + " is drawn as a solid box");
    }

    // White narration over the background the scene shows at that moment:
    // unreadable where the background under the text is too light.
    std::map<std::string, Luminance> luminances;

    void checkNarration(const std::string& where, const std::string& back, const std::string& text) {
        if (back.empty()) return; // no picture yet, or cleared: black
        auto info = pictures.find(back);
        if (info == pictures.end() || !info->second.problem.empty() || info->second.width != 640 ||
            info->second.height != 480)
            return; // reported with the #back line or the member
        auto found = luminances.find(back);
        if (found == luminances.end()) {
            std::string bytes;
            readMember(ga, back, bytes);
            found = luminances.emplace(back, pictureLuminance(bytes)).first;
        }
        if (found->second.values.empty()) return;
        NarrationContrast contrast = narrationContrast(found->second, text);
        if (!contrast.measured || contrast.lowest >= NARRATION_CONTRAST) return;
        char buffer[240];
        std::snprintf(buffer, sizeof buffer,
                      "white narration over %s has a contrast of only %.2f : 1 at (%d, %d); the background "
                      "under the text must leave it at least %.1f : 1",
                      dataCheckShow(back).c_str(), contrast.lowest, contrast.x, contrast.y, NARRATION_CONTRAST);
        find(where, buffer);
    }

    void checkSound(const std::string& where, const std::string& name, const char* by = nullptr) {
        (void)by;
        if (name.empty()) {
            find(where, "no music named");
            return;
        }
        if (!wa.members.count(name)) find(where, "member " + dataCheckShow(name) + " is missing from wa");
    }

    bool checkTextMemberExists(const std::string& where, const std::string& name, const char* what) {
        if (ta.members.count(name)) return true;
        find(where, std::string(what) + " " + dataCheckShow(name) + " is missing from ta");
        return false;
    }

    // --------------------------------------------------- kana table

    void checkKanaTable() {
        std::FILE* file = std::fopen("type", "rb");
        if (!file) {
            find("type", "kana table is missing: no word can be typed");
            return;
        }
        std::fclose(file);
        kanaTableReset();
        haveKanaTable = kanaTableLoad() == 1;

        file = std::fopen("type", "rt");
        if (!file) return;
        RecordReader* reader = fileReader();
        std::set<std::string> units;
        int32_t number = 0, entries = 0;
        std::vector<std::pair<int32_t, std::vector<std::string>>> rows;
        while (!std::feof(file)) {
            const char* text = recordReadLine(reader, file);
            if (!text) break;
            ++number;
            std::string where = "type:" + std::to_string(number);
            std::string problem = cp932Problem(text);
            if (!problem.empty()) find(where, "text is not valid CP932: " + problem);
            int32_t count = recordFieldCount(reader);
            if (count < 2) continue;
            ++entries;
            std::vector<std::string> fields;
            for (int32_t i = 0; i < count; ++i) fields.push_back(recordField(reader, i));
            if (entries > KANA_ENTRY_CAPACITY) {
                find(where, "the kana table holds " + std::to_string(KANA_ENTRY_CAPACITY) + " units; this one is lost");
                continue;
            }
            const std::string& unit = fields[0];
            if (unit.size() > KANA_FIELD_LIMIT)
                find(where, "kana unit " + dataCheckShow(unit) + " is longer than 9 bytes");
            else if (unit.size() > 6)
                find(where, "kana unit " + dataCheckShow(unit) + " is longer than three kana and is never looked up");
            if (!units.insert(unit.substr(0, KANA_FIELD_LIMIT)).second) {
                find(where, "kana unit " + dataCheckShow(unit) + " is defined again; only its first line is used");
                continue;
            }
            if (count - 1 > KANA_SPELLING_CAPACITY)
                find(where, "more than 30 spellings; those after the 30th are ignored");
            for (int32_t i = 1; i < count && i <= KANA_SPELLING_CAPACITY; ++i) {
                const std::string& s = fields[size_t(i)];
                if (s.empty()) find(where, "empty spelling for " + dataCheckShow(unit));
                if (s.size() > KANA_FIELD_LIMIT)
                    find(where, "spelling " + s + " of " + dataCheckShow(unit) + " is longer than 9 letters");
                for (unsigned char c : s) {
                    if (c < 33 || c > 126 || std::isupper(c)) {
                        find(where, "spelling " + dataCheckShow(s) + " of " + dataCheckShow(unit) +
                                        " has a character no key gives (keys are printable ASCII, letters lower case)");
                        break;
                    }
                }
            }
            rows.push_back({number, fields});
        }
        recordRelease(reader);
        std::fclose(file);

        // Every spelling of every unit must finish that unit typed alone.
        if (!haveKanaTable) return;
        for (const auto& [line, fields] : rows) {
            const std::string& unit = fields[0];
            if (unit.empty() || unit.size() > 6) continue;
            for (size_t i = 1; i < fields.size() && i <= size_t(KANA_SPELLING_CAPACITY); ++i) {
                const std::string& spelling = fields[i];
                if (spelling.empty() || spelling.size() > KANA_FIELD_LIMIT) continue;
                if (!spellingFinishes(unit, spelling))
                    find("type:" + std::to_string(line), "spelling " + dataCheckShow(spelling) + " does not finish " +
                                                             dataCheckShow(unit) + " when typed");
            }
        }
    }

    static bool spellingFinishes(const std::string& unit, const std::string& spelling) {
        TypingMatcher* matcher = typingMatcherCreate(unit.c_str(), unit.c_str());
        if (!matcher) return false;
        bool finished = false;
        for (size_t i = 0; i < spelling.size(); ++i) {
            int result = typingMatcherKey(matcher, std::tolower(uint8_t(spelling[i])));
            if (result == -1) break;
            if (result == 0) {
                finished = i + 1 == spelling.size();
                break;
            }
        }
        typingMatcherDestroy(matcher);
        return finished;
    }

    // --------------------------------------------------- words

    // Empty when the reading is made of what the table can type, else why not.
    std::string readingCharacterProblem(const std::string& reading) {
        for (size_t i = 0; i < reading.size(); ++i) {
            uint8_t b = uint8_t(reading[i]);
            if (!isLeadByte(b) || i + 1 >= reading.size()) return "has a one-byte character";
            std::string character = reading.substr(i, 2);
            uint32_t code = (uint32_t(b) << 8) | uint8_t(reading[i + 1]);
            ++i;
            if (code >= 0x829F && code <= 0x82F1) continue; // hiragana
            if (code == 0x815B) continue;                   // ー
            if (b == 0x81 && haveKanaTable && kanaTableFind(character.c_str())) continue; // listed punctuation
            return "has " + dataCheckShow(character) + ", which is not hiragana";
        }
        return std::string();
    }

    // Empty when a matcher fed its own guide finishes the word, else why not.
    static std::string typingProblem(const std::string& display, const std::string& reading) {
        TypingMatcher* matcher = typingMatcherCreate(display.c_str(), reading.c_str());
        if (!matcher) return "matcher could not be made";
        std::string problem = "stopped";
        for (size_t step = 0; step < reading.size() * 8 + 16; ++step) {
            const char* guide = typingMatcherGuide(matcher);
            int32_t position = matcher->position;
            std::string stuck = reading.substr(size_t(position), 2);
            if (!guide || !guide[0]) {
                problem = "no spelling for " + dataCheckShow(stuck);
                break;
            }
            int result = typingMatcherKey(matcher, std::tolower(uint8_t(guide[0])));
            if (result == 0) {
                problem.clear();
                break;
            }
            if (result == -1) {
                problem = std::string("the guide's letter ") + guide[0] + " is refused at " + dataCheckShow(stuck);
                break;
            }
        }
        typingMatcherDestroy(matcher);
        return problem;
    }

    void checkWord(const std::string& where, const std::string& display, const std::string& reading) {
        if (display.empty()) find(where, "word has an empty display text");
        if (reading.empty()) {
            find(where, "word " + dataCheckShow(display) + " has an empty reading");
            return;
        }
        if (!cp932Problem(reading).empty()) return; // reported with the member
        std::string problem = readingCharacterProblem(reading);
        if (!problem.empty()) find(where, "reading " + dataCheckShow(reading) + " " + problem);
        if (!haveKanaTable) return;
        problem = typingProblem(display, reading);
        if (!problem.empty()) find(where, "reading " + dataCheckShow(reading) + " cannot be typed: " + problem);
    }

    // --------------------------------------------------- character files

    static bool isNumberKey(const std::string& key) {
        return key == "number" || key == "offense" || key == "defense" || key == "speed" || key == "time";
    }
    static bool isTextKey(const std::string& key) {
        static const char* keys[] = {"name",   "nature", "opera",   "singer", "stand", "win",  "lose",
                                     "damage", "attack", "special", "wink",   "midi",  "next", "perfect"};
        for (const char* k : keys)
            if (key == k) return true;
        return false;
    }
    static bool numberIsWellFormed(const std::string& value) {
        size_t i = 0;
        while (i < value.size() && std::isspace(uint8_t(value[i]))) ++i;
        if (i == value.size()) return true; // an empty value reads as 0
        if (value[i] == '+' || value[i] == '-') ++i;
        size_t digits = i;
        while (i < value.size() && std::isdigit(uint8_t(value[i]))) ++i;
        if (i == digits || i != value.size()) return false;
        errno = 0;
        long long v = std::strtoll(value.c_str(), nullptr, 10);
        return errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
    }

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
    void checkCharacter(const std::string& where, const std::string& name, Role role) {
        if (name.size() > PROFILE_FIELD_LIMIT) find(where, "character file name is longer than 127 bytes");
        if (!checkTextMemberExists(where, name, "character file")) return;
        auto known = characters.find(name);
        if (known == characters.end()) known = characters.emplace(name, readCharacter(name)).first;
        CharacterSeen& seen = known->second;
        if (role == Role::Player || !seen.readable) return;
        if (!seen.checkedAsOpponent && seen.words == 0)
            find("ta:" + dataCheckShow(name), "no words: a battle against this character cannot start");
        seen.checkedAsOpponent = true;
        if (role != Role::StoryOpponent || seen.checkedInStory) return;
        seen.checkedInStory = true;
        if (!seen.next.empty()) checkScript(seen.nextWhere, seen.next, ScriptUse::Story);
        else find(seen.nextWhere, "no next script: a won battle would open an empty scene");
        if (!seen.perfect.empty()) checkScript(seen.perfectWhere, seen.perfect, ScriptUse::Story);
    }

    CharacterSeen readCharacter(const std::string& name) {
        CharacterSeen seen;
        std::vector<TextLine> lines;
        if (!readTextMember(ta, name, lines)) return seen;
        seen.readable = true;

        std::map<std::string, int32_t> keyLine; // key -> line of the value that counts
        bool ended = false;
        int32_t words = 0;
        for (const TextLine& line : lines) {
            std::string here = at(name, line.number);
            if (line.fields.empty()) continue;
            if (line.fields[0] == "#end") {
                ended = true;
                continue;
            }
            if (!line.fields[0].empty() && line.fields[0][0] == ';') continue; // a comment, however many fields
            if (line.fields.size() != 2) {
                find(here, "line has " + std::to_string(line.fields.size()) + " fields, not 2; the game ignores it");
                continue;
            }
            const std::string& first = line.fields[0];
            const std::string& value = line.fields[1];
            if (!first.empty() && first[0] == ';') continue;
            if (!first.empty() && first[0] == '#') {
                std::string key = first.substr(1);
                if (!isNumberKey(key) && !isTextKey(key)) {
                    find(here, "unknown key " + dataCheckShow(key) + " is ignored");
                    continue;
                }
                if (ended) find(here, "key " + key + " stands after #end, where the character select does not see it");
                if (isNumberKey(key) && !numberIsWellFormed(value))
                    find(here, "value " + dataCheckShow(value) + " of " + key + " is not a whole number; it is ignored");
                if (isTextKey(key) && value.size() > PROFILE_FIELD_LIMIT)
                    find(here, "value of " + key + " is longer than 127 bytes");
                keyLine[key] = line.number;
                continue;
            }
            if (!ended) find(here, "word line stands before #end");
            ++words;
            if (words == FIGHTER_WORD_LIMIT + 1)
                find(here, "more than 1000 words: this word and those after it are never read");
            if (words <= FIGHTER_WORD_LIMIT) checkWord(here, first, value);
        }
        if (!ended) find("ta:" + dataCheckShow(name), "no #end line: the character select reads the whole file as its header");

        // What the game itself makes of the file: the select screen's header
        // and the battle's full read.
        FighterProfile header;
        fighterProfileClear(&header);
        readFighterHeader(ta.stream, name.c_str(), &header);
        FighterProfile battle;
        fighterProfileClear(&battle);
        WordList* displays = wordListCreate();
        WordList* readings = wordListCreate();
        FighterWordTarget target{displays, readings, 0};
        loadFighterFile(name.c_str(), &battle, displays && readings ? &target : nullptr);
        seen.words = target.count;
        if (displays) wordListDestroy(displays);
        if (readings) wordListDestroy(readings);

        auto lineOf = [&](const char* key) {
            auto found = keyLine.find(key);
            return found == keyLine.end() ? "ta:" + dataCheckShow(name) : at(name, found->second);
        };
        const char* requiredKeys[] = {"number", "offense", "defense", "speed", "time", "name", "stand", "midi"};
        for (const char* key : requiredKeys)
            if (!keyLine.count(key)) find("ta:" + dataCheckShow(name), std::string("no #") + key + " key");
        if (battle.time <= 0 && keyLine.count("time"))
            find(lineOf("time"), "time is not positive: as the player, every word would time out at once");

        const PictureUse portrait{315, 260, true, Key::None, "portrait"};
        const char* poses[] = {"stand", "win", "lose", "damage", "attack", "special"};
        for (int32_t pose = 0; pose < 6; ++pose) {
            const char* member = fighterPicture(&battle, pose);
            checkPicture(lineOf(poses[pose]), member ? member : "", portrait);
        }
        checkPicture(lineOf("wink"), battle.wink, PictureUse{315, 260, true, Key::Copy, "wink"});
        checkPicture(lineOf("name"), battle.name, PictureUse{250, 33, false, Key::Decoder, "name plate"});
        checkSound(lineOf("midi"), battle.midi);

        checkSelectText(lineOf("nature"), header.nature);
        checkSelectText(lineOf("opera"), header.opera);
        checkSelectText(lineOf("singer"), header.singer);

        seen.next = battle.next;
        seen.nextWhere = lineOf("next");
        seen.perfect = battle.perfect;
        seen.perfectWhere = lineOf("perfect");
        return seen;
    }

    void checkSelectText(const std::string& where, const std::string& text) {
        if (textPixels16(text) > SELECT_TEXT_PIXELS)
            find(where, "text " + dataCheckShow(text) + " is wider than the 200-pixel box of the character select");
    }

    // --------------------------------------------------- event scripts

    enum class ScriptUse { Story, Extras, Staff };

    void checkDialogue(const std::string& where, const std::string& text, size_t limit) {
        int32_t lines = 0;
        size_t used = 0;
        size_t i = 0;
        auto endLine = [&]() {
            ++lines;
            used = 0;
            if (i < text.size() && text[i] == '_') ++i;
        };
        while (i < text.size()) {
            uint8_t b = uint8_t(text[i]);
            if (b >= 0xF0) {
                find(where, "character at byte " + std::to_string(i + 1) + " is drawn as two broken halves in dialogue");
                return;
            }
            size_t length = isDialogueLead(b) && i + 1 < text.size() ? 2 : 1;
            if (used + length > limit) endLine();
            used += length;
            i += length;
            if (used == limit || (i < text.size() && text[i] == '_')) endLine();
        }
        if (used > 0) ++lines;
        if (lines > DIALOGUE_LINES)
            find(where, "dialogue runs to " + std::to_string(lines) + " lines; only the first 5 are shown");
    }

    void checkScript(const std::string& where, const std::string& name, ScriptUse use) {
        if (name.size() > EVENT_NAME_LIMIT) find(where, "event name is longer than 255 bytes");
        if (!checkTextMemberExists(where, name, "event script")) return;
        if (!checkedScripts.insert(name).second) return;
        std::vector<TextLine> lines;
        if (!readTextMember(ta, name, lines)) return;

        bool started = false;
        std::string enemy, me;
        std::string back; // the background the scene shows
        int32_t enemyLine = 0;
        const PictureUse backUse{640, 480, true, Key::None, "background"};
        const PictureUse face{120, 120, true, Key::None, "face"};
        const PictureUse battleFace{640, 397, false, Key::None, "battle face"};
        for (const TextLine& line : lines) {
            std::string here = at(name, line.number);
            if (line.fields.empty()) continue;
            if (line.fields.size() != 2) {
                find(here, "line has " + std::to_string(line.fields.size()) + " fields, not 2; the scene skips it");
                continue;
            }
            const std::string& command = line.fields[0];
            const std::string& argument = line.fields[1];
            if (command == "#start") {
                if (started) find(here, "second #start is skipped");
                started = true;
                continue;
            }
            if (!started) {
                if (command == "#midi") checkSound(here, argument);
                else if (command == "#back") checkPicture(here, argument, backUse), back = argument;
                else find(here, "command " + dataCheckShow(command) + " before #start is skipped");
                continue;
            }
            if (command == "#high" || command == "#low") checkDialogue(here, argument, 30);
            else if (command == "#middle") checkDialogue(here, argument, 64), checkNarration(here, back, argument);
            else if (command == "#battle") checkDialogue(here, argument, 64);
            else if (command == "#back") checkPicture(here, argument, backUse), back = argument;
            else if (command == "#highface" || command == "#lowface") checkPicture(here, argument, face);
            else if (command == "#battleface") checkPicture(here, argument, battleFace);
            else if (command == "#midi") checkSound(here, argument);
            else if (command == "#clear") {
                back.clear();
            } else if (command == "#enemy" || command == "#me") {
                if (argument.size() > EVENT_NAME_LIMIT) find(here, "name is longer than 255 bytes");
                if (command == "#enemy") enemy = argument, enemyLine = line.number;
                else me = argument;
            } else {
                find(here, "unknown command " + dataCheckShow(command) + " is skipped");
            }
        }
        if (!started) find("ta:" + dataCheckShow(name), "no #start line: nothing after the opening picture is shown");

        std::string enemyWhere = enemyLine ? at(name, enemyLine) : "ta:" + dataCheckShow(name);
        if (enemy.empty()) {
            find(enemyWhere, "script names no #enemy: the game would go on with whatever the previous script named");
            return;
        }
        if (use == ScriptUse::Extras && enemy != "end") {
            if (me.empty()) find(enemyWhere, "extras episode names no #me: the player would be whoever fought last");
            else checkCharacter(enemyWhere, me, Role::Player);
        }
        if (enemy == "end") return;
        if (enemy == "ika") {
            if (use != ScriptUse::Staff) find(enemyWhere, "enemy \"ika\" is only known in staff mode");
            return;
        }
        if (use == ScriptUse::Staff) return; // any other name returns to the staff list
        checkCharacter(enemyWhere, enemy, use == ScriptUse::Story ? Role::StoryOpponent : Role::Opponent);
    }

    // --------------------------------------------------- character lists

    void checkList(const char* list, bool training, ScriptUse use) {
        if (!checkTextMemberExists("ta", list, "character list")) return;
        std::vector<TextLine> lines;
        if (!readTextMember(ta, list, lines)) return;
        int32_t entries = 0;
        bool staffBattle = false;
        for (const TextLine& line : lines) {
            std::string here = at(list, line.number);
            if (line.fields.empty()) continue;
            if (line.fields.size() != 3) {
                find(here, "line has " + std::to_string(line.fields.size()) + " fields, not 3; the list skips it");
                continue;
            }
            ++entries;
            if (entries == LIST_VISIBLE_ENTRIES + 1) find(here, "entry 9 and those after it are drawn below the screen");
            for (const std::string& field : line.fields)
                if (field.size() > PROFILE_FIELD_LIMIT) find(here, "field is longer than 127 bytes");
            if (textPixels16(line.fields[0]) + 16 > SELECT_TEXT_PIXELS)
                find(here, "display name " + dataCheckShow(line.fields[0]) + " is wider than the list column");
            checkCharacter(here, line.fields[1], training ? Role::Opponent : Role::Player);
            if (training) continue;
            if (use == ScriptUse::Staff && line.fields[2] == "ika") {
                staffBattle = true;
                continue;
            }
            checkScript(here, line.fields[2], use);
        }
        if (entries == 0) find("ta:" + std::string(list), "list has no entries");
        if (staffBattle) {
            const char* scripts[] = {"ikacommnt", "ikabattle", "ikalose", "ikagood", "ikabad"};
            std::string where = "ta:" + std::string(list);
            for (const char* s : scripts) checkScript(where, s, ScriptUse::Staff);
            checkCharacter(where, "s0a2", Role::Player);
            checkCharacter(where, "ks03", Role::Opponent);
        }
    }

    void run() {
        checkArchivesPresent();
        checkKanaTable();
        checkMemberFormats();
        checkFixedMembers();
        if (!ta.present) return;
        checkCharacter("ta", "s0a", Role::Player);
        checkList("char", false, ScriptUse::Story);
        checkList("trchar", true, ScriptUse::Story);
        checkList("kuso", false, ScriptUse::Extras);
        checkList("staff", false, ScriptUse::Staff);
    }
};

} // namespace

int dataCheckFolder(const char* folder, DataCheckReport* report) {
    std::error_code error;
    std::filesystem::path previous = std::filesystem::current_path(error);
    if (error) return 0;
    std::filesystem::current_path(folder, error);
    if (error) return 0;
    {
        Checker checker;
        checker.report = report;
        checker.run();
        closeArchive(checker.ga);
        closeArchive(checker.wa);
        closeArchive(checker.ta);
    }
    std::filesystem::current_path(previous, error);
    return 1;
}
