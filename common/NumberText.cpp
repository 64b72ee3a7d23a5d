#include "NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "RealDigits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using U128 = unsigned __int128;

constexpr std::array<std::uint64_t, 20> kPow10U = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// Powers of ten up to 1e27 are exact in an 80-bit Real (5^27 < 2^64).
constexpr int kMaxExactPow10 = 27;
constexpr std::array<Real, kMaxExactPow10 + 1> kPow10R = [] {
    std::array<Real, kMaxExactPow10 + 1> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

constexpr std::array<U128, kMaxExactPow10 + 1> kPow5 = [] {
    std::array<U128, kMaxExactPow10 + 1> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
    return p;
}();

constexpr bool kExtendedReal = std::numeric_limits<Real>::digits == 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101;

// The eight bytes at `p`: `values` gets each byte XOR '0', which makes the
// digits 0 to 9 and every other byte 10 or more; the result marks the top bit
// of each byte that is not a digit (adding 0x76 sets it). A carry out of a
// byte only marks bytes above one already marked, so the lowest mark is exact.
[[gnu::always_inline]] inline std::uint64_t NonDigits(const char* p, std::uint64_t& values) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    values = word ^ (kOnes * '0');
    return ((values + kOnes * 0x76) | values) & (kOnes * 0x80);
}

// `p` moved past the digits that start at it, up to `end`. Eight bytes at a
// time where eight are left: a coordinate's digits come in runs of 3 to 8.
[[gnu::always_inline]] inline const char* SkipDigits(const char* p, const char* end) {
    if constexpr (kLittleEndian) {
        for (std::uint64_t values = 0; end - p >= 8; p += 8)
            if (const std::uint64_t nonDigit = NonDigits(p, values))
                return p + std::countr_zero(nonDigit) / 8;
    }
    while (p < end && IsDigit(*p)) ++p;
    return p;
}

