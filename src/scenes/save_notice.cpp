// The words for a save that failed and for records set aside, shown in a box
// owned by the window and printed on standard error, line by line.

#include "scenes/save_notice.h"

#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds the player's text from an errno value or a records outcome, then shows it through tell.
// saveFailureReason gives the cause inside a sentence; remedy gives a closing line for causes the
// player can act on. The public functions join these pieces and keep no state between calls.
constexpr char CAPTION[] = "Tavine";

void tell(const std::string& text) {
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        // The last line has no newline, so its end is the text's size. For "a\nb" the ends are 1
        // and 3, and from goes 0, 2, 4, which ends the loop.
        end = end == std::string::npos ? text.size() : end;
        std::fprintf(stderr, "tavine: %s\n", text.substr(from, end - from).c_str());
        from = end + 1;
    }
    // Flushed before the box, so the words are already out while the box waits for the player.
    std::fflush(stderr);
    platformMessageBox(text.c_str(), CAPTION, PLATFORM_MESSAGE_WARNING | PLATFORM_MESSAGE_OWNED);
}

// What the player can do about it, as a line of its own ("" for nothing).
std::string remedy(int error) {
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "\nMake room on the disk.";
    case EROFS:
    case EACCES:
    case EPERM:
        return "\nMake the game's folder writable.";
    case EISDIR:
    case ELOOP:
    case EEXIST:
        return "\nMove what is in the way out of the game's folder.";
    // Other causes, 0 among them, add nothing. Each remedy brings its own leading newline, so an
    // empty one leaves no blank line at the end.
    default:
        return "";
    }
}

} // namespace

const char* saveFailureReason(int error) {
    switch (error) {
    case 0:
        return "the file could not be written";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "the disk is full";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "the game's folder may not be written";
    case EISDIR:
        return "a folder is in the way where the file goes";
    case ELOOP:
        return "a link is in the way where the file goes";
    case EEXIST:
        return "something is in the way where the file goes";
    case ENOENT:
    case ENOTDIR:
        return "the game's folder is no longer there";
    case EIO:
        return "the disk reported an error";
    default:
        // This text belongs to the C library and a later strerror call may overwrite it, so
        // callers copy it into a string at once.
        return std::strerror(error);
    }
}

void saveNoticeProgressNotSaved(int32_t kept, int error) {
    const std::string reason = saveFailureReason(error);
    // Lines short enough for the box in the 640-pixel window.
    std::string text = kept > 0 ? "Your progress up to chapter " + std::to_string(kept) +
                                      " is kept;\nthis win is not saved: " + reason + "."
                                : "This win is not saved: " + reason + ".";
    text += "\nThe game goes on and saves it with the next write that works.";
    text += remedy(error);
    tell(text);
}

void saveNoticeProgressSaved(int32_t value) {
    tell("Your progress up to chapter " + std::to_string(value) + " is saved now.");
}

void saveNoticeRecords(const RecordsWriteOutcome* outcome) {
    if (outcome == nullptr) {
        return;
    }
    std::string text;
    if (outcome->loadResult == RECORDS_SET_ASIDE) {
        text = std::string("Your fight records in ") + RECORDS_FILE + " were damaged:\nthey are kept as " +
               outcome->setAsideName + ",\nand new records begin with this fight.";
    } else if (outcome->loadResult == RECORDS_UNUSABLE) {
        text = std::string("Your fight records in ") + RECORDS_FILE +
               " are damaged\nand could not be set aside: they are left as they are,\n"
               "and this fight is not recorded.";
    }
    // A set-aside file and a failed write can come together, and then both parts go into one box.
    // An unusable file was left alone on purpose, so its missing write is not told a second time.
    if (outcome->loadResult != RECORDS_UNUSABLE && outcome->written == 0) {
        if (!text.empty()) {
            text += "\n";
        }
        text += std::string("This fight is not in your records:\n") + RECORDS_FILE +
                " could not be written: " + saveFailureReason(outcome->error) +
                ".\nYour records up to the last fight are kept." + remedy(outcome->error);
    }
    // A fight that was simply written leaves the text empty, and no box opens.
    if (!text.empty()) {
        tell(text);
    }
}
