/*
 * Checks the path from a translation file to the text a game shows. Plural rules are parsed and
 * evaluated first, then catalogs are read from .mo bytes built in memory and, where msgfmt is
 * installed, from a file it compiled. After that a catalog is put in use for a running game and
 * looked up through the global functions. The last tests cover choosing a language from the
 * system's wishes and turning locale names into tags. Missing or unusable translations are
 * expected to give the English text, while malformed headers and files must throw with a telling
 * message.
 */
#include "engine/Catalog.h"
#include "engine/Languages.h"
#include "engine/PluralForms.h"
#include "engine/Runtime.h"
#include "engine/Translation.h"

#include "engine/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
namespace {

constexpr const char* TwoForms = "nplurals=2; plural=(n != 1);";
constexpr const char* FrenchForms = "nplurals=2; plural=(n > 1);";
// 21 ends in 1 and isn't 11 modulo 100, so it takes form 0. 22 takes form 1. 12 also ends in 2,
// but 12 modulo 100 is neither below 10 nor at least 20, so it takes form 2.
constexpr const char* RussianForms =
    "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
constexpr const char* OneForm = "nplurals=1; plural=0;";

TEST(PluralForms, EachLanguagesRuleChoosesItsForm)
{
    struct Case {
        const char* Rule;
        uint64_t Count;
        int Form;
    };
    // The arithmetic rule reads as 1 + 6 - 3 - 1 = 3, the last of its four forms. In the last rule
    // && binds tighter than ||: 3 passes the first pair, while 50 fails both n <= 5 and n >= 100.
    const Case cases[] = {
        {TwoForms, 0, 1},      {TwoForms, 1, 0},      {TwoForms, 2, 1},      {FrenchForms, 0, 0},
        {FrenchForms, 1, 0},   {FrenchForms, 2, 1},   {RussianForms, 1, 0},  {RussianForms, 2, 1},
        {RussianForms, 4, 1},  {RussianForms, 5, 2},  {RussianForms, 11, 2}, {RussianForms, 12, 2},
        {RussianForms, 21, 0}, {RussianForms, 22, 1}, {RussianForms, 111, 2}, {RussianForms, 1001, 0},
        {OneForm, 1, 0},       {OneForm, 7, 0},
        // Precedence and the unary not, as C reads them.
        {"nplurals=3; plural=n==0 ? 0 : !(n%2) ? 1 : 2;", 0, 0},
        {"nplurals=3; plural=n==0 ? 0 : !(n%2) ? 1 : 2;", 4, 1},
        {"nplurals=3; plural=n==0 ? 0 : !(n%2) ? 1 : 2;", 3, 2},
        {"nplurals=4; plural=1 + 2 * 3 - 6 / 2 - 1;", 0, 3},
        {"nplurals=2; plural=n != 1 && n <= 5 || n >= 100;", 3, 1},
        {"nplurals=2; plural=n != 1 && n <= 5 || n >= 100;", 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Rule) + " n=" + std::to_string(c.Count));
        EXPECT_EQ(PluralForms::Parse(c.Rule).FormFor(c.Count), c.Form);
    }
    EXPECT_EQ(PluralForms::Parse(RussianForms).Count(), 3);
    EXPECT_EQ(PluralForms::English().FormFor(1), 0);
    EXPECT_EQ(PluralForms::English().FormFor(12), 1);
}

// A wrong catalog must never index past its forms nor stop the game.
TEST(PluralForms, AnAnswerOutsideTheFormsOrADivisionByZeroIsTheFirstForm)
{
    // The rule answers 5, but two forms allow just 0 and 1.
    EXPECT_EQ(PluralForms::Parse("nplurals=2; plural=n;").FormFor(5), 0);
    // The + 1 matters here: if the division merely counted as 0, the answer would be form 1.
    // Expecting 0 shows that a division by zero gives up the whole rule.
    EXPECT_EQ(PluralForms::Parse("nplurals=2; plural=n / (n - n) + 1;").FormFor(5), 0);
    EXPECT_EQ(PluralForms::Parse("nplurals=2; plural=n % 0;").FormFor(5), 0);
}

