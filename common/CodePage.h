#pragma once
// The 8-bit Windows code pages the text areas show bytes in: one character per
// byte, one to one over all 256 byte values, so every byte read in is written
// back out unchanged. Files and the port stay bytes; only the window maps.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The characters of one code page by byte. A byte the code page leaves
// undefined stands for the character of the same number (a control character
// for 0x80 to 0x9F).
struct CodePageTable {
    int number;
    std::array<char16_t, 256> characters;
};

class CodePage {
  public:
    // The code page `number` (874, 1250 to 1258); 1252 for any other number.
    static const CodePage& Get(int number);

    int Number() const { return m_table->number; }
    char16_t ToCharacter(unsigned char byte) const { return m_table->characters[byte]; }
    // The byte that stands for `character`; nullopt when the code page has none.
    // In 1256 the Farsi yeh (U+06CC) is written as the Arabic yeh's byte 0xED,
    // so a Persian keyboard's text saves; that byte reads back as U+064A.
    std::optional<unsigned char> ToByte(char32_t character) const {
        if (character < 0x80) return static_cast<unsigned char>(character);
        return HighByte(character);
    }

  private:
    explicit CodePage(const CodePageTable& table);
    std::optional<unsigned char> HighByte(char32_t character) const;

    const CodePageTable* m_table;
    // The characters of bytes 0x80 to 0xFF, sorted, with their bytes.
    std::array<std::pair<char16_t, unsigned char>, 128> m_high;
};

// `bytes` as UTF-8, each byte the character `page` gives it (a terminal that
// takes UTF-8 shows the 8-bit text as the window does).
std::string Utf8OfBytes(std::string_view bytes, const CodePage& page);

// The code page that goes with a language code ("fa", "ru", ...): 1256 for
// Persian, Arabic and Urdu, 1251 for the Cyrillic languages and so on; 1252 for
// any language not listed.
int CodePageForLanguage(std::string_view language);

// The language part of a locale name: "fa" of "fa_IR.UTF-8@x"; "" for "C" and
// "POSIX".
std::string_view LocaleLanguage(std::string_view localeName);

// The system's 8-bit code page: the ANSI code page on Windows; elsewhere the
// one of the language of the locale settings for characters (LC_ALL, LC_CTYPE,
// LANG), 1252 when they name no locale that exists. Per system:
// LocaleSettingsPosix.cpp and LocaleSettingsWin32.cpp.
int SystemCodePage();

// The generated tables (CodePageTables.cpp).
extern const CodePageTable kCodePageTables[];
extern const std::size_t kCodePageTableCount;
