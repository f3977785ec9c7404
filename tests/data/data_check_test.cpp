// The data checker on small data folders built in code: a complete, sound
// folder gives no finding, and each single fault put into it gives a finding
// that names the member and line where a modder would fix it.

#ifdef TAVINE_HAVE_CHECKER

#include "tools/data_check.h"

#include "support/gzip_writer.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"
#include "typing/kana_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// UTF-8 hiragana, katakana, ー and ASCII as Shift-JIS, by code arithmetic;
// enough for fixtures (the test sources stay readable).
std::string sj(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        uint8_t b = uint8_t(utf8[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        // Each non-ASCII character is taken as a three-byte UTF-8 sequence, which holds for kana;
        // two-byte or four-byte characters would be misread, so fixtures must not use them.
        uint32_t c = ((b & 0x0F) << 12) | ((uint8_t(utf8[i + 1]) & 0x3F) << 6) | (uint8_t(utf8[i + 2]) & 0x3F);
        i += 3;
        uint32_t code = 0;
        // Hiragana run in the same order in both codes, so an offset is enough: ね is U+306D, 0x2C
        // past U+3041, and becomes 0x829F + 0x2C = 0x82CB. Katakana need two ranges because
        // Shift-JIS skips 0x7F as a second byte: U+30DF ends at 0x837E and U+30E0 starts at
        // 0x8380.
        if (c >= 0x3041 && c <= 0x3093) code = 0x829F + (c - 0x3041);
        else if (c >= 0x30A1 && c <= 0x30DF) code = 0x8340 + (c - 0x30A1);
        else if (c >= 0x30E0 && c <= 0x30F6) code = 0x8380 + (c - 0x30E0);
        else if (c == 0x30FC) code = 0x815B;
        // Lead byte first. A character outside the ranges above still has code 0 here and comes
        // out as two zero bytes.
        out += char(code >> 8);
        out += char(code & 0xFF);
    }
    return out;
}

// Appends v with its low byte first, the byte order of BMP and RIFF fields: 54 becomes 36 00 00 00
// in hex.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
}

// A 24-bit bitmap filled with one colour; `keyed` puts magenta into the
// top-left and the first stored pixels and one more, as the pipeline does.
std::string bitmap(int32_t w, int32_t h, bool keyed = false, int bits = 24) {
    std::string s = "BM";
    // Bitmap rows are padded to a multiple of 4 bytes. 315 pixels take 945 bytes and 3 of padding,
    // 948 in all; the outer % 4 keeps a row that already fits, such as 640 * 3 = 1920, from
    // gaining 4 more.
    int32_t row = w * 3 + (4 - (w * 3) % 4) % 4;
    put32(s, uint32_t(54 + row * h));
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, uint32_t(w));
    // A positive height means the rows are stored from the bottom up, so stored row 0 is the
    // lowest row of the picture.
    put32(s, uint32_t(h));
    // One plane, then the depth. `bits` changes this header field alone; the pixels below stay 3
    // bytes each, which is enough for a case about the declared depth.
    s += char(1), s += char(0), s += char(bits), s += char(0);
    // Six zero fields, from compression to the colour counts, fill the info header up to the 40
    // bytes announced above: 16 are written before them and 24 here.
    for (int i = 0; i < 6; ++i) put32(s, 0);
    std::string pixels(size_t(row) * size_t(h), '\x40');
    if (keyed) {
        auto key = [&](int32_t storedRow, int32_t column) {
            pixels.replace(size_t(storedRow * row + column * 3), 3, "\xFF\x00\xFF", 3);
        };
        // Stored row 0 is the bottom-left corner and stored row h - 1 the top-left one.
        key(0, 0);
        key(h - 1, 0);
        key(h / 2, w / 2);
    }
    return s + pixels;
}

// A grey picture, dark left of column `split` and light from it on.
std::string twoTone(int32_t w, int32_t h, int32_t split, uint8_t dark, uint8_t light) {
    // Overwrites the pixels of a plain bitmap in place, leaving header and padding alone. All
    // three channels get the same value, so their order does not matter; a split of 0 makes the
    // whole picture light.
    std::string s = bitmap(w, h);
    int32_t row = w * 3 + (4 - (w * 3) % 4) % 4;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s.replace(size_t(54 + y * row + x * 3), 3, 3, char(x < split ? dark : light));
    return s;
}

