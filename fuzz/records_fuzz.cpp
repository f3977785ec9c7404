// Any bytes through both record readers: as the only member of an archive
// (memberReader) and as a plain file (fileReader). Every line's fields are
// checked against a plain re-reading of the same line.

#include "archive/member_stream.h"
#include "archive/record_reader.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string scratchPath(const char* what) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/tavine-records-fuzz-" + what + "-" + std::to_string(getpid());
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    return std::fclose(file) == 0;
}

// A one-member tar archive whose member "text" is bytes, gzip-compressed.
std::string archiveOf(const std::string& bytes) {
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string deflated(deflateBound(&z, bytes.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(deflated.data());
    z.avail_out = static_cast<uInt>(deflated.size());
    deflate(&z, Z_FINISH);
    deflated.resize(z.total_out);
    deflateEnd(&z);
    const std::string member = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + deflated;

    std::string header(512, '\0');
    std::memcpy(&header[0], "text", 4);
    char size[13];
    std::snprintf(size, sizeof(size), "%011o", static_cast<unsigned>(member.size()));
    std::memcpy(&header[124], size, 11);
    std::string tar = header + member;
    tar.append((512 - tar.size() % 512) % 512, '\0');
    tar.append(1024, '\0');
    return tar;
}

// The fields of a line as the game's text files mean them, written plainly.
std::vector<std::string> expectedFields(const std::string& line) {
    std::vector<std::string> fields;
    if (line.empty()) {
        return fields;
    }
    size_t p = 0;
    for (;;) {
        std::string field;
        if (p < line.size() && line[p] == '"') {
            ++p;
            while (p < line.size()) {
                if (line[p] == '"') {
                    if (p + 1 < line.size() && line[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    while (p < line.size() && line[p] != ',') field += line[p++];
                    break;
                }
                field += line[p++];
            }
        } else {
            while (p < line.size() && line[p] != ',') field += line[p++];
        }
        fields.push_back(field);
        if (p >= line.size()) {
            break;
        }
        ++p; // the comma
    }
    return fields;
}

void check(RecordReader* reader, const char* line) {
    const std::string text(line);
    const std::vector<std::string> expected = expectedFields(text);
    if (recordFieldCount(reader) != static_cast<int32_t>(expected.size())) {
        __builtin_trap();
    }
    for (int32_t i = 0; i < recordFieldCount(reader); ++i) {
        const char* field = recordField(reader, i);
        if (field == nullptr || expected[static_cast<size_t>(i)] != field) {
            __builtin_trap();
        }
    }
    if (recordField(reader, recordFieldCount(reader)) != nullptr || recordField(reader, -1) != nullptr) {
        __builtin_trap();
    }
    if (reader->capacity <= static_cast<int32_t>(text.size())) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string archivePath = scratchPath("archive");
    static const std::string filePath = scratchPath("file");
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    size_t lines = 0;
    if (writeFile(archivePath, archiveOf(bytes))) {
        MemberStream* stream = streamCreate(archivePath.c_str());
        if (stream != nullptr && streamOpenMember(stream, "text") == 1) {
            RecordReader* reader = memberReader();
            while (const char* line = recordReadLine(reader, stream)) {
                if (std::strchr(line, '\n') != nullptr) {
                    __builtin_trap();
                }
                check(reader, line);
                ++lines;
            }
            if (lines > size + 1) {
                __builtin_trap();
            }
            recordRelease(reader);
        }
        streamCloseMember(stream);
        streamDestroy(stream);
        std::remove(archivePath.c_str());
    }

    if (writeFile(filePath, bytes)) {
        std::FILE* file = std::fopen(filePath.c_str(), "rt");
        if (file != nullptr) {
            RecordReader* reader = fileReader();
            lines = 0;
            while (const char* line = recordReadLine(reader, file)) {
                if (std::strchr(line, '\n') != nullptr || std::strchr(line, '\r') != nullptr) {
                    __builtin_trap();
                }
                check(reader, line);
                ++lines;
            }
            if (lines > size + 1) {
                __builtin_trap();
            }
            recordRelease(reader);
            std::fclose(file);
        }
        std::remove(filePath.c_str());
    }
    return 0;
}
