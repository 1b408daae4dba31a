/*
 * Builds an entry from a changelog answer and hashes entries. An unreadable date only leaves the
 * entry undated, while a missing, non-text or blank text fails the whole answer.
 */
#include "domain/features/changelog/changelog_entry.h"

#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <functional>

namespace zavro {

namespace {

Result<std::string> bodyText(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    // The type test must come before get_ref, which throws on a value of another type.
    if (it == object.end() || !it->is_string())
        return Failure::decoding(std::string{"unexpected type for "} + key + ": expected a text");
    const auto &text = it->get_ref<const std::string &>();
    // all_of is true for an empty range, so "" is refused like "  ". The cast matters because
    // isspace is undefined for negative chars, which bytes of UTF-8 umlauts can be.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
        return Failure::decoding(std::string{"missing parameter "} + key);
    return text;
}

} // namespace

Result<ChangelogEntry> ChangelogEntry::fromAnswer(const nlohmann::ordered_json &object)
{
    if (!object.is_object())
        return Failure::decoding("changelog answer is not an object");
    ChangelogEntry entry;
    if (const auto it = object.find("releasedAt"); it != object.end() && it->is_string()) {
        if (const auto time = parseIsoTime(it->get_ref<const std::string &>()))
            entry.releasedAt = time->time;
    }
    // The first bad key in this order is the one the failure names.
    for (auto [field, key] :
         {std::pair{&entry.version, "version"}, std::pair{&entry.bodyDe, "bodyDe"},
          std::pair{&entry.bodyEn, "bodyEn"}}) {
        auto text = bodyText(object, key);
        if (!text)
            return text.failure();
        *field = std::move(text).value();
    }
    return entry;
}

} // namespace zavro

std::size_t
std::hash<zavro::ChangelogEntry>::operator()(const zavro::ChangelogEntry &entry) const noexcept
{
    // A missing date hashes as -1; a clash with a real date is harmless, as equality still
    // separates them.
    const auto millis = entry.releasedAt ? entry.releasedAt->time_since_epoch().count() : -1;
    return std::hash<std::string>{}(entry.version + '\n' + entry.bodyDe + '\n' + entry.bodyEn +
                                    '\n' + std::to_string(millis));
}