TEST(PluralForms, ABrokenHeaderIsRefusedSayingWhat)
{
    // Each header is paired with a fragment its message must contain. The last two probe limits:
    // 200 nested parentheses must be stopped by depth, and 600 plus signs must be refused for
    // length rather than for the missing operand.
    const std::pair<std::string, const char*> cases[] = {
        {"plural=(n != 1);", "nplurals"},
        {"nplurals=2;", "nplurals"},
        {"nplurals=0; plural=0;", "1 to 6"},
        {"nplurals=x; plural=0;", "whole number"},
        {"nplurals=2; plural=(n != 1;", "')' is missing"},
        {"nplurals=2; plural=n ? 1;", "':' is missing"},
        {"nplurals=2; plural=n %;", "a number, n or '('"},
        {"nplurals=2; plural=n m;", "unexpected character"},
        {"nplurals=2; plural=99999999999999999999999;", "too large"},
        {"nplurals=2; plural=" + std::string(200, '(') + "n" + std::string(200, ')') + ";", "too deep"},
        {"nplurals=2; plural=n" + std::string(600, '+') + ";", "longer than"},
    };
    for (const auto& [header, fragment] : cases) {
        SCOPED_TRACE(header.substr(0, 60));
        try {
            PluralForms::Parse(header);
            // Reached when Parse returns instead of throwing, so a header wrongly accepted fails
            // the test.
            ADD_FAILURE() << "taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }
}

// A .mo file as msgfmt writes one: the header, then the tables of originals and translations
// sorted by original, then the strings.
std::string MoFile(std::vector<std::pair<std::string, std::string>> entries, bool bigEndian = false)
{
    // Readers may search the originals by bisection, so the format wants them in order. The empty
    // original, which carries the header, sorts first.
    std::sort(entries.begin(), entries.end());
    const uint32_t count = static_cast<uint32_t>(entries.size());
    std::string out;
    // Appends four bytes in the chosen order, whatever the machine's own: 28 becomes 1c 00 00 00
    // in little-endian and 00 00 00 1c in big-endian.
    const auto word = [&out, bigEndian](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? (3 - i) * 8 : i * 8;
            out.push_back(static_cast<char>((value >> shift) & 0xff));
        }
    };
    // The header is seven words, 28 bytes, and each table entry is two words. With two entries the
    // originals' table starts at 28, the translations' table at 44 and the strings at 60.
    const uint32_t originals = 28;
    const uint32_t translations = originals + count * 8;
    uint32_t strings = translations + count * 8;
    word(0x950412de);
    word(0);
    word(count);
    word(originals);
    word(translations);
    // A hash table size of zero says there is none; the offset after it is still written.
    word(0);
    word(strings);
    std::string data;
    std::vector<std::pair<uint32_t, uint32_t>> table[2];
    for (int side = 0; side < 2; ++side)
        for (const auto& entry : entries) {
            const std::string& text = side == 0 ? entry.first : entry.second;
            // The offset counts from the start of the file and must be taken before the text is
            // appended. The length leaves out the closing NUL, but does count the NULs between
            // plural forms.
            table[side].push_back({static_cast<uint32_t>(text.size()), strings + static_cast<uint32_t>(data.size())});
            data += text;
            data.push_back('\0');
        }
    for (const auto& side : table)
        for (const auto& [length, offset] : side) {
            word(length);
            word(offset);
        }
    return out + data;
}

std::string Header(const char* plurals)
{
    // This is stored as the translation of the empty original, which is where a catalog keeps its
    // plural rule.
    return std::string("Content-Type: text/plain; charset=UTF-8\nPlural-Forms: ") + plurals + "\n";
}

// A counted entry's original is singular and plural with a NUL between them. The NUL is added as a
// char, because a C string literal would be cut off at it.
std::string Counted(const char* singular, const char* plural) { return std::string(singular) + '\0' + plural; }

TEST(Catalog, TextsAndCountedTextsComeInTheLanguageAndFallBackToEnglish)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const Catalog catalog = Catalog::FromMo(
            MoFile({{"", Header(RussianForms)},
                    {"Settings", "Настройки"},
                    {"No way to make {0} from here", "Отсюда {0} не собрать"},
                    {Counted("{0} move", "{0} moves"), std::string("{0} ход") + '\0' + "{0} хода" + '\0' + "{0} ходов"}},
                   bigEndian),
            "ru.mo");
        // Four entries went in; the header is not counted as a text.
        EXPECT_EQ(catalog.Size(), 3u);
        EXPECT_EQ(catalog.Text("Settings"), "Настройки");
        EXPECT_EQ(catalog.Text("No way to make {0} from here"), "Отсюда {0} не собрать");
        EXPECT_EQ(catalog.Text("Level select"), "Level select") << "missing: English";
        EXPECT_EQ(catalog.Counted("{0} move", "{0} moves", 1), "{0} ход");
        EXPECT_EQ(catalog.Counted("{0} move", "{0} moves", 3), "{0} хода");
        EXPECT_EQ(catalog.Counted("{0} move", "{0} moves", 12), "{0} ходов");
        // With no entry for this text, the English rule picks between the two arguments: 1 gives
        // the singular and 2 the plural.
        EXPECT_EQ(catalog.Counted("{0} star", "{0} stars", 1), "{0} star");
        EXPECT_EQ(catalog.Counted("{0} star", "{0} stars", 2), "{0} stars");
    }
    // A catalog made without a file answers everything in English, where a count of 0 takes the
    // plural.
    const Catalog english;
    EXPECT_EQ(english.Text("Settings"), "Settings");
    EXPECT_EQ(english.Counted("{0} move", "{0} moves", 0), "{0} moves");
}

