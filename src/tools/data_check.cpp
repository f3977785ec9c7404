// The data checker (see data_check.h). It walks the data the way the game
// does: from the fixed names the scene flow uses (the four character lists,
// the player files, the staff battle's scripts) through every list entry,
// character file key and event script command, and checks each thing named
// where the game would read it. This part reads the archives, checks the
// members every game needs and the references to pictures and songs, and
// walks the character lists; the words and character files are checked in
// data_check_words.cpp, the event scripts in data_check_scripts.cpp.

#include "tools/data_check_walk.h"

#include "archive/archive_index.h"
#include "archive/member_stream.h"
#include "archive/record_reader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace datacheck {

// ------------------------------------------------------------ archives

bool openArchive(Archive& archive, const char* name) {
    // The name is relative, so the working folder must already be the data folder. Lists the
    // member names through the index, then opens a stream for reading them; the archive counts as
    // present only when both succeed.
    archive.name = name;
    ArchiveIndex* index = archiveOpen(name);
    if (!index) return false;
    for (int32_t i = 0; i < index->count; ++i) {
        // One byte more than the name field, which may be filled to the end without a closing
        // zero.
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

// Clearing the pointer makes a second close do nothing; an archive that never opened is accepted
// as well.
void closeArchive(Archive& archive) {
    if (archive.stream) streamDestroy(archive.stream);
    archive.stream = nullptr;
}

// Reads a member as raw bytes. False means that it isn't listed or won't open; a read that breaks
// off later still returns true with the bytes so far, and the caller's format check judges those.
bool readMember(Archive& archive, const std::string& name, std::string& bytes) {
    bytes.clear();
    if (!archive.present || !archive.members.count(name)) return false;
    if (!streamOpenMember(archive.stream, name.c_str())) {
        streamCloseMember(archive.stream);
        return false;
    }
    // The limit bounds the memory that a single member can take; a longer one is cut there.
    while (!streamAtEnd(archive.stream) && bytes.size() < MEMBER_SIZE_LIMIT) {
        int c = streamReadByte(archive.stream);
        if (c < 0) break;
        bytes += char(c);
    }
    streamCloseMember(archive.stream);
    return true;
}

// Reads a text member through the record reader, keeping for each line the whole text, for the
// encoding check, and its fields, for the walk. Fails under the same conditions as readMember.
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
        // Counted from 1, as the findings show it.
        line.number = ++number;
        line.text = text;
        // The fields are copied out before the next recordReadLine, since the one reader serves
        // all lines.
        for (int32_t i = 0; i < recordFieldCount(reader); ++i) line.fields.push_back(recordField(reader, i));
        lines.push_back(std::move(line));
    }
    recordRelease(reader);
    streamCloseMember(archive.stream);
    return true;
}

// ------------------------------------------------------------ the checker

void Checker::checkArchivesPresent() {
    const char* names[] = {"ga", "wa", "ta"};
    Archive* archives[] = {&ga, &wa, &ta};
    for (int i = 0; i < 3; ++i) {
        // A missing archive is a finding, not an end: the others are still opened and checked.
        if (!openArchive(*archives[i], names[i])) find(names[i], "archive is missing or cannot be read");
    }
}