// `p` moved past the digits that start at it, up to `end`, each added to
// `sum` (times ten, plus the digit). Eight at a time where eight digits stand.
[[gnu::always_inline]] inline const char* SumDigits(const char* p, const char* end,
                                                    std::uint64_t& sum) {
    if constexpr (kLittleEndian) {
        for (std::uint64_t x = 0; end - p >= 8 && NonDigits(p, x) == 0; p += 8) {
            // Eight digit values to one number: pairs, then fours, then all.
            std::uint64_t v = x * 10 + (x >> 8);
            v = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
                 (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
                32;
            sum = sum * 100000000 + (v & 0xFFFFFFFF);
        }
    }
    for (; p < end && IsDigit(*p); ++p) sum = sum * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

// Significant digits handed to from_chars beyond the fast path; a longer text
// is cut there with a sticky "1" so that it still rounds the right way.
constexpr std::size_t kMaxSlowDigits = 768;
constexpr long long kExponentLimit = 100000;  // far beyond Real's range either way

// The digits of the number text, with the separator (if any) among them.
struct Mantissa {
    const char* intBegin;
    std::size_t intLen;
    const char* fracBegin;
    std::size_t fracLen;

    char At(std::size_t i) const { return i < intLen ? intBegin[i] : fracBegin[i - intLen]; }
    std::size_t Size() const { return intLen + fracLen; }
};

// Moves `p` past the leading spaces and an optional sign; true for "-".
// Inlined, so that its callers keep their position in a register.
[[gnu::always_inline]] inline bool SkipBlanksAndSign(const char*& p, const char* end) {
    while (p < end && *p == ' ') ++p;
    if (p < end && (*p == '+' || *p == '-')) return *p++ == '-';
    return false;
}

// digits * 10^k for |k| <= kMaxExactPow10: one correctly rounded operation on
// exact operands.
Real Scaled(std::uint64_t digits, long long k, bool negative) {
    Real r = static_cast<Real>(digits);
    if (k > 0)
        r *= kPow10R[k];
    else if (k < 0)
        r /= kPow10R[-k];
    return negative ? -r : r;
}

std::optional<Real> Convert(const Mantissa& m, long long exponent, bool negative) {
    const std::size_t total = m.Size();
    std::size_t first = 0;
    while (first < total && m.At(first) == '0') ++first;
    if (first == total) return negative ? -Real(0) : Real(0);
    std::size_t last = total - 1;
    while (m.At(last) == '0') --last;
    const std::size_t count = last - first + 1;
    // value = digits[first..last] * 10^scale
    long long scale =
        static_cast<long long>(m.intLen) - static_cast<long long>(last + 1) + exponent;

    if (count <= 19) {
        std::uint64_t digits = 0;
        for (std::size_t i = first; i <= last; ++i) digits = digits * 10 + (m.At(i) - '0');
        long long k = scale;
        if (k > kMaxExactPow10 && k - kMaxExactPow10 + static_cast<long long>(count) <= 19) {
            digits *= kPow10U[k - kMaxExactPow10];
            k = kMaxExactPow10;
        }
        if (k >= -kMaxExactPow10 && k <= kMaxExactPow10) return Scaled(digits, k, negative);
    }

    char buf[kMaxSlowDigits + 32];  // digits, sign, sticky 1, exponent, NUL
    char* out = buf;
    if (negative) *out++ = '-';
    std::size_t kept = count;
    if (count > kMaxSlowDigits) {
        kept = kMaxSlowDigits;
        scale += static_cast<long long>(count - kMaxSlowDigits);
    }
    for (std::size_t i = 0; i < kept; ++i) *out++ = m.At(first + i);
    if (kept < count) {
        // The cut-off digits end in a non-zero one: a trailing 1 keeps the text
        // above the cut value without reaching the next one.
        *out++ = '1';
        --scale;
    }
    if (scale > kExponentLimit) scale = kExponentLimit;
    if (scale < -kExponentLimit) scale = -kExponentLimit;
    *out++ = 'e';
    out = std::to_chars(out, buf + sizeof buf, scale).ptr;

    Real r = 0;
    const auto res = ReadRealDigits(buf, out, r);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars says out of range for both ends; the magnitude tells which.
        const long long magnitude = scale + static_cast<long long>(kept + (kept < count ? 1 : 0));
        if (magnitude > 0) return std::nullopt;
        // libstdc++ refuses subnormal results too; the C library reads them.
        *out = '\0';
        const Real tiny = ReadTinyReal(buf);
        if (std::isfinite(tiny)) return tiny == 0 ? (negative ? -Real(0) : Real(0)) : tiny;
        return negative ? -Real(0) : Real(0);
    }
    if (res.ec != std::errc() || res.ptr != out || std::isinf(r)) return std::nullopt;
    return r;
}

// The body of EighteenDigits, kept here so that AppendFixed has it inline.
inline void EighteenDigitsOf(Real magnitude, std::uint64_t& digits, int& pointShift) {
    if constexpr (kExtendedReal && sizeof(Real) >= 10) {
        // The x87 format: a 64-bit significand with its leading bit, then the
        // biased exponent. Read straight from the bytes: frexp and ldexp on a
        // long double are library calls that cost more than the rest.
        unsigned char bytes[sizeof(Real)];
        std::memcpy(bytes, &magnitude, sizeof bytes);
        std::uint64_t mant = 0;
        std::uint16_t biased = 0;
        std::memcpy(&mant, bytes, 8);
        std::memcpy(&biased, bytes + 8, 2);
        biased &= 0x7FFF;
        if (biased != 0 && biased != 0x7FFF && (mant >> 63) != 0) {
            const int e2 = static_cast<int>(biased) - 16382;  // as frexp gives it
            const int e = e2 - 64;                            // magnitude = mant * 2^e exactly
            // floor(log10(2^(e2-1))), at most one too small.
            int p = 17 - ((e2 - 1) * 78913 >> 18);
            for (int attempt = 0; attempt < 3 && p >= 0 && p <= kMaxExactPow10; ++attempt) {
                const int shift = -(e + p);
                if (shift <= 0 || shift >= 128) break;
                const U128 x = static_cast<U128>(mant) * kPow5[p];
                std::uint64_t q = static_cast<std::uint64_t>(x >> shift);
                const U128 rem = x & ((U128(1) << shift) - 1);
                const U128 half = U128(1) << (shift - 1);
                if (rem > half || (rem == half && (q & 1))) ++q;
                if (q < kPow10U[17]) {
                    ++p;
                } else if (q >= kPow10U[18]) {
                    --p;
                } else {
                    digits = q;
                    pointShift = p;
                    return;
                }
            }
        }
    }
    // Rare magnitudes (1e18 and beyond, tiny and subnormal values).
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
    std::uint64_t d = 0;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (IsDigit(*p)) d = d * 10 + (*p - '0');
    int exponent = 0;
    if (p < res.ptr) {
        ++p;
        if (p < res.ptr && *p == '+') ++p;
        std::from_chars(p, res.ptr, exponent);
    }
    digits = d;
    pointShift = 17 - exponent;
}

// digits / 10^drop rounded half away from zero, for drop 1 to 19. Each
// divisor is a constant, which the compiler turns into a multiplication: a
// division by a variable costs more than the rest of AppendFixed.
template <std::size_t Drop>
std::uint64_t DropHalfUp(std::uint64_t digits) {
    constexpr std::uint64_t unit = kPow10U[Drop];
    const std::uint64_t q = digits / unit;
    return digits - q * unit >= unit / 2 ? q + 1 : q;
}

template <std::size_t... I>
constexpr auto MakeDropTable(std::index_sequence<I...>) {
    return std::array<std::uint64_t (*)(std::uint64_t), sizeof...(I)>{&DropHalfUp<I + 1>...};
}

constexpr auto kDropTable = MakeDropTable(std::make_index_sequence<19>());

std::uint64_t DropDigitsHalfUp(std::uint64_t digits, int drop) {
    if (drop == 3) return DropHalfUp<3>(digits);  // the common case, inline
    return kDropTable[static_cast<std::size_t>(drop - 1)](digits);
}

}  // namespace

