#include "app/features/rescue/rescue_models.h"

namespace zavro {

const std::vector<std::string> &rescueCacheNames()
{
    static const std::vector<std::string> names{rescue_names::mediaCache, rescue_names::cache,
                                                rescue_names::reportBacklog, rescue_names::logs};
    return names;
}

bool isDatabaseEntry(std::string_view name)
{
    return name == "zavro_db.sqlite" || name == "zavro_db.sqlite-wal" ||
           name == "zavro_db.sqlite-shm" || name == "zavro_db.sqlite-journal";
}

std::string rescueLanguageFor(const std::vector<std::string> &preferredLanguages)
{
    for (const auto &language : preferredLanguages) {
        const auto code = language.substr(0, language.find_first_of("-_"));
        if (code == "de" || code == "en")
            return code;
    }
    return "de";
}

} // namespace zavro
