// The whole-archive check: the archive is walked with the game's own index
// (so the check sees exactly the members the game will look up), every tar
// header's checksum is summed, and every member is inflated to its end with
// its CRC-32 and length compared against its gzip trailer. The streams of the
// game never read the trailer; this check is what makes a flipped bit show.
// Done beside the game's start, it pauses between members (platform.h: work
// beside the game), where it holds no lock.

#include "archive/archive_check.h"

#include "archive/archive_index.h"
#include "archive/member_stream.h"
#include "platform/platform.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t BLOCK = 512;
constexpr int CHECKSUM_OFFSET = 148;
constexpr int CHECKSUM_LENGTH = 8;
constexpr int32_t FIRST_CHUNK = 1024; // a stream parses the gzip header from its first chunk only
constexpr uint8_t GZIP_FHCRC = 2;
constexpr size_t OUTPUT_SIZE = 256 * 1024;

bool allZero(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// The header's checksum field against the sum of its bytes (the field itself
// counted as spaces); old tools summed signed bytes, and either sum is taken.
bool headerChecksumHolds(const char* header) {
    uint32_t stored = 0;
    int digits = 0;
    int i = CHECKSUM_OFFSET;
    while (i < CHECKSUM_OFFSET + CHECKSUM_LENGTH && header[i] == ' ') {
        ++i;
    }
    for (; i < CHECKSUM_OFFSET + CHECKSUM_LENGTH && header[i] >= '0' && header[i] <= '7'; ++i) {
        stored = stored * 8 + static_cast<uint32_t>(header[i] - '0');
        ++digits;
    }
    for (; i < CHECKSUM_OFFSET + CHECKSUM_LENGTH; ++i) {
        if (header[i] != ' ' && header[i] != '\0') {
            return false;
        }
    }
    if (digits == 0) {
        return false;
    }
    uint32_t unsignedSum = 0;
    int32_t signedSum = 0;
    for (int k = 0; k < BLOCK; ++k) {
        const bool field = k >= CHECKSUM_OFFSET && k < CHECKSUM_OFFSET + CHECKSUM_LENGTH;
        const char c = field ? ' ' : header[k];
        unsignedSum += static_cast<unsigned char>(c);
        signedSum += static_cast<signed char>(c);
    }
    return stored == unsignedSum || static_cast<int32_t>(stored) == signedSum;
}

uint32_t littleEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// One gzip member, whole in memory: nullptr when it is whole, else what is wrong.
const char* memberDamage(const uint8_t* data, int32_t size, std::vector<uint8_t>& output) {
    const int32_t first = size < FIRST_CHUNK ? size : FIRST_CHUNK;
    const int32_t headerLength = gzipHeaderLength(data, first);
    if (headerLength < 0) {
        return "is not a compressed member the game can read";
    }
    if ((data[3] & GZIP_FHCRC) != 0) {
        const uint32_t crc = static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(headerLength - 2)));
        const uint32_t stored = static_cast<uint32_t>(data[headerLength - 2]) |
                                static_cast<uint32_t>(data[headerLength - 1]) << 8;
        if ((crc & 0xFFFF) != stored) {
            return "has a damaged header (its checksum does not match)";
        }
    }
    z_stream inflater;
    std::memset(&inflater, 0, sizeof inflater);
    if (inflateInit2(&inflater, -15) != Z_OK) {
        return "could not be read (out of memory)";
    }
    inflater.next_in = const_cast<uint8_t*>(data + headerLength);
    inflater.avail_in = static_cast<uInt>(size - headerLength);
    uLong crc = crc32(0, nullptr, 0);
    uint32_t length = 0;
    const char* damage = nullptr;
    for (;;) {
        inflater.next_out = output.data();
        inflater.avail_out = static_cast<uInt>(output.size());
        const int result = inflate(&inflater, Z_NO_FLUSH);
        const uInt produced = static_cast<uInt>(output.size()) - inflater.avail_out;
        crc = crc32(crc, output.data(), produced);
        length += produced; // the gzip length is the true length modulo 2^32
        if (result == Z_STREAM_END) {
            break;
        }
        if (result == Z_OK && (inflater.avail_in != 0 || inflater.avail_out == 0)) {
            continue;
        }
        // No input left before the end, or data that is no deflate stream.
        damage = result == Z_OK || result == Z_BUF_ERROR ? "is cut short" : "is damaged (its compressed data is broken)";
        break;
    }
    const uInt left = inflater.avail_in;
    const uint8_t* trailer = inflater.next_in;
    inflateEnd(&inflater);
    if (damage != nullptr) {
        return damage;
    }
    if (left < 8) {
        return "is cut short (its checksum is missing)";
    }
    if (left > 8) {
        return "is damaged (it does not end where the archive says)";
    }
    if (littleEndian32(trailer) != static_cast<uint32_t>(crc)) {
        return "is damaged (its contents do not match their checksum)";
    }
    if (littleEndian32(trailer + 4) != length) {
        return "is damaged (its length does not match)";
    }
    return nullptr;
}

