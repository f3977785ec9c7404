// Builds the battle fixture data set: pictures, sounds, character files and
// the kana table, written as the archives the game reads.

#include "support/battle_fixture.h"

#include <algorithm>
#include <cstdio>

namespace {

// Builds game data in memory as byte strings and collects them in a BattleFixture as named archive
// members; nothing reaches the disk until write() stores the three archives and the kana table.
// Pictures are painted as FixturePicture, then encoded by bitmapBytes, with red and blue exchanged
// for name plates and lettering. battleFixtureDefault fills a whole set, which a test can change
// before writing, since adding a name that exists replaces its bytes. Character files refer to
// pictures and songs by member name only, so those are added separately.
void put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putBig32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

std::string bitmapBytes(const FixturePicture& picture, bool swapped) {
    // BMP rows fill whole groups of 4 bytes. A width of 315 gives 945 bytes and 3 of padding; at
    // 640 the outer remainder turns 4 into 0.
    const int32_t padding = (4 - (picture.width * 3) % 4) % 4;
    const uint32_t imageSize = static_cast<uint32_t>((picture.width * 3 + padding) * picture.height);
    std::string out = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    put32(out, 54 + imageSize);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(picture.width));
    put32(out, static_cast<uint32_t>(picture.height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, imageSize);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // A positive height means rows stored from the bottom up, so the first pixel written is the
    // bottom-left one, the key of the swapped pictures.
    for (int32_t y = picture.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const FixtureColor c = picture.at(x, y);
            out.push_back(static_cast<char>(swapped ? c.red : c.blue));
            out.push_back(static_cast<char>(c.green));
            out.push_back(static_cast<char>(swapped ? c.blue : c.red));
        }
        out.append(static_cast<size_t>(padding), '\0');
    }
    return out;
}

// A replaced member keeps its place in the list; a new one goes to the end.
void addOrReplace(std::vector<TarMember>& members, const std::string& name, const std::string& bytes) {
    for (TarMember& member : members) {
        if (member.name == name) {
            member.bytes = bytes;
            return;
        }
    }
    members.emplace_back(name, bytes);
}

void removeMember(std::vector<TarMember>& members, const std::string& name) {
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](const TarMember& member) { return member.name == name; }),
                  members.end());
}

// A keyed decoder picture: the key everywhere but a block of one colour.
std::string decoderPicture(int32_t w, int32_t h, int32_t bx, int32_t by, int32_t bw, int32_t bh, FixtureColor color) {
    // The block must stay clear of the bottom-left corner, because the pixel there is the key.
    FixturePicture picture(w, h, FIXTURE_DECODER_KEY);
    picture.fillRect(bx, by, bw, bh, color);
    return fixtureBitmapSwapped(picture);
}

// Indexed by pose, so the order must match the pose numbers in addFighterPictures, where 6 is the
// wink.
const char* const POSE_SUFFIXES[7] = {"stand", "win", "lose", "damage", "attack", "special", "wink"};

} // namespace

const char* const FIXTURE_SOUND_MEMBERS[7] = {
    "type.wgz", "miss.wgz", "win.wgz", "lose.wgz", "special.wgz", "attack.wgz", "damage.wgz",
};

FixturePicture::FixturePicture(int32_t w, int32_t h, FixtureColor fill)
    : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

void FixturePicture::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, FixtureColor color) {
    // Paints only the part inside the picture: x -5 with w 10 fills columns 0 to 4, and a
    // rectangle wholly outside paints nothing.
    for (int32_t j = std::max(y, 0); j < std::min(y + h, height); ++j) {
        for (int32_t i = std::max(x, 0); i < std::min(x + w, width); ++i) {
            pixels[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)] = color;
        }
    }
}