// A one-colour picture with magenta at one pixel only (stored row, column 0):
// the key pixel exists but no other pixel shares its colour.
std::string lonelyKey(int32_t w, int32_t h, int32_t storedRow) {
    // storedRow counts from the bottom: for a height of 260, row 259 puts the magenta at the top
    // left and row 0 at the bottom left. The fault cases use one of each.
    std::string s = bitmap(w, h);
    int32_t row = w * 3 + (4 - (w * 3) % 4) % 4;
    s.replace(size_t(54 + storedRow * row), 3, "\xFF\x00\xFF", 3);
    return s;
}

// A WAV header with no samples: 16-bit mono PCM at 22050 Hz, so 44100 bytes a second. The RIFF
// size of 36 is 4 for WAVE, 24 for the format chunk and 8 for the empty data chunk's header.
std::string wav() {
    std::string s = "RIFF";
    put32(s, 36);
    s += "WAVEfmt ";
    put32(s, 16);
    s += std::string("\x01\x00\x01\x00\x22\x56\x00\x00\x44\xAC\x00\x00\x02\x00\x10\x00", 16);
    s += "data";
    put32(s, 0);
    return s;
}

// A MIDI header chunk alone. It holds zero bytes, so it must be copied with its length of 14; as a
// plain C string it would end after "MThd".
const char* MIDI = "MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60";

std::string character(const std::string& words) {
    return "#number,1\n#offense,20\n#defense,20\n#speed,20\n#time,20\n#name,n.bgz\n"
           "#nature," + sj("ねこ") + "\n#opera,a\n#singer,b\n"
           "#stand,p.bgz\n#win,p.bgz\n#lose,p.bgz\n#damage,p.bgz\n#attack,p.bgz\n#special,p.bgz\n"
           "#wink,w.bgz\n#midi,battle.mgz\n#next,n1\n#perfect,\n#end\n" + words;
}

// The folder as members by archive; each case changes it before writing.
struct Folder {
    // Member name to uncompressed content for each archive; members() does the gzip step when the
    // folder is written. `type` is no archive but a plain file beside them.
    std::map<std::string, std::string> ga, wa, ta;
    std::string type;
};

// Builds the faultless folder that the cases start from. Its parts refer to each other: lists name
// characters and scripts, scripts name pictures, music and enemies, and characters name a next
// script, so a member added or renamed here must keep those references whole.
Folder soundFolder() {
    Folder f;
    f.ga["logo.bgz"] = bitmap(196, 96);
    for (const char* n : {"title.bgz", "sframe.bgz", "frame.bgz", "b.bgz"}) f.ga[n] = bitmap(640, 480);
    f.ga["notetip.bgz"] = bitmap(21, 25, true);
    for (const char* n : {"winfont.bgz", "losefont.bgz", "spfont.bgz", "w.bgz"}) f.ga[n] = bitmap(315, 260, true);
    f.ga["fhigh.bgz"] = f.ga["flow.bgz"] = bitmap(380, 150, true);
    f.ga["p.bgz"] = bitmap(315, 260);
    f.ga["n.bgz"] = bitmap(200, 30, true);
    f.ga["f.bgz"] = bitmap(120, 120);
    // The explicit length keeps the zero bytes inside MIDI.
    for (const char* n : {"01.mgz", "s00.mgz", "kuso.mgz", "battle.mgz"}) f.wa[n] = std::string(MIDI, 14);
    for (const char* n : {"type", "miss", "win", "lose", "special", "attack", "damage"})
        f.wa[std::string(n) + ".wgz"] = wav();
    f.type = sj("ね,ne\nこ,ko\nん,nn,xn\nか,ka,ca\nっ,xtu,ltu\nた,ta\nー,-\n");
    std::string words = sj("ねこ,ねこ\nかんた,かんた\nこっか,こっか\nねー,ねー\n");
    for (const char* n : {"s0a", "s0a2", "ks03", "c1"}) f.ta[n] = character(words);
    f.ta["char"] = "one,c1,e1\n";
    f.ta["trchar"] = "one,c1,-\n";
    f.ta["kuso"] = "k,c1,k1\n";
    f.ta["staff"] = "s,ks03,st1\nika,ks03,ika\n";
    const std::string head = "#midi,01.mgz\n#back,b.bgz\n#start,stop\n";
    f.ta["e1"] = head + "#highface,f.bgz\n#high," + sj("こんにちは") + "\n#enemy,c1\n";
    f.ta["n1"] = head + "#low,a_b\n#enemy,end\n";
    f.ta["k1"] = head + "#middle,x\n#me,c1\n#enemy,s0a\n";
    f.ta["st1"] = head + "#battle,y\n#enemy,end\n";
    for (const char* n : {"ikacommnt", "ikalose", "ikagood", "ikabad"}) f.ta[n] = head + "#high,z\n#enemy,end\n";
    f.ta["ikabattle"] = head + "#high,z\n#enemy,ika\n";
    return f;
}

