#include "app/features/rescue/rescue_models.h"

#include <QString>

#include <array>
#include <cmath>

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

std::string formatRescueBytes(std::int64_t bytes)
{
    if (bytes <= 0)
        return "0 B";
    static constexpr std::array<const char *, 5> units{"B", "kB", "MB", "GB", "TB"};
    double value = double(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    // QString::number formats with a point whatever the locale.
    const QString number = QString::number(value, 'f', value < 100 ? 1 : 0);
    return number.toStdString() + " " + units[unit];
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