// Precondition: x and y lie inside the picture, as they index the row-by-row pixels directly.
FixtureColor FixturePicture::at(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

std::string fixtureBitmap(const FixturePicture& picture) { return bitmapBytes(picture, false); }

std::string fixtureBitmapSwapped(const FixturePicture& picture) { return bitmapBytes(picture, true); }

std::string fixtureWav(int32_t samples, int16_t value) {
    const uint32_t dataSize = static_cast<uint32_t>(samples) * 2;
    std::string out = "RIFF";
    put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);     // PCM
    put16(out, 1);     // mono
    put32(out, 8000);  // sample rate
    put32(out, 16000); // byte rate
    put16(out, 2);     // block align
    put16(out, 16);    // bits per sample
    out += "data";
    put32(out, dataSize);
    for (int32_t i = 0; i < samples; ++i) {
        put16(out, static_cast<uint16_t>(value));
    }
    return out;
}

std::string fixtureMidi(uint8_t tag) {
    std::string out = "MThd";
    putBig32(out, 6);
    // Format 0, one track, 96 ticks a quarter. The lengths given to these strings matter: without
    // them each would end at its leading zero byte.
    out += std::string("\x00\x00\x00\x01\x00\x60", 6);
    out += "MTrk";
    // 9 is the 5-byte text event with its tag plus the 4-byte end of track; it must change with
    // either.
    putBig32(out, 9);
    // A tempo-free track: one text event carrying the tag, then the end.
    out += std::string("\x00\xff\x01\x01", 4);
    out.push_back(static_cast<char>(tag));
    out += std::string("\x00\xff\x2f\x00", 4);
    return out;
}

std::string fixtureKanaTable() {
    return FIXTURE_KANA_A ",a\n" FIXTURE_KANA_I ",i\n" FIXTURE_KANA_U ",u\n" FIXTURE_KANA_E ",e\n" FIXTURE_KANA_O
           ",o\n" FIXTURE_KANA_KA ",ka\n" FIXTURE_KANA_TA ",ta\n" FIXTURE_KANA_NA ",na\n";
}

FixtureColor fixturePoseColor(int32_t side, int32_t pose) {
    // Red and blue tell the side, green the pose: 20 for pose 0 up to 200 for pose 6, so a single
    // pixel identifies both.
    return FixtureColor{static_cast<uint8_t>(side == 0 ? 60 : 200), static_cast<uint8_t>(20 + 30 * pose),
                        static_cast<uint8_t>(side == 0 ? 180 : 40)};
}

// Slots differ in length and level: slot 0 has 4 samples of 1000, slot 6 has 10 of 7000.
std::string fixtureSound(int32_t slot) { return fixtureWav(4 + slot, static_cast<int16_t>(1000 * (slot + 1))); }

void BattleFixture::addPicture(const std::string& name, const std::string& bytes) {
    addOrReplace(pictures, name, bytes);
}

void BattleFixture::addSound(const std::string& name, const std::string& bytes) { addOrReplace(sounds, name, bytes); }

void BattleFixture::addText(const std::string& name, const std::string& bytes) { addOrReplace(texts, name, bytes); }

void BattleFixture::removePicture(const std::string& name) { removeMember(pictures, name); }

void BattleFixture::removeSound(const std::string& name) { removeMember(sounds, name); }

void BattleFixture::addFighterPictures(const std::string& id, int32_t side) {
    for (int32_t pose = 0; pose < 7; ++pose) {
        const std::string name = id + "_" + POSE_SUFFIXES[pose] + ".bgz";
        // The wink is key colour apart from the block of the eyes; the other poses are one solid
        // colour.
        if (pose == 6) {
            FixturePicture wink(315, 260, FIXTURE_COPY_KEY);
            wink.fillRect(FIXTURE_EYES_X, FIXTURE_EYES_Y, FIXTURE_EYES_W, FIXTURE_EYES_H, fixturePoseColor(side, 6));
            addPicture(name, fixtureBitmap(wink));
        } else {
            addPicture(name, fixtureBitmap(FixturePicture(315, 260, fixturePoseColor(side, pose))));
        }
    }
    addPicture(id + "_name.bgz",
               decoderPicture(FIXTURE_PLATE_W, FIXTURE_PLATE_H, 20, 10, 160, 20, FIXTURE_PLATE[side != 0 ? 1 : 0]));
}

