#pragma once
// Number text: how the program reads and writes numbers. Every function takes
// the decimal separator explicitly and none depends on the process locale.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "LocaleSettings.h"

// Coordinates are held in extended precision (80-bit on x86-64).
using Real = long double;

// Thrown when a text is not a number. what() is
// "'<text>' is not a valid floating point value".
class NotANumber : public std::runtime_error {
  public:
    explicit NotANumber(std::string_view text);
    const std::string& text() const { return m_text; }
    // The whole message; what() ends at a NUL byte in the text, this does not.
    const std::string& message() const { return m_message; }
    // The index of the line that held the text (0 for the first), where the
    // reader of a text of many lines has set it.
    std::optional<std::size_t> lineIndex() const { return m_lineIndex; }
    void setLineIndex(std::size_t index) { m_lineIndex = index; }

  private:
    std::string m_text;
    std::string m_message;
    std::optional<std::size_t> m_lineIndex;
};

// What a command that reads lines made before a line failed: the lines it
// made, and the failure with that line's index where one stopped it.
struct LinesMade {
    std::vector<std::string> Lines;
    std::optional<NotANumber> Failure;
};

// The failure's message and the line it names, for the operator, whole (a
// NUL byte of the text included): "'2OO' is not a valid floating point
// value\nLine 4 of points.txt." with `source` "points.txt".
std::string NumberFailureText(const NotANumber& failure, std::string_view source);
// "Line 4 of points.txt." for the index 3.
std::string FailedLineText(std::size_t lineIndex, std::string_view source);

// Reads `text` as a number: any spaces (0x20 only), an optional sign, digits
// with an optional `decimalSeparator` and more digits (at least one digit: a
// separator alone is no number), an optional exponent ("E"/"e", optional sign, digits; no
// digits means 0), any spaces. Anything else, an empty text, or a value too
// large for Real is not a number: returns nullopt. Values too small for Real
// read as zero of their sign. "-0" reads as negative zero.
std::optional<Real> TryReadNumber(std::string_view text, char decimalSeparator);

// As TryReadNumber, but throws NotANumber(text) where that returns nullopt.
Real ReadNumber(std::string_view text, char decimalSeparator);

// The decimal form of a finite `magnitude` greater than zero: `digits` gets
// exactly 18 significant digits, correctly rounded (half to even, as printf
// rounds), so that magnitude is about digits * 10^-pointShift. Both ways of
// writing numbers, fixed decimals and the DXF real, start from this form.
void EighteenDigits(Real magnitude, std::uint64_t& digits, int& pointShift);

// Appends `value` with exactly `decimals` decimals (0 to 18): an optional "-",
// the integer digits without grouping, the separator and the decimals. Rounds
// the value's 18-significant-digit decimal form half away from zero at the last
// digit written; a result that is all zeros has no sign. Values of 1e18 and
// more are written as their 18 digits followed by zeros. Infinities and NaN
// are written "INF", "-INF", "NAN".
void AppendFixed(std::string& out, Real value, int decimals, char decimalSeparator);
std::string FormatFixed(Real value, int decimals, char decimalSeparator);

// As AppendFixed, but for a value computed in double: rounds the double's
// exact binary value half away from zero at the last digit written, with no
// step through 18 digits on the way (a value just below a half stays below).
// Values whose digits do not fit 64 bits take AppendFixed.
void AppendFixedFromDouble(std::string& out, double value, int decimals, char decimalSeparator);

// AppendFixedFromDouble into `out`, which has room for kFixedFromDoubleRoom
// bytes. Returns the end of what it wrote, or nullptr (nothing written) where
// AppendFixedFromDouble would take AppendFixed.
constexpr std::size_t kFixedFromDoubleRoom = 48;
char* PutFixedFromDouble(char* out, double value, int decimals, char decimalSeparator);

// The same as AppendFixed(out, ReadNumber(text, decimalSeparator), decimals,
// decimalSeparator), worked out from the text's own digits, for a number text
// without an exponent, of at most 18 significant digits and 64 characters,
// where Real keeps 18 digits (its 18-digit form then is the text's digits).
// Returns false and appends nothing for any other text, or decimals outside 0
// to 18: the caller then takes the general path.
bool AppendFixedFromText(std::string& out, std::string_view text, int decimals,
                         char decimalSeparator);

// AppendFixedFromText written to `out`, which must have room for text.size()
// + kFixedFromTextRoom bytes. Returns the end of what it wrote, or nullptr
// (nothing written) where AppendFixedFromText returns false.
constexpr std::size_t kMaxFixedText = 64;
constexpr std::size_t kFixedFromTextRoom = 24;
char* PutFixedFromText(char* out, std::string_view text, int decimals, char decimalSeparator);

// PutFixedFromText of the 16-byte fixed column at `column` without the
// characters of code 0 to 32 at its ends, for a number that is written as it
// stands: at least `decimals` decimals, the first one dropped below 5, no
// leading zero. Reads the 16 bytes at `column`; `out` needs room for 16.
// Returns nullptr and writes nothing for any other column, where the caller
// takes PutFixedFromText.
char* PutFixedFromColumn16(char* out, const char* column, int decimals, char decimalSeparator);
