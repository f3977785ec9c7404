// The contact sheet: every picture of a data folder's "ga", drawn with the
// game's own decoder the way the game draws it (keyed pictures over a checker
// pattern, so that their transparent parts show), packed in rows onto one
// surface and written as a PNG for review. Labels are left to the caller: each
// cell leaves LABEL_SPACE pixels free above its picture.

#include "tools/data_check.h"

#include "archive/archive_index.h"
#include "archive/member_stream.h"
#include "graphics/bitmap.h"
#include "graphics/surface.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Every cell keeps these pixels free above its picture, so a picture's y in the cell list lies 20
// below the top of its row.
constexpr int32_t LABEL_SPACE = 20;
// Left between neighbouring pictures and rows, and along the sheet's edges.
constexpr int32_t GAP = 12;

// How a picture gets onto the sheet: None draws it solid, Decoder and Copy leave out the key
// colour over a checker, by the two routes in dataContactSheet.
enum class SheetKey { None, Copy, Decoder };

// The length is tested first: a text shorter than the tail would make the subtraction wrap round
// and compare throw.
bool endsWith(const std::string& text, const char* tail) {
    size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// How the game lays each picture: name plates and lettering through the keyed
// decoder, winks, balloons and the hit-point icon through the keyed copy.
SheetKey keyOf(const std::string& name) {
    // The choice rests on the member name alone; the picture's contents are not looked at.
    if (endsWith(name, "_name.bgz") || name == "winfont.bgz" || name == "losefont.bgz" || name == "spfont.bgz")
        return SheetKey::Decoder;
    if (endsWith(name, "_wink.bgz") || name == "fhigh.bgz" || name == "flow.bgz" || name == "notetip.bgz")
        return SheetKey::Copy;
    return SheetKey::None;
}

// Appends the value with its highest byte first, as PNG wants its numbers: 640 goes out as 00 00
// 02 80.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data, which is why start is taken after the length has been written.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, &out[start], uInt(out.size() - start));
    put32(out, uint32_t(crc));
}

} // namespace

