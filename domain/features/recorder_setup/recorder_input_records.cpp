/*
 * Answers lookups over the records of the box's remote controls without changing them. Texts fall
 * back to the value, the id or an empty string, while a missing binding gives null and an unknown
 * scope gives none.
 */
#include "domain/features/recorder_setup/recorder_input_records.h"

#include <string_view>

namespace zavro {

namespace {

// The parts are views into `text`, so its storage must outlive them. Empty parts are kept: "a::b"
// gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> splitColons(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos
                                                                           : colon - start));
        if (colon == std::string_view::npos)
            return parts;
        start = colon + 1;
    }
}

std::optional<std::string> inLanguage(const std::map<std::string, std::string> &texts,
                                      const std::string &language)
{
    // A text that is present but empty counts as found, so English is not tried.
    if (const auto found = texts.find(language); found != texts.end())
        return found->second;
    if (const auto english = texts.find("en"); english != texts.end())
        return english->second;
    return std::nullopt;
}

} // namespace

std::string RecorderInputActionParam::labelForValue(const std::string &value) const
{
    if (valueLabels)
        if (const auto found = valueLabels->find(value); found != valueLabels->end())
            return found->second;
    return value;
}

std::string RecorderInputAction::label(const std::string &language) const
{
    return inLanguage(labels, language).value_or(id);
}

std::string RecorderInputAction::description(const std::string &language) const
{
    return inLanguage(descriptions, language).value_or("");
}

// The pointer aims into `bindings` and dangles once that vector is reallocated or destroyed.
const RecorderInputBinding *RecorderInputButton::bindingFor(const std::string &gesture,
                                                            const std::string &scope) const
{
    for (const auto &binding : bindings)
        if (binding.gesture == gesture && binding.scope == scope)
            return &binding;
    return nullptr;
}

bool RecorderInputProfile::supports(const RecorderInputDevice &device) const
{
    const auto parts = splitColons(device.deviceKey);
    // The size check guards the indexing. With vid "12" and pid "34" the key "x:12:34:7" matches,
    // while "x:12" has too few parts. Letter case counts.
    return parts.size() >= 3 && parts[1] == vid && parts[2] == pid;
}

std::optional<std::string> RecorderInputScopes::nameFor(const std::string &scope) const
{
    for (const auto &org : orgs)
        if (org.scope() == scope)
            return org.name;
    for (const auto &entity : entities)
        if (entity.scope() == scope)
            return entity.name;
    return std::nullopt;
}

} // namespace zavro
