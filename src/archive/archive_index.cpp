// The member list of one tar archive. The walk reads every 512-byte header
// block from the start of the file: each block it lands on becomes an entry
// (the zero blocks at the end of a tar file become empty-named entries), and
// the member's size, read as octal digits, says where the next header is.

#include "archive/archive_index.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t ARCHIVE_BLOCK = 512;
constexpr int ARCHIVE_SIZE_OFFSET = 124;
constexpr int ARCHIVE_SIZE_DIGITS = 11;

// The size field as 11 digits, most significant first. Any byte that is not a
// decimal digit counts as 0, and 8 and 9 count as their own values: archives
// made by sloppy tools still open the way they always did. The sum wraps like
// a 32-bit signed number.
int32_t archiveHeaderSize(const char* header) {
    uint32_t size = 0;
    for (int k = 0; k < ARCHIVE_SIZE_DIGITS; ++k) {
        const char c = header[ARCHIVE_SIZE_OFFSET + k];
        const uint32_t d = (c >= '0' && c <= '9') ? static_cast<uint32_t>(c - '0') : 0;
        size = size * 8 + d;
    }
    return static_cast<int32_t>(size);
}

// The entry's name is the header's text at offset 0; a header with no NUL at
// all is taken as 512 bytes of text, so a garbled block is never read past.
bool archiveNameEquals(const char* header, const char* name) {
    const size_t length = strnlen(header, sizeof(ArchiveEntry::header));
    return std::strlen(name) == length && std::memcmp(header, name, length) == 0;
}

} // namespace

ArchiveIndex* archiveOpen(const char* fileName) {
    if (fileName == nullptr) {
        return nullptr;
    }
    ArchiveIndex* index = static_cast<ArchiveIndex*>(std::calloc(1, sizeof(ArchiveIndex)));
    if (index == nullptr) {
        return nullptr;
    }
    index->file = std::fopen(fileName, "rb");
    if (index->file == nullptr) {
        std::free(index);
        return nullptr;
    }
    int64_t length = 0;
    if (std::fseek(index->file, 0, SEEK_END) == 0) {
        length = std::ftell(index->file);
        if (length < 0) {
            length = 0;
        }
    }
    std::rewind(index->file);

    index->count = 0;
    index->entries = static_cast<ArchiveEntry*>(std::malloc(sizeof(ArchiveEntry)));
    if (index->entries == nullptr) {
        std::fclose(index->file);
        std::free(index);
        return nullptr;
    }
    index->capacity = 1;

    // Offsets are kept in 64 bits so that a garbled size cannot wrap them; an
    // archive's data offsets must still fit the entries' 32-bit fields.
    int64_t p = 0;
    while (length - p >= ARCHIVE_BLOCK && p + ARCHIVE_BLOCK <= INT32_MAX) {
        if (index->count + 1 > index->capacity) {
            if (index->capacity > INT32_MAX / 2) {
                break;
            }
            const int32_t capacity = index->capacity * 2;
            ArchiveEntry* entries = static_cast<ArchiveEntry*>(
                std::realloc(index->entries, sizeof(ArchiveEntry) * static_cast<size_t>(capacity)));
            if (entries == nullptr) {
                break; // out of memory: the members read so far stay usable
            }
            index->entries = entries;
            index->capacity = capacity;
        }
        ArchiveEntry* entry = &index->entries[index->count];
        if (std::fread(entry->header, 1, sizeof(entry->header), index->file) != sizeof(entry->header)) {
            break; // the file changed under us
        }
        entry->dataOffset = static_cast<int32_t>(p + ARCHIVE_BLOCK);
        entry->size = archiveHeaderSize(entry->header);
        ++index->count;

        // The header block plus the data rounded up to whole blocks. A size
        // garbled so badly that this would not move forward ends the walk
        // here instead of circling for ever.
        const int64_t size = entry->size;
        const int64_t dataBlocks = size >= 0 ? (size + ARCHIVE_BLOCK - 1) / ARCHIVE_BLOCK : -((-size) / ARCHIVE_BLOCK);
        const int64_t step = ARCHIVE_BLOCK * (1 + dataBlocks);
        if (step <= 0) {
            break;
        }
        p += step;
        if (p > length || std::fseek(index->file, static_cast<long>(p), SEEK_SET) != 0) {
            break; // the declared size reaches past the end of the file
        }
    }
    return index;
}

void archiveClose(ArchiveIndex* index) {
    if (index == nullptr) {
        return;
    }
    if (index->file != nullptr) {
        std::fclose(index->file);
    }
    std::free(index->entries);
    std::free(index);
}

int32_t archiveFind(const ArchiveIndex* index, const char* name) {
    if (index == nullptr || name == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < index->count; ++i) {
        if (archiveNameEquals(index->entries[i].header, name)) {
            return i;
        }
    }
    return -1;
}

int32_t archiveMemberSize(const ArchiveIndex* index, const char* name) {
    const int32_t i = archiveFind(index, name);
    return i < 0 ? -1 : index->entries[i].size;
}

std::FILE* archiveSeekMember(ArchiveIndex* index, const char* name) {
    const int32_t i = archiveFind(index, name);
    if (i < 0) {
        return nullptr;
    }
    if (std::fseek(index->file, index->entries[i].dataOffset, SEEK_SET) != 0) {
        return nullptr;
    }
    return index->file;
}
