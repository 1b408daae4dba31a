/*
 * Fixes which directories count as cache, which names belong to the database and which language
 * the rescue speaks.
 */
#include "app/features/rescue/rescue_models.h"

#include "core/disk/storage_bucket.h"

namespace zavro {

const std::vector<std::string> &rescueCacheNames()
{
    static const std::vector<std::string> names{rescue_names::mediaCache, rescue_names::cache,
                                                rescue_names::reportBacklog, rescue_names::logs};
    return names;
}

bool isDatabaseEntry(std::string_view name)
{
    return storageBucketOf(name) == StorageBucket::Database;
}

std::string rescueLanguageFor(const std::vector<std::string> &preferredLanguages)
{
    for (const auto &language : preferredLanguages) {
        // "de-AT" and "en_US" are cut to "de" and "en"; without a separator, substr keeps the
        // whole string.
        const auto code = language.substr(0, language.find_first_of("-_"));
        if (code == "de" || code == "en")
            return code;
    }
    return "de";
}

} // namespace zavro
