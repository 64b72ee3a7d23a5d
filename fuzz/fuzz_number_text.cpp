// Number text: TryReadNumber and ReadNumber against an independent recogniser
// of the grammar, and AppendFixed against rounding done on the text's own digits.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "NumberText.h"

namespace {

using fuzz::Check;

// The range is compared by hand, so the answer does not depend on the locale and a char with a
// negative value is simply no digit; std::isdigit would need a cast first.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What the recogniser makes of a text: whether it is a number by the grammar,
// and if so its value as significant digits (no leading or trailing zeros;
// empty for zero) times 10^scale.
struct Grammar {
    // Stays false until the whole text has been read, so an early return means "no number" even
    // when negative is already set.
    bool matches = false;
    bool negative = false;
    std::string digits;
    long long scale = 0;
    long long magnitude = 0;  // decimal exponent of the leading digit
};

// Gathers the integer and fraction digits in one string and remembers how many stood before the
// separator; the scale follows from that count. For "0012.50", all is "001250" and intLen is 4;
// first is 2 and last is 4, so digits is "125", scale is 4 - 5 = -1 and magnitude is 1. Only
// spaces are skipped at the ends, no tabs.
Grammar Recognise(std::string_view t, char separator) {
    Grammar g;
    std::size_t i = 0;
    const std::size_t n = t.size();
    while (i < n && t[i] == ' ') ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) g.negative = t[i++] == '-';
    std::string all;
    long long intLen = 0;
    for (; i < n && IsDigit(t[i]); ++i, ++intLen) all += t[i];
    if (i < n && t[i] == separator)
        for (++i; i < n && IsDigit(t[i]); ++i) all += t[i];
    // A sign, a separator or blanks alone are no number, but one digit on either side of the
    // separator is enough: "5." and ".5" both match.
    if (all.empty()) return g;
    long long exponent = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        // The digits after the mark may be missing: "1e" and "1e+" match with exponent 0.
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == '+' || t[i] == '-')) negativeExponent = t[i++] == '-';
        // Once the exponent reaches 10^15, further digits are passed over without being added. The
        // scan still gets to the end of the text, and the sums for scale and magnitude cannot
        // overflow.
        for (; i < n && IsDigit(t[i]); ++i)
            if (exponent < 1'000'000'000'000'000LL) exponent = exponent * 10 + (t[i] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    while (i < n && t[i] == ' ') ++i;
    if (i != n) return g;

    g.matches = true;
    const std::size_t first = all.find_first_not_of('0');
    // An all-zero number matches with empty digits; its exponent is dropped, so "0e9" and "0" give
    // the same result, and only the sign is kept.
    if (first == std::string::npos) return g;
    const std::size_t last = all.find_last_not_of('0');
    g.digits = all.substr(first, last - first + 1);
    g.scale = intLen - static_cast<long long>(last + 1) + exponent;
    g.magnitude = g.scale + static_cast<long long>(g.digits.size()) - 1;
    return g;
}

