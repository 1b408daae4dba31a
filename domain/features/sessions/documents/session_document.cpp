/*
 * Writes the expected duration as a JSON integer stamped with `hlc`, passing zero or negative
 * minutes on without a range check.
 */
#include "domain/features/sessions/documents/session_document.h"

#include <nlohmann/json.hpp>

namespace zavro {

SessionDocument SessionDocument::setExpectedDurationMinutes(std::int64_t minutes,
                                                            const Hlc &hlc) const
{
    return SessionDocument(
        withField("expectedDurationMinutes", JsonValue(nlohmann::ordered_json(minutes)), hlc));
}

} // namespace zavro
