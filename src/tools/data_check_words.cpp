// The data checker's words (see data_check_walk.h): the kana table, with
// every spelling typed alone; every word's reading, typed with the game's
// matcher fed its own guide; and the character files, read as the game reads
// them (the select screen's header and the battle's full read).

#include "tools/data_check_walk.h"

#include "archive/record_reader.h"
#include "battle/fighter.h"
#include "typing/kana_table.h"
#include "typing/typing_matcher.h"
#include "typing/word_list.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace datacheck {

// Lets the game's loader fill the process-wide table, then reads the file again line by line for
// findings that need line numbers, and last types every accepted spelling. It must run before
// words are checked, because haveKanaTable decides whether their readings are typed at all.
void Checker::checkKanaTable() {
    std::FILE* file = std::fopen("type", "rb");
    if (!file) {
        find("type", "kana table is missing: no word can be typed");
        return;
    }
    std::fclose(file);
    // The table is shared by the whole process, so units left from an earlier folder would
    // otherwise mix with this one's.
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
        // The end-of-file flag is set only after a read has hit the end, so the loop can come
        // round once more with nothing left; the null test ends it then.
        if (!text) break;
        ++number;
        std::string where = "type:" + std::to_string(number);
        std::string problem = cp932Problem(text);
        if (!problem.empty()) find(where, "text is not valid CP932: " + problem);
        int32_t count = recordFieldCount(reader);
        // Lines with fewer than two fields are counted in `number` but not in `entries`, so line
        // numbers stay true to the file while the capacity is measured in units.
        if (count < 2) continue;
        ++entries;
        std::vector<std::string> fields;
        // The fields are copied into strings because `rows` is used after the reader has been
        // released.
        for (int32_t i = 0; i < count; ++i) fields.push_back(recordField(reader, i));
        if (entries > KANA_ENTRY_CAPACITY) {
            find(where, "the kana table holds " + std::to_string(KANA_ENTRY_CAPACITY) + " units; this one is lost");
            continue;
        }
        const std::string& unit = fields[0];
        // Kana take two bytes each, so 6 bytes are three kana. The two length findings exclude
        // each other: a unit of 8 bytes gets the second, one of 10 bytes the first.
        if (unit.size() > KANA_FIELD_LIMIT)
            find(where, "kana unit " + dataCheckShow(unit) + " is longer than 9 bytes");
        else if (unit.size() > 6)
            find(where, "kana unit " + dataCheckShow(unit) + " is longer than three kana and is never looked up");
        // Units are compared by their first 9 bytes, so two longer ones that differ only after
        // that count as the same. A repeated unit skips the rest of the loop and is not typed
        // later.
        if (!units.insert(unit.substr(0, KANA_FIELD_LIMIT)).second) {
            find(where, "kana unit " + dataCheckShow(unit) + " is defined again; only its first line is used");
            continue;
        }
        // Field 0 is the unit itself, so a line with 31 fields has 30 spellings and is just within
        // the limit.
        if (count - 1 > KANA_SPELLING_CAPACITY)
            find(where, "more than 30 spellings; those after the 30th are ignored");
        for (int32_t i = 1; i < count && i <= KANA_SPELLING_CAPACITY; ++i) {
            const std::string& s = fields[size_t(i)];
            if (s.empty()) find(where, "empty spelling for " + dataCheckShow(unit));
            if (s.size() > KANA_FIELD_LIMIT)
                find(where, "spelling " + s + " of " + dataCheckShow(unit) + " is longer than 9 letters");
            for (unsigned char c : s) {
                // Printable ASCII without the space is 33 to 126. The loop variable is unsigned
                // because std::isupper is undefined for negative values other than EOF.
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
    // Typing waits until the whole file has been read, so findings about the lines come first.
    // Units and spellings with an unusable length were reported or passed over above and are
    // skipped here.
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

// Uses the unit as both the display text and the reading of a one-unit word. The matcher answers
// -1 for a refused key and 0 when the word is complete; any other value means that more letters
// are expected.
bool Checker::spellingFinishes(const std::string& unit, const std::string& spelling) {
    TypingMatcher* matcher = typingMatcherCreate(unit.c_str(), unit.c_str());
    if (!matcher) return false;
    bool finished = false;
    for (size_t i = 0; i < spelling.size(); ++i) {
        int result = typingMatcherKey(matcher, std::tolower(uint8_t(spelling[i])));
        if (result == -1) break;
        if (result == 0) {
            // Completion counts only on the last letter. If the matcher is done after two letters
            // of a three-letter spelling, the third could not be typed as part of the unit, and
            // the result is false.
            finished = i + 1 == spelling.size();
            break;
        }
    }
    typingMatcherDestroy(matcher);
    return finished;
}

// Empty when the reading is made of what the table can type, else why not.
std::string Checker::readingCharacterProblem(const std::string& reading) {
    for (size_t i = 0; i < reading.size(); ++i) {
        uint8_t b = uint8_t(reading[i]);
        // Refuses one-byte characters and also a lead byte with nothing after it, so the two-byte
        // reads below stay inside the reading.
        if (!isLeadByte(b) || i + 1 >= reading.size()) return "has a one-byte character";
        std::string character = reading.substr(i, 2);
        uint32_t code = (uint32_t(b) << 8) | uint8_t(reading[i + 1]);
        // Steps over the trail byte here, before the tests that use `continue`; the loop's own
        // increment then reaches the next character.
        ++i;
        if (code >= 0x829F && code <= 0x82F1) continue; // hiragana
        if (code == 0x815B) continue;                   // ー
        // Other characters of row 0x81 are accepted when the loaded table lists them. Without a
        // table such a character is reported.
        if (b == 0x81 && haveKanaTable && kanaTableFind(character.c_str())) continue; // listed punctuation
        return "has " + dataCheckShow(character) + ", which is not hiragana";
    }
    return std::string();
}

// Empty when a matcher fed its own guide finishes the word, else why not.
std::string Checker::typingProblem(const std::string& display, const std::string& reading) {
    TypingMatcher* matcher = typingMatcherCreate(display.c_str(), reading.c_str());
    if (!matcher) return "matcher could not be made";
    std::string problem = "stopped";
    // The bound ends the loop even if the matcher neither finishes nor refuses, and the problem
    // then stays "stopped". A reading of 6 bytes, three kana, gets 6 * 8 + 16 = 64 keys.
    for (size_t step = 0; step < reading.size() * 8 + 16; ++step) {
        const char* guide = typingMatcherGuide(matcher);
        int32_t position = matcher->position;
        // Taken before the key is sent, because the key may move the position on; the message
        // should name the kana at which the letter was offered.
        std::string stuck = reading.substr(size_t(position), 2);
        if (!guide || !guide[0]) {
            problem = "no spelling for " + dataCheckShow(stuck);
            break;
        }
        // Only the first letter of the guide is typed, and the guide is asked for again on the
        // next round, so the test follows the guide as it changes with each key.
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

// An empty display text is reported but does not end the check, while an empty reading does, as
// there is nothing to type. The character test and the typing test both run, so one bad reading
// can give two findings: which character is wrong, and where typing stops.
void Checker::checkWord(const std::string& where, const std::string& display, const std::string& reading) {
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

// Takes the key without its leading "#". Together with isTextKey this is the full set of known
// keys; readCharacter reports anything else, so a new key has to be added to one of the two.
bool Checker::isNumberKey(const std::string& key) {
    return key == "number" || key == "offense" || key == "defense" || key == "speed" || key == "time";
}

bool Checker::isTextKey(const std::string& key) {
    static const char* keys[] = {"name",   "nature", "opera",   "singer", "stand", "win",  "lose",
                                 "damage", "attack", "special", "wink",   "midi",  "next", "perfect"};
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

// Accepts leading white space, one sign and then digits up to the end of the value. " -12" passes,
// while "12a", "+" and "12 " with a space after it do not.
bool Checker::numberIsWellFormed(const std::string& value) {
    size_t i = 0;
    while (i < value.size() && std::isspace(uint8_t(value[i]))) ++i;
    if (i == value.size()) return true; // an empty value reads as 0
    if (value[i] == '+' || value[i] == '-') ++i;
    size_t digits = i;
    while (i < value.size() && std::isdigit(uint8_t(value[i]))) ++i;
    if (i == digits || i != value.size()) return false;
    // strtoll reports overflow through errno and leaves it alone on success, so an old value has
    // to be cleared first. The range test then catches numbers that fit a long long but not 32
    // bits: 2147483647 passes, 2147483648 does not.
    errno = 0;
    long long v = std::strtoll(value.c_str(), nullptr, 10);
    return errno == 0 && v >= INT32_MIN && v <= INT32_MAX;
}

// The character file named at `where`.
void Checker::checkCharacter(const std::string& where, const std::string& name, Role role) {
    // A missing file is reported at each place that names it, but an existing one is read once and
    // its result kept in `characters`. What is tested beyond that depends on the role, and the
    // flags in CharacterSeen keep each of those findings from being given twice.
    if (name.size() > PROFILE_FIELD_LIMIT) find(where, "character file name is longer than 127 bytes");
    if (!checkTextMemberExists(where, name, "character file")) return;
    auto known = characters.find(name);
    if (known == characters.end()) known = characters.emplace(name, readCharacter(name)).first;
    // This reference is still in use after checkScript below may have added more characters. That
    // holds because inserting into a std::map does not move its elements; a container that does
    // would break it.
    CharacterSeen& seen = known->second;
    if (role == Role::Player || !seen.readable) return;
    if (!seen.checkedAsOpponent && seen.words == 0)
        find("ta:" + dataCheckShow(name), "no words: a battle against this character cannot start");
    seen.checkedAsOpponent = true;
    if (role != Role::StoryOpponent || seen.checkedInStory) return;
    // Set before the scripts are followed, because they can lead back to this same character.
    // Setting it afterwards would let the walk enter these lines again.
    seen.checkedInStory = true;
    if (!seen.next.empty()) checkScript(seen.nextWhere, seen.next, ScriptUse::Story);
    else find(seen.nextWhere, "no next script: a won battle would open an empty scene");
    if (!seen.perfect.empty()) checkScript(seen.perfectWhere, seen.perfect, ScriptUse::Story);
}

// Goes over the file twice. The first pass walks the lines itself for findings with line numbers;
// the second lets the game's own readers load the file, and pictures, music, texts and the next
// scripts are checked from what those readers took. It does not follow next and perfect itself but
// hands them to checkCharacter.
Checker::CharacterSeen Checker::readCharacter(const std::string& name) {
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
        // Tested before the field count, since #end normally stands alone and would otherwise be
        // reported for not having two fields.
        if (line.fields[0] == "#end") {
            ended = true;
            continue;
        }
        // Comments too must be sorted out before the field count, or a remark of several words
        // would be reported as a broken line.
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
            // The key is still checked and its line recorded after this finding.
            if (ended) find(here, "key " + key + " stands after #end, where the character select does not see it");
            if (isNumberKey(key) && !numberIsWellFormed(value))
                find(here, "value " + dataCheckShow(value) + " of " + key + " is not a whole number; it is ignored");
            if (isTextKey(key) && value.size() > PROFILE_FIELD_LIMIT)
                find(here, "value of " + key + " is longer than 127 bytes");
            // A key given twice overwrites the earlier line number, so later findings point to the
            // last one in the file.
            keyLine[key] = line.number;
            continue;
        }
        if (!ended) find(here, "word line stands before #end");
        ++words;
        // The equality gives this finding once, at word 1001; the count goes on, but words past
        // the limit are not checked.
        if (words == FIGHTER_WORD_LIMIT + 1)
            find(here, "more than 1000 words: this word and those after it are never read");
        if (words <= FIGHTER_WORD_LIMIT) checkWord(here, first, value);
    }
    if (!ended) find("ta:" + dataCheckShow(name), "no #end line: the character select reads the whole file as its header");

    // What the game itself makes of the file: the select screen's header
    // and the battle's full read.
    FighterProfile header;
    // Each profile is cleared before the reader fills it, so a key absent from the file leaves the
    // cleared value and not stack garbage.
    fighterProfileClear(&header);
    readFighterHeader(ta.stream, name.c_str(), &header);
    FighterProfile battle;
    fighterProfileClear(&battle);
    WordList* displays = wordListCreate();
    WordList* readings = wordListCreate();
    FighterWordTarget target{displays, readings, 0};
    // If either word list could not be made, a null target is passed instead of one with a null
    // list; the word count then stays 0.
    loadFighterFile(name.c_str(), &battle, displays && readings ? &target : nullptr);
    // The count comes from the game's reader and not from the `words` counter above;
    // checkCharacter uses it to tell whether a battle can start.
    seen.words = target.count;
    if (displays) wordListDestroy(displays);
    if (readings) wordListDestroy(readings);

    // Gives the line where a key stands, or just the file when the key is absent, so a finding
    // about a missing value still has a place to name.
    auto lineOf = [&](const char* key) {
        auto found = keyLine.find(key);
        return found == keyLine.end() ? "ta:" + dataCheckShow(name) : at(name, found->second);
    };
    const char* requiredKeys[] = {"number", "offense", "defense", "speed", "time", "name", "stand", "midi"};
    for (const char* key : requiredKeys)
        if (!keyLine.count(key)) find("ta:" + dataCheckShow(name), std::string("no #") + key + " key");
    // A file without the key has already been reported just above, so this is limited to a value
    // that is there but is zero, negative or unreadable.
    if (battle.time <= 0 && keyLine.count("time"))
        find(lineOf("time"), "time is not positive: as the player, every word would time out at once");

    const PictureUse portrait{315, 260, true, Key::None, "portrait"};
    // The position in this array is the pose number handed to fighterPicture, so the order must
    // follow that function's numbering; a swap would report a picture at another pose's line.
    const char* poses[] = {"stand", "win", "lose", "damage", "attack", "special"};
    for (int32_t pose = 0; pose < 6; ++pose) {
        // A null result is turned into an empty name, because checkPicture takes a std::string and
        // building one from a null pointer is undefined.
        const char* member = fighterPicture(&battle, pose);
        checkPicture(lineOf(poses[pose]), member ? member : "", portrait);
    }
    // The wink has the portraits' size but needs a key colour of the Copy kind, while the name
    // plate uses the Decoder kind and may be smaller than 250 x 33.
    checkPicture(lineOf("wink"), battle.wink, PictureUse{315, 260, true, Key::Copy, "wink"});
    checkPicture(lineOf("name"), battle.name, PictureUse{250, 33, false, Key::Decoder, "name plate"});
    checkSound(lineOf("midi"), battle.midi);

    // These three come from the header profile and not the battle one, because the character
    // select shows what its own, shorter read of the file found.
    checkSelectText(lineOf("nature"), header.nature);
    checkSelectText(lineOf("opera"), header.opera);
    checkSelectText(lineOf("singer"), header.singer);

    // Stored even when empty: checkCharacter reports a missing next script for story opponents
    // alone, and needs the place for that message.
    seen.next = battle.next;
    seen.nextWhere = lineOf("next");
    seen.perfect = battle.perfect;
    seen.perfectWhere = lineOf("perfect");
    return seen;
}

// At 8 pixels a byte the box holds 25 bytes: 12 full-width characters come to 192 pixels and pass,
// 13 come to 208 and are reported.
void Checker::checkSelectText(const std::string& where, const std::string& text) {
    if (textPixels16(text) > SELECT_TEXT_PIXELS)
        find(where, "text " + dataCheckShow(text) + " is wider than the 200-pixel box of the character select");
}

} // namespace datacheck
