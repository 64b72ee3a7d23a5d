// AppendFixedFromText, the short way the coordinate file takes, against the
// general path AppendFixed(ReadNumber(text)) on generated number texts; and
// PutFixedFromColumn16, its way for a fixed column, against it.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "NumberText.h"
#include "TextLines.h"

namespace {

// The yardstick for the short way: the text is read into a number first and then formatted, with
// the same separator for both steps.
std::string General(const std::string& text, int decimals, char separator) {
    return FormatFixed(ReadNumber(text, separator), decimals, separator);
}

// A number text with `intDigits` and `fracDigits` random digits, with runs of
// zeros and nines that make carries and ties, and random blanks and sign.
std::string RandomText(std::mt19937_64& random, char separator) {
    // Gives 0 to n - 1. The engine's raw output is fixed by the standard, unlike that of the
    // library's distributions, so a seed gives the same texts on every platform.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Three draws in four give a set digit, the fourth any digit. So 0, 9 and 5 come up 27.5% of
    // the time each, every other digit 2.5%.
    auto digit = [&] {
        switch (pick(4)) {
            case 0:
                return '0';
            case 1:
                return '9';
            case 2:
                return '5';
            default:
                return static_cast<char>('0' + pick(10));
        }
    };
    std::string text(static_cast<std::size_t>(pick(3)), ' ');
    const int sign = pick(3);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    // Up to 19 digits before the separator and 23 after it, so many texts are longer than the
    // short way takes and the declining branch is tested too.
    const int intDigits = pick(4) == 0 ? 0 : pick(20);
    const int fracDigits = pick(24);
    for (int i = 0; i < intDigits; ++i) text += digit();
    // Without fraction digits the separator still comes half the time, as in "12.", and it must
    // come when there are no integer digits either.
    if (fracDigits > 0 || pick(2) == 0 || intDigits == 0) {
        text += separator;
        for (int i = 0; i < fracDigits; ++i) text += digit();
    }
    // Otherwise the text would be a lone separator, which is no number; this makes it ".7".
    if (intDigits == 0 && fracDigits == 0) text += '7';
    text.append(static_cast<std::size_t>(pick(3)), ' ');
    return text;
}

TEST(FixedFromText, AgreesWithGeneralPathOnGeneratedTexts) {
    std::mt19937_64 random(7);
    std::size_t taken = 0;
    for (int i = 0; i < 400000; ++i) {
        const char separator = i % 2 ? '.' : ',';
        const std::string text = RandomText(random, separator);
        // Every fifth text gets 0 to 18 decimals, 18 being the most the short way takes (the table
        // below has 19 declined). As 5 and 2 share no factor, both separators meet these.
        const int decimals = i % 5 == 0 ? static_cast<int>(random() % 19) : 3;
        std::string shortWay = "x";  // what is there before stays
        if (!AppendFixedFromText(shortWay, text, decimals, separator)) {
            EXPECT_EQ(shortWay, "x") << "'" << text << "'";
            continue;
        }
        // Counted because declining is always allowed in this loop: a short way that declined
        // everything would pass but for the minimum checked at the end.
        ++taken;
        ASSERT_EQ(shortWay, "x" + General(text, decimals, separator))
            << "'" << text << "' with " << decimals << " decimals";
    }
    // Most texts of up to 18 digits go the short way.
    EXPECT_GT(taken, 200000u);
}

// Shared by both tables below. For the column table the text must be a full 16 characters wide.
struct Case {
    const char* text;
    int decimals;
    const char* expected;  // nullptr: the short way declines
};

TEST(FixedFromText, RoundsCarriesAndDeclines) {
    // Ties go away from zero, so 2.0005 becomes 2.001 and -2.0005 becomes -2.001. A result of zero
    // loses its sign, and a carry may add a digit, as 99.9995 to 100.000. Leading zeros do not
    // count towards the 18 digits, which is why the very long 0.00...1 is taken.
    const Case cases[] = {
        {"2.0005", 3, "2.001"},
        {"-2.0005", 3, "-2.001"},
        {"-0.0004", 3, "0.000"},
        {"-0", 3, "0.000"},
        {"99.9995", 3, "100.000"},
        {".9996", 3, "1.000"},
        {"0.5", 0, "1"},
        {"  29654.576  ", 3, "29654.576"},
        {"+000123", 1, "123.0"},
        {"7.", 3, "7.000"},
        {"123456789012345678", 3, "123456789012345678.000"},
        {"0.000000000000000000000000000000000000001", 18, "0.000000000000000000"},
        {"1234567890123456789", 3, nullptr},  // 19 digits
        {"1e3", 3, nullptr},
        {"1.5.2", 3, nullptr},
        {"", 3, nullptr},
        {".", 3, nullptr},
        {"12,5", 3, nullptr},  // not the separator given
        {"1", 19, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        const bool taken = AppendFixedFromText(out, c.text, c.decimals, '.');
        if (!c.expected) {
            EXPECT_FALSE(taken) << "'" << c.text << "'";
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_TRUE(taken) << "'" << c.text << "'";
        EXPECT_EQ(out, c.expected) << "'" << c.text << "'";
        // Holds the general path to the table as well. Declined rows never get here, as some of
        // them, such as "1.5.2", are no numbers at all.
        EXPECT_EQ(out, General(c.text, c.decimals, '.')) << "'" << c.text << "'";
    }
}

// The column's number as PutFixedFromColumn16 writes it; "(declined)" where
// it leaves the column to PutFixedFromText.
std::string FromColumn(const std::string& column, int decimals, char separator) {
    char out[32];
    // No length goes with the pointer, so the column must have its 16 characters. The result is
    // the end of what was written, with no closing zero to rely on, or null when declined.
    const char* const end = PutFixedFromColumn16(out, column.data(), decimals, separator);
    return end ? std::string(static_cast<const char*>(out), end) : "(declined)";
}

TEST(FixedFromColumn, AgreesWithTheTextsShortWayOnGeneratedColumns) {
    std::mt19937_64 random(8);
    const char pads[] = {' ', ' ', '\t', '\0', '\r'};
    std::size_t taken = 0;
    for (int i = 0; i < 200000; ++i) {
        const char separator = i % 2 ? '.' : ',';
        std::string column = RandomText(random, separator);
        // Pads a short text with one repeated character and cuts a long one at 16. A cut may
        // change the number, which does no harm since both ways get the same column.
        column.resize(16, pads[random() % 5]);
        // Moves the last three characters to the front: "12.5" and 12 blanks become three blanks,
        // "12.5" and 9 blanks. In a full column this scrambles the number, often into something to
        // decline.
        if (random() % 3 == 0) std::rotate(column.begin(), column.end() - 3, column.end());
        const int decimals = i % 7 == 0 ? static_cast<int>(random() % 10) : 3;
        const std::string got = FromColumn(column, decimals, separator);
        if (got == "(declined)") continue;
        ++taken;
        std::string shortWay;
        // Whatever the column way takes, the text way must take too; the reverse is not asked.
        ASSERT_TRUE(AppendFixedFromText(shortWay, Trimmed(column), decimals, separator))
            << "'" << column << "'";
        ASSERT_EQ(got, shortWay) << "'" << column << "' with " << decimals << " decimals";
    }
    EXPECT_GT(taken, 10000u);
}

TEST(FixedFromColumn, TakesWhatStandsAndDeclinesTheRest) {
    // Dropped digits may only round down: 5.1234 gives 5.123, while 1.2345 would carry and is
    // declined. A single zero before the separator is taken, "007.500" is not. With 0 decimals the
    // separator goes too, so 7.25 gives "7".
    const Case cases[] = {
        {"752657.86500000 ", 3, "752657.865"},
        {"     -12.500    ", 3, "-12.500"},
        {"  +5.1234       ", 3, "5.123"},
        {"-0.0004         ", 3, "0.000"},
        {"-0.000          ", 3, "0.000"},
        {"0.500           ", 3, "0.500"},
        {"1234567890.12345", 3, "1234567890.123"},
        {"\t\t12.345\0\0\0\0\0\0\0\0", 3, "12.345"},
        {"7.25            ", 0, "7"},
        {"1.2345          ", 3, nullptr},  // half away from zero carries
        {"12.5            ", 3, nullptr},  // fewer decimals than written
        {"007.500         ", 3, nullptr},  // leading zeros
        {".500            ", 3, nullptr},
        {"12              ", 3, nullptr},
        {"1e3             ", 3, nullptr},
        {"1 2.500         ", 3, nullptr},
        {"1.2.345         ", 3, nullptr},
        {"-               ", 3, nullptr},
        {"                ", 3, nullptr},
        {"12.345\xB0         ", 3, nullptr},
    };
    for (const Case& c : cases) {
        // The length is given because the row padded with zero bytes would otherwise end after 8
        // characters. A row shorter than 16 would be read past its end.
        const std::string column(c.text, 16);
        EXPECT_EQ(FromColumn(column, c.decimals, '.'), c.expected ? c.expected : "(declined)")
            << "'" << column << "'";
    }
}

}  // namespace
