#pragma once

#include "domain/features/recorder_setup/recorder_input_records.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// The remote-control page's view of the box: its remotes, the actions and models it offers,
/// the organisations and teams it binds for, and this client's learn mode. Immutable value.
struct BoxInputData
{
    std::vector<RecorderInputDevice> devices;
    std::vector<RecorderInputAction> actions;
    std::vector<RecorderInputProfile> profiles;
    RecorderInputScopes scopes;
    std::optional<RecorderInputActiveScope> activeScope;
    bool learnModeActive = false;
    /// The model a running identification assigns; the identify banner shows while it is set.
    std::optional<std::string> identifyingProfileId;
    /// The box's code of the last identification whose model it refused.
    std::optional<std::string> profileAssignmentError;
    /// Since learn mode last started, oldest first.
    std::vector<RecorderInputLearnEvent> learnEvents;

    bool operator==(const BoxInputData &) const = default;

    bool hasDevice() const { return !devices.empty(); }
    const RecorderInputDevice *deviceByKey(const std::string &key) const;
    const RecorderInputProfile *profileById(const std::optional<std::string> &id) const;
    const RecorderInputAction *actionById(const std::string &id) const;
    std::vector<RecorderInputProfile> profilesFor(const RecorderInputDevice &device) const;
    /// The non-empty scopes of the device's enabled bindings.
    std::set<std::string> boundScopesFor(const RecorderInputDevice &device) const;
    /// 1-based place of the device's key among all keys in text order.
    int defaultNameIndex(const RecorderInputDevice &device) const;
    /// The one offline entry of the same model whose bindings a re-plugged topology remote can
    /// take over; none for none or several.
    const RecorderInputDevice *adoptionCandidateFor(const RecorderInputDevice &device) const;
    /// The team ids a scope covers: its team, or the teams of its organisation (none when it
    /// has none), none for anything else.
    std::optional<std::set<std::string>> entityIdsForScope(const std::string &scope) const;
};

/// "vid:pid" of a device key of at least four parts; none otherwise.
std::optional<std::string> inputDeviceModelOf(const std::string &deviceKey);

/// The device's custom name, else `defaultPrefix` and its number ("Remote control 2").
std::string deviceDisplayName(const BoxInputData &data, const RecorderInputDevice &device,
                              const std::string &defaultPrefix);

/// The scope a remote's detail opens with: the box's active scope it knows, the first team then
/// organisation with bindings of the device, the first team, the first organisation, or none.
std::optional<std::string> initialInputScopeFor(const BoxInputData &data,
                                                const RecorderInputDevice &device);

} // namespace zavro
