// Any bytes as a picture member: drawn onto a 640 x 480 surface by both
// decoders at a position taken from the input's first four bytes (two signed
// 16-bit numbers); the rest is the member's content, stored in a gzip member
// of a one-member tar archive the way the game's "ga" holds it.

#include "archive/member_stream.h"
#include "graphics/bitmap.h"
#include "graphics/surface.h"
#include "support/gzip_writer.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const int32_t x = static_cast<int16_t>(data[0] | (data[1] << 8));
    const int32_t y = static_cast<int16_t>(data[2] | (data[3] << 8));
    static const TempDir scratch(false);
    static const std::string path = scratch.file("ga");
    GzipOptions quick;
    quick.level = 1;
    const std::string member = gzipMember(std::string(reinterpret_cast<const char*>(data) + 4, size - 4), quick);
    if (!tarWriteFile(path, {{"p.bgz", member}})) {
        return 0;
    }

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
