/*
 * Escapes text for XML content or attributes. It walks the input one UTF-8 character at a time.
 * The five markup characters become entities. Broken sequences and characters XML does not allow
 * become U+FFFD. Everything else is copied as its original bytes.
 */
#include "export/xmltext.h"

#include "text/names.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

void AppendXmlText(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = 0;
        const char32_t cp = DecodeUtf8(text, i, len);
        // A broken sequence is replaced and skipped by a single byte, so decoding resumes at the
        // next byte and each bad byte gets its own replacement.
        if (IsBrokenUtf8(cp, len)) {
            out += kReplacement;
            ++i;
            continue;
        }
        switch (cp) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // XML 1.0 forbids these characters. That includes CR, which is replaced here, not
                // kept.
                if ((cp < 0x20 && cp != '\t' && cp != '\n') || cp == 0xFFFE || cp == 0xFFFF)
                    out += kReplacement;
                else
                    out.append(text.substr(i, len));
        }
        i += len;
    }
}
