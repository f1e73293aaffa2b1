// File names and the characters in them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// An ASCII capital letter as small letter; every other byte as it is.
inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A byte that continues a UTF-8 character rather than starting one.
inline bool IsUtf8ContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The code point starting at byte `at` and its length in bytes, by the
// strict rules of UTF-8: a byte that starts no well-formed character (a
// stray continuation byte, a cut or overlong sequence, a surrogate, a value
// past U+10FFFF) is read alone, as U+FFFD of length 1.
char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t& length);
// Whether what DecodeUtf8 read is such a broken byte (a real U+FFFD has
// three bytes).
inline bool IsBrokenUtf8(char32_t c, std::size_t length) {
    return c == 0xFFFD && length == 1;
}

// Count of UTF-8 characters (code points) in a text.
std::size_t Utf8Length(std::string_view text);
// `count` characters from character `first` on (counted from 0).
std::string Utf8Substr(std::string_view text, std::size_t first, std::size_t count);

// Equality ignoring ASCII letter case only.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
// The order of names ignoring ASCII letter case, then by their bytes, so
// that names differing only in case still come in a fixed order.
bool LessIgnoringAsciiCase(std::string_view a, std::string_view b);

// The data number of a lap file name without folder ("Temp" + four
// characters + ".dtb"): characters 5 to 8 of a name exactly 12 characters
// long, otherwise empty.
std::string DataNumberOfFileName(const std::string& name);

// The texts joined by ", ", for naming several laps or files in a message.
std::string JoinWithCommas(const std::vector<std::string>& texts);
