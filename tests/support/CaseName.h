#pragma once
// Names for the cases of parameterised tests that say which text a case read,
// so that a failure reads "Texts/ReadsNumber.GivesValue/3_Minus12Dot5" rather
// than "/3" with the case's bytes in hex.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

// `index`, "_", then `text` with its letters and digits as they stand and every
// other byte spelled out ("_" for a blank, "Dot", "Comma", "Tab", "X" and two hex
// digits for bytes without a word); "Empty" for an empty text. Long texts are
// cut after 48 bytes and end in "Etc". The index keeps the names apart.
inline std::string CaseName(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index) + "_";
    if (text.empty()) return name + "Empty";
    constexpr std::size_t kMaxBytes = 48;
    for (std::size_t i = 0; i < text.size() && i < kMaxBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            name += static_cast<char>(c);
            continue;
        }
        switch (c) {
            case ' ':
                name += "_";
                break;
            case '.':
                name += "Dot";
                break;
            case ',':
                name += "Comma";
                break;
            case ';':
                name += "Semi";
                break;
            case '-':
                name += "Minus";
                break;
            case '+':
                name += "Plus";
                break;
            case '\t':
                name += "Tab";
                break;
            case '\r':
                name += "Cr";
                break;
            case '\n':
                name += "Lf";
                break;
            default: {
                constexpr char kHex[] = "0123456789ABCDEF";
                name += 'X';
                name += kHex[c >> 4];
                name += kHex[c & 15];
            }
        }
    }
    if (text.size() > kMaxBytes) name += "Etc";
    return name;
}

// `text` in double quotes, with tabs, line breaks, quotes and bytes outside
// the printable ASCII range as C escapes: what gtest shows as a case's value.
inline std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\t':
                quoted += "\\t";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            default:
                if (c >= 32 && c < 127) {
                    quoted += ch;
                } else {
                    constexpr char kHex[] = "0123456789ABCDEF";
                    quoted += "\\x";
                    quoted += kHex[c >> 4];
                    quoted += kHex[c & 15];
                }
        }
    }
    return quoted + "\"";
}

// A name generator for INSTANTIATE_TEST_SUITE_P that names each case by the
// text `Field` of its parameter: `NameByText<&Case::text>`.
template <auto Field>
struct NameByText {
    template <class Info>
    std::string operator()(const Info& info) const {
        return CaseName(info.index, info.param.*Field);
    }
};
