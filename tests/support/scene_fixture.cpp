// The scene test data set (see scene_fixture.h).

#include "support/scene_fixture.h"

#include "support/gzip_writer.h"

#include <functional>
#include <map>
#include <tuple>

namespace {

// Assembles the data files that scene tests run on and writes them to the working directory.
// buildSceneFixture starts from the battle fixture and adds flat-coloured pictures, songs,
// fighters, lists and event scripts, which refer to each other by name. sceneFixtureDefault hands
// out copies of that set for a test to alter, and sceneFixtureWrite packs the result into the
// archives. Compressed members are kept between writes, so unchanged data is compressed only once
// in a process.
FixturePicture balloon(FixtureColor body) {
    FixturePicture picture(380, 150, FIXTURE_COPY_KEY);
    picture.fillRect(SCENE_BALLOON_BODY_X, SCENE_BALLOON_BODY_Y, 340, 130, body);
    return picture;
}

// The song's number comes from the length of the id: "c1" gives 12 and "ks03" gives 14, so c1, c2
// and c3 have the same one. The id also names the pictures, the sound file and the character
// texts, so all of them must agree with the lists that name the opponent.
void addOpponent(BattleFixture& data, const std::string& id, const std::string& number, const std::string& next) {
    data.addFighterPictures(id, 1);
    data.addSound(id + ".mgz", fixtureMidi(static_cast<uint8_t>(10 + id.size())));
    data.addCharacter(id,
                      {{"number", number},
                       {"next", next},
                       {"offense", "20"},
                       {"defense", "19"},
                       {"speed", "18"},
                       {"time", "6"},
                       {"nature", id + " nature"},
                       {"opera", id + " opera"},
                       {"singer", id + " singer"}},
                      {{"AIUEO", FIXTURE_AIUEO}});
}

} // namespace

// Each entry becomes one line, such as "C1,c1,none". Nothing is escaped, so a comma or line break
// inside a field would shift the fields after it.
std::string sceneList(const std::vector<std::array<std::string, 3>>& entries) {
    std::string out;
    for (const auto& entry : entries) {
        out += entry[0] + "," + entry[1] + "," + entry[2] + "\n";
    }
    return out;
}

