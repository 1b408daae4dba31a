/*
 * Writes, reads, orders and hashes clock stamps. toString and parse are counterparts around the
 * two ":" separators, with the padding dropped again on reading, while compareTo works on the
 * numbers and so does not depend on the padding.
 */
#include "crdt/clock/hlc.h"

#include "crdt/text/utf16_order.h"

#include <charconv>
#include <limits>
#include <optional>

namespace zavro {

namespace {

// `width` is a minimum: 42 at width 13 becomes eleven zeros and "42", and a longer number is
// written whole. A negative value gets no zeros, which would otherwise land before its sign. The
// buffer holds the longest 64-bit value, 20 characters with its sign.
void appendPadded(std::string &out, std::int64_t value, std::size_t width)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<std::size_t>(written.ptr - digits);
    if (value >= 0 && length < width)
        out.append(width - length, '0');
    out.append(digits, length);
}

Failure invalidHlc(std::string_view text)
{
    return Failure::decoding("Invalid HLC string: " + std::string{text});
}

/// The value of `part`: one digit or more and nothing else, within a signed 64-bit value (too
/// many digits for one is as unusable as a letter).
std::optional<std::int64_t> digitsValue(std::string_view part)
{
    if (part.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : part) {
        // The checks run left to right, so the digit is added to the product just stored. For
        // 9223372036854775808 the product 9223372036854775800 still fits and adding the final 8
        // overflows.
        if (c < '0' || c > '9' || __builtin_mul_overflow(value, 10, &value) ||
            __builtin_add_overflow(value, c - '0', &value))
            return std::nullopt;
    }
    return value;
}

} // namespace

std::string Hlc::toString() const
{
    std::string text;
    // Padding and separators take 13 + 1 + 6 + 1 = 21 characters before the node id, so a stamp of
    // usual size needs no second allocation.
    text.reserve(22 + nodeId.size());
    appendTo(text);
    return text;
}

void Hlc::appendTo(std::string &out) const
{
    appendPadded(out, millis, 13);
    out += ':';
    appendPadded(out, counter, 6);
    out += ':';
    out += nodeId;
}

int Hlc::compareTo(const Hlc &other) const
{
    if (millis != other.millis)
        return millis < other.millis ? -1 : 1;
    if (counter != other.counter)
        return counter < other.counter ? -1 : 1;
    return compareUtf16(nodeId, other.nodeId);
}

Result<Hlc> Hlc::parse(std::string_view text)
{
    const auto first = text.find(':');
    if (first == std::string_view::npos)
        return invalidHlc(text);
    // For "5:3:a:b" the separators are at 1 and 3, giving millis 5, counter 3 and node id "a:b";
    // the third ":" is not looked for.
    const auto second = text.find(':', first + 1);
    if (second == std::string_view::npos)
        return invalidHlc(text);
    const auto millis = digitsValue(text.substr(0, first));
    const auto counter = digitsValue(text.substr(first + 1, second - first - 1));
    if (!millis || !counter)
        return invalidHlc(text);

    Hlc hlc;
    hlc.millis = *millis;
    hlc.counter = *counter;
    hlc.nodeId = std::string{text.substr(second + 1)};
    if (hlc.nodeId.empty() && (hlc.millis != 0 || hlc.counter != 0))
        return invalidHlc(text);
    return hlc;
}

} // namespace zavro

// Covers the same three members that operator== compares, so equal stamps hash alike, as unordered
// containers require. A member added to Hlc belongs here too.
std::size_t std::hash<zavro::Hlc>::operator()(const zavro::Hlc &hlc) const noexcept
{
    std::size_t seed = std::hash<std::int64_t>{}(hlc.millis);
    const auto mix = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(std::hash<std::int64_t>{}(hlc.counter));
    mix(std::hash<std::string>{}(hlc.nodeId));
    return seed;
}
