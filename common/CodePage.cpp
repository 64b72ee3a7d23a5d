/*
 * Maps bytes to the characters of an 8-bit code page and back, and picks a page for a language.
 * Byte to character is a table lookup; the way back is a binary search in a sorted copy of the
 * upper 128 characters. The pages are built together at the first request and kept until the
 * program ends, so references to them stay valid. LocaleLanguage cuts the language out of a locale
 * name, in the form CodePageForLanguage compares.
 */
#include "CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

CodePage::CodePage(const CodePageTable& table) : m_table(&table) {
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        m_high[byte - 0x80] = {table.characters[byte], static_cast<unsigned char>(byte)};
    // Pairs sort by character first, the order HighByte's binary search relies on.
    std::sort(m_high.begin(), m_high.end());
}

std::optional<unsigned char> CodePage::HighByte(char32_t character) const {
    // Must come before the narrowing: U+100E9 would be cut to U+00E9 and match the wrong
    // character.
    if (character > 0xFFFF) return std::nullopt;
    const auto c = static_cast<char16_t>(character);
    const auto at =
        std::lower_bound(m_high.begin(), m_high.end(), std::make_pair(c, '\0'),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    if (at != m_high.end() && at->first == c) return at->second;
    // A Persian keyboard types the Farsi yeh, which 1256 lacks; Windows saves it
    // as the Arabic yeh, as does every program that writes these files.
    if (m_table->number == 1256 && c == u'\u06CC') return 0xED;
    return std::nullopt;
}

const CodePage& CodePage::Get(int number) {
    static const std::vector<CodePage> pages = [] {
        std::vector<CodePage> all;
        for (std::size_t i = 0; i < kCodePageTableCount; ++i)
            all.push_back(CodePage(kCodePageTables[i]));
        return all;
    }();
    for (const CodePage& page : pages)
        if (page.Number() == number) return page;
    // The tables must include 1252, or this call would repeat without end.
    return Get(1252);
}

std::string Utf8OfBytes(std::string_view bytes, const CodePage& page) {
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const char16_t c = page.ToCharacter(static_cast<unsigned char>(byte));
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+0645 becomes D9 85: 0x645 >> 6 is 0x19, and its low six bits are 0x05.
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

int CodePageForLanguage(std::string_view language) {
    static const struct {
        int codePage;
        const char* languages[9];
    } kPages[] = {
        {1256, {"fa", "ar", "ur"}},
        {1251, {"ru", "uk", "be", "bg", "sr", "mk"}},
        {1253, {"el"}},
        {1254, {"tr", "az"}},
        {1255, {"he"}},
        {1257, {"et", "lv", "lt"}},
        {1258, {"vi"}},
        {874, {"th"}},
        {1250, {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "bs"}},
    };
    // Shorter lists are filled up with null pointers, which must be skipped before the comparison.
    for (const auto& page : kPages)
        for (const char* name : page.languages)
            if (name != nullptr && language == name) return page.codePage;
    return 1252;
}

std::string_view LocaleLanguage(std::string_view localeName) {
    // Without a separator the whole name is taken; "C.UTF-8" is cut to "C" and so gives "".
    const std::size_t end = localeName.find_first_of("_.@");
    const std::string_view language = localeName.substr(0, end);
    if (language == "C" || language == "POSIX") return {};
    return language;
}