NotANumber::NotANumber(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' is not a valid floating point value"),
      m_text(text),
      m_message("'" + m_text + "' is not a valid floating point value") {}

std::string FailedLineText(std::size_t lineIndex, std::string_view source) {
    return "Line " + std::to_string(lineIndex + 1) + " of " + std::string(source) + ".";
}

std::string NumberFailureText(const NotANumber& failure, std::string_view source) {
    std::string text = failure.message();
    if (failure.lineIndex()) text += "\n" + FailedLineText(*failure.lineIndex(), source);
    return text;
}

std::optional<Real> TryReadNumber(std::string_view text, char decimalSeparator) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = SkipBlanksAndSign(p, end);
    // The digits are gathered as they are checked; the sum is only used when
    // there are at most 19 of them, so its wrapping on longer texts is harmless.
    std::uint64_t sum = 0;
    Mantissa m{p, 0, p, 0};
    p = SumDigits(p, end, sum);
    m.intLen = static_cast<std::size_t>(p - m.intBegin);
    m.fracBegin = p;
    if (p < end && *p == decimalSeparator) {
        ++p;
        m.fracBegin = p;
        p = SumDigits(p, end, sum);
        m.fracLen = static_cast<std::size_t>(p - m.fracBegin);
    }
    if (m.Size() == 0) return std::nullopt;  // no digit at all: "", "+", ".", "e5"
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        for (; p < end && IsDigit(*p); ++p)
            if (exponent < 1'000'000'000'000LL) exponent = exponent * 10 + (*p - '0');
        if (negativeExponent) exponent = -exponent;
    }
    while (p < end && *p == ' ') ++p;
    if (p != end) return std::nullopt;
    if (kExtendedReal && m.Size() <= 19) {
        // sum * 10^scale with both operands exact: one correctly rounded
        // operation, the same value Convert finds after taking off zeros.
        const long long scale = exponent - static_cast<long long>(m.fracLen);
        if (sum == 0) return negative ? -Real(0) : Real(0);
        if (scale >= -kMaxExactPow10 && scale <= kMaxExactPow10)
            return Scaled(sum, scale, negative);
    }
    return Convert(m, exponent, negative);
}

