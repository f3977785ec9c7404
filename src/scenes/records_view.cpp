// The records view: what the "記録" menu item shows. For every opponent met,
// first met first: its name, wins and losses and bests over every mode, then
// its last ten fights of any mode as a row of keys-a-minute figures marked
// won or lost, so that the trend shows at a glance. Names come from "ta"
// (its "names" member, then the training list); an opponent named in neither
// goes by its character file's name.

#include "scenes/records_view.h"

#include "archive/member_stream.h"
#include "platform/platform.h"
#include "scenes/my_words.h"
#include "scenes/records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr char OWN_WORDS_NAME[] = // じぶんの言葉
    "\x82\xB6\x82\xD4\x82\xF1\x82\xCC\x8C\xBE\x97t";
constexpr char CAPTION[] = // 記録
    "\x8BL\x98^";
constexpr char NO_FIGHTS_TEXT[] = // まだ対戦の記録がありません。\n対戦を終えると、相手ごとの打鍵/分、正確率、勝敗がここに残ります。
    "\x82\xDC\x82\xBE\x91\xCE\x90\xED\x82\xCC\x8BL\x98^\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\n\x91\xCE\x90\xED\x82\xF0\x8FI\x82\xA6\x82\xE9\x82\xC6\x81" "A\x91\x8A\x8E\xE8\x82\xB2\x82\xC6\x82\xCC\x91\xC5\x8C\xAE/\x95\xAA\x81" "A\x90\xB3\x8Am\x97\xA6\x81" "A\x8F\x9F\x94s\x82\xAA\x82\xB1\x82\xB1\x82\xC9\x8E" "c\x82\xE8\x82\xDC\x82\xB7\x81" "B";
constexpr char SET_ASIDE_TEXT[] = // 記録のファイル %s が読めなかったので、%s という名前で残しました。\n新しい記録はこれから始まります。
    "\x8BL\x98^\x82\xCC\x83t\x83@\x83" "C\x83\x8B %s \x82\xAA\x93\xC7\x82\xDF\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x82\xCC\x82\xC5\x81" "A%s \x82\xC6\x82\xA2\x82\xA4\x96\xBC\x91O\x82\xC5\x8E" "c\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\n\x90V\x82\xB5\x82\xA2\x8BL\x98^\x82\xCD\x82\xB1\x82\xEA\x82\xA9\x82\xE7\x8En\x82\xDC\x82\xE8\x82\xDC\x82\xB7\x81" "B";
constexpr char UNUSABLE_TEXT[] = // 記録のファイル %s が読めず、別の名前にもできませんでした。\nこのままでは記録は残りません。
    "\x8BL\x98^\x82\xCC\x83t\x83@\x83" "C\x83\x8B %s \x82\xAA\x93\xC7\x82\xDF\x82\xB8\x81" "A\x95\xCA\x82\xCC\x96\xBC\x91O\x82\xC9\x82\xE0\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\n\x82\xB1\x82\xCC\x82\xDC\x82\xDC\x82\xC5\x82\xCD\x8BL\x98^\x82\xCD\x8E" "c\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B";
constexpr char OPPONENT_LINE[] = // %s　%d勝%d敗　最高 %d 打鍵/分　最高正確率 %d.%d％
    "%s\x81@%d\x8F\x9F%d\x94s\x81@\x8D\xC5\x8D\x82 %d \x91\xC5\x8C\xAE/\x95\xAA\x81@\x8D\xC5\x8D\x82\x90\xB3\x8Am\x97\xA6 %d.%d\x81\x93";
constexpr char RECENT_LABEL[] = // 　最近:
    "\x81@\x8D\xC5\x8B\xDF:";
constexpr char WON_MARK[] = // ○
    "\x81\x9B";
constexpr char LOST_MARK[] = // ×
    "\x81~";
constexpr char MORE_TEXT[] = // ほかの %d 人の記録は %s にあります。
    "\x82\xD9\x82\xA9\x82\xCC %d \x90l\x82\xCC\x8BL\x98^\x82\xCD %s \x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B";
constexpr char LEGEND_TEXT[] = // （○は勝ち、×は負け、数字は打鍵/分）
    "\x81i\x81\x9B\x82\xCD\x8F\x9F\x82\xBF\x81" "A\x81~\x82\xCD\x95\x89\x82\xAF\x81" "A\x90\x94\x8E\x9A\x82\xCD\x91\xC5\x8C\xAE/\x95\xAA\x81j";

// Where characters' names are found: "names" ("name,character file" a line,
// for every character that may be fought), then the training list, whose
// entries are the characters by their own names. The story, extras and staff
// lists name chapters and episodes, not characters.
constexpr const char* NAME_LISTS[] = {"names", "trchar"};
// Two lines an opponent: eight fit a message box of the game's 480 lines.
constexpr int32_t SHOWN_OPPONENTS = 8;

std::string viewText;

