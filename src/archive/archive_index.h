#pragma once
// The member list of one tar archive ("ga", "wa", "ta"), built once by walking
// its 512-byte headers; the archive file stays open so that a member's data is
// one seek away.

#include <cstdint>
#include <cstdio>

struct ArchiveEntry {
    int32_t dataOffset; // header offset + 512
    int32_t size;       // from the octal size field
    char header[512];   // the whole header block; the name is its text at offset 0
};

struct ArchiveIndex {
    int32_t count;
    int32_t capacity;
    std::FILE* file;
    ArchiveEntry* entries;
};

// Null when the file cannot be opened or memory runs out at the start.
ArchiveIndex* archiveOpen(const char* fileName);
void archiveClose(ArchiveIndex* index);
// Entry number of the first entry with exactly this name, or -1.
int32_t archiveFind(const ArchiveIndex* index, const char* name);
// That entry's size, or -1.
int32_t archiveMemberSize(const ArchiveIndex* index, const char* name);
// The index's own file, positioned at the member's first data byte; null (and
// the position unchanged) when there is no such member. The caller never closes it.
std::FILE* archiveSeekMember(ArchiveIndex* index, const char* name);