void BattleFixture::addCharacter(const std::string& id,
                                 const std::vector<std::pair<std::string, std::string>>& keys,
                                 const std::vector<std::pair<std::string, std::string>>& words) {
    // Generated keys go first and the caller's last, so that a caller passing "midi" with another
    // name overrides the song.
    std::vector<std::pair<std::string, std::string>> all;
    all.emplace_back("name", id + "_name.bgz");
    for (int32_t pose = 0; pose < 7; ++pose) {
        all.emplace_back(POSE_SUFFIXES[pose], id + "_" + POSE_SUFFIXES[pose] + ".bgz");
    }
    // This only names the song; the member itself comes from addSound. The default set adds one
    // for e01 and e02, none for s0a.
    all.emplace_back("midi", id + ".mgz");
    all.insert(all.end(), keys.begin(), keys.end());
    addText(id, fixtureCharacterFile(all, words));
}

bool BattleFixture::write() const {
    // Stops at the first write that fails, so false can leave earlier archives in place.
    return writeArchive("ga", pictures) && writeArchive("wa", sounds) && writeArchive("ta", texts) &&
           writeBytesToFile("type", kanaTable);
}

std::string fixtureCharacterFile(const std::vector<std::pair<std::string, std::string>>& keys,
                                 const std::vector<std::pair<std::string, std::string>>& words) {
    std::string out;
    for (const auto& [key, value] : keys) {
        out += "#" + key + "," + value + "\n";
    }
    // Written even without words, so a file such as that of e02 ends at this line.
    out += "#end\n";
    for (const auto& [display, reading] : words) {
        out += display + "," + reading + "\n";
    }
    return out;
}

BattleFixture battleFixtureDefault() {
    BattleFixture data;
    data.addPicture("frame.bgz", fixtureBitmap(FixturePicture(640, 480, FIXTURE_FRAME)));
    FixturePicture note(21, 25, FIXTURE_COPY_KEY);
    // The block leaves a border of 4 pixels on every side, so the top-left pixel keeps the key
    // colour.
    note.fillRect(FIXTURE_NOTE_BLOCK_X, FIXTURE_NOTE_BLOCK_Y, 13, 17, FIXTURE_NOTE);
    data.addPicture("notetip.bgz", fixtureBitmap(note));
    data.addPicture("winfont.bgz", decoderPicture(FIXTURE_LETTERS_W, FIXTURE_LETTERS_H, 20, 10, 160, 40,
                                                  FIXTURE_WIN_LETTERS));
    data.addPicture("losefont.bgz", decoderPicture(FIXTURE_LETTERS_W, FIXTURE_LETTERS_H, 20, 10, 160, 40,
                                                   FIXTURE_LOSE_LETTERS));
    data.addPicture("spfont.bgz", decoderPicture(FIXTURE_LETTERS_W, FIXTURE_LETTERS_H, 20, 10, 160, 40,
                                                 FIXTURE_SPECIAL_LETTERS));
    for (int32_t slot = 0; slot < 7; ++slot) {
        data.addSound(FIXTURE_SOUND_MEMBERS[slot], fixtureSound(slot));
    }
    data.kanaTable = fixtureKanaTable();

    data.addFighterPictures("s0a", 0);
    data.addCharacter("s0a", {{"number", "0"}});
    data.addFighterPictures("e01", 1);
    data.addSound("e01.mgz", fixtureMidi(1));
    data.addCharacter("e01", {{"number", "7"}, {"next", "e01next"}, {"perfect", "e01perfect"}},
                      {{"AIUEO", FIXTURE_AIUEO}});
    data.addFighterPictures("e02", 1);
    data.addSound("e02.mgz", fixtureMidi(2));
    data.addCharacter("e02", {{"number", "8"}, {"next", "e02next"}});
    return data;
}
