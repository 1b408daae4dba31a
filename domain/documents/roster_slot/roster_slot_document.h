#pragma once

#include <string_view>

namespace zavro {

/// The keys of a roster slot document. The App relays and permits these documents by their type
/// and reads none of their fields, so the type is the only key spelled here.
struct RosterSlotKeys
{
    static constexpr std::string_view type = "roster_slot";
};

} // namespace zavro
