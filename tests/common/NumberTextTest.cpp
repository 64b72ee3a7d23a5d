#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

#include "CaseName.h"
#include "NumberText.h"
#include "TestFiles.h"

namespace {

struct ReadCase {
    const char* text;
    char separator;
    Real expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << Quoted(c.text) << " with '" << c.separator << "'";
}

class ReadsNumber : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsNumber, GivesValue) {
    const ReadCase& c = GetParam();
    const auto value = TryReadNumber(c.text, c.separator);
    ASSERT_TRUE(value.has_value()) << "'" << c.text << "'";
    EXPECT_EQ(*value, c.expected) << "'" << c.text << "'";
    EXPECT_EQ(std::signbit(*value), std::signbit(c.expected)) << "'" << c.text << "'";
    EXPECT_EQ(ReadNumber(c.text, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsNumber,
    testing::Values(
        ReadCase{" 12.5 ", '.', 12.5L}, ReadCase{"-3", '.', -3.0L}, ReadCase{"1e3", '.', 1000.0L},
        ReadCase{".5", '.', 0.5L}, ReadCase{"7.", '.', 7.0L}, ReadCase{"+4", '.', 4.0L},
        ReadCase{"1e", '.', 1.0L}, ReadCase{"1E+", '.', 1.0L}, ReadCase{"2.5e-", '.', 2.5L},
        ReadCase{"1.5e2", '.', 150.0L}, ReadCase{"  -2.5E-1  ", '.', -0.25L},
        ReadCase{"00012", '.', 12.0L}, ReadCase{"0.1", '.', 0.1L},
        ReadCase{"29654.576", '.', 29654.576L}, ReadCase{"2.0005", '.', 2.0005L},
        ReadCase{"-0", '.', -0.0L}, ReadCase{"-0.000", '.', -0.0L},
        ReadCase{"0e99999999999999999999", '.', 0.0L}, ReadCase{"1e4000", '.', 1e4000L},
        ReadCase{"-1e-5000", '.', -0.0L}, ReadCase{"1e-5000", '.', 0.0L},
        ReadCase{"1e-4940", '.', 1e-4940L},
        ReadCase{"-4e-4951", '.', -std::numeric_limits<Real>::denorm_min()},
        ReadCase{"1e-4952", '.', 0.0L},
        ReadCase{"123456789012345678901234567890", '.', 123456789012345678901234567890.0L},
        ReadCase{"18446744073709551615", '.', 18446744073709551615.0L},
        // Runs of eight digits and more, as eight-decimal columns hold.
        ReadCase{"4517375.83800000", '.', 4517375.838L},
        ReadCase{"12345678.87654321", '.', 12345678.87654321L},
        ReadCase{"9999999999999999999", '.', 9999999999999999999.0L},
        ReadCase{"-0.0000000100000001", '.', -0.0000000100000001L},
        ReadCase{"0.000000000000000000000000000001234", '.', 1.234e-30L},
        ReadCase{"12,5", ',', 12.5L}, ReadCase{"-,5", ',', -0.5L}, ReadCase{" 1,5e1 ", ',', 15.0L}),
    NameByText<&ReadCase::text>());

struct NotNumberCase {
    const char* text;
    char separator;
};

void PrintTo(const NotNumberCase& c, std::ostream* os) {
    *os << Quoted(c.text) << " with '" << c.separator << "'";
}

class RejectsText : public testing::TestWithParam<NotNumberCase> {};

TEST_P(RejectsText, AsNotANumber) {
    const NotNumberCase& c = GetParam();
    EXPECT_FALSE(TryReadNumber(c.text, c.separator).has_value()) << "'" << c.text << "'";
    try {
        ReadNumber(c.text, c.separator);
        ADD_FAILURE() << "no failure for '" << c.text << "'";
    } catch (const NotANumber& e) {
        EXPECT_EQ(e.text(), c.text);
        EXPECT_EQ(std::string(e.what()),
                  "'" + std::string(c.text) + "' is not a valid floating point value");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RejectsText,
    testing::Values(NotNumberCase{"12,5", '.'}, NotNumberCase{"12.5m", '.'}, NotNumberCase{"", '.'},
                    NotNumberCase{" ", '.'}, NotNumberCase{"1.2.3", '.'}, NotNumberCase{"\t1", '.'},
                    NotNumberCase{"1\t", '.'}, NotNumberCase{"1 2", '.'}, NotNumberCase{"+", '.'},
                    NotNumberCase{"-", '.'}, NotNumberCase{".", '.'}, NotNumberCase{"-.", '.'},
                    NotNumberCase{"e5", '.'}, NotNumberCase{".e5", '.'},
                    NotNumberCase{"1e5000", '.'}, NotNumberCase{"-1e5000", '.'},
                    NotNumberCase{"++1", '.'}, NotNumberCase{"1e+-2", '.'},
                    NotNumberCase{"1e 5", '.'}, NotNumberCase{"1e5.", '.'},
                    NotNumberCase{"0x10", '.'}, NotNumberCase{"inf", '.'},
                    NotNumberCase{"nan", '.'}, NotNumberCase{"1,000.5", '.'},
                    NotNumberCase{"12.5", ','}, NotNumberCase{"1,2,3", ','}),
    NameByText<&NotNumberCase::text>());

TEST(ReadNumberTest, LongDigitTexts) {
    // Far more digits than any buffer: still read, rounded to the nearest.
    const std::string third = "0." + std::string(5000, '3');
    EXPECT_EQ(ReadNumber(third, '.'), 1.0L / 3);
    const std::string one = "1" + std::string(3000, '0') + "e-3000";
    EXPECT_EQ(ReadNumber(one, '.'), 1.0L);
    const std::string tiny = "-0." + std::string(6000, '0') + "7";
    const Real zero = ReadNumber(tiny, '.');
    EXPECT_EQ(zero, 0.0L);
    EXPECT_TRUE(std::signbit(zero));
    EXPECT_FALSE(TryReadNumber("1" + std::string(5000, '0'), '.').has_value());
    const std::string padded = std::string(10000, ' ') + "2.5" + std::string(10000, ' ');
    EXPECT_EQ(ReadNumber(padded, '.'), 2.5L);
}

struct WriteCase {
    Real value;
    int decimals;
    const char* expected;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << Quoted(c.expected) << " at " << c.decimals << " decimals";
}

class WritesFixed : public testing::TestWithParam<WriteCase> {};

TEST_P(WritesFixed, GivesText) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.decimals, '.'), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, WritesFixed,
    testing::Values(WriteCase{2.0005L, 3, "2.001"}, WriteCase{-2.0005L, 3, "-2.001"},
                    WriteCase{2.00005L, 4, "2.0001"}, WriteCase{1.0005L, 3, "1.001"},
                    // The same text read into a double first is just below the half.
                    WriteCase{static_cast<Real>(1.0005), 3, "1.000"},
                    WriteCase{0.0004L, 3, "0.000"}, WriteCase{-0.0004L, 3, "0.000"},
                    WriteCase{-0.0L, 3, "0.000"}, WriteCase{0.0L, 0, "0"}, WriteCase{-0.4L, 0, "0"},
                    WriteCase{12.5L, 0, "13"}, WriteCase{-12.5L, 0, "-13"}, WriteCase{0.5L, 0, "1"},
                    WriteCase{-12.5L, 4, "-12.5000"}, WriteCase{29654.576L, 3, "29654.576"},
                    WriteCase{29654.576L, 4, "29654.5760"}, WriteCase{9.9995L, 3, "10.000"},
                    WriteCase{-999.9995L, 3, "-1000.000"},
                    WriteCase{1234567890123.25L, 4, "1234567890123.2500"},
                    WriteCase{0.1L, 18, "0.100000000000000000"},
                    WriteCase{1.0L / 3, 18, "0.333333333333333333"},
                    WriteCase{2.0L / 3, 18, "0.666666666666666667"}, WriteCase{2.0L / 3, 0, "1"},
                    // 18 significant digits end in 5: the digits decide, half away from zero.
                    WriteCase{1.00000000000000005L, 16, "1.0000000000000001"},
                    WriteCase{-1.00000000000000005L, 16, "-1.0000000000000001"},
                    WriteCase{123456789.123456789L, 8, "123456789.12345679"},
                    WriteCase{0.000123456789012345678L, 18, "0.000123456789012346"},
                    WriteCase{5e-19L, 18, "0.000000000000000001"},
                    WriteCase{-5e-19L, 18, "-0.000000000000000001"},
                    WriteCase{4.9e-19L, 18, "0.000000000000000000"}, WriteCase{1e-300L, 3, "0.000"},
                    WriteCase{-std::numeric_limits<Real>::denorm_min(), 3, "0.000"},
                    WriteCase{1e18L, 0, "1000000000000000000"},
                    WriteCase{1e18L, 2, "1000000000000000000.00"},
                    WriteCase{1e20L, 3, "100000000000000000000.000"},
                    WriteCase{-1e20L, 0, "-100000000000000000000"},
                    WriteCase{999999999999999999.5L, 3, "1000000000000000000.000"},
                    WriteCase{999999999999999999.0L, 1, "999999999999999999.0"},
                    // Beyond 18 digits only zeros follow: 2^70 = 1180591620717411303424.
                    WriteCase{1180591620717411303424.0L, 0, "1180591620717411300000"},
                    WriteCase{123456789012345678901234.0L, 1, "123456789012345679000000.0"},
                    WriteCase{std::numeric_limits<Real>::infinity(), 3, "INF"},
                    WriteCase{-std::numeric_limits<Real>::infinity(), 3, "-INF"},
                    WriteCase{std::numeric_limits<Real>::quiet_NaN(), 3, "NAN"}),
    NameByText<&WriteCase::expected>());

struct DoubleCase {
    double value;
    int decimals;
    const char* expected;
};

void PrintTo(const DoubleCase& c, std::ostream* os) {
    *os << Quoted(c.expected) << " at " << c.decimals << " decimals";
}

class WritesFixedFromDouble : public testing::TestWithParam<DoubleCase> {};

TEST_P(WritesFixedFromDouble, RoundsTheDoubleOnce) {
    const DoubleCase& c = GetParam();
    std::string out = "=";
    AppendFixedFromDouble(out, c.value, c.decimals, '.');
    EXPECT_EQ(out, std::string("=") + c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, WritesFixedFromDouble,
                         testing::Values(
                             // The double nearest 0.2185 is 0.21849999999999999977...: below the
                             // half, though its 18-digit form 0.218500000000000000 is not.
                             DoubleCase{0.2185, 3, "0.218"}, DoubleCase{-0.2185, 3, "-0.218"},
                             DoubleCase{0.4995, 3, "0.499"}, DoubleCase{1.0005, 3, "1.000"},
                             DoubleCase{2.0005, 3, "2.001"},
                             // 0.5, 2.5 and 0.0625 are exact: halves go away from zero.
                             DoubleCase{0.5, 0, "1"}, DoubleCase{-2.5, 0, "-3"},
                             DoubleCase{0.0625, 3, "0.063"}, DoubleCase{-0.0625, 3, "-0.063"},
                             DoubleCase{0.0004, 3, "0.000"}, DoubleCase{-0.0004, 3, "0.000"},
                             DoubleCase{-0.0, 3, "0.000"}, DoubleCase{29654.576, 3, "29654.576"},
                             DoubleCase{1070.7106781186548, 3, "1070.711"},
                             DoubleCase{9.9995, 3, "9.999"}, DoubleCase{1e-320, 3, "0.000"},
                             DoubleCase{4503599627370497.0, 3, "4503599627370497.000"},
                             DoubleCase{1e15, 0, "1000000000000000"},
                             // Too many digits for 64 bits: the general path.
                             DoubleCase{1e30, 3, "1000000000000000020000000000000.000"},
                             DoubleCase{std::numeric_limits<double>::infinity(), 3, "INF"}),
                         NameByText<&DoubleCase::expected>());

// |value| * 10^decimals rounded half away from zero, worked from the double's
// bits in integers: the exact value, whatever way the code takes.
std::string ExactFixed(double value, int decimals) {
    int exp = 0;
    const double fraction = std::frexp(std::fabs(value), &exp);
    const auto mant = static_cast<unsigned __int128>(std::ldexp(fraction, 53));
    exp -= 53;  // value = mant * 2^exp; here -100 < exp < 0
    unsigned __int128 scaled = mant;
    for (int i = 0; i < decimals; ++i) scaled *= 10;
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (-exp - 1);
    const auto q = static_cast<std::uint64_t>((scaled + half) >> -exp);
    std::string digits = std::to_string(q);
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return (q != 0 && value < 0 ? "-" : "") + digits;
}

TEST(WriteFixedTest, ADoubleNearAHalfRoundsOnItsExactValueAtEveryDecimalCount) {
    // Values a few units in the last place either side of a half at the last
    // decimal written, from 1e-3 to 1e7, at 0 to 6 decimals.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int decimals = static_cast<int>(random() % 7);
        const double unit = std::pow(10.0, -decimals);
        const double whole = static_cast<double>(random() % 10000000000ULL) * 1e-3;
        double value = std::floor(whole / unit) * unit + unit / 2;
        const int steps = static_cast<int>(random() % 7) - 3;
        for (int k = 0; k < std::abs(steps); ++k) value = std::nextafter(value, steps * 1e300);
        if (random() % 2 != 0) value = -value;
        if (std::fabs(value) < 1e-3) continue;
        std::string out;
        AppendFixedFromDouble(out, value, decimals, '.');
        ASSERT_EQ(out, ExactFixed(value, decimals))
            << std::setprecision(20) << value << " at " << decimals << " decimals";
    }
}

TEST(WriteFixedTest, ADoubleRoundsOnItsOwnValueNotOnEighteenDigits) {
    std::string fromDouble;
    AppendFixedFromDouble(fromDouble, 0.2185, 3, '.');
    EXPECT_EQ(fromDouble, "0.218");
    EXPECT_EQ(FormatFixed(static_cast<Real>(0.2185), 3, '.'), "0.219");
}

TEST(WriteFixedTest, ReadTextsRoundOnTheirDecimalForm) {
    EXPECT_EQ(FormatFixed(ReadNumber("2.0005", '.'), 3, '.'), "2.001");
    EXPECT_EQ(FormatFixed(ReadNumber("-2.0005", '.'), 3, '.'), "-2.001");
    EXPECT_EQ(FormatFixed(ReadNumber("2.00005", '.'), 4, '.'), "2.0001");
    EXPECT_EQ(FormatFixed(ReadNumber("0.00049", '.'), 3, '.'), "0.000");
    EXPECT_EQ(FormatFixed(ReadNumber("-0", '.'), 4, '.'), "0.0000");
}

TEST(WriteFixedTest, UsesTheSeparatorGiven) {
    EXPECT_EQ(FormatFixed(12.5L, 4, ','), "12,5000");
    EXPECT_EQ(FormatFixed(-0.25L, 1, ','), "-0,3");
    EXPECT_EQ(FormatFixed(12.5L, 0, ','), "13");
    EXPECT_EQ(FormatFixed(ReadNumber("29654,576", ','), 4, ','), "29654,5760");
}

TEST(WriteFixedTest, AppendsToWhatIsThere) {
    std::string out = "x=";
    AppendFixed(out, 1.5L, 2, '.');
    AppendFixed(out, -7.0L, 0, '.');
    EXPECT_EQ(out, "x=1.50-7");
}

TEST(WriteFixedTest, EveryFourDecimalTextReadsBackToItself) {
    // Text -> value -> text at four decimals: the text comes back unchanged.
    for (int i = -200000; i <= 200000; i += 7) {
        const std::string text = FormatFixed(static_cast<Real>(i) / 10000 + 29654, 4, '.');
        EXPECT_EQ(FormatFixed(ReadNumber(text, '.'), 4, '.'), text);
    }
}

// The number text relies on an 80-bit long double (64-bit significand), as
// GCC and mingw-w64 give on x86-64: with fewer bits (an MSVC build, where it
// is a double) coordinates would lose digits and files would differ.
TEST(RealTest, HoldsASixtyFourBitSignificand) {
    EXPECT_GE(std::numeric_limits<Real>::digits, 64);
    const Real big = 9223372036854775808.0L;  // 2^63
    EXPECT_NE(big + 1, big);
    EXPECT_EQ(FormatFixed(ReadNumber("123456789012345.678", '.'), 3, '.'), "123456789012345.678");
}

#ifndef _WIN32
// Environment and a locale folder for LocaleDecimalSeparator, restored after.
class LocaleSeparatorTest : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH"}) unsetenv(name);
    }

    // Builds `name` (e.g. "de_DE") as a UTF-8 locale in a temporary folder.
    bool BuildLocale(const std::string& name) {
        const std::string locale = m_locales / (name + ".UTF-8");
        const std::string command =
            "localedef -c -i " + name + " -f UTF-8 " + locale + " >/dev/null 2>&1";
        std::system(command.c_str());
        if (!std::filesystem::exists(locale)) return false;
        setenv("LOCPATH", m_locales.path().c_str(), 1);
        return true;
    }

    TempFolder m_locales{"quorvane-locale"};
};

TEST_F(LocaleSeparatorTest, PointWhenNothingIsSet) { EXPECT_EQ(LocaleDecimalSeparator(), '.'); }

TEST_F(LocaleSeparatorTest, PointForAnUnknownLocale) {
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
}

TEST_F(LocaleSeparatorTest, CommaOfAGermanLocaleInEachVariable) {
    if (!BuildLocale("de_DE")) GTEST_SKIP() << "localedef cannot build de_DE";
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(LocaleDecimalSeparator(), ',');
    setenv("LANG", "C", 1);
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    EXPECT_EQ(LocaleDecimalSeparator(), ',');
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
}

TEST_F(LocaleSeparatorTest, PointForASeparatorOfTwoBytes) {
    // Pashto names U+066B, two bytes in UTF-8.
    if (!BuildLocale("ps_AF")) GTEST_SKIP() << "localedef cannot build ps_AF";
    setenv("LC_ALL", "ps_AF.UTF-8", 1);
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
}
#endif

}  // namespace
