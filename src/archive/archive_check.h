#pragma once
// The whole-archive check made before the game plays: every member of an
// archive read to its end, the tar headers' checksums, each gzip member's
// deflate data, its CRC-32 and its length. A stream reading a damaged member
// would only end early (a black picture, a silent sound, a list cut short);
// this check finds the damage first, so that the player can be told.

#include <cstdint>

struct ArchiveDamage {
    char member[101]; // the damaged member's name; "" when the damage is in the archive itself
    const char* what; // what is wrong, in words for the player ("is cut short", ...)
};

// 1 when the archive is whole: a tar file of at least one member, ending in
// its end blocks, every member a gzip file that reads to its end and matches
// its checksum and length. 0 when not, with the first damage in *damage
// (which may be null).
int archiveCheck(const char* fileName, ArchiveDamage* damage);