TEST(Catalog, ATranslationWithOtherPlaceholdersIsLeftOutAndNamed)
{
    // Receives the originals of the entries left out, so that they can be reported while the rest
    // of the catalog stays usable.
    std::vector<std::string> dropped;
    const Catalog catalog = Catalog::FromMo(MoFile({{"", Header(TwoForms)},
                                                    {"No way to make {0} from here", "Kein Weg von hier"},
                                                    {"Make {0}", "Mache {1}"},
                                                    {"Level {0}", "Level {0}"},
                                                    {"Settings", ""},
                                                    {Counted("{0} move", "{0} moves"), std::string("ein Zug") + '\0' + "{0} Züge"},
                                                    {Counted("{0} star", "{0} stars"), std::string("{0} Stern") + '\0' + "{1} Sterne"}}),
                                            "de.mo", &dropped);
    EXPECT_EQ(catalog.Text("No way to make {0} from here"), "No way to make {0} from here");
    EXPECT_EQ(catalog.Text("Make {0}"), "Make {0}");
    EXPECT_EQ(catalog.Text("Settings"), "Settings") << "an empty translation is no translation";
    EXPECT_EQ(catalog.Text("Level {0}"), "Level {0}");
    // A form may leave the count out ("ein Zug"), never bring one the English lacks.
    EXPECT_EQ(catalog.Counted("{0} move", "{0} moves", 1), "ein Zug");
    // One bad form drops the whole entry: the singular "{0} Stern" was fine, but "{1} Sterne"
    // brings a placeholder the English lacks.
    EXPECT_EQ(catalog.Counted("{0} star", "{0} stars", 2), "{0} stars");
    // A counted entry is named by its singular alone. Both lists are sorted before comparing, so
    // the order of reporting is left open.
    const std::vector<std::string> expected = {"No way to make {0} from here", "Make {0}", "Settings", "{0} star"};
    std::vector<std::string> sortedDropped = dropped;
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedDropped.begin(), sortedDropped.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedDropped, sortedExpected);
    // Doubled braces are literal text, and a placeholder used twice is listed once.
    EXPECT_EQ(Catalog::Placeholders("{{literal}} {0} and {name} and {0}"), (std::vector<std::string>{"{0}", "{name}"}));
}

