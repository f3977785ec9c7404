// Any bytes as a picture member: drawn onto a 640 x 480 surface by both
// decoders at a position taken from the input's first four bytes (two signed
// 16-bit numbers); the rest is the member's content, stored in a gzip member
// of a one-member tar archive the way the game's "ga" holds it.

#include "archive/member_stream.h"
#include "graphics/bitmap.h"
#include "graphics/surface.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace {

const std::string& scratchFile() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/tavine-bitmap-fuzz-" + std::to_string(getpid());
    }();
    return path;
}

std::string gzipMember(const uint8_t* data, size_t size) {
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string deflated(deflateBound(&z, static_cast<uLong>(size)) + 16, '\0');
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(deflated.data());
    z.avail_out = static_cast<uInt>(deflated.size());
    deflate(&z, Z_FINISH);
    deflated.resize(z.total_out);
    deflateEnd(&z);
    out += deflated;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(size)));
    const uint32_t length = static_cast<uint32_t>(size);
    for (uint32_t v : {crc, length}) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    }
    return out;
}

std::string tarWith(const std::string& name, const std::string& bytes) {
    char header[512] = {};
    std::memcpy(header, name.data(), name.size());
    std::snprintf(header + 100, 8, "%07o", 0644);
    std::snprintf(header + 108, 8, "%07o", 0);
    std::snprintf(header + 116, 8, "%07o", 0);
    std::snprintf(header + 124, 12, "%011o", static_cast<unsigned>(bytes.size()));
    std::snprintf(header + 136, 12, "%011o", 0);
    header[156] = '0';
    std::memcpy(header + 257, "ustar", 6);
    std::memcpy(header + 263, "00", 2);
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header) {
        sum += c;
    }
    std::snprintf(header + 148, 8, "%06o", sum);
    std::string tar(header, 512);
    tar += bytes;
    tar.append((512 - bytes.size() % 512) % 512 + 1024, '\0');
    return tar;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const int32_t x = static_cast<int16_t>(data[0] | (data[1] << 8));
    const int32_t y = static_cast<int16_t>(data[2] | (data[3] << 8));
    const std::string tar = tarWith("p.bgz", gzipMember(data + 4, size - 4));
    const std::string& path = scratchFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(tar.data(), 1, tar.size(), file);
    std::fclose(file);

    static Surface* surface = surfaceCreate(640, 480);
    MemberStream* stream = streamCreate(path.c_str());
    if (stream != nullptr && surface != nullptr) {
        for (int keyed = 0; keyed < 2; ++keyed) {
            if (streamOpenMember(stream, "p.bgz") != 1) {
                break;
            }
            const int result = keyed ? bitmapLoadKeyed(surface, x, y, stream) : bitmapLoad(surface, x, y, stream);
            const bool isBitmap = size >= 6 && data[4] == 'B' && data[5] == 'M';
            if (result != (isBitmap ? 1 : 0)) {
                __builtin_trap(); // "BM" decides the result, nothing else
            }
            streamCloseMember(stream);
        }
    }
    streamDestroy(stream);
    std::remove(path.c_str());
    return 0;
}