// The Real nearest to the text's value, by from_chars on the digits and the
// scale; nothing where from_chars does not say (out of range, which libstdc++
// also says for results below the normal range).
std::optional<Real> NearestReal(const Grammar& g) {
    // Zero has no leading digit to scale, and CheckText tests it separately. The bounds keep away
    // from both ends of the 80-bit long double's range.
    if (g.digits.empty() || g.magnitude < -4930 || g.magnitude > 4931) return std::nullopt;
    // from_chars takes no "+" and knows only "." as the decimal point, so the text is rebuilt as
    // an integer with an exponent: "+12,50" becomes "125e-1".
    std::string text = (g.negative ? "-" : "") + g.digits + "e" + std::to_string(g.scale);
    Real value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// The text's own value rounded half away from zero at `decimals` decimals and
// written as AppendFixed promises to write it.
std::string RoundedText(const Grammar& g, int decimals, char separator) {
    // Holds the value times 10^decimals as a whole number in decimal digits; the separator is put
    // in at the end. For 2.00005 at 4 decimals, shift is -5 + 4 = -1 and keep is 6 - 1 = 5:
    // "20000" is kept, the dropped "5" rounds it up to "20001", and the result is "2.0001".
    std::string n;
    const long long shift = g.scale + decimals;
    const auto len = static_cast<long long>(g.digits.size());
    if (g.digits.empty()) {
        n = "0";
    } else if (shift >= 0) {
        // CheckText calls this only for magnitudes up to 4931, which bounds the zeros added here.
        // Without that limit a short text with a huge exponent would ask for a string of that
        // length.
        n = g.digits + std::string(static_cast<std::size_t>(shift), '0');
    } else {
        const long long keep = len + shift;
        if (keep < 0) {
            n = "0";  // below a tenth of the last unit
        } else {
            n = keep > 0 ? g.digits.substr(0, static_cast<std::size_t>(keep)) : "0";
            // The first dropped digit decides alone, as 5 or more means at least half a unit
            // whatever follows. With keep 0 nothing is kept, but the value may still round up to
            // one unit: 0.05 at 1 decimal gives "0.1".
            if (g.digits[static_cast<std::size_t>(keep)] >= '5') {
                // The carry turns trailing nines into zeros and may need a new leading digit: 9.96
                // at 1 decimal goes from "99" to "00" to "100", written "10.0".
                std::size_t i = n.size();
                while (i > 0 && n[i - 1] == '9') n[--i] = '0';
                if (i == 0)
                    n.insert(n.begin(), '1');
                else
                    ++n[i - 1];
            }
        }
    }
    const std::size_t nonZero = n.find_first_not_of('0');
    n = nonZero == std::string::npos ? "0" : n.substr(nonZero);
    const bool zero = nonZero == std::string::npos;
    const auto fraction = static_cast<std::size_t>(decimals);
    // Leaves at least one digit before the separator: "5" at 3 decimals is padded to "0005" and
    // written "0.005".
    if (n.size() < fraction + 1) n.insert(0, fraction + 1 - n.size(), '0');
    std::string out = (g.negative && !zero) ? "-" : "";
    out += n.substr(0, n.size() - fraction);
    if (fraction > 0) {
        out += separator;
        out += n.substr(n.size() - fraction);
    }
    return out;
}

// Shape of AppendFixed's text: optional "-", digits without a needless leading
// zero, then for decimals > 0 the separator and exactly that many digits; no
// "-" on an all-zero text, and the sign agrees with the value's.
void CheckFixedShape(std::string_view input, const std::string& text, Real value, int decimals,
                     char separator) {
    const std::string detail = "decimals " + std::to_string(decimals) + ", separator '" +
                               separator + "', text \"" + text + "\", value " + fuzz::Show(value);
    std::size_t i = 0;
    const bool minus = !text.empty() && text[0] == '-';
    if (minus) ++i;
    const std::size_t intBegin = i;
    // Gathered over the integer digits and the decimals, since the sign rules below depend on the
    // whole text: -0.0004 at 3 decimals must be "0.000", without "-".
    bool allZero = true;
    while (i < text.size() && IsDigit(text[i])) allZero &= text[i++] == '0';
    const std::size_t intLen = i - intBegin;
    Check(intLen >= 1, "fixed text has integer digits", input, detail);
    Check(intLen == 1 || text[intBegin] != '0', "fixed text has no leading zero", input, detail);
    if (decimals > 0) {
        Check(i < text.size() && text[i] == separator, "fixed text has the separator", input,
              detail);
        ++i;
        for (int k = 0; k < decimals; ++k, ++i) {
            Check(i < text.size() && IsDigit(text[i]), "fixed text has every decimal", input,
                  detail);
            allZero &= text[i] == '0';
        }
    }
    Check(i == text.size(), "fixed text has nothing more", input, detail);
    Check(!(minus && allZero), "an all-zero fixed text has no sign", input, detail);
    Check(!minus || std::signbit(value), "a fixed text has \"-\" only for a negative value", input,
          detail);
    Check(minus || allZero || !std::signbit(value),
          "a negative value's non-zero fixed text has \"-\"", input, detail);
}

// Indexed by the number of decimals, so the loops in CheckText may not go past 6 without more
// entries here.
constexpr Real kTenth[] = {1.0L, 0.1L, 0.01L, 0.001L, 0.0001L, 0.00001L, 0.000001L};

// Sorts the text by what Recognise says, checks that both readers agree, then writes the value at
// 0 to 6 decimals with either separator and compares each result with the value and, where
// possible, with the text's own digits.
void CheckText(std::string_view text, char separator) {
    const Grammar g = Recognise(text, separator);
    const auto value = TryReadNumber(text, separator);
    const std::string sep = std::string("separator '") + separator + "'";

    if (!g.matches) {
        Check(!value, "only a text of the grammar is a number", text,
              sep + ", read " + (value ? fuzz::Show(*value) : ""));
    } else if (g.digits.empty()) {
        // The sign bit is compared separately because -0 == 0 holds.
        Check(value && *value == 0 && std::signbit(*value) == g.negative,
              "an all-zero number reads as a zero of its sign", text, sep);
    } else if (g.magnitude >= 4933) {
        // The largest 80-bit long double is about 1.19e4932, so 1e4932 is in range and 2e4932 is
        // not. Magnitude 4932 is therefore left out of both branches.
        Check(!value, "a value beyond the range is no number", text, sep);
    } else if (g.magnitude <= 4931) {
        // There is no lower bound: a text as small as 1e-5000 must still read as a number, and is
        // expected to be zero further down.
        Check(value.has_value(), "a number of the grammar within the range reads", text, sep);
    }

    // ReadNumber agrees with TryReadNumber, and fails with the exact message.
    try {
        const Real read = ReadNumber(text, separator);
        Check(value && fuzz::SameValue(read, *value), "ReadNumber gives TryReadNumber's value",
              text, sep);
    } catch (const NotANumber& e) {
        Check(!value, "ReadNumber throws only where TryReadNumber gives nothing", text, sep);
        Check(fuzz::IsNotANumberMessage(e, text), "NotANumber message", text,
              "what(): \"" + fuzz::Escaped(e.what()) + "\"");
        Check(e.text() == text, "NotANumber carries the text", text, sep);
    } catch (...) {
        fuzz::Fail("ReadNumber throws nothing but NotANumber", text, sep);
    }

    if (!value) {
        std::string quick;
        for (int decimals = 0; decimals <= 6; ++decimals)
            Check(!AppendFixedFromText(quick, text, decimals, separator),
                  "the short way takes no text that is not a number", text, sep);
        return;
    }
    const Real v = *value;
    Check(std::isfinite(v), "a number read is finite", text, sep);
    Check(std::signbit(v) == g.negative, "a number read has the text's sign", text, sep);
    // The smallest positive 80-bit long double is about 3.6e-4951. A magnitude of -4952 means a
    // value under 1e-4951, less than half of that, so it must round to zero; at -4951 it could go
    // either way.
    if (!g.digits.empty() && g.magnitude <= -4952)
        Check(v == 0, "a value below the smallest reads as zero", text, sep);
    if (const auto nearest = NearestReal(g))
        Check(fuzz::SameValue(v, *nearest), "a number reads as the nearest Real", text,
              sep + ", read " + fuzz::Show(v) + ", nearest " + fuzz::Show(*nearest));

    // An 80-bit long double keeps 18 significant decimal digits. With more, the value read may lie
    // on the other side of a rounding tie from the text, and RoundedText would no longer be a fair
    // comparison.
    const bool shortcut = g.digits.size() <= 18 && g.magnitude >= -4930 && g.magnitude <= 4931;
    for (int decimals = 0; decimals <= 6; ++decimals) {
        for (const char outSeparator : {'.', ','}) {
            // The marker shows whether AppendFixed appends or overwrites; it is removed before the
            // text is examined.
            std::string fixed = "#";
            AppendFixed(fixed, v, decimals, outSeparator);
            Check(fixed[0] == '#', "AppendFixed keeps what the text held", text, sep);
            fixed.erase(0, 1);
            CheckFixedShape(text, fixed, v, decimals, outSeparator);

            const auto back = TryReadNumber(fixed, outSeparator);
            if (!back) {
                // Rounding the written digits can carry a value at the very top past the largest
                // Real, so a failure to read back is accepted only there.
                Check(std::fabs(v) >= 1e4932L, "a fixed text reads back", text,
                      sep + ", fixed \"" + fixed + "\"");
                continue;
            }
            // Half a unit of the last decimal, plus a relative part for the precision of the Real
            // itself, which dominates for large values: at 1e18 it is 10. The last factor leaves
            // room for rounding in this expression.
            const Real tolerance = (0.5L * kTenth[decimals] + 1e-17L * std::fabs(v)) * (1 + 1e-15L);
            Check(std::fabs(*back - v) <= tolerance,
                  "a fixed text reads back within half its last place", text,
                  sep + ", fixed \"" + fixed + "\", back " + fuzz::Show(*back) + ", value " +
                      fuzz::Show(v));

            // AppendFixedFromText takes a single separator for both reading and writing, so its
            // result is comparable only when the two are the same.
            if (outSeparator == separator) {
                std::string quick = "#";
                if (AppendFixedFromText(quick, text, decimals, separator))
                    Check(quick.substr(1) == fixed,
                          "the short way writes what reading and AppendFixed write", text,
                          sep + ", decimals " + std::to_string(decimals) + ", long \"" + fixed +
                              "\", short \"" + quick.substr(1) + "\"");
                else
                    Check(quick == "#", "the short way adds nothing when it declines", text, sep);
            }

            if (shortcut) {
                const std::string expected = RoundedText(g, decimals, outSeparator);
                Check(fixed == expected,
                      "AppendFixed rounds the text's own digits half away from zero", text,
                      sep + ", decimals " + std::to_string(decimals) + ", fixed \"" + fixed +
                          "\", expected \"" + expected + "\"");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes are tried with both separators, since "1,5" is a number with one and not with
    // the other.
    CheckText(text, '.');
    CheckText(text, ',');
    return 0;
}
