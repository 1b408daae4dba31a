/*
 * Both public encoders share one byte loop that keeps a byte, writes a blank as "+" or escapes it;
 * they differ only in the extra kept bytes and the blank rule.
 */
#include "core/format/percent_encoding.h"

namespace zavro {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string encoded(std::string_view text, std::string_view alsoKept, bool blankAsPlus)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The kept set is tested before the blank rule; a NUL is escaped even when `alsoKept`
        // holds one.
        if (isUnreserved(c) || (c != '\0' && alsoKept.find(ch) != std::string_view::npos)) {
            out += ch;
        } else if (blankAsPlus && c == ' ') {
            out += '+';
        } else {
            out += '%';
            // Indexing needs the unsigned copy: 0xE9 gives 14 and 9, so "%E9".
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

} // namespace

std::string percentEncoded(std::string_view text, std::string_view alsoKept)
{
    return encoded(text, alsoKept, false);
}

std::string formEncoded(std::string_view text)
{
    return encoded(text, {}, true);
}

} // namespace zavro
