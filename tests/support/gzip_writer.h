#pragma once
// Gzip members built in code for tests: any bytes, any header flags, and the
// faults an archive may hold (wrong magic or method, reserved flag bits, a
// member cut short). The deflate data comes from zlib's raw deflate.
//
//   gzipMember(bytes)                              // as `gzip -n` writes it
//   GzipOptions o; o.fileName = "hello.txt"; o.extraLength = 200;
//   gzipMember(bytes, o)

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr uint8_t GZIP_TEST_FTEXT = 1;
constexpr uint8_t GZIP_TEST_FHCRC = 2;
constexpr uint8_t GZIP_TEST_FEXTRA = 4;
constexpr uint8_t GZIP_TEST_FNAME = 8;
constexpr uint8_t GZIP_TEST_FCOMMENT = 16;

struct GzipOptions {
    uint8_t magic0 = 0x1F;
    uint8_t magic1 = 0x8B;
    uint8_t method = 8;
    bool text = false;                   // FTEXT
    bool headerCrc = false;              // FHCRC: two bytes of header CRC after the other fields
    int extraLength = -1;                // FEXTRA with this many extra bytes when >= 0
    std::optional<std::string> fileName; // FNAME (stored with its NUL)
    std::optional<std::string> comment;  // FCOMMENT (stored with its NUL)
    uint8_t moreFlags = 0;               // OR-ed into the flags byte as it stands (e.g. reserved 0x20)
    int level = 9;                       // deflate level, 0 (stored) to 9
    bool trailer = true;                 // CRC-32 and ISIZE after the deflate data
    int64_t truncateTo = -1;             // keep only the first n bytes of the member when >= 0
};

// Raw deflate (no zlib or gzip framing) of bytes.
std::string rawDeflate(const std::string& bytes, int level = 9);
// The gzip header alone, as gzipMember writes it for these options.
std::string gzipHeader(const GzipOptions& options = {});
// A whole gzip member of bytes.
std::string gzipMember(const std::string& bytes, const GzipOptions& options = {});
std::string gzipMember(const std::vector<uint8_t>& bytes, const GzipOptions& options = {});
