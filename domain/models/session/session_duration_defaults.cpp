/*
 * Finds a default session length by cleaning up each slug and searching two fixed tables, the more
 * specific sport mode before the sport.
 */
#include "domain/models/session/session_duration_defaults.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace zavro {

namespace {

// Keys must be lower case without outer blanks, since they are compared with normalised slugs.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 8> sportModeMinutes{{
    {"soccer_standard", 90},
    {"soccer_cup", 120},
    {"basketball_standard", 40},
    {"ice_hockey_standard", 60},
    {"american_football_standard", 60},
    {"volleyball_standard", 90},
    {"baseball_mlb", 180},
    {"boxing_pro", 60},
}};
constexpr std::array<std::pair<std::string_view, std::int64_t>, 9> sportMinutes{{
    {"soccer", 90},
    {"football", 90},
    {"basketball", 40},
    {"ice_hockey", 60},
    {"hockey", 60},
    {"american_football", 60},
    {"volleyball", 90},
    {"baseball", 180},
    {"boxing", 60},
}};

std::string normalised(const std::optional<std::string> &slug)
{
    if (!slug)
        return {};
    // The `unsigned char` parameter matters: `std::isspace` is undefined for negative values,
    // which a plain `char` can hold for non-ASCII bytes.
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(slug->begin(), slug->end(), isBlank);
    auto end = std::find_if_not(slug->rbegin(), slug->rend(), isBlank).base();
    // For a text of blanks only, `begin` stops at the end and `end` at the start; building a
    // string from that reversed range would be undefined. " Soccer " gives "soccer".
    std::string out = begin < end ? std::string(begin, end) : std::string{};
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return out;
}

template <std::size_t N>
std::optional<std::int64_t>
minutesOf(const std::array<std::pair<std::string_view, std::int64_t>, N> &table,
          const std::string &slug)
{
    if (slug.empty())
        return std::nullopt;
    for (const auto &[name, minutes] : table) {
        if (name == slug)
            return minutes;
    }
    return std::nullopt;
}

} // namespace

std::int64_t
SessionDurationDefaults::expectedDurationMinutes(const std::optional<std::string> &sportSlug,
                                                 const std::optional<std::string> &sportModeSlug)
{
    // An unknown mode does not end the search: mode "futsal" with sport "basketball" misses here
    // and gives 40 from the second table.
    if (const auto minutes = minutesOf(sportModeMinutes, normalised(sportModeSlug)))
        return *minutes;
    if (const auto minutes = minutesOf(sportMinutes, normalised(sportSlug)))
        return *minutes;
    return 90;
}

} // namespace zavro
