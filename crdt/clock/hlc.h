#pragma once

#include "core/result/result.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zavro {

/// A hybrid logical clock stamp: milliseconds, counter and the issuing node. Stamps of all devices
/// are totally ordered by milliseconds, then counter, then node id (UTF-16 code units); every
/// last-writer-wins decision compares them. The zero stamp (0, 0, "") stands for "never written".
struct Hlc
{
    std::int64_t millis = 0;
    std::int64_t counter = 0;
    std::string nodeId;

    /// Milliseconds padded to at least 13 digits, counter to at least 6, then the node id, joined
    /// by
    /// ":" ("0000000000042:000007:device_0a1b2c3d4e5f"). Padding only widens; nothing is cut.
    std::string toString() const;
    /// Appends the same text to `out`.
    void appendTo(std::string &out) const;
    /// The same text: an Hlc inside a JSON value is written as its text.
    std::string toJson() const { return toString(); }
    int compareTo(const Hlc &other) const;
    bool isZero() const { return millis == 0 && counter == 0 && nodeId.empty(); }

    bool operator==(const Hlc &) const = default;
    std::strong_ordering operator<=>(const Hlc &other) const { return compareTo(other) <=> 0; }

    /// Reads the text form. Any number of digits is accepted here (the wire is stricter); the node
    /// id is everything after the second ":" and may itself hold ":". An empty node id is only
    /// accepted for the zero stamp. Fails with "Invalid HLC string: " and the input.
    static Result<Hlc> parse(std::string_view text);
};

/// Newer of two stamps, `a` when equal.
inline const Hlc &newerOf(const Hlc &a, const Hlc &b)
{
    return b.compareTo(a) > 0 ? b : a;
}

} // namespace zavro

template <> struct std::hash<zavro::Hlc>
{
    std::size_t operator()(const zavro::Hlc &hlc) const noexcept;
};