namespace {

BattleFixture buildSceneFixture() {
    // Everything below is added to the battle data, which already holds what a fight needs; the
    // kana table written by sceneFixtureWrite comes from there too.
    BattleFixture data = battleFixtureDefault();
    data.addPicture("logo.bgz", fixtureBitmap(FixturePicture(196, 96, SCENE_LOGO_COLOR)));
    data.addPicture("title.bgz", fixtureBitmap(FixturePicture(640, 480, SCENE_TITLE_COLOR)));
    data.addPicture("sframe.bgz", fixtureBitmap(FixturePicture(640, 480, SCENE_SFRAME_COLOR)));
    data.addPicture("fhigh.bgz", fixtureBitmap(balloon(SCENE_BALLOON_HIGH)));
    data.addPicture("flow.bgz", fixtureBitmap(balloon(SCENE_BALLOON_LOW)));
    data.addPicture("bg1.bgz", fixtureBitmap(FixturePicture(640, 480, SCENE_BACK_COLORS[0])));
    data.addPicture("bg2.bgz", fixtureBitmap(FixturePicture(640, 480, SCENE_BACK_COLORS[1])));
    data.addPicture("face1.bgz", fixtureBitmap(FixturePicture(120, 120, SCENE_FACE_COLORS[0])));
    data.addPicture("face2.bgz", fixtureBitmap(FixturePicture(120, 120, SCENE_FACE_COLORS[1])));
    data.addPicture("battleface.bgz", fixtureBitmap(FixturePicture(315, 260, SCENE_BATTLEFACE_COLOR)));
    data.addSound("01.mgz", fixtureMidi(101));
    data.addSound("s00.mgz", fixtureMidi(102));
    data.addSound("kuso.mgz", fixtureMidi(103));
    data.addSound("ev.mgz", fixtureMidi(104));

    data.addFighterPictures("s0a2", 0);
    data.addCharacter("s0a2", {{"number", "0"}});
    addOpponent(data, "c1", "1", "after1");
    addOpponent(data, "c2", "2", "after2");
    // The number is 7, not 3, so a test can tell an opponent's number from its place in the list.
    addOpponent(data, "c3", "7", "after3");
    addOpponent(data, "ks03", "8", "none");

    data.addText("char", sceneList({{"Chapter one", "c1", "story1"},
                                    {"Chapter two", "c2", "story2"},
                                    {"Chapter three", "c3", "story3"}}));
    data.addText("trchar", sceneList({{"C1", "c1", "none"}, {"C2", "c2", "none"}}));
    // Six entries, the last three of which share one script, so the list is longer than the number
    // of scripts behind it.
    data.addText("kuso", sceneList({{"K1", "c1", "kuso1"},
                                    {"K2", "s0a", "kuso2"},
                                    {"K3", "c2", "kuso3"},
                                    {"K4", "c3", "kuso4"},
                                    {"K5", "c3", "kuso4"},
                                    {"K6", "c3", "kuso4"}}));
    data.addText("staff", sceneList({{"S1", "c1", "staff1"}, {"Ika", "ks03", "ika"}}));

    // Chapter n is tied together by its number: for n = 2, story2 names c2 as the enemy, and c2's
    // "next" field names after2, which ends with "#enemy,end". Adding a chapter therefore also
    // needs an opponent and a line in "char".
    for (int n = 1; n <= 3; ++n) {
        const std::string id = std::to_string(n);
        data.addText("story" + id, "#midi,ev.mgz\n#back,bg1.bgz\n#start,stop\n#highface,face1.bgz\n"
                                   "#lowface,face2.bgz\n#high,Chapter " + id + "_begins\n#low," FIXTURE_AIUEO
                                   "\n#enemy,c" + id + "\n");
        data.addText("after" + id, "#back,bg2.bgz\n#start,stop\n#middle,Chapter " + id + " won\n#enemy,end\n");
    }
    data.addText("kuso1", "#midi,ev.mgz\n#start,stop\n#me,s0a2\n#enemy,c1\n#high,Extras one\n");
    data.addText("kuso2", "#start,stop\n#enemy,end\n#high,Extras two\n");
    // The only extras script that uses "#battle" for its text.
    data.addText("kuso3", "#start,stop\n#me,s0a\n#enemy,c2\n#battle,Extras three\n");
    data.addText("kuso4", "#start,stop\n#enemy,end\n#low,Extras four\n");
    data.addText("staff1", "#back,bg1.bgz\n#start,stop\n#enemy,none\n#high,Staff one\n");
    // Of the five ika scripts, only ikabattle names ika as the enemy. ikagood and ikabad finish
    // with "end", while ikacommnt and ikalose use "none".
    data.addText("ikacommnt", "#start,stop\n#enemy,none\n#high,Not yet\n");
    data.addText("ikabattle", "#start,stop\n#high,Fight me\n#enemy,ika\n");
    data.addText("ikagood", "#start,stop\n#high,Well done\n#enemy,end\n");
    data.addText("ikabad", "#start,stop\n#high,Too bad\n#enemy,end\n");
    data.addText("ikalose", "#start,stop\n#high,Again?\n#enemy,none\n");
    return data;
}

// Compresses each member, or takes its compressed form from the cache, and writes them as one tar
// file in the order given.
bool writeCompressed(const std::string& path, const std::vector<TarMember>& members) {
    using Key = std::tuple<std::string, size_t, size_t>;
    static std::map<Key, std::string> cache;
    std::vector<TarMember> compressed;
    compressed.reserve(members.size());
    for (const TarMember& member : members) {
        // Size and hash are part of the key because tests replace members under the same name; a
        // changed "char" must not get the bytes of the default one.
        const Key key{member.name, member.bytes.size(), std::hash<std::string>{}(member.bytes)};
        auto found = cache.find(key);
        if (found == cache.end()) {
            found = cache.emplace(key, gzipMember(member.bytes)).first;
        }
        // The raw size field goes through unchanged, so a header a test has spoilt on purpose
        // stays spoilt.
        compressed.emplace_back(member.name, found->second, member.rawSize);
    }
    return tarWriteFile(path, compressed);
}

} // namespace

BattleFixture sceneFixtureDefault() {
    // Built on the first call. The return makes a copy, so changes in one test do not reach the
    // next.
    static const BattleFixture data = buildSceneFixture();
    return data;
}

bool sceneFixtureWrite(const BattleFixture& data) {
    // Stops at the first file that cannot be written, leaving the later ones untouched. The kana
    // table goes out as plain bytes, neither compressed nor in a tar.
    return writeCompressed("ga", data.pictures) && writeCompressed("wa", data.sounds) &&
           writeCompressed("ta", data.texts) && writeBytesToFile("type", data.kanaTable);
}