// Members gzip-compressed once per distinct content: most cases share the big
// screen pictures, and compressing them again for every case is slow.
std::vector<TarMember> members(const std::map<std::string, std::string>& m) {
    // Keyed by the whole content and kept for the life of the process. Equal pictures under
    // different names share one entry, as the member name is only added with the tar entry.
    static std::map<std::string, std::string> compressed;
    std::vector<TarMember> out;
    for (const auto& [name, bytes] : m) {
        auto found = compressed.find(bytes);
        if (found == compressed.end()) {
            GzipOptions options;
            options.level = 1;
            found = compressed.emplace(bytes, gzipMember(bytes, options)).first;
        }
        out.emplace_back(name, found->second);
    }
    return out;
}

// The folder's files in the current directory.
void writeFolder(const Folder& f) {
    // The file names are relative, so a TempDir has to be made before this is called, as check()
    // and the scene shot test do; its path is then what the checker is given.
    EXPECT_TRUE(tarWriteFile("ga", members(f.ga)));
    EXPECT_TRUE(tarWriteFile("wa", members(f.wa)));
    EXPECT_TRUE(tarWriteFile("ta", members(f.ta)));
    EXPECT_TRUE(writeBytesToFile("type", f.type));
}

// Writes the folder to a fresh temporary directory and returns what the checker found. A result of
// 1 means that the check could run, not that the data is sound: faults appear in the findings
// alone.
std::vector<std::string> check(const Folder& f) {
    TempDir dir;
    writeFolder(f);
    DataCheckReport report;
    EXPECT_EQ(dataCheckFolder(dir.path().c_str(), &report), 1);
    return report.findings;
}

std::string joined(const std::vector<std::string>& findings) {
    std::string all;
    for (const std::string& f : findings) all += f + "\n";
    return all;
}

// The kana table outlives a single test, so it is reset on both sides: no test starts with units
// left by an earlier one or leaves its own to the next.
class DataCheck : public ::testing::Test {
protected:
    void SetUp() override { kanaTableReset(); }
    void TearDown() override { kanaTableReset(); }
};

// The fault cases lean on this one: a finding already present in the unbroken folder could satisfy
// a case without its fault being noticed.
TEST_F(DataCheck, SoundFolderHasNoFinding) {
    std::vector<std::string> findings = check(soundFolder());
    EXPECT_TRUE(findings.empty()) << joined(findings);
}

// breakIt gets a fresh sound folder and changes it in memory before anything is written. The label
// also becomes the test's name, so labels must stay distinct once everything but letters and
// digits is turned into underscores.
struct FaultCase {
    const char* label;
    std::function<void(Folder&)> breakIt;
    const char* where;    // the finding starts with this
    const char* contains; // and holds this
};

