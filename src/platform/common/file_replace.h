#pragma once
// Replacing a small file so that it is never lost: the new bytes go to a
// file beside it, are flushed to the disk, and only then take the old file's
// name, so that a crash at any moment leaves either the old file or the new.

#include <cstddef>
#include <cstdint>

// 1 when `name` now holds exactly the bytes, 0 when it could not be replaced
// (the old file, if any, is then unchanged).
int platformReplaceFile(const char* name, const uint8_t* bytes, size_t size);
