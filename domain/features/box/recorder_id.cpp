/*
 * Checks box ids character by character and derives a display name from an id.
 */
#include "domain/features/box/recorder_id.h"

namespace zavro {

namespace {
constexpr std::size_t maxRecorderIdLength = 128;

// Spelled out as ranges because std::isalnum depends on the locale.
bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
} // namespace

bool isValidRecorderId(std::string_view id)
{
    // The empty test has to come first, as front() on an empty view is undefined.
    if (id.empty() || id.size() > maxRecorderIdLength || !isAsciiAlnum(id.front()))
        return false;
    for (const char c : id.substr(1))
        if (!isAsciiAlnum(c) && c != '_' && c != '-')
            return false;
    return true;
}

std::string fallbackRecorderName(const std::string &recorderId)
{
    constexpr std::size_t shownTail = 6;
    // "abcdefgh" has 8 characters, so the tail starts at index 2 and the name is "Box cdefgh".
    const auto tail = recorderId.size() > shownTail
                          ? recorderId.substr(recorderId.size() - shownTail)
                          : recorderId;
    return "Box " + tail;
}

} // namespace zavro