// Opens every picture, song, sound and text once, whether or not anything names it. It leaves
// behind pictures and readableTexts; checkPicture looks up sizes and key colours in the first, so
// this has to run before any reference is checked.
void Checker::checkMemberFormats() {
    std::string bytes;
    for (const std::string& name : ga.members) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bgz") != 0) continue;
        if (!readMember(ga, name, bytes)) {
            find("ga:" + dataCheckShow(name), "member is not a readable gzip file");
            continue;
        }
        PictureInfo info = inspectPicture(bytes);
        if (!info.problem.empty()) find("ga:" + dataCheckShow(name), info.problem);
        // Stored even when the picture has a problem, so that checkPicture can see the problem and
        // not report it again for each use.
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
        // With fewer than 4 bytes, or none, the comparison is simply unequal, so an empty song is
        // reported too.
        if (song && bytes.compare(0, 4, "MThd") != 0) find("wa:" + dataCheckShow(name), "not a MIDI file");
        // The size test must come first: comparing at offset 8 throws when the member is shorter
        // than that. 44 bytes is the usual WAV header.
        if (sound && (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0))
            find("wa:" + dataCheckShow(name), "not a WAV file");
    }
    for (const std::string& name : ta.members) {
        std::vector<TextLine> lines;
        if (!readTextMember(ta, name, lines)) {
            find("ta:" + dataCheckShow(name), "member is not a readable gzip file");
            continue;
        }
        // Every bad line is reported, but a single one is enough to keep the member out of
        // readableTexts.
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

void Checker::checkFixedMembers() {
    // In order: width, height, whether the size must match exactly, how the key colour is found,
    // and the word used for the picture in a finding.
    const PictureUse screen{640, 480, true, Key::None, "screen picture"};
    struct Fixed {
        const char* name;
        PictureUse use;
    };
    // The members that the game names itself, so no list or script leads to them. The logo alone
    // may be smaller than its size here; the others must match exactly.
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

// Checks one reference to a picture: named, present in ga, of the right size, and with a key
// colour where the use needs one. Size and key are tested independently, so one picture can give
// two findings.
void Checker::checkPicture(const std::string& where, const std::string& name, const PictureUse& use, const char* by) {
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
    // An exact use fails on any difference, the other only on excess: for the logo's 196 x 96, a
    // picture of 180 x 90 passes and one of 200 x 96 is reported.
    if (use.exact ? (info.width != use.width || info.height != use.height)
                  : (info.width > use.width || info.height > use.height)) {
        std::snprintf(buffer, sizeof buffer, "picture %s is %d x %d, a %s must be %s%d x %d", name.c_str(), info.width,
                      info.height, use.role, use.exact ? "" : "at most ", use.width, use.height);
        find(where, buffer);
    }
    // The two keyed ways take their key from different corners, the copy from the top left and the
    // decoder from the bottom left, so a picture can suit one and not the other.
    if (use.key == Key::Copy && !info.keyElsewhereCopy)
        find(where, "picture " + name + " has no key colour: its top-left colour appears nowhere else, so the " +
                        use.role + " is drawn as a solid box");
    if (use.key == Key::Decoder && !info.keyElsewhereDecoder)
        find(where, "picture " + name + " has no key colour: its first stored (bottom-left) colour appears nowhere "
                        "else, so the " + use.role + " is drawn as a solid box");
}

// Only looks for the name; whether the member really is a song or a WAV was settled in
// checkMemberFormats.
void Checker::checkSound(const std::string& where, const std::string& name, const char* by) {
    (void)by;
    if (name.empty()) {
        find(where, "no music named");
        return;
    }
    if (!wa.members.count(name)) find(where, "member " + dataCheckShow(name) + " is missing from wa");
}

// The result lets the caller stop before reading a member that has just been reported missing.
bool Checker::checkTextMemberExists(const std::string& where, const std::string& name, const char* what) {
    if (ta.members.count(name)) return true;
    find(where, std::string(what) + " " + dataCheckShow(name) + " is missing from ta");
    return false;
}

// Walks one character list. A line holds three fields: display name, character file and script. A
// training list has opponents in it and its third field is not followed; in the other lists the
// characters are players and each script is checked.
void Checker::checkList(const char* list, bool training, ScriptUse use) {
    if (!checkTextMemberExists("ta", list, "character list")) return;
    std::vector<TextLine> lines;
    // Nothing is reported here, because checkMemberFormats has already reported a text that can't
    // be read.
    if (!readTextMember(ta, list, lines)) return;
    int32_t entries = 0;
    bool staffBattle = false;
    for (const TextLine& line : lines) {
        std::string here = at(list, line.number);
        if (line.fields.empty()) continue;
        // Such a line is not counted as an entry, so a list made only of these also gets the "no
        // entries" finding.
        if (line.fields.size() != 3) {
            find(here, "line has " + std::to_string(line.fields.size()) + " fields, not 3; the list skips it");
            continue;
        }
        ++entries;
        // Tested for equality so that a long list gives one finding, at the first entry that falls
        // off the screen, and not one for each entry after it.
        if (entries == LIST_VISIBLE_ENTRIES + 1) find(here, "entry 9 and those after it are drawn below the screen");
        for (const std::string& field : line.fields)
            if (field.size() > PROFILE_FIELD_LIMIT) find(here, "field is longer than 127 bytes");
        if (textPixels16(line.fields[0]) + 16 > SELECT_TEXT_PIXELS)
            find(here, "display name " + dataCheckShow(line.fields[0]) + " is wider than the list column");
        checkCharacter(here, line.fields[1], training ? Role::Opponent : Role::Player);
        if (training) continue;
        // In the staff list "ika" is a mark, not the name of a script. It is only noted here, so
        // that the battle behind it is checked once after the loop however many lines carry it.
        if (use == ScriptUse::Staff && line.fields[2] == "ika") {
            staffBattle = true;
            continue;
        }
        checkScript(here, line.fields[2], use);
    }
    if (entries == 0) find("ta:" + std::string(list), "list has no entries");
    if (staffBattle) {
        // The staff battle's scripts and its two characters are fixed names that no list field
        // gives, so they are findings against the list as a whole.
        const char* scripts[] = {"ikacommnt", "ikabattle", "ikalose", "ikagood", "ikabad"};
        std::string where = "ta:" + std::string(list);
        for (const char* s : scripts) checkScript(where, s, ScriptUse::Staff);
        checkCharacter(where, "s0a2", Role::Player);
        checkCharacter(where, "ks03", Role::Opponent);
    }
}

// The order matters: the archives are opened first, the formats come before the references that
// rely on them, and the walk through the lists comes last.
void Checker::run() {
    checkArchivesPresent();
    checkKanaTable();
    checkMemberFormats();
    checkFixedMembers();
    // Everything below starts from a text in ta; without the archive it would only repeat the one
    // finding already made.
    if (!ta.present) return;
    // Checked by its fixed name, whether or not a list mentions it.
    checkCharacter("ta", "s0a", Role::Player);
    checkList("char", false, ScriptUse::Story);
    checkList("trchar", true, ScriptUse::Story);
    checkList("kuso", false, ScriptUse::Extras);
    checkList("staff", false, ScriptUse::Staff);
}

} // namespace datacheck

using datacheck::Checker;
using datacheck::closeArchive;

// Returns 1 when the check ran, whatever it found, and 0 when the folder could not be entered; the
// findings themselves go into the report.
int dataCheckFolder(const char* folder, DataCheckReport* report) {
    std::error_code error;
    // The archives are opened by bare name, so the check runs inside the folder. The working
    // folder belongs to the whole process, so the old one is kept and restored at the end; until
    // then relative paths elsewhere in the process resolve against the data folder.
    std::filesystem::path previous = std::filesystem::current_path(error);
    if (error) return 0;
    std::filesystem::current_path(folder, error);
    if (error) return 0;
    {
        Checker checker;
        checker.report = report;
        checker.run();
        // The streams are closed here by hand, before the checker goes out of scope and before the
        // working folder changes back.
        closeArchive(checker.ga);
        closeArchive(checker.wa);
        closeArchive(checker.ta);
    }
    // A failure to go back is not passed on: the report is complete by now and the result stays 1.
    std::filesystem::current_path(previous, error);
    return 1;
}
