#pragma once
// Tar archives built in code for tests, laid out like those of the standard
// `tar --format=ustar` command: a 512-byte header per member, the data padded
// to whole blocks, two zero blocks, and zero fill up to a 10240-byte record.
//
//   std::string tar = tarBuild({{"char", "a,b\n"}, {"s0a", bytes}});
//   tarWriteFile("ta", {{"char", text}});
//   writeArchive("ga", {{"logo.bgz", bitmapBytes}});   // each member gzip-compressed
//
// Bytes are held in std::string (any byte values, NULs included).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TarMember {
    std::string name;
    std::string bytes;
    // When not empty, written as the raw 12-byte size field instead of the
    // true size (shorter texts are NUL-padded, longer ones cut at 12 bytes).
    // The data written is still `bytes`, padded to whole blocks.
    std::string rawSize;

    TarMember(std::string memberName, std::string memberBytes, std::string rawSizeField = {})
        : name(std::move(memberName)), bytes(std::move(memberBytes)), rawSize(std::move(rawSizeField)) {}
    TarMember(std::string memberName, const std::vector<uint8_t>& memberBytes, std::string rawSizeField = {})
        : name(std::move(memberName)), bytes(memberBytes.begin(), memberBytes.end()),
          rawSize(std::move(rawSizeField)) {}
};

struct TarOptions {
    int zeroBlocks = 2;     // 512-byte zero blocks after the last member
    int recordSize = 10240; // pad the whole archive with zeros to a multiple of this; 0 for none
};

// One 512-byte ustar header for a member of `size` bytes (checksum included).
std::string tarHeader(const std::string& name, int64_t size, const std::string& rawSize = {});
// The whole archive in memory.
std::string tarBuild(const std::vector<TarMember>& members, const TarOptions& options = {});
// Writes tarBuild's result to a file; false when the file cannot be written.
bool tarWriteFile(const std::string& path, const std::vector<TarMember>& members, const TarOptions& options = {});
// An archive as the game reads it: every member gzip-compressed (default
// gzip header, as `gzip -n` writes it), written to path in one call.
bool writeArchive(const std::string& path, const std::vector<TarMember>& members, const TarOptions& options = {});
// Writes bytes to a file as they stand; false on failure.
bool writeBytesToFile(const std::string& path, const std::string& bytes);
// The whole content of a file, or an empty string when it cannot be read.
std::string readBytesFromFile(const std::string& path);
