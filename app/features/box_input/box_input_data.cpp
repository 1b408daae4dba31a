/*
 * Answers what the page asks of a loaded BoxInputData: look-ups by key, the model behind a device
 * key, default numbers, and the scope to open a remote with. The functions compute from the value
 * they are given and change nothing. Pointers they return lead into its lists and last only as
 * long as that value.
 */
#include "app/features/box_input/box_input_data.h"

#include <algorithm>

namespace zavro {

namespace {

// Keeps empty parts: "a::b" gives "a", "" and "b", and an empty key gives one empty part.
std::vector<std::string> colonParts(const std::string &key)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto colon = key.find(':', start);
        parts.push_back(key.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos)
            return parts;
        start = colon + 1;
    }
}

} // namespace

const RecorderInputDevice *BoxInputData::deviceByKey(const std::string &key) const
{
    for (const auto &device : devices)
        if (device.deviceKey == key)
            return &device;
    return nullptr;
}

const RecorderInputProfile *BoxInputData::profileById(const std::optional<std::string> &id) const
{
    if (!id)
        return nullptr;
    for (const auto &profile : profiles)
        if (profile.profileId == *id)
            return &profile;
    return nullptr;
}

const RecorderInputAction *BoxInputData::actionById(const std::string &id) const
{
    for (const auto &action : actions)
        if (action.id == id)
            return &action;
    return nullptr;
}

std::vector<RecorderInputProfile> BoxInputData::profilesFor(const RecorderInputDevice &device) const
{
    std::vector<RecorderInputProfile> supported;
    for (const auto &profile : profiles)
        if (profile.supports(device))
            supported.push_back(profile);
    return supported;
}

std::set<std::string> BoxInputData::boundScopesFor(const RecorderInputDevice &device) const
{
    std::set<std::string> scopes;
    for (const auto &button : device.buttons)
        for (const auto &binding : button.bindings)
            if (binding.enabled && !binding.scope.empty())
                scopes.insert(binding.scope);
    return scopes;
}

// Sorting makes the number independent of the order in which the box lists its devices: for the
// keys b, a, c the device b gets 2. A new key that sorts earlier shifts the numbers after it, and
// a device missing from the list gets the list's size plus one.
int BoxInputData::defaultNameIndex(const RecorderInputDevice &device) const
{
    std::vector<std::string> keys;
    keys.reserve(devices.size());
    for (const auto &other : devices)
        keys.push_back(other.deviceKey);
    std::sort(keys.begin(), keys.end());
    const auto found = std::find(keys.begin(), keys.end(), device.deviceKey);
    return static_cast<int>(found - keys.begin()) + 1;
}

// `model` is set by the time it is compared, so an entry whose key has no model never matches. A
// second match returns null, because nothing here tells which of two offline entries belongs to
// this remote.
const RecorderInputDevice *
BoxInputData::adoptionCandidateFor(const RecorderInputDevice &device) const
{
    const auto model = inputDeviceModelOf(device.deviceKey);
    if (!device.online || !device.identifiedByTopology() || !model)
        return nullptr;
    const RecorderInputDevice *candidate = nullptr;
    for (const auto &other : devices) {
        if (other.deviceKey == device.deviceKey || other.online ||
            inputDeviceModelOf(other.deviceKey) != model)
            continue;
        if (candidate)
            return nullptr;
        candidate = &other;
    }
    return candidate;
}

// "entity:7" gives {7} without a check that the team is listed. "org:3" gives the ids of the
// listed teams whose organisation is 3.
std::optional<std::set<std::string>> BoxInputData::entityIdsForScope(const std::string &scope) const
{
    if (scope.rfind("entity:", 0) == 0)
        return std::set<std::string>{scope.substr(7)};
    if (scope.rfind("org:", 0) == 0) {
        const auto orgId = scope.substr(4);
        std::set<std::string> ids;
        for (const auto &entity : scopes.entities)
            if (entity.orgId == orgId)
                ids.insert(entity.id);
        if (ids.empty())
            return std::nullopt;
        return ids;
    }
    return std::nullopt;
}

std::optional<std::string> inputDeviceModelOf(const std::string &deviceKey)
{
    const auto parts = colonParts(deviceKey);
    if (parts.size() < 4)
        return std::nullopt;
    return parts[1] + ":" + parts[2];
}

std::string deviceDisplayName(const BoxInputData &data, const RecorderInputDevice &device,
                              const std::string &defaultPrefix)
{
    if (device.customName)
        return *device.customName;
    return defaultPrefix + std::to_string(data.defaultNameIndex(device));
}

std::optional<std::string> initialInputScopeFor(const BoxInputData &data,
                                                const RecorderInputDevice &device)
{
    const auto &scopes = data.scopes;
    // An active scope that `scopes` has no name for is passed over, and the search goes on below.
    if (data.activeScope && scopes.nameFor(data.activeScope->scope))
        return data.activeScope->scope;
    // The order of the box's lists decides, not the text order of the set: with teams B, A listed
    // and both bound, B is returned.
    const auto bound = data.boundScopesFor(device);
    for (const auto &entity : scopes.entities)
        if (bound.contains(entity.scope()))
            return entity.scope();
    for (const auto &org : scopes.orgs)
        if (bound.contains(org.scope()))
            return org.scope();
    if (!scopes.entities.empty())
        return scopes.entities.front().scope();
    if (!scopes.orgs.empty())
        return scopes.orgs.front().scope();
    return std::nullopt;
}

} // namespace zavro