TEST(Catalog, ABrokenFileIsRefusedNamingIt)
{
    const std::string good = MoFile({{"", Header(TwoForms)}, {"Settings", "Ajustes"}});
    std::string badMagic = good;
    badMagic[0] = 'x';
    // With two entries the translations' table starts at 28 + 16. Skipping the header's entry (8)
    // and the length of "Settings" (4) reaches its offset, whose highest byte in little-endian is
    // 3 further on.
    std::string stringPastTheEnd = good;
    // The translation's offset, pointed past the file.
    stringPastTheEnd[28 + 16 + 8 + 4 + 3] = '\x7f';
    // Bytes 8 to 11 hold the count. Setting the lower two to ff claims 65535 entries, whose tables
    // alone would far outgrow these bytes.
    std::string hugeCount = good;
    hugeCount[8] = '\xff';
    hugeCount[9] = '\xff';
    // Cutting at 40 bytes leaves the header whole but ends inside the originals' table, which runs
    // from 28 to 44. In the last case the layout is sound and the fault lies in the plural rule,
    // yet the message must name the file as well.
    const std::pair<std::string, const char*> cases[] = {
        {"", "shorter than"},
        {badMagic, "magic number"},
        {good.substr(0, 40), "past the end"},
        {stringPastTheEnd, "past the end"},
        {hugeCount, "more than the file can hold"},
        {MoFile({{"", Header("nplurals=2; plural=(n != 1;")}}), "')' is missing"},
    };
    for (const auto& [bytes, fragment] : cases) {
        SCOPED_TRACE(fragment);
        try {
            Catalog::FromMo(bytes, "po/xx.mo");
            ADD_FAILURE() << "taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("po/xx.mo: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }
}

// What GNU msgfmt itself writes reads the same: its hash table, its own layout and a real
// translator's file.
TEST(Catalog, ReadsWhatMsgfmtWrites)
{
    // The shell returns a non-zero status when the command is not found, and the test is then
    // skipped rather than failed.
    if (std::system("msgfmt --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no msgfmt (Debian's gettext) on this machine";
    Testing::TempFolder folder;
    // The python-brace-format flags make --check compare the placeholders of original and
    // translation too.
    folder.Write("ru.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                          "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                          "(n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n\n"
                          "#, python-brace-format\nmsgid \"Make {0}\"\nmsgstr \"Собери {0}\"\n\n"
                          "#, python-brace-format\nmsgid \"{0} move\"\nmsgid_plural \"{0} moves\"\n"
                          "msgstr[0] \"{0} ход\"\nmsgstr[1] \"{0} хода\"\nmsgstr[2] \"{0} ходов\"\n");
    const std::string command = "msgfmt --check -o '" + (folder.Path() / "ru.mo").string() + "' '" +
                                (folder.Path() / "ru.po").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(folder.Path() / "ru.mo", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const Catalog catalog = Catalog::FromMo(bytes.str(), "ru.mo");
    EXPECT_EQ(catalog.Text("Make {0}"), "Собери {0}");
    // 21 takes the first form like 1, while 14 is in the teens and takes the third, so the rule
    // has survived msgfmt's own writing.
    EXPECT_EQ(catalog.Counted("{0} move", "{0} moves", 21), "{0} ход");
    EXPECT_EQ(catalog.Counted("{0} move", "{0} moves", 14), "{0} ходов");
    EXPECT_EQ(catalog.Plurals().Count(), 3);
}

// The language is the running game's: the next game starts in English again.
TEST(Translation, TheGamesLanguageAnswersEveryTextUntilTheGameEnds)
{
    // Looking up a text must work before any Runtime exists, and gives the English.
    EXPECT_EQ(Tr("Settings"), "Settings") << "no game running";
    {
        Runtime game{RuntimeOptions{}};
        EXPECT_EQ(Translation::Language(), "en");
        // The counter is compared with its own earlier value, so the test doesn't depend on where
        // it starts.
        const uint64_t before = Translation::Changes();
        Translation::Use("ru", Catalog::FromMo(MoFile({{"", Header(RussianForms)},
                                                       {"Settings", "Настройки"},
                                                       {Counted("{0} move", "{0} moves"),
                                                        std::string("{0} ход") + '\0' + "{0} хода" + '\0' + "{0} ходов"}}),
                                               "ru.mo"));
        EXPECT_EQ(Translation::Changes(), before + 1);
        EXPECT_EQ(Translation::Language(), "ru");
        EXPECT_EQ(Tr("Settings"), "Настройки");
        // The catalog in use has no entry for this, so the text comes back as it was asked for.
        EXPECT_EQ(Tr("Skins"), "Skins");
        EXPECT_EQ(TrCount("{0} move", "{0} moves", 5), "{0} ходов");
    }
    // The inner scope has ended, so the first game is destroyed before this one is made. Nothing
    // here sets a language: English must come from the first game's end or the second's start.
    Runtime next{RuntimeOptions{}};
    EXPECT_EQ(Translation::Language(), "en");
    EXPECT_EQ(Tr("Settings"), "Settings");
    EXPECT_EQ(TrCount("{0} move", "{0} moves", 1), "{0} move");
}

TEST(Languages, TheSystemsLanguageFindsTheGamesOwn)
{
    const std::vector<std::string> game = {"en", "es", "pt-BR", "fr", "de", "it", "ru", "tr", "ja", "ko", "zh-Hans"};
    struct Case {
        std::vector<std::string> Wanted;
        const char* Chosen;
    };
    // Case and underscores don't matter, and a region the game lacks falls back to its language.
    // Chinese goes by script: CN and SG lead to zh-Hans, TW and HK don't, and an explicit Hant
    // outweighs the region CN. Wishes are tried in order, so "nl" is passed over for "fr-CA",
    // which gives "fr". When none fits, the last argument of Match is the answer.
    const Case cases[] = {
        {{"pt-BR"}, "pt-BR"},   {{"pt_BR"}, "pt-BR"},    {{"pt-PT"}, "pt-BR"},   {{"pt"}, "pt-BR"},
        {{"es-MX"}, "es"},      {{"ES"}, "es"},          {{"en-US"}, "en"},      {{"de-AT"}, "de"},
        {{"zh-CN"}, "zh-Hans"}, {{"zh"}, "zh-Hans"},     {{"zh-Hans-SG"}, "zh-Hans"}, {{"zh-SG"}, "zh-Hans"},
        {{"zh-TW"}, "en"},      {{"zh-Hant"}, "en"},     {{"zh-HK"}, "en"},      {{"zh-Hant-CN"}, "en"},
        {{"zh-TW", "ja"}, "ja"}, {{"nl", "fr-CA"}, "fr"}, {{"nl"}, "en"},        {{}, "en"},
        {{""}, "en"},           {{"ko-KR"}, "ko"},       {{"ja-JP"}, "ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Wanted));
        EXPECT_EQ(Languages::Match(c.Wanted, game, "en"), c.Chosen);
    }
    // A region of its own is closer than the language alone.
    EXPECT_EQ(Languages::Match({"pt-PT"}, {"pt-BR", "pt-PT"}, "en"), "pt-PT");
    // With no exact region on offer, the plain language is preferred to another region's variant,
    // even one listed earlier.
    EXPECT_EQ(Languages::Match({"pt-AO"}, {"pt-BR", "pt"}, "en"), "pt");
}

TEST(Languages, LocaleNamesBecomeTags)
{
    // The encoding after the dot and the modifier after the @ are dropped. "C" and "POSIX" name no
    // language, so they give an empty tag, with or without an encoding.
    const std::pair<const char*, const char*> cases[] = {
        {"pt_BR.UTF-8", "pt-BR"}, {"de_DE@euro", "de-DE"}, {"ru_RU.KOI8-R", "ru-RU"}, {"ja", "ja"},
        {"C", ""},                {"POSIX", ""},           {"C.UTF-8", ""},           {"", ""},
    };
    for (const auto& [locale, tag] : cases)
        EXPECT_EQ(Languages::TagFromLocale(locale), tag) << locale;
}

} // namespace
} // namespace Engine
