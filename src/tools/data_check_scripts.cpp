// The data checker's event scripts (see data_check_walk.h): every command
// and its argument, the dialogue's layout, the narration's contrast over the
// background the scene shows at that moment, and what the script leaves for
// the scene flow (#enemy, #me).

#include "tools/data_check_walk.h"

#include <cstdio>

namespace datacheck {

// Depends on `pictures` already holding the inspected background; a name not found there ends the
// check without a finding. The size test matters because the text position is given in pixels of a
// full 640 x 480 screen.
void Checker::checkNarration(const std::string& where, const std::string& back, const std::string& text) {
    if (back.empty()) return; // no picture yet, or cleared: black
    auto info = pictures.find(back);
    if (info == pictures.end() || !info->second.problem.empty() || info->second.width != 640 ||
        info->second.height != 480)
        return; // reported with the #back line or the member
    auto found = luminances.find(back);
    // Luminance is worked out once for each background and kept, as several narrations may stand
    // over the same picture. An empty result is stored too, so a picture that failed is not
    // decoded again.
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

// Replays the line breaking to count lines. `limit` is in bytes, `used` is the fill of the current
// line, and `i` is the next byte to place. An underscore forces a break and takes no room itself.
void Checker::checkDialogue(const std::string& where, const std::string& text, size_t limit) {
    int32_t lines = 0;
    size_t used = 0;
    size_t i = 0;
    auto endLine = [&]() {
        ++lines;
        used = 0;
        // Takes at most one underscore at each break. A line that is exactly full and followed by
        // an underscore thus ends once, not twice; in "a__b" the second underscore counts as text
        // of the next line.
        if (i < text.size() && text[i] == '_') ++i;
    };
    while (i < text.size()) {
        uint8_t b = uint8_t(text[i]);
        if (b >= 0xF0) {
            find(where, "character at byte " + std::to_string(i + 1) + " is drawn as two broken halves in dialogue");
            return;
        }
        // A lead byte at the very end of the text has no partner and counts as one byte, which
        // keeps `i` from passing the end.
        size_t length = isDialogueLead(b) && i + 1 < text.size() ? 2 : 1;
        // A two-byte character is not split: with 29 of 30 bytes used, 29 + 2 exceeds 30, so the
        // line ends at 29 and the character opens the next one.
        if (used + length > limit) endLine();
        used += length;
        i += length;
        if (used == limit || (i < text.size() && text[i] == '_')) endLine();
    }
    // Counts a last line that was begun but not filled. With a limit of 30, 150 one-byte
    // characters make exactly 5 lines and leave `used` at 0, while 151 make 6.
    if (used > 0) ++lines;
    if (lines > DIALOGUE_LINES)
        find(where, "dialogue runs to " + std::to_string(lines) + " lines; only the first 5 are shown");
}

// Walks the script in line order, keeping the state the scene would have at each line, and then
// follows the names it leaves. It calls checkCharacter, which for a story opponent calls back here
// with the next script, so one call can walk a whole story.
void Checker::checkScript(const std::string& where, const std::string& name, ScriptUse use) {
    if (name.size() > EVENT_NAME_LIMIT) find(where, "event name is longer than 255 bytes");
    if (!checkTextMemberExists(where, name, "event script")) return;
    // The name is entered before the script is read, which ends the recursion when scripts and
    // characters lead back to each other. The finding for a missing member comes earlier and so is
    // given at each place that names it.
    if (!checkedScripts.insert(name).second) return;
    report->scripts.push_back(name);
    std::vector<TextLine> lines;
    if (!readTextMember(ta, name, lines)) return;

    bool started = false;
    std::string enemy, me;
    std::string back; // the background the scene shows
    int32_t enemyLine = 0;
    // The flag after the size says whether it is exact: backgrounds and faces must match theirs,
    // while a battle face may be anything up to 640 x 397.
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
        // Ahead of #start only the music and the background take effect. The background is
        // remembered here as well, because the first narration may stand over it.
        if (!started) {
            if (command == "#midi") checkSound(here, argument);
            else if (command == "#back") checkPicture(here, argument, backUse), back = argument;
            else find(here, "command " + dataCheckShow(command) + " before #start is skipped");
            continue;
        }
        // The high and low boxes hold 30 bytes a line, the narration and battle texts 64. For
        // #middle the background passed on is the one set by the lines so far, so the order of the
        // commands matters.
        if (command == "#high" || command == "#low") checkDialogue(here, argument, 30);
        else if (command == "#middle") checkDialogue(here, argument, 64), checkNarration(here, back, argument);
        else if (command == "#battle") checkDialogue(here, argument, 64);
        else if (command == "#back") checkPicture(here, argument, backUse), back = argument;
        else if (command == "#highface" || command == "#lowface") checkPicture(here, argument, face);
        else if (command == "#battleface") checkPicture(here, argument, battleFace);
        else if (command == "#midi") checkSound(here, argument);
        else if (command == "#clear") {
            // With no background the narration stands over black, and checkNarration returns at
            // once for an empty name.
            back.clear();
        } else if (command == "#enemy" || command == "#me") {
            if (argument.size() > EVENT_NAME_LIMIT) find(here, "name is longer than 255 bytes");
            // A later #enemy replaces an earlier one, so the checks after the loop see just the
            // last name and its line.
            if (command == "#enemy") enemy = argument, enemyLine = line.number;
            else me = argument;
        } else {
            find(here, "unknown command " + dataCheckShow(command) + " is skipped");
        }
    }
    if (!started) find("ta:" + dataCheckShow(name), "no #start line: nothing after the opening picture is shown");

    // Line numbers of found commands are not 0, so 0 stands for "no #enemy seen" and the finding
    // then names the script as a whole.
    std::string enemyWhere = enemyLine ? at(name, enemyLine) : "ta:" + dataCheckShow(name);
    if (enemy.empty()) {
        find(enemyWhere, "script names no #enemy: the game would go on with whatever the previous script named");
        return;
    }
    if (use == ScriptUse::Extras && enemy != "end") {
        if (me.empty()) find(enemyWhere, "extras episode names no #me: the player would be whoever fought last");
        else checkCharacter(enemyWhere, me, Role::Player);
    }
    // "end" and "ika" are reserved words and not character files, so both must be sorted out
    // before checkCharacter would look for a member of that name.
    if (enemy == "end") return;
    if (enemy == "ika") {
        if (use != ScriptUse::Staff) find(enemyWhere, "enemy \"ika\" is only known in staff mode");
        return;
    }
    if (use == ScriptUse::Staff) return; // any other name returns to the staff list
    // The role decides how far the walk goes: a story opponent's next and perfect scripts are
    // followed, while an extras opponent is checked for itself alone.
    checkCharacter(enemyWhere, enemy, use == ScriptUse::Story ? Role::StoryOpponent : Role::Opponent);
}

} // namespace datacheck