const FaultCase FAULTS[] = {
    {"list names a missing script", [](Folder& f) { f.ta["char"] = "one,c1,nosuch\n"; }, "ta:char:1:",
     "event script nosuch is missing"},
    {"list names a missing character file", [](Folder& f) { f.ta["trchar"] = "\none,nobody,-\n"; }, "ta:trchar:2:",
     "character file nobody is missing"},
    {"script names a missing enemy", [](Folder& f) { f.ta["e1"] = "#start,stop\n#enemy,ghost\n"; }, "ta:e1:2:",
     "character file ghost is missing"},
    {"script names no enemy", [](Folder& f) { f.ta["n1"] = "#start,stop\n#high,a\n"; }, "ta:n1:",
     "names no #enemy"},
    {"extras episode without #me", [](Folder& f) { f.ta["k1"] = "#start,stop\n#enemy,s0a\n"; }, "ta:k1:2:",
     "names no #me"},
    {"reading with a unit the table lacks",
     [](Folder& f) { f.ta["c1"] = character(sj("ねこ,ねこ\nぬ,ぬこ\n")); }, "ta:c1:22:", "cannot be typed"},
    {"reading in katakana", [](Folder& f) { f.ta["c1"] = character(sj("ネコ,ネコ\n")); }, "ta:c1:21:",
     "not hiragana"},
    {"reading with ASCII", [](Folder& f) { f.ta["c1"] = character("cat,neko\n"); }, "ta:c1:21:",
     "one-byte character"},
    {"word line with three fields", [](Folder& f) { f.ta["c1"] = character(sj("ねこ,ねこ\nね,ね,ね\n")); },
     "ta:c1:22:", "3 fields"},
    {"opponent without words", [](Folder& f) { f.ta["c1"] = character(""); }, "ta:c1:", "no words"},
    {"profile text over 127 bytes",
     [](Folder& f) { f.ta["c1"] = "#opera," + std::string(128, 'a') + "\n" + character(sj("ね,ね\n")); },
     "ta:c1:1:", "longer than 127"},
    {"malformed number", [](Folder& f) { f.ta["c1"] = "#speed,35x\n" + character(sj("ね,ね\n")); }, "ta:c1:1:",
     "not a whole number"},
    {"unknown key", [](Folder& f) { f.ta["c1"] = "#Name,n.bgz\n" + character(sj("ね,ね\n")); }, "ta:c1:1:",
     "unknown key"},
    {"select text wider than its box",
     [](Folder& f) {
         std::string text = character(sj("ね,ね\n"));
         f.ta["c1"] = text.replace(text.find("#singer,b"), 9, "#singer," + std::string(30, 'a'));
     },
     "ta:c1:9:", "wider than the 200-pixel box"},
    {"enemy name over 255 bytes",
     [](Folder& f) { f.ta["n1"] = "#start,stop\n#enemy," + std::string(256, 'e') + "\n"; }, "ta:n1:2:",
     "longer than 255"},
    {"portrait of the wrong size", [](Folder& f) { f.ga["p.bgz"] = bitmap(300, 260); }, "ta:c1:",
     "is 300 x 260, a portrait must be 315 x 260"},
    {"picture that is no bitmap", [](Folder& f) { f.ga["p.bgz"] = "GIF89a" + std::string(100, '\0'); },
     "ga:p.bgz:", "not a BM bitmap"},
    {"picture of 16 bits", [](Folder& f) { f.ga["f.bgz"] = bitmap(120, 120, false, 16); }, "ga:f.bgz:",
     "16-bit"},
    {"wink without key colour", [](Folder& f) { f.ga["w.bgz"] = lonelyKey(315, 260, 259); }, "ta:c1:", "no key colour"},
    {"lettering without key colour", [](Folder& f) { f.ga["spfont.bgz"] = lonelyKey(315, 260, 0); }, "ga:",
     "spfont.bgz has no key colour"},
    {"missing face picture", [](Folder& f) { f.ga.erase("f.bgz"); }, "ta:e1:4:", "f.bgz is missing from ga"},
    {"missing script music", [](Folder& f) { f.wa.erase("01.mgz"); }, "ta:e1:1:", "01.mgz is missing"},
    {"face of the wrong size", [](Folder& f) { f.ga["f.bgz"] = bitmap(100, 120); }, "ta:e1:4:", "a face must be"},
    {"dialogue over five lines",
     [](Folder& f) { f.ta["n1"] = "#start,stop\n#high,a_b_c_d_e_f\n#enemy,end\n"; }, "ta:n1:2:",
     "6 lines"},
    {"text that is not CP932", [](Folder& f) { f.ta["n1"] = "#start,stop\n#high,\x80\x80\n#enemy,end\n"; },
     "ta:n1:2:", "not valid CP932"},
    {"command before #start", [](Folder& f) { f.ta["n1"] = "#high,a\n#start,stop\n#enemy,end\n"; }, "ta:n1:1:",
     "before #start"},
    {"kana unit over 9 bytes", [](Folder& f) { f.type += sj("ねねねねね,nenenenene\n"); }, "type:8:",
     "longer than 9 bytes"},
    {"spelling over 9 letters", [](Folder& f) { f.type += sj("ぬ,") + "nununununu\n"; }, "type:8:",
     "longer than 9 letters"},
    {"spelling that cannot finish its unit", [](Folder& f) { f.type = sj("ん,nn,n\n") + f.type; }, "type:1:",
     "does not finish"},
    {"unit defined twice", [](Folder& f) { f.type += sj("ね,nu\n"); }, "type:8:", "defined again"},
    {"spelling with a capital", [](Folder& f) { f.type += sj("ぬ,Nu\n"); }, "type:8:", "no key gives"},
    {"list with a line of two fields", [](Folder& f) { f.ta["kuso"] = "k,c1\nk,c1,k1\n"; }, "ta:kuso:1:",
     "2 fields"},
    {"ika scripts missing", [](Folder& f) { f.ta.erase("ikabad"); }, "ta:staff:", "ikabad is missing"},
    {"next script missing", [](Folder& f) { f.ta.erase("n1"); }, "ta:c1:", "event script n1 is missing"},
    {"narration over a light background",
     [](Folder& f) {
         // With a split of 0 the picture is grey 192 throughout. Its relative luminance is about
         // 0.527, so white text has a contrast of 1.05 / 0.577, or about 1.8, the figure expected
         // below.
         f.ga["light.bgz"] = twoTone(640, 480, 0, 0x40, 0xC0);
         f.ta["k1"] = "#start,stop\n#back,light.bgz\n#middle,x\n#me,c1\n#enemy,s0a\n";
     },
     "ta:k1:3:", "white narration over light.bgz has a contrast of only 1.8"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.label; }

// Deriving from DataCheck gives each case the kana table reset as well.
class DataCheckFault : public DataCheck, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DataCheckFault, IsReportedWhereItStands) {
    Folder f = soundFolder();
    GetParam().breakIt(f);
    std::vector<std::string> findings = check(f);
    bool found = false;
    // One finding must both start with `where` and hold `contains`; two findings with half each do
    // not count. Further findings are allowed, since one fault can show in several places: p.bgz,
    // for instance, is named by four character files.
    for (const std::string& finding : findings)
        if (finding.rfind(GetParam().where, 0) == 0 && finding.find(GetParam().contains) != std::string::npos)
            found = true;
    EXPECT_TRUE(found) << "expected \"" << GetParam().where << " ... " << GetParam().contains << "\", got:\n"
                       << joined(findings);
}