Real ReadNumber(std::string_view text, char decimalSeparator) {
    if (const auto value = TryReadNumber(text, decimalSeparator)) return *value;
    throw NotANumber(text);
}

void EighteenDigits(Real magnitude, std::uint64_t& digits, int& pointShift) {
    EighteenDigitsOf(magnitude, digits, pointShift);
}

void AppendFixed(std::string& out, Real value, int decimals, char decimalSeparator) {
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;

    // The result is the digits of `q`, then `zeros` zeros: |value| * 10^decimals.
    std::uint64_t q = 0;
    std::size_t zeros = 0;
    const Real magnitude = std::fabs(value);
    if (magnitude != 0) {
        std::uint64_t digits = 0;
        int pointShift = 0;
        EighteenDigitsOf(magnitude, digits, pointShift);
        if (pointShift > decimals) {
            const int drop = pointShift - decimals;
            if (drop <= 19) q = DropDigitsHalfUp(digits, drop);
        } else {
            q = digits;
            zeros = static_cast<std::size_t>(decimals - pointShift);
        }
    }

    char qText[24];
    const std::size_t qLen =
        static_cast<std::size_t>(std::to_chars(qText, qText + sizeof qText, q).ptr - qText);
    const std::size_t fraction = static_cast<std::size_t>(decimals);
    const std::size_t digitCount = std::max(qLen + zeros, fraction + 1);
    const std::size_t leading = digitCount - (qLen + zeros);
    const bool sign = q != 0 && std::signbit(value);

    // Built on the stack and appended once; only huge values need more room.
    const std::size_t total = (sign ? 1 : 0) + digitCount + (fraction > 0 ? 1 : 0);
    char local[64];
    const std::size_t start = out.size();
    if (total > sizeof local) out.resize(start + total);
    char* const begin = total > sizeof local ? out.data() + start : local;
    char* w = begin;
    if (sign) *w++ = '-';
    const std::size_t pointAt = digitCount - fraction;
    for (std::size_t i = 0; i < digitCount; ++i) {
        if (i == pointAt && fraction > 0) *w++ = decimalSeparator;
        *w++ = (i < leading || i >= leading + qLen) ? '0' : qText[i - leading];
    }
    if (begin == local) out.append(local, total);
}

namespace {

// Writes q * 10^-fractionDigits: the integer digits (a "0" where there are
// none), the separator and the decimals; a "-" first where `negative` and q
// is not 0. Returns the end.
char* PutScaled(char* out, std::uint64_t q, bool negative, std::size_t fractionDigits,
                char decimalSeparator) {
    char qText[24];
    const std::size_t qLen =
        static_cast<std::size_t>(std::to_chars(qText, qText + sizeof qText, q).ptr - qText);
    if (q != 0 && negative) *out++ = '-';
    if (qLen > fractionDigits) {
        const std::size_t intDigits = qLen - fractionDigits;
        std::memcpy(out, qText, intDigits);
        out += intDigits;
        if (fractionDigits > 0) {
            *out++ = decimalSeparator;
            std::memcpy(out, qText + intDigits, fractionDigits);
            out += fractionDigits;
        }
    } else {
        *out++ = '0';
        if (fractionDigits > 0) {
            *out++ = decimalSeparator;
            const std::size_t zeros = fractionDigits - qLen;
            std::memset(out, '0', zeros);
            std::memcpy(out + zeros, qText, qLen);
            out += fractionDigits;
        }
    }
    return out;
}

}  // namespace