void setDamage(ArchiveDamage* damage, const char* header, const char* what) {
    if (damage == nullptr) {
        return;
    }
    size_t n = 0;
    if (header != nullptr) {
        // The name as a player can read it: printable ASCII, anything else as '?'.
        for (; n < sizeof damage->member - 1 && header[n] != '\0'; ++n) {
            const unsigned char c = static_cast<unsigned char>(header[n]);
            damage->member[n] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
    }
    damage->member[n] = '\0';
    damage->what = what;
}

} // namespace

int archiveCheck(const char* fileName, ArchiveDamage* damage) {
    setDamage(damage, nullptr, nullptr);
    ArchiveIndex* index = archiveOpen(fileName);
    if (index == nullptr) {
        setDamage(damage, nullptr, "cannot be read");
        return 0;
    }
    int64_t fileLength = 0;
    if (std::fseek(index->file, 0, SEEK_END) == 0) {
        fileLength = std::ftell(index->file);
    }
    std::vector<uint8_t> data;
    std::vector<uint8_t> output(OUTPUT_SIZE);
    int32_t members = 0;
    bool ended = false;
    const char* problem = nullptr;
    const char* where = nullptr;
    for (int32_t i = 0; i < index->count && problem == nullptr; ++i) {
        platformWorkPause(); // a member is done with: nothing is held
        const ArchiveEntry& entry = index->entries[i];
        if (allZero(entry.header, sizeof entry.header)) {
            ended = true; // the zero blocks that end a tar file; nothing after them is looked up
            break;
        }
        where = entry.header;
        if (!headerChecksumHolds(entry.header)) {
            // Bytes that were never a tar file are no archive at all.
            problem = members == 0 && i == 0 ? "is no archive of the game" : "has a damaged header in the archive";
            where = members == 0 && i == 0 ? nullptr : where;
            break;
        }
        if (entry.size < 0 || entry.dataOffset + static_cast<int64_t>(entry.size) > fileLength) {
            problem = "is cut short (the archive ends inside it)";
            break;
        }
        data.resize(static_cast<size_t>(entry.size));
        if (std::fseek(index->file, entry.dataOffset, SEEK_SET) != 0 ||
            std::fread(data.data(), 1, data.size(), index->file) != data.size()) {
            problem = "cannot be read";
            break;
        }
        problem = memberDamage(data.data(), entry.size, output);
        ++members;
    }
    if (problem != nullptr) {
        setDamage(damage, where, problem); // the name lives in the index
        archiveClose(index);
        return 0;
    }
    archiveClose(index);
    if (!ended) {
        setDamage(damage, nullptr, members == 0 ? "is no archive of the game" : "is cut short (its end is missing)");
        return 0;
    }
    if (members == 0) {
        setDamage(damage, nullptr, "holds no members");
        return 0;
    }
    return 1;
}
