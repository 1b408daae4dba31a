#include "crdt/text/utf16_order.h"

#include <cstdint>

namespace zavro {

namespace {

// Decodes the code point at `pos` and advances past it; malformed sequences yield one byte.
char32_t decodeAt(std::string_view text, std::size_t &pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        ++pos;
        return lead;
    }
    if (pos + length > text.size()) {
        ++pos;
        return lead;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return lead;
        }
        value = (value << 6) | (next & 0x3F);
    }
    pos += length;
    return value;
}

// The first UTF-16 code unit of a code point: the lead surrogate for one above U+FFFF. Two code
// points in the same plane class already compare like their code units.
std::uint32_t firstUnit(char32_t cp)
{
    if (cp >= 0x10000 && cp <= 0x10FFFF)
        return 0xD800 + ((cp - 0x10000) >> 10);
    return cp;
}

} // namespace

int compareUtf16(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j] && static_cast<unsigned char>(a[i]) < 0x80) {
            ++i;
            ++j;
            continue;
        }
        const char32_t ca = decodeAt(a, i);
        const char32_t cb = decodeAt(b, j);
        if (ca == cb)
            continue;
        const bool supplementaryA = ca >= 0x10000;
        const bool supplementaryB = cb >= 0x10000;
        if (supplementaryA == supplementaryB)
            return ca < cb ? -1 : 1;
        const std::uint32_t ua = firstUnit(ca);
        const std::uint32_t ub = firstUnit(cb);
        if (ua != ub)
            return ua < ub ? -1 : 1;
        // A lone surrogate code point (malformed input) against a pair with that lead: the
        // shorter sequence sorts first.
        return supplementaryA ? 1 : -1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace zavro
