// Tar archives for test fixtures; see tar_writer.h.

#include "support/tar_writer.h"

#include "support/gzip_writer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Writes tar archives for fixtures, and reads and writes whole files as byte strings. tarBuild
// puts a 512-byte header from tarHeader before each member and pads to block bounds; writeArchive
// does the same with members it has gzipped first. Numbers go into the headers as octal text with
// leading zeros, and digits beyond the field's width are dropped.
void putOctal(std::string& header, size_t offset, size_t digits, uint64_t value) {
    for (size_t i = digits; i-- > 0;) {
        header[offset + i] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    }
}

} // namespace

std::string tarHeader(const std::string& name, int64_t size, const std::string& rawSize) {
    std::string header(512, '\0');
    // Longer names are cut at 100 bytes; a name of exactly 100 fills the field with no NUL.
    std::memcpy(&header[0], name.data(), name.size() < 100 ? name.size() : 100);
    std::memcpy(&header[100], "0000644", 7);  // mode
    std::memcpy(&header[108], "0000000", 7);  // uid
    std::memcpy(&header[116], "0000000", 7);  // gid
    if (rawSize.empty()) {
        // Size 300 becomes "00000000454"; the NUL after it is left from the zero fill.
        putOctal(header, 124, 11, static_cast<uint64_t>(size));
    } else {
        // Copied as it stands, so a test can put text that is not octal here.
        std::memcpy(&header[124], rawSize.data(), rawSize.size() < 12 ? rawSize.size() : 12);
    }
    std::memcpy(&header[136], "00000000000", 11); // mtime
    header[156] = '0';                            // regular file
    std::memcpy(&header[257], "ustar", 6);        // magic with its NUL
    std::memcpy(&header[263], "00", 2);           // version
    // The checksum counts its own field as eight spaces.
    std::memset(&header[148], ' ', 8);
    uint32_t sum = 0;
    for (unsigned char c : header) {
        sum += c;
    }
    // Must come after every other field is set, since the sum covers the whole header.
    putOctal(header, 148, 6, sum);
    header[154] = '\0';
    header[155] = ' ';
    return header;
}

std::string tarBuild(const std::vector<TarMember>& members, const TarOptions& options) {
    std::string tar;
    for (const TarMember& member : members) {
        tar += tarHeader(member.name, static_cast<int64_t>(member.bytes.size()), member.rawSize);
        tar += member.bytes;
        // 700 bytes get 324 of padding; the outer remainder makes it 0 for exactly 512.
        tar.append((512 - member.bytes.size() % 512) % 512, '\0');
    }
    tar.append(static_cast<size_t>(options.zeroBlocks > 0 ? options.zeroBlocks : 0) * 512, '\0');
    if (options.recordSize > 0) {
        const size_t record = static_cast<size_t>(options.recordSize);
        // Counts the zero blocks too: 2048 bytes with a record of 10240 gain 8192.
        tar.append((record - tar.size() % record) % record, '\0');
    }
    return tar;
}

bool writeBytesToFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closes the file even after a short write, and catches errors that show up only when the
    // buffer is flushed.
    return std::fclose(file) == 0 && written;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string readBytesFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool tarWriteFile(const std::string& path, const std::vector<TarMember>& members, const TarOptions& options) {
    return writeBytesToFile(path, tarBuild(members, options));
}

bool writeArchive(const std::string& path, const std::vector<TarMember>& members, const TarOptions& options) {
    std::vector<TarMember> compressed;
    compressed.reserve(members.size());
    for (const TarMember& member : members) {
        // The header's size will be the compressed one, unless rawSize replaces it.
        compressed.emplace_back(member.name, gzipMember(member.bytes), member.rawSize);
    }
    return tarWriteFile(path, compressed, options);
}
