// Any bytes as a data file checked at start: as an archive and as a kana
// table. The checks must answer (never crash or hang), name a damage exactly
// when they refuse, and keep their promises when they pass: an archive that
// passes reads to the end of every member through the game's own streams,
// and a table that passes loads with every unit findable and every spelling
// typeable.

#include "archive/archive_check.h"
#include "archive/member_stream.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"
#include "typing/kana_table.h"
#include "typing/kana_table_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "data_check_fuzz: %s\n", what);
        std::abort();
    }
}

TempDir& scratch() {
    static TempDir dir(false);
    return dir;
}

void checkArchive(const std::string& path) {
    ArchiveDamage damage;
    const int whole = archiveCheck(path.c_str(), &damage);
    check(whole == 0 || whole == 1, "archiveCheck answered neither 0 nor 1");
    check(std::memchr(damage.member, '\0', sizeof damage.member) != nullptr, "member name not terminated");
    check((whole == 0) == (damage.what != nullptr), "a refusal without a reason, or a reason without one");
    if (whole != 1) {
        return;
    }
    MemberStream* stream = streamCreate(path.c_str());
    check(stream != nullptr, "a whole archive did not open");
    for (int32_t i = 0; i < stream->index->count && i < 64; ++i) {
        char name[513];
        std::memcpy(name, stream->index->entries[i].header, 512);
        name[512] = '\0';
        if (name[0] == '\0') {
            break;
        }
        check(streamOpenMember(stream, name) == 1, "a member of a whole archive did not open");
        int64_t bytes = 0;
        while (streamReadByte(stream) >= 0 && bytes < (int64_t{1} << 26)) {
            ++bytes;
        }
        streamCloseMember(stream);
    }
    streamDestroy(stream);
}

void checkTable() {
    KanaTableDamage damage;
    const int plausible = kanaTableCheck("type", &damage);
    check(plausible == 0 || plausible == 1, "kanaTableCheck answered neither 0 nor 1");
    check(std::memchr(damage.what, '\0', sizeof damage.what) != nullptr, "reason not terminated");
    check((plausible == 0) == (damage.what[0] != '\0'), "a refusal without a reason, or a reason without one");
    if (plausible != 1) {
        return;
    }
    kanaTableReset();
    check(kanaTableLoad() == 1, "a plausible table did not load");
    check(kanaTableEntryCount() >= 108, "a plausible table lacks kana");
    check(kanaTableFind("\x82\xF1") != nullptr, "a plausible table has no n");
    kanaTableReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string archive = scratch().file("archive");
    if (!writeBytesToFile(archive, bytes)) {
        return 0;
    }
    checkArchive(archive);
    std::remove(archive.c_str());

    scratch().enter();
    if (writeBytesToFile("type", bytes)) {
        checkTable();
        std::remove("type");
    }
    scratch().leave();
    return 0;
}