char* PutFixedFromDouble(char* out, double value, int decimals, char decimalSeparator) {
    if (!std::isfinite(value) || decimals < 0 || decimals > 18) return nullptr;
    // |value| = mant * 2^exp exactly, mant below 2^53, read off its bits.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mant = bits & ((std::uint64_t(1) << 52) - 1);
    int exp = 0;
    if (biased == 0) {
        exp = -1074;  // subnormal
    } else {
        mant |= std::uint64_t(1) << 52;
        exp = biased - 1075;
    }
    if constexpr (kExtendedReal) {
        // Up to 4 decimals, the double times the power of ten needs at most
        // 53 + 10 significant bits: exact in Real, and so is its fraction.
        if (decimals <= 4) {
            const Real exact = static_cast<Real>(std::fabs(value)) * kPow10R[decimals];
            if (exact < 0x1p63L) {
                const auto whole = static_cast<std::uint64_t>(exact);
                const bool up = exact - static_cast<Real>(whole) >= Real(0.5);
                return PutScaled(out, whole + (up ? 1 : 0), (bits >> 63) != 0,
                                 static_cast<std::size_t>(decimals), decimalSeparator);
            }
        }
    }
    const U128 scaled = static_cast<U128>(mant) * kPow10U[static_cast<std::size_t>(decimals)];
    U128 q = 0;
    if (exp >= 0) {
        if (exp >= 64 || (scaled >> (127 - exp)) != 0) return nullptr;
        q = scaled << exp;
    } else if (-exp < 128) {
        const int shift = -exp;
        q = scaled >> shift;
        const U128 rem = scaled & ((U128(1) << shift) - 1);
        if (rem >= (U128(1) << (shift - 1))) ++q;
    }
    if (q > std::numeric_limits<std::uint64_t>::max()) return nullptr;
    return PutScaled(out, static_cast<std::uint64_t>(q), (bits >> 63) != 0,
                     static_cast<std::size_t>(decimals), decimalSeparator);
}

void AppendFixedFromDouble(std::string& out, double value, int decimals, char decimalSeparator) {
    char text[kFixedFromDoubleRoom];
    if (const char* end = PutFixedFromDouble(text, value, decimals, decimalSeparator)) {
        out.append(text, static_cast<std::size_t>(end - text));
    } else {
        AppendFixed(out, value, decimals, decimalSeparator);
    }
}