INSTANTIATE_TEST_SUITE_P(Faults, DataCheckFault, ::testing::ValuesIn(FAULTS),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "kana unit over 9 bytes" becomes kana_unit_over_9_bytes. The cast
                             // matters because isalnum is undefined for negative char values.
                             for (const char* c = info.param.label; *c; ++c)
                                 name += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return name;
                         });

// Narration is measured over the background the scene shows under the text,
// and nowhere else: the picture is dark left of x 400 and light from there on
// (grey 192, 1.9 : 1 under white), and only text that reaches x 400 is hard to read.
TEST_F(DataCheck, NarrationContrastIsMeasuredWhereTheTextIs) {
    struct Case {
        const char* label;
        std::string script;
        const char* finding; // empty: none expected
    };
    const std::string head = "#start,stop\n#back,half.bgz\n";
    const std::string longLine(60, 'x');
    // The expected point (400, 243) in the third case has the first light column as its x, which
    // shows that the second line of text is measured by itself although the first one stays on the
    // dark side.
    const Case cases[] = {
        {"short line, all of it on the dark side", head + "#middle,xx_xx_xx_xx_xx\n", ""},
        {"long line reaches the light side", head + "#middle," + longLine + "\n", "ta:k1:3: white narration over half.bgz"},
        {"long second line", head + "#middle,xx_" + longLine + "\n", "at (400, 243)"},
        {"the screen was cleared to black", head + "#clear,x\n#middle," + longLine + "\n", ""},
        {"a dark background came back", head + "#back,b.bgz\n#middle," + longLine + "\n", ""},
        {"dialogue is no narration", head + "#battle," + longLine + "\n", ""},
    };
    for (const Case& c : cases) {
        Folder f = soundFolder();
        f.ga["half.bgz"] = twoTone(640, 480, 400, 0x30, 0xC0);
        // k1 is listed in kuso, whose scripts need #me as well as #enemy. Both are added at the
        // end so that the line numbers of the narration do not move.
        f.ta["k1"] = c.script + "#me,c1\n#enemy,s0a\n";
        std::string all = joined(check(f));
        // Only the word "narration" is ruled out, so an unrelated finding does not fail these
        // cases.
        if (c.finding[0] == 0) EXPECT_EQ(all.find("narration"), std::string::npos) << c.label << "\n" << all;
        else EXPECT_NE(all.find(c.finding), std::string::npos) << c.label << "\n" << all;
    }
}

