// Gzip members for test fixtures; see gzip_writer.h.

#include "support/gzip_writer.h"

#include <zlib.h>

#include <cstring>

// Builds gzip members in memory by joining a header, a raw deflate stream and an optional trailer.
// gzipMember drives the other two: gzipHeader turns the options into bytes as they stand, and
// rawDeflate compresses the payload in one call. Options are not checked against each other, so a
// test can ask for a malformed member. rawDeflate returns an empty string when zlib fails; even
// empty input gives a stream of some bytes, so the two differ.
std::string rawDeflate(const std::string& bytes, int level) {
    z_stream deflater;
    std::memset(&deflater, 0, sizeof(deflater));
    // Negative window bits make zlib leave out its own framing, which gzipHeader and gzipMember
    // supply.
    if (deflateInit2(&deflater, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // Sized for the worst case so that a single Z_FINISH call can end the stream.
    std::string out(deflateBound(&deflater, static_cast<uLong>(bytes.size())) + 16, '\0');
    deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    deflater.avail_in = static_cast<uInt>(bytes.size());
    deflater.next_out = reinterpret_cast<Bytef*>(out.data());
    deflater.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&deflater, Z_FINISH);
    out.resize(deflater.total_out);
    deflateEnd(&deflater);
    return result == Z_STREAM_END ? out : std::string();
}

std::string gzipHeader(const GzipOptions& options) {
    uint8_t flags = options.moreFlags;
    if (options.text) flags |= GZIP_TEST_FTEXT;
    if (options.headerCrc) flags |= GZIP_TEST_FHCRC;
    // Length 0 still sets the flag and writes an empty field; only a negative length leaves it
    // out.
    if (options.extraLength >= 0) flags |= GZIP_TEST_FEXTRA;
    if (options.fileName) flags |= GZIP_TEST_FNAME;
    if (options.comment) flags |= GZIP_TEST_FCOMMENT;
    std::string header;
    header += static_cast<char>(options.magic0);
    header += static_cast<char>(options.magic1);
    header += static_cast<char>(options.method);
    header += static_cast<char>(flags);
    header.append(4, '\0'); // MTIME: none, like gzip -n
    header += '\2';         // XFL: best compression
    header += '\3';         // operating system: Unix
    if (options.extraLength >= 0) {
        // Low byte first: a length of 200 is stored as C8 00.
        header += static_cast<char>(options.extraLength & 0xFF);
        header += static_cast<char>((options.extraLength >> 8) & 0xFF);
        for (int i = 0; i < options.extraLength; ++i) {
            header += static_cast<char>('A' + i % 26);
        }
    }
    if (options.fileName) {
        header += *options.fileName;
        header += '\0';
    }
    if (options.comment) {
        header += *options.comment;
        header += '\0';
    }
    if (options.headerCrc) {
        // Covers every header byte so far, so it must come after the optional fields.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
        header += static_cast<char>(crc & 0xFF);
        header += static_cast<char>((crc >> 8) & 0xFF);
    }
    return header;
}

std::string gzipMember(const std::string& bytes, const GzipOptions& options) {
    std::string member = gzipHeader(options) + rawDeflate(bytes, options.level);
    if (options.trailer) {
        // The trailer describes the uncompressed bytes, low byte first: size 300 becomes 2C 01 00
        // 00.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        for (int i = 0; i < 4; ++i) member += static_cast<char>((crc >> (8 * i)) & 0xFF);
        for (int i = 0; i < 4; ++i) member += static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    if (options.truncateTo >= 0 && static_cast<size_t>(options.truncateTo) < member.size()) {
        member.resize(static_cast<size_t>(options.truncateTo));
    }
    return member;
}

std::string gzipMember(const std::vector<uint8_t>& bytes, const GzipOptions& options) {
    return gzipMember(std::string(bytes.begin(), bytes.end()), options);
}