char* PutFixedFromText(char* out, std::string_view text, int decimals, char decimalSeparator) {
    // A Real read from a text of up to digits10 significant digits gives back
    // those digits as its decimal form of that many digits.
    if constexpr (std::numeric_limits<Real>::digits10 < 18) return nullptr;
    if (text.size() > kMaxFixedText || decimals < 0 || decimals > 18) return nullptr;

    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = SkipBlanksAndSign(p, end);
    const char* const intBegin = p;
    p = SkipDigits(p, end);
    const char* const intEnd = p;
    const char* fracBegin = p;
    if (p < end && *p == decimalSeparator) {
        fracBegin = ++p;
        p = SkipDigits(p, end);
    }
    const char* const fracEnd = p;
    const std::size_t intLen = static_cast<std::size_t>(intEnd - intBegin);
    const std::size_t fracLen = static_cast<std::size_t>(fracEnd - fracBegin);
    if (intLen + fracLen == 0) return nullptr;
    while (p < end && *p == ' ') ++p;
    if (p != end) return nullptr;  // an exponent or anything else

    // Up to 18 digits are 18 significant ones at most; only longer texts need
    // their leading and trailing zeros counted out.
    if (intLen + fracLen > 18) {
        const char* a = intBegin;
        while (a < intEnd && *a == '0') ++a;
        std::size_t first = static_cast<std::size_t>(a - intBegin);
        if (a == intEnd) {
            const char* f = fracBegin;
            while (f < fracEnd && *f == '0') ++f;
            first = intLen + static_cast<std::size_t>(f - fracBegin);
        }
        const char* b = fracEnd;
        while (b > fracBegin && b[-1] == '0') --b;
        std::size_t last = intLen + static_cast<std::size_t>(b - fracBegin);  // one past
        if (b == fracBegin) {
            const char* i = intEnd;
            while (i > intBegin && i[-1] == '0') --i;
            last = static_cast<std::size_t>(i - intBegin);
        }
        if (last > first && last - first > 18) return nullptr;
    }

    const std::size_t kept = static_cast<std::size_t>(decimals);
    const bool noCarry = kept >= fracLen || fracBegin[kept] < '5';
    if (noCarry && kept <= fracLen && intLen > 0 && (*intBegin != '0' || intLen == 1)) {
        // The common case: the result is a piece of the text as it stands,
        // from the sign or first digit to the last decimal kept.
        const char* const last = kept > 0 ? fracBegin + kept : intEnd;
        bool nonZero = *intBegin > '0';
        for (const char* d = fracBegin; !nonZero && d < fracBegin + kept; ++d) nonZero = *d != '0';
        const char* const first = negative && nonZero ? intBegin - 1 : intBegin;
        std::memcpy(out, first, static_cast<std::size_t>(last - first));
        return out + (last - first);
    }
    if (!noCarry && intLen > 0 && (*intBegin != '0' || intLen == 1)) {
        // As common: the text to the last decimal kept, then the carry taken
        // up through it, unless it runs past the first digit ("9.9996").
        const char* const last = kept > 0 ? fracBegin + kept : intEnd;
        const char* const first = negative ? intBegin - 1 : intBegin;
        const auto length = static_cast<std::size_t>(last - first);
        std::memcpy(out, first, length);
        for (std::size_t i = length; i > 0 && out[i - 1] != '-'; --i) {
            char& digit = out[i - 1];
            if (digit == decimalSeparator) continue;
            if (digit != '9') {
                ++digit;
                return out + length;
            }
            digit = '0';
        }
    }
    if (noCarry) {
        char* w = out + 1;  // room for the sign
        // Nothing to carry: the text's own digits, cut or filled with zeros.
        const char* i = intBegin;
        while (intEnd - i > 1 && *i == '0') ++i;
        bool nonZero = false;
        if (i == intEnd) {
            *w++ = '0';
        } else {
            nonZero = *i != '0';
            std::memcpy(w, i, static_cast<std::size_t>(intEnd - i));
            w += intEnd - i;
        }
        if (kept > 0) {
            *w++ = decimalSeparator;
            const std::size_t copied = std::min(kept, fracLen);
            for (std::size_t d = 0; d < copied; ++d) nonZero |= fracBegin[d] != '0';
            std::memcpy(w, fracBegin, copied);
            std::memset(w + copied, '0', kept - copied);
            w += kept;
        }
        if (negative && nonZero) {
            out[0] = '-';
            return w;
        }
        std::memmove(out, out + 1, static_cast<std::size_t>(w - (out + 1)));
        return w - 1;
    }

    // Half away from zero carries into the digits kept. digits: a "0" to take
    // the carry out of the first digit, the integer digits, the decimals kept.
    char digits[kMaxFixedText + 24];
    std::size_t n = 0;
    digits[n++] = '0';
    std::memcpy(digits + n, intBegin, intLen);
    n += intLen;
    std::memcpy(digits + n, fracBegin, kept);  // kept < fracLen here
    n += kept;
    std::size_t i = n - 1;
    while (digits[i] == '9') digits[i--] = '0';
    ++digits[i];
    // Integer digits without their leading zeros, at least one. The result
    // is not zero: the carry left a digit of 1 or more.
    std::size_t from = 0;
    const std::size_t digitsIntEnd = 1 + intLen;
    while (from + 1 < digitsIntEnd && digits[from] == '0') ++from;
    char* w = out;
    if (negative) *w++ = '-';
    for (std::size_t d = from; d < digitsIntEnd; ++d) *w++ = digits[d];
    if (kept > 0) {
        *w++ = decimalSeparator;
        for (std::size_t d = digitsIntEnd; d < n; ++d) *w++ = digits[d];
    }
    return w;
}

