/*
 * Byte-level helpers for UTF-8 file names. They count and slice by code point using continuation
 * bytes, compare and order with ASCII-only case folding, and decode one character strictly.
 * DataNumberOfFileName uses the counting and slicing to take four characters from a
 * twelve-character lap file name.
 */
#include "text/names.h"

#include <algorithm>

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        n += IsUtf8ContinuationByte(c) ? 0 : 1;
    return n;
}

std::string Utf8Substr(std::string_view text, std::size_t first, std::size_t count) {
    std::size_t begin = 0, index = 0;
    // Finds the byte offset of character `first`; past the end, begin stays at text.size() and the
    // result is empty.
    for (; begin < text.size(); ++begin) {
        if (IsUtf8ContinuationByte(text[begin])) continue;
        if (index++ == first) break;
    }
    std::size_t end = begin, taken = 0;
    while (end < text.size()) {
        // Stops at the start byte of character `count` after begin. Example: "Temp0123.dtb" with
        // first 4 and count 4 gives "0123".
        if (!IsUtf8ContinuationByte(text[end]) && taken++ == count) break;
        ++end;
    }
    return std::string(text.substr(begin, end - begin));
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string DataNumberOfFileName(const std::string& name) {
    // Length is counted in characters, not bytes; the "Temp" prefix and ".dtb" suffix are not
    // checked.
    if (Utf8Length(name) != 12) return {};
    return Utf8Substr(name, 4, 4);
}

std::string JoinWithCommas(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        if (!joined.empty()) joined += ", ";
        joined += text;
    }
    return joined;
}

bool LessIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const bool folded =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // Compared as unsigned bytes so that bytes from 0x80 up sort after ASCII.
            return static_cast<unsigned char>(LowerAscii(x)) <
                   static_cast<unsigned char>(LowerAscii(y));
        });
    if (folded) return true;
    // Tie-break for names equal ignoring case: "ABC" sorts before "abc" by its bytes.
    return EqualIgnoringAsciiCase(a, b) && a < b;
}

char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char b0 = byte(0);
    // Set before any check so that every failure below returns length 1.
    length = 1;
    if (b0 < 0x80) return b0;
    std::size_t len = 0;
    char32_t c = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0)
        len = 2, c = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0)
        len = 3, c = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0)
        len = 4, c = b0 & 0x07, min = 0x10000;
    else
        return 0xFFFD;  // a continuation byte, or a byte no UTF-8 has
    // A sequence cut off by the end of the text. Example: C3 A9 has len 2, and c goes from 0x03 to
    // 0xE9.
    if (text.size() - at < len) return 0xFFFD;
    for (std::size_t k = 1; k < len; ++k) {
        if (!IsUtf8ContinuationByte(text[at + k])) return 0xFFFD;
        c = (c << 6) | (byte(k) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are no characters.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    length = len;
    return c;
}