// Builds the whole PNG in memory and opens the file last, so a failed compression leaves an
// existing file untouched. Returns 1 when everything was written, otherwise 0.
int dataWritePng(const Surface* surface, const char* path) {
    const int32_t w = surface->width, h = surface->height;
    std::vector<uint8_t> raw;
    raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
    for (int32_t y = 0; y < h; ++y) {
        // Each PNG row starts with a filter byte; 0 means the row's bytes are stored as they are.
        // It is the "+ 1" in the reserve above.
        raw.push_back(0);
        // The surface keeps its bottom row first and PNG wants the top row first, so y = 0 reads
        // row h - 1. The stride counts pixels, hence the factor 3.
        const uint8_t* row = surface->pixels + size_t(h - 1 - y) * size_t(surface->stride) * 3;
        for (int32_t x = 0; x < w; ++x) {
            // Pixels are stored blue, green, red; PNG takes red, green, blue.
            raw.push_back(row[x * 3 + 2]);
            raw.push_back(row[x * 3 + 1]);
            raw.push_back(row[x * 3]);
        }
    }
    // Room for the worst case; compress2 puts the real length into size, and the buffer is cut to
    // it before it becomes a chunk.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
    packed.resize(size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    put32(header, uint32_t(w));
    put32(header, uint32_t(h));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return 0;
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose stands first so that the file is closed even after a short write; buffered bytes may
    // also fail only here.
    return std::fclose(file) == 0 && ok ? 1 : 0;
}

namespace {

// Fills the rectangle with 8-pixel squares in two greys. The last column and row are cut to fit: a
// width of 21 gives squares of 8, 8 and 5 pixels, so nothing spills into the neighbouring cell.
void checker(Surface* surface, int32_t x, int32_t y, int32_t w, int32_t h) {
    for (int32_t j = 0; j < h; j += 8)
        for (int32_t i = 0; i < w; i += 8) {
            int32_t shade = ((i / 8 + j / 8) % 2) ? 200 : 150;
            surfaceFillRect(surface, x + i, y + j, std::min(8, w - i), std::min(8, h - j), shade, shade, shade);
        }
}

} // namespace

// Works in two passes over "ga": the first reads only sizes, because the sheet can't be created
// before the layout is known; the second draws each picture into its cell. Returns 1 once the PNG
// is written, otherwise 0.
int dataContactSheet(const char* folder, const char* pngPath, int32_t maxRowWidth,
                     std::vector<ContactSheetCell>* cells) {
    // The output path is taken before entering the folder, relative to where we are.
    std::error_code error;
    std::filesystem::path output = std::filesystem::absolute(pngPath, error);
    if (error) return 0;
    std::string archive = (std::filesystem::path(folder) / "ga").string();

    ArchiveIndex* index = archiveOpen(archive.c_str());
    if (!index) return 0;
    std::vector<std::string> names;
    for (int32_t i = 0; i < index->count; ++i) {
        // A name may fill all 100 bytes without a closing zero, so the copy has one byte more and
        // sets its own.
        char text[101];
        std::memcpy(text, index->entries[i].header, 100);
        text[100] = 0;
        if (endsWith(text, ".bgz")) names.push_back(text);
    }
    archiveClose(index);
    // unique drops only neighbouring duplicates, so the names have to be sorted first. Members are
    // opened by name, so a repeated name would only take a second cell.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    MemberStream* stream = streamCreate(archive.c_str());
    if (!stream) return 0;
    // First pass: sizes, from the bitmap headers.
    struct Item {
        std::string name;
        int32_t width, height;
    };
    std::vector<Item> items;
    for (const std::string& name : names) {
        // The BMP file header (14 bytes) and info header (40 bytes).
        uint8_t header[54];
        if (!streamOpenMember(stream, name.c_str())) {
            streamCloseMember(stream);
            continue;
        }
        streamReadBlock(stream, header, 54);
        streamCloseMember(stream);
        // Width at offset 18 and height at 22, lowest byte first: 80 02 00 00 is 640. The top byte
        // is widened to unsigned so that its shift can't run into a sign bit.
        int32_t w = int32_t(header[18] | header[19] << 8 | header[20] << 16 | uint32_t(header[21]) << 24);
        int32_t h = int32_t(header[22] | header[23] << 8 | header[24] << 16 | uint32_t(header[25]) << 24);
        // A header that gives no usable size still gets a cell of 32 x 32, so the member keeps its
        // place on the sheet. Negative heights end up here too.
        if (header[0] != 'B' || header[1] != 'M' || w <= 0 || h <= 0 || w > 4096 || h > 4096) w = h = 32;
        items.push_back({name, w, h});
    }

    // Rows of pictures, each row as tall as its tallest picture plus its labels.
    if (maxRowWidth < 640 + 2 * GAP) maxRowWidth = 640 + 2 * GAP;
    int32_t x = GAP, y = GAP, rowHeight = 0, sheetWidth = GAP;
    std::vector<ContactSheetCell> placed;
    for (const Item& item : items) {
        // The first picture of a row is placed whatever its width, so an overwide one gets a row
        // to itself. With a limit of 664, a picture of 640 at x = 12 just fits; x then becomes 664
        // and the next picture wraps.
        if (x > GAP && x + item.width + GAP > maxRowWidth) {
            x = GAP;
            y += rowHeight + GAP;
            rowHeight = 0;
        }
        placed.push_back({item.name, x, y + LABEL_SPACE, item.width, item.height});
        x += item.width + GAP;
        sheetWidth = std::max(sheetWidth, x);
        rowHeight = std::max(rowHeight, item.height + LABEL_SPACE);
    }
    // y is still the top of the last row, whose height has not been added yet.
    int32_t sheetHeight = y + rowHeight + GAP;

    Surface* sheet = surfaceCreate(sheetWidth, sheetHeight);
    if (!sheet) {
        streamDestroy(stream);
        return 0;
    }
    surfaceFillRect(sheet, 0, 0, sheetWidth, sheetHeight, 48, 48, 56);
    for (const ContactSheetCell& cell : placed) {
        SheetKey key = keyOf(cell.name);
        // A member that won't open leaves its cell as background, but the cell stays in the list
        // handed back.
        if (!streamOpenMember(stream, cell.name.c_str())) {
            streamCloseMember(stream);
            continue;
        }
        if (key == SheetKey::None) {
            bitmapLoad(sheet, cell.x, cell.y, stream);
        } else if (key == SheetKey::Decoder) {
            // The checker has to be drawn first: the keyed decoder skips the key colour and so
            // leaves it showing.
            checker(sheet, cell.x, cell.y, cell.width, cell.height);
            bitmapLoadKeyed(sheet, cell.x, cell.y, stream);
        } else {
            // The keyed copy works from one surface to another, so the picture is first decoded
            // whole onto a surface of its own.
            Surface* picture = surfaceCreate(cell.width, cell.height);
            checker(sheet, cell.x, cell.y, cell.width, cell.height);
            if (picture) {
                bitmapLoad(picture, 0, 0, stream);
                surfaceCopyKeyed(sheet, picture, cell.x, cell.y, 0, 0, cell.width, cell.height);
                surfaceDestroy(picture);
            }
        }
        streamCloseMember(stream);
    }
    streamDestroy(stream);
    bool ok = dataWritePng(sheet, output.string().c_str()) == 1;
    surfaceDestroy(sheet);
    // The caller's list is replaced only on success; after a failure it keeps what it held.
    if (ok && cells) *cells = placed;
    return ok ? 1 : 0;
}