char* PutFixedFromColumn16(char* out, const char* column, int decimals, char decimalSeparator) {
#if defined(__SSE2__)
    // All 16 bytes looked at together: a dump's coordinates are fixed columns,
    // and the slow part of reading them one byte at a time is the branching.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column));
    const __m128i blank = _mm_set1_epi8(32);
    const auto blanks =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, blank), blank)));
    const unsigned kept = ~blanks & 0xFFFFu;
    if (kept == 0 || decimals < 0 || decimals > 9) return nullptr;
    const __m128i fromZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i nine = _mm_set1_epi8(9);
    const auto digits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(fromZero, nine), fromZero)));
    const auto separators = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(decimalSeparator))));

    const int first = std::countr_zero(kept);
    const int end = 32 - std::countl_zero(kept);  // one past the last kept byte
    const unsigned within = ((1u << end) - 1) & ~((1u << first) - 1);
    const bool negative = column[first] == '-';
    const int intBegin = first + (negative || column[first] == '+' ? 1 : 0);
    const unsigned separatorsWithin = separators & within;
    // One separator with digits on both sides and nothing else, and no
    // leading zero: "0.5" is fine, "01.5" and ".5" go the long way.
    if (separatorsWithin == 0 || (separatorsWithin & (separatorsWithin - 1)) != 0) return nullptr;
    const int point = std::countr_zero(separatorsWithin);
    const unsigned numberDigits = within & ~((1u << intBegin) - 1) & ~separatorsWithin;
    if ((digits & numberDigits) != numberDigits) return nullptr;
    const int intLen = point - intBegin;
    const int fracLen = end - point - 1;
    if (intLen == 0 || (column[intBegin] == '0' && intLen > 1)) return nullptr;
    if (fracLen < decimals || (fracLen > decimals && column[point + 1 + decimals] >= '5'))
        return nullptr;

    const int last = decimals > 0 ? point + 1 + decimals : point;
    // "-0.000" has no sign: a zero kept is no negative number.
    const unsigned keptDigits = numberDigits & ((1u << last) - 1);
    const auto zeros =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0'))));
    const int from = negative && (keptDigits & ~zeros) != 0 ? first : intBegin;
    const auto size = static_cast<std::size_t>(last - from);
    // Two overlapping fixed-size copies instead of a call for a few bytes.
    const char* source = column + from;
    if (size >= 8) {
        std::memcpy(out, source, 8);
        std::memcpy(out + size - 8, source + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(out, source, 4);
        std::memcpy(out + size - 4, source + size - 4, 4);
    } else {
        for (std::size_t i = 0; i < size; ++i) out[i] = source[i];
    }
    return out + size;
#else
    (void)out;
    (void)column;
    (void)decimals;
    (void)decimalSeparator;
    return nullptr;
#endif
}

bool AppendFixedFromText(std::string& out, std::string_view text, int decimals,
                         char decimalSeparator) {
    char result[kMaxFixedText + kFixedFromTextRoom];
    const char* const end = PutFixedFromText(result, text, decimals, decimalSeparator);
    if (end == nullptr) return false;
    out.append(result, static_cast<std::size_t>(end - result));
    return true;
}

std::string FormatFixed(Real value, int decimals, char decimalSeparator) {
    std::string text;
    AppendFixed(text, value, decimals, decimalSeparator);
    return text;
}
