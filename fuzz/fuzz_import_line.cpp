// ImportCoordinateLine: the output's shape "name,SNUM,SNUM,SNUM,code," with
// the fields cut again here, or NotANumber on the first number text that does
// not convert.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "ImportLine.h"
#include "NumberText.h"
#include "TextLines.h"

namespace {

using fuzz::Check;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The fields as the import cuts them: only the blank separates; the line and
// every rest after a blank are trimmed; a field without a blank after it is
// empty and leaves the rest alone.
struct Fields {
    std::string_view name, x, y, z, code;
};

Fields Cut(std::string_view line) {
    Fields f;
    std::string_view rest = Trimmed(line);
    std::string_view* const firstThree[] = {&f.name, &f.x, &f.y};
    for (std::string_view* field : firstThree) {
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) continue;
        *field = rest.substr(0, blank);
        rest = Trimmed(rest.substr(blank + 1));
    }
    const std::size_t blank = rest.find(' ');
    f.z = rest.substr(0, blank);
    if (blank != std::string_view::npos) f.code = Trimmed(rest.substr(blank + 1));
    return f;
}

// The value the import writes for `text`, or nothing where it must fail.
std::optional<double> ImportValue(std::string_view text, char sep) {
    const auto value = TryReadNumber(text, sep);
    if (!value || std::fabs(*value) > std::numeric_limits<double>::max()) return std::nullopt;
    return static_cast<double>(*value);
}

// One SNUM at out[pos]: sign, then at least 8 integer digits (exactly 8 when
// the padding made them, so more only without a leading zero), the separator
// and three decimals, then ",". Checks its sign and value against `value`.
std::size_t CheckNumber(std::string_view input, const std::string& out, std::size_t pos,
                        double value, char sep) {
    const std::string detail = "output \"" + fuzz::Escaped(out) + "\", value " + fuzz::Show(value) +
                               ", separator '" + sep + "'";
    Check(pos < out.size() && (out[pos] == '+' || out[pos] == '-'), "a number starts with a sign",
          input, detail);
    Check((out[pos] == '+') == (value > 0), "\"+\" exactly for a value above zero", input, detail);
    const std::size_t begin = ++pos;
    while (pos < out.size() && IsDigit(out[pos])) ++pos;
    const std::size_t intLen = pos - begin;
    Check(intLen >= 8, "a number has at least 8 integer digits", input, detail);
    Check(intLen == 8 || out[begin] != '0', "a longer number has no leading zero", input, detail);
    Check(pos < out.size() && out[pos] == sep, "a number has the separator", input, detail);
    for (int i = 0; i < 3; ++i)
        Check(++pos < out.size() && IsDigit(out[pos]), "a number has three decimals", input,
              detail);
    ++pos;
    Check(pos < out.size() && out[pos] == ',', "a comma follows each number", input, detail);

    const auto magnitude = TryReadNumber(std::string_view(out).substr(begin, pos - begin), sep);
    Check(magnitude.has_value(), "a number's digits read back", input, detail);
    const Real expected = std::fabs(static_cast<Real>(value));
    Check(std::fabs(*magnitude - expected) <= (0.0005L + 1e-17L * expected) * (1 + 1e-15L),
          "a number's digits are the value at three decimals", input, detail);
    return pos + 1;
}

void CheckLine(std::string_view line, char sep) {
    const Fields f = Cut(line);
    const auto x = ImportValue(f.x, sep);
    const auto y = x ? ImportValue(f.y, sep) : std::nullopt;
    const auto z = y ? ImportValue(f.z, sep) : std::nullopt;
    const std::string_view failing = !x ? f.x : !y ? f.y : f.z;
    const std::string what = std::string("separator '") + sep + "'";

    std::string out;
    try {
        out = ImportCoordinateLine(line, sep);
    } catch (const NotANumber& e) {
        Check(fuzz::IsNotANumberMessage(e, e.text()), "NotANumber message", line,
              "what(): \"" + fuzz::Escaped(e.what()) + "\"");
        Check(!z, "fails only where a number does not convert", line, what);
        Check(e.text() == failing, "fails on the first number text that does not convert", line,
              what + ", text \"" + fuzz::Escaped(e.text()) + "\", expected \"" +
                  fuzz::Escaped(failing) + "\"");
        return;
    } catch (...) {
        fuzz::Fail("ImportCoordinateLine throws nothing but NotANumber", line, what);
    }

    Check(z.has_value(), "converts only where every number converts", line,
          what + ", output \"" + fuzz::Escaped(out) + "\"");
    Check(!out.empty() && out.back() == ',', "the output ends with a comma", line, what);
    Check(out.compare(0, f.name.size(), f.name) == 0 && out.size() > f.name.size() &&
              out[f.name.size()] == ',',
          "the output starts with the first field and a comma", line,
          what + ", output \"" + fuzz::Escaped(out) + "\"");
    std::size_t pos = f.name.size() + 1;
    pos = CheckNumber(line, out, pos, *x, sep);
    pos = CheckNumber(line, out, pos, *y, sep);
    pos = CheckNumber(line, out, pos, *z, sep);
    Check(out.substr(pos) == std::string(f.code) + ",", "the code and a comma end the output", line,
          what + ", output \"" + fuzz::Escaped(out) + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    CheckLine(line, '.');
    CheckLine(line, ',');
    return 0;
}
