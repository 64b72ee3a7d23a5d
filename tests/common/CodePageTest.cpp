// The code pages of the text areas, byte by byte against the C library's
// iconv, and the code page the locale settings choose.

#include <gtest/gtest.h>
#include <iconv.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "CodePage.h"

namespace {

// The character iconv reads for `byte` in `page`, nullopt where it reads none.
std::optional<char32_t> IconvCharacter(int page, unsigned char byte) {
    // Naming the byte order keeps iconv from writing a byte order mark, so one character is
    // exactly four bytes. A page iconv does not know also gives nullopt, the same as a byte
    // without a character.
    const iconv_t cd = iconv_open("UTF-32LE", ("CP" + std::to_string(page)).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // 1255 and 1258 hold a letter back for a combining mark that may follow.
    if (done != static_cast<std::size_t>(-1)) done = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    // Of the 8 bytes of room, exactly 4 must be used: no output, or more than one character,
    // counts as none.
    if (done == static_cast<std::size_t>(-1) || sizeof out - outLeft != 4) return std::nullopt;
    // The bytes are put together lowest first: 0x80 in 1252 arrives as AC 20 00 00 and becomes
    // 0x20AC.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

class EveryByte : public ::testing::TestWithParam<int> {};

TEST_P(EveryByte, IsOneCharacterAndBackAsIconvReadsIt) {
    const int number = GetParam();
    const CodePage& page = CodePage::Get(number);
    // Get answers an unknown number with page 1252, so without this check a missing page would be
    // tested as if it were 1252.
    ASSERT_EQ(page.Number(), number);
    // Every page here has 'A'. Without this probe, a page iconv lacks would give nullopt for all
    // bytes, and the loop would expect each byte to stand for its own number.
    ASSERT_TRUE(IconvCharacter(number, 'A')) << "iconv has no CP" << number;
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char16_t character = page.ToCharacter(byte);
        // Two bytes sharing a character could not both come back from ToByte, so the 256
        // characters must all differ.
        EXPECT_TRUE(seen.insert(character).second) << "byte " << b << " repeats a character";
        EXPECT_EQ(page.ToByte(character), byte) << "byte " << b;
        const std::optional<char32_t> expected = IconvCharacter(number, byte);
        // Where the code page has no character, the byte stands for its own number.
        EXPECT_EQ(static_cast<char32_t>(character), expected.value_or(static_cast<char32_t>(b)))
            << "byte " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, EveryByte,
                         ::testing::Values(874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257,
                                           1258),
                         [](const auto& info) { return "cp" + std::to_string(info.param); });

TEST(CodePageTest, CharactersOutsideThePageHaveNoByte) {
    const struct {
        int page;
        char32_t character;
    } rows[] = {
        {1252, 0x0628},   // Arabic beh
        {1252, 0x2028},   // line separator
        {1256, 0x0416},   // Cyrillic zhe
        {1251, 0x06A9},   // Persian keheh
        {1256, 0x4E2D},   // a CJK ideograph
        {1256, 0x1F600},  // beyond 16 bits
        {1256, 0x2029},   // paragraph separator
    };
    // The result must be empty, not a substitute byte. The 0x1F600 row also catches a character
    // cut to 16 bits, which would be looked up as 0xF600.
    for (const auto& row : rows)
        EXPECT_FALSE(CodePage::Get(row.page).ToByte(row.character))
            << row.page << " U+" << std::hex << static_cast<unsigned>(row.character);
}

TEST(CodePageTest, PersianRussianAndWesternLetters) {
    const struct {
        int page;
        std::string bytes;
        std::u16string characters;
    } rows[] = {
        {1256, "\xCF\xD1\xCE\xCA", u"\u062F\u0631\u062E\u062A"},  // derakht
        {1256, "\x98\x90\xED", u"\u06A9\u06AF\u064A"},            // keheh, gaf, yeh
        {1251, "\xE4\xE5\xF0\xE5\xE2\xEE", u"\u0434\u0435\u0440\u0435\u0432\u043E"},
        {1252, "\xE9t\xE9 \x80", u"\u00E9t\u00E9 \u20AC"},
    };
    for (const auto& row : rows) {
        const CodePage& page = CodePage::Get(row.page);
        // One byte is one character in these pages, so both strings are indexed together; unequal
        // lengths would run past the shorter one.
        ASSERT_EQ(row.bytes.size(), row.characters.size());
        for (std::size_t i = 0; i < row.bytes.size(); ++i) {
            // Where char is signed, 0xCF would be -49; the cast restores 207 before the lookup.
            const auto byte = static_cast<unsigned char>(row.bytes[i]);
            EXPECT_EQ(page.ToCharacter(byte), row.characters[i]) << row.page << " at " << i;
            EXPECT_EQ(page.ToByte(row.characters[i]), byte) << row.page << " at " << i;
        }
    }
}

TEST(CodePageTest, FarsiYehTypedOnAPersianKeyboardSavesAsArabicYeh) {
    // This mapping goes one way: U+06CC and U+064A both save as 0xED, but 0xED reads back as
    // U+064A, so the typed letter changes on a round trip. Page 1252 has neither letter and gives
    // no byte.
    EXPECT_EQ(CodePage::Get(1256).ToByte(0x06CC), 0xED);
    EXPECT_EQ(CodePage::Get(1256).ToCharacter(0xED), u'\u064A');
    EXPECT_FALSE(CodePage::Get(1252).ToByte(0x06CC));
}

// The status words on a UTF-8 terminal: the degree sign and a Persian name
// as the window shows them, ASCII as it stands.
TEST(CodePageTest, BytesAsUtf8ThroughThePage) {
    // The literal is split after \xB0 because a hex escape takes in every hex digit that follows,
    // and the two zeros would become part of it.
    EXPECT_EQ(Utf8OfBytes("backsight S1 to B1: 0\xB0"
                          "00'12\"",
                          CodePage::Get(1252)),
              "backsight S1 to B1: 0\xC2\xB0"
              "00'12\"");
    EXPECT_EQ(Utf8OfBytes("P\xC7\xED", CodePage::Get(1256)), "P\xD8\xA7\xD9\x8A");
    EXPECT_EQ(Utf8OfBytes("\x80", CodePage::Get(1252)), "\xE2\x82\xAC");
    // The explicit length carries the text past its zero byte; built from the pointer alone it
    // would end after "a".
    EXPECT_EQ(Utf8OfBytes(std::string_view("a\0b", 3), CodePage::Get(1252)),
              std::string("a\0b", 3));
}

TEST(CodePageTest, UnknownNumbersGiveWestern) {
    EXPECT_EQ(CodePage::Get(65001).Number(), 1252);
    EXPECT_EQ(CodePage::Get(0).Number(), 1252);
}

TEST(CodePageTest, LanguageChoosesThePage) {
    // The last three rows show that the whole code has to match: "f" and "far" are not taken for
    // "fa", and a language not listed gets 1252, as the empty one does.
    const struct {
        const char* language;
        int page;
    } rows[] = {
        {"fa", 1256}, {"ar", 1256}, {"ur", 1256},  {"ru", 1251}, {"uk", 1251}, {"be", 1251},
        {"bg", 1251}, {"sr", 1251}, {"mk", 1251},  {"el", 1253}, {"tr", 1254}, {"az", 1254},
        {"he", 1255}, {"et", 1257}, {"lv", 1257},  {"lt", 1257}, {"vi", 1258}, {"th", 874},
        {"pl", 1250}, {"cs", 1250}, {"sk", 1250},  {"hu", 1250}, {"sl", 1250}, {"hr", 1250},
        {"ro", 1250}, {"sq", 1250}, {"bs", 1250},  {"en", 1252}, {"de", 1252}, {"", 1252},
        {"ps", 1252}, {"f", 1252},  {"far", 1252},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CodePageForLanguage(row.language), row.page) << "'" << row.language << "'";
}

TEST(CodePageTest, LanguageOfALocaleName) {
    // The language ends at the first '_' or '.', and the C and POSIX locales have none. Their
    // empty result is what CodePageForLanguage turns into 1252.
    const struct {
        const char* name;
        const char* language;
    } rows[] = {
        {"fa_IR.UTF-8", "fa"}, {"ru_RU", "ru"}, {"sr_RS@latin", "sr"},
        {"el.UTF-8", "el"},    {"C", ""},       {"C.UTF-8", ""},
        {"POSIX", ""},         {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(LocaleLanguage(row.name), row.language) << row.name;
}

// Locale settings in the environment, and locales built for the test.
class SystemCodePageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Settings of the user who runs the tests would otherwise decide the results, LC_ALL above
        // all since it overrides the others.
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"}) unsetenv(name);
        // The process number keeps test runs going on at the same time out of each other's
        // folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("quorvane-codepage-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        // The C library looks for locales in this folder, so the tests see the ones they build and
        // do not depend on those installed.
        setenv("LOCPATH", m_dir.c_str(), 1);
    }
    void TearDown() override {
        // The variables are left unset, not put back, so later tests in this process run without
        // them.
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"}) unsetenv(name);
        std::filesystem::remove_all(m_dir);
    }
    // Builds `name` (e.g. "fa_IR") as a UTF-8 locale in the test's folder.
    bool BuildLocale(const std::string& name) {
        const std::string command = "localedef -c -i " + name + " -f UTF-8 " +
                                    (m_dir / (name + ".UTF-8")).string() + " >/dev/null 2>&1";
        // The exit status is not used; whether the locale's folder exists decides the result.
        std::system(command.c_str());
        return std::filesystem::exists(m_dir / (name + ".UTF-8"));
    }

    std::filesystem::path m_dir;
};

TEST_F(SystemCodePageTest, FollowsTheLanguageOfTheCharacterSettings) {
    for (const char* name : {"fa_IR", "ru_RU", "de_DE"})
        if (!BuildLocale(name)) GTEST_SKIP() << "localedef cannot build " << name;
    // Nothing is set yet, so this is the default. The steps below build on one another and must
    // keep their order: LC_CTYPE overrides LANG, and LC_ALL overrides both.
    EXPECT_EQ(SystemCodePage(), 1252);
    setenv("LANG", "fa_IR.UTF-8", 1);
    EXPECT_EQ(SystemCodePage(), 1256);
    setenv("LC_CTYPE", "ru_RU.UTF-8", 1);
    EXPECT_EQ(SystemCodePage(), 1251);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(SystemCodePage(), 1252);
    // German gives 1252, which is also the fallback, so a second LC_ALL value with a different
    // page proves that the setting is really followed.
    setenv("LC_ALL", "fa_IR.UTF-8", 1);
    EXPECT_EQ(SystemCodePage(), 1256);
}

TEST_F(SystemCodePageTest, ALocaleThatDoesNotExistIsWestern) {
    // The name alone would give "fa" and so 1256; the result is 1252 because no such locale can be
    // loaded.
    setenv("LC_ALL", "fa_XX.UTF-8", 1);
    EXPECT_EQ(SystemCodePage(), 1252);
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(SystemCodePage(), 1252);
}

}  // namespace
