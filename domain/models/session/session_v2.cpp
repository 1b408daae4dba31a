/*
 * Chooses the place text of a session, taking the pitch before the venue.
 */
#include "domain/models/session/session_v2.h"

namespace zavro {

std::optional<std::string> SessionVenue::displayLabel() const
{
    std::string label;
    for (const auto *part : {&name, &city}) {
        if (!*part || (*part)->empty())
            continue;
        // The separator comes only between two parts: a city alone gives "Leeds", not ", Leeds".
        if (!label.empty())
            label += ", ";
        label += **part;
    }
    if (label.empty())
        return std::nullopt;
    return label;
}

std::optional<std::string> SessionV2::locationLabel() const
{
    if (pitch && pitch->name)
        return pitch->name;
    if (venue)
        return venue->displayLabel();
    return std::nullopt;
}

} // namespace zavro
