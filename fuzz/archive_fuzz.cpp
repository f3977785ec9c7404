// Any bytes as an archive file: the index walk, then every member opened by
// its name and read to its end, byte by byte and in blocks.

#include "archive/member_stream.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TempDir scratch(false);
    static const std::string path = scratch.file("archive");
    if (!writeBytesToFile(path, std::string(reinterpret_cast<const char*>(data), size))) {
        return 0;
    }

    MemberStream* stream = streamCreate(path.c_str());
    if (stream == nullptr) {
        std::remove(path.c_str());
        return 0;
    }
    const int32_t count = stream->index->count;
    for (int32_t i = 0; i < count && i < 64; ++i) {
        // A header may hold no NUL at all: its name is then all 512 bytes.
        char name[513];
        std::memcpy(name, stream->index->entries[i].header, 512);
        name[512] = '\0';
        if (archiveFind(stream->index, name) > i) {
            __builtin_trap(); // the first entry of a name must be found first
        }
        const int opened = streamOpenMember(stream, name);
        int64_t total = 0;
        uint8_t block[700];
        while (!streamAtEnd(stream)) {
            if ((total & 1) == 0) {
                if (streamReadByte(stream) < 0) {
                    __builtin_trap(); // the end test promised a byte
                }
                ++total;
            } else {
                streamReadBlock(stream, block, sizeof(block));
                total += sizeof(block);
            }
        }
        if (streamReadByte(stream) != -1 || (opened == 0 && total != 0)) {
            __builtin_trap();
        }
        streamCloseMember(stream);
    }
    streamDestroy(stream);
    std::remove(path.c_str());
    return 0;
}