// The first field of the first line that names `file` in its second field,
// per file, over the name lists in order.
std::map<std::string, std::string> characterNames() {
    std::map<std::string, std::string> names;
    MemberStream* stream = streamCreate("ta");
    if (stream == nullptr) {
        return names;
    }
    for (const char* list : NAME_LISTS) {
        if (streamOpenMember(stream, list) != 1) {
            continue;
        }
        std::string text;
        for (int c = streamReadByte(stream); c >= 0 && text.size() < 65536; c = streamReadByte(stream)) {
            text += static_cast<char>(c);
        }
        streamCloseMember(stream);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string line = text.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const size_t first = line.find(',');
            if (first == std::string::npos || first == 0) {
                continue;
            }
            const size_t second = line.find(',', first + 1);
            const std::string file =
                line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            std::string name = line.substr(0, first);
            if (name.size() > 64) {
                name.resize(64);
            }
            names.emplace(file, name); // the first list that names it wins
        }
    }
    streamDestroy(stream);
    // The own-words fighter is on no list of the data: the game adds it.
    names.emplace(MY_WORDS_FIGHTER, OWN_WORDS_NAME);
    return names;
}

struct OpponentSummary {
    std::string file;
    int32_t wins = 0;
    int32_t losses = 0;
    int32_t bestSpeed = 0;
    int32_t bestAccuracy = 0;
    std::vector<FightRecord> fights;
};

// A name shown in the view: Shift-JIS kept, control bytes left out.
std::string shownName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out += c;
        }
    }
    return out;
}

} // namespace

const char* recordsViewText(const RecordBook* book, int32_t loadResult, const char* setAsideName) {
    char line[512];
    viewText.clear();
    if (loadResult == RECORDS_UNUSABLE) {
        std::snprintf(line, sizeof line, UNUSABLE_TEXT, RECORDS_FILE);
        viewText = line;
        return viewText.c_str();
    }
    if (loadResult == RECORDS_SET_ASIDE) {
        std::snprintf(line, sizeof line, SET_ASIDE_TEXT, RECORDS_FILE, setAsideName != nullptr ? setAsideName : "");
        viewText = line;
        return viewText.c_str();
    }
    std::vector<OpponentSummary> opponents;
    for (int32_t i = 0; i < recordBookCount(book); ++i) {
        const RecordEntry* e = recordBookEntry(book, i);
        auto it = std::find_if(opponents.begin(), opponents.end(),
                               [&](const OpponentSummary& o) { return o.file == e->opponent; });
        if (it == opponents.end()) {
            opponents.emplace_back();
            it = opponents.end() - 1;
            it->file = e->opponent;
        }
        it->wins += e->wins;
        it->losses += e->losses;
        it->bestSpeed = std::max(it->bestSpeed, e->bestKeysPerMinute);
        it->bestAccuracy = std::max(it->bestAccuracy, e->bestAccuracyTenths);
        it->fights.insert(it->fights.end(), e->recent, e->recent + e->recentCount);
    }
    if (opponents.empty()) {
        viewText = NO_FIGHTS_TEXT;
        return viewText.c_str();
    }
    const std::map<std::string, std::string> names = characterNames();
    int32_t shown = 0;
    for (OpponentSummary& o : opponents) {
        if (shown == SHOWN_OPPONENTS) {
            break;
        }
        ++shown;
        const auto name = names.find(o.file);
        std::snprintf(line, sizeof line, OPPONENT_LINE, shownName(name != names.end() ? name->second : o.file).c_str(),
                      o.wins, o.losses, o.bestSpeed, o.bestAccuracy / 10, o.bestAccuracy % 10);
        viewText += line;
        viewText += '\n';
        // The last ten of every mode together, in the order they were fought.
        std::sort(o.fights.begin(), o.fights.end(),
                  [](const FightRecord& a, const FightRecord& b) { return a.number < b.number; });
        const size_t from = o.fights.size() > RECORD_RECENT ? o.fights.size() - RECORD_RECENT : 0;
        viewText += RECENT_LABEL;
        for (size_t i = from; i < o.fights.size(); ++i) {
            std::snprintf(line, sizeof line, " %s%d", o.fights[i].won != 0 ? WON_MARK : LOST_MARK,
                          o.fights[i].keysPerMinute);
            viewText += line;
        }
        viewText += '\n';
    }
    if (static_cast<int32_t>(opponents.size()) > shown) {
        std::snprintf(line, sizeof line, MORE_TEXT, static_cast<int32_t>(opponents.size()) - shown, RECORDS_FILE);
        viewText += line;
        viewText += '\n';
    }
    viewText += LEGEND_TEXT;
    return viewText.c_str();
}

void showRecords() {
    RecordBook* book = recordBookCreate();
    char setAsideName[64] = "";
    const int32_t loaded = loadRecords(book, setAsideName, sizeof setAsideName);
    platformMessageBox(recordsViewText(book, loaded, setAsideName), CAPTION, PLATFORM_MESSAGE_OWNED);
    recordBookDestroy(book);
}
