// The start-up check of the kana table: a small table that holds every kana
// of Japanese words passes, with empty lines and CR LF line ends; each kind of
// damage (a capital, a wrong vowel or consonant, a spelling too long, a unit
// twice or without spellings, bytes that are no text, a kana missing) fails
// on the line where it is.

#include "typing/kana_table_check.h"

#include "sjis_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every kana the check asks for, one spelling each, one a line.
const char* const KANA[] = {
    "あ,a",    "い,i",    "う,u",    "え,e",    "お,o",    "か,ka",   "き,ki",   "く,ku",   "け,ke",   "こ,ko",
    "が,ga",   "ぎ,gi",   "ぐ,gu",   "げ,ge",   "ご,go",   "さ,sa",   "し,shi",  "す,su",   "せ,se",   "そ,so",
    "ざ,za",   "じ,ji",   "ず,zu",   "ぜ,ze",   "ぞ,zo",   "た,ta",   "ち,chi",  "つ,tsu",  "て,te",   "と,to",
    "だ,da",   "ぢ,di",   "づ,du",   "で,de",   "ど,do",   "っ,xtu",  "な,na",   "に,ni",   "ぬ,nu",   "ね,ne",
    "の,no",   "は,ha",   "ひ,hi",   "ふ,fu",   "へ,he",   "ほ,ho",   "ば,ba",   "び,bi",   "ぶ,bu",   "べ,be",
    "ぼ,bo",   "ぱ,pa",   "ぴ,pi",   "ぷ,pu",   "ぺ,pe",   "ぽ,po",   "ま,ma",   "み,mi",   "む,mu",   "め,me",
    "も,mo",   "や,ya",   "ゆ,yu",   "よ,yo",   "ゃ,xya",  "ゅ,xyu",  "ょ,xyo",  "ら,ra",   "り,ri",   "る,ru",
    "れ,re",   "ろ,ro",   "わ,wa",   "を,wo",   "ん,nn",   "きゃ,kya", "きゅ,kyu", "きょ,kyo", "しゃ,sha", "しゅ,shu",
    "しょ,sho", "ちゃ,cha", "ちゅ,chu", "ちょ,cho", "にゃ,nya", "にゅ,nyu", "にょ,nyo", "ひゃ,hya", "ひゅ,hyu", "ひょ,hyo",
    "みゃ,mya", "みゅ,myu", "みょ,myo", "りゃ,rya", "りゅ,ryu", "りょ,ryo", "ぎゃ,gya", "ぎゅ,gyu", "ぎょ,gyo", "じゃ,ja",
    "じゅ,ju", "じょ,jo", "びゃ,bya", "びゅ,byu", "びょ,byo", "ぴゃ,pya", "ぴゅ,pyu", "ぴょ,pyo", "ー,-",
};

// The table with line `replaced` (1 for the first) given new text ("" drops
// it) and `extra` after it all; UTF-8 in, CP932 out.
std::string table(int replaced = 0, const std::string& with = "", const std::string& extra = "") {
    std::string out;
    int line = 0;
    for (const char* entry : KANA) {
        ++line;
        if (line == replaced) {
            if (!with.empty()) {
                out += sjis(with) + "\n";
            }
            continue;
        }
        out += sjis(entry) + "\n";
    }
    return out + extra;
}

int check(const std::string& bytes, KanaTableDamage* damage) {
    TempDir dir;
    EXPECT_TRUE(dir.write("type", bytes));
    return kanaTableCheck("type", damage);
}

TEST(KanaTableCheckTest, APlainTableOfEveryKanaPasses) {
    KanaTableDamage damage;
    EXPECT_EQ(check(table(), &damage), 1) << damage.line << ": " << damage.what;
    // Empty lines, CR LF line ends, more spellings, katakana and signs too.
    std::string crlf;
    for (const char c : table(0, "", sjis("\nゐ,wi,wyi\nヴ,vu\nシャ,sya\n！,!\n"))) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(check(crlf, &damage), 1) << damage.line << ": " << damage.what;
}

TEST(KanaTableCheckTest, DamageIsFoundOnItsLine) {
    struct Case {
        int replaced;
        const char* with;
        std::string extra;
        int line;
        const char* what;
    };
    const Case cases[] = {
        {6, "か,Ka", "", 6, "a spelling has a capital letter, which cannot be typed"},
        {17, "し,sha", "", 17, "a spelling does not end in the vowel of its kana"},
        {69, "り,pi", "", 69, "a spelling does not begin as its kana sounds"},
        {8, "く,kulcu", "", 8, "a spelling is too long for its kana"},
        {8, "く,k-u", "", 8, "a spelling of kana has a character that is no romaji"},
        {6, "か,ka,", "", 6, "it has an empty spelling"},
        {6, "かabc,ka", "", 6, "its unit is not one to three Japanese characters"},
        {0, "", "abc,x\n", 110, "its unit is not one to three Japanese characters"},
        {0, "", "\x8A\xBF\x82\xA0,a\n", 110, "its unit mixes kana with other characters"},
        {0, "", sjis("、,ab\n"), 110, "a sign has a spelling of more than one key"},
        {0, "", sjis("く,cu\n"), 110, "its unit is already defined on line 8"},
        {0, "", sjis("ー\n"), 110, "it has a unit with no spelling"},
        {0, "", sjis("く,k\x01u\n"), 110, "it holds bytes that are no text"},
        {75, "", "", 0, "it lacks 1 of the kana that Japanese words are made of (it may be cut short)"},
    };
    for (const Case& c : cases) {
        KanaTableDamage damage;
        EXPECT_EQ(check(table(c.replaced, c.with, c.extra), &damage), 0) << c.what;
        EXPECT_EQ(damage.line, c.line) << c.what;
        EXPECT_STREQ(damage.what, c.what);
    }
}

TEST(KanaTableCheckTest, NoTableAtAll) {
    KanaTableDamage damage;
    EXPECT_EQ(check("", &damage), 0);
    EXPECT_STREQ(damage.what, "it lacks 108 of the kana that Japanese words are made of (it holds no table at all)");
    TempDir dir;
    EXPECT_EQ(kanaTableCheck("type", &damage), 0);
    EXPECT_STREQ(damage.what, "it cannot be read");
}

} // namespace