// Scene shots: one picture a step of each script, as the event scene shows it,
// for the scripts named or every one the walk reaches; names from the data
// never lead out of the folder the pictures go to.
TEST_F(DataCheck, SceneShotsShowEveryStepOfTheScripts) {
    TempDir dir;
    Folder f = soundFolder();
    // Seven commands, but three pictures: #back and #clear change the screen without a step of
    // their own.
    f.ta["e1"] = "#back,b.bgz\n#start,stop\n#high,a\n#low,b\n#clear,x\n#middle,c\n#enemy,c1\n";
    writeFolder(f);
    const std::filesystem::path out = dir.path() + "/shots";
    // The output folder has to exist beforehand; the last check of this test shows that a missing
    // one makes the call fail.
    std::filesystem::create_directory(out);
    auto pngSize = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A PNG starts with 8 signature bytes, then the length and name of the IHDR chunk, which
        // puts the width at byte 16 and the height at byte 20, both high byte first. The string
        // starts as zeros, so a missing or empty file gives "no PNG".
        std::string head(24, '\0');
        in.read(head.data(), 24);
        auto big = [&](size_t at) {
            return (uint32_t(uint8_t(head[at])) << 24) | (uint32_t(uint8_t(head[at + 1])) << 16) |
                   (uint32_t(uint8_t(head[at + 2])) << 8) | uint32_t(uint8_t(head[at + 3]));
        };
        return head.compare(1, 3, "PNG") == 0 ? std::to_string(big(16)) + "x" + std::to_string(big(20)) : "no PNG";
    };

    std::vector<std::string> written;
    ASSERT_EQ(dataSceneShots(dir.path().c_str(), out.string().c_str(), {"e1"}, &written), 1);
    ASSERT_EQ(written.size(), 3u); // #high, #low, #middle: the commands that wait
    // Steps are numbered from 00 in the order of the script.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(written[size_t(i)], (out / ("e1_0" + std::to_string(i) + ".png")).string());
        EXPECT_EQ(pngSize(written[size_t(i)]), "640x480");
    }

    written.clear();
    // With no names given, scripts are reached in several ways: e1, k1 and st1 through the lists,
    // n1 through a character's #next, and ikabattle without being named in any list.
    ASSERT_EQ(dataSceneShots(dir.path().c_str(), out.string().c_str(), {}, &written), 1);
    std::string all = joined(written);
    for (const char* first : {"e1_00.png", "n1_00.png", "k1_00.png", "st1_00.png", "ikabattle_00.png"})
        EXPECT_NE(all.find(first), std::string::npos) << first << " in\n" << all;

    written.clear();
    // Neither name is a script in the folder, yet each yields one path. Comparing the parent
    // folder exactly catches both escapes: a kept "../" or a leading slash would give a parent
    // other than `out`.
    ASSERT_EQ(dataSceneShots(dir.path().c_str(), out.string().c_str(), {"../up", "/abs"}, &written), 1);
    ASSERT_EQ(written.size(), 2u);
    for (const std::string& path : written) EXPECT_EQ(std::filesystem::path(path).parent_path(), out) << path;
    EXPECT_EQ(dataSceneShots(dir.path().c_str(), (dir.path() + "/none").c_str(), {"e1"}, &written), 0);
}

// An empty folder can still be entered, so the call returns 1 and reports what is absent as
// findings; compare the next test, where the folder itself does not exist and the result is 0.
TEST_F(DataCheck, MissingArchivesAndTableAreFindings) {
    TempDir dir;
    DataCheckReport report;
    ASSERT_EQ(dataCheckFolder(dir.path().c_str(), &report), 1);
    std::string all = joined(report.findings);
    EXPECT_NE(all.find("ga: archive is missing"), std::string::npos) << all;
    EXPECT_NE(all.find("ta: archive is missing"), std::string::npos) << all;
    EXPECT_NE(all.find("type: kana table is missing"), std::string::npos) << all;
}

TEST_F(DataCheck, FolderThatCannotBeEnteredFails) {
    DataCheckReport report;
    EXPECT_EQ(dataCheckFolder("/nonexistent/tavine-data", &report), 0);
}

// Uses a suite name of its own because GoogleTest does not allow TEST and TEST_F to share one, and
// DataCheck is a fixture here.
TEST(DataCheckShow, KanaAndAsciiReadableOthersEscaped) {
    EXPECT_EQ(dataCheckShow(sj("ねこ-ー")), "ねこ-ー");
    // These two bytes are a valid CP932 kanji but not kana, so each is shown as an upper-case hex
    // escape.
    EXPECT_EQ(dataCheckShow("\x88\x9F"), "\\x88\\x9F");
}

} // namespace

#else

#include <gtest/gtest.h>

// Without the checker this single skipped test stands in for the suite, so the test run shows the
// gap instead of passing silently.
TEST(DataCheck, WaitsForTheGameModules) { GTEST_SKIP() << "tavine-check is not built in this tree yet"; }

#endif
