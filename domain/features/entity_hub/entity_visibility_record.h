#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

enum class EntityVisibilityStatus { Visible, Hidden };

/// This device's decision to show or hide one entity. Immutable value.
struct EntityVisibilityRecord
{
    std::string entityId;
    EntityVisibilityStatus status = EntityVisibilityStatus::Visible;
    std::chrono::system_clock::time_point firstSeenAt;
    /// The entity's name when the decision was made; empty when none was known.
    std::string displayNameCache;
    /// The recorder box through which the decision was made, if any.
    std::optional<std::string> firstSeenViaRecorderId;

    bool operator==(const EntityVisibilityRecord &) const = default;
};

/// A recorder box this device has connected to. Immutable value.
struct KnownRecorder
{
    std::string recorderId;
    std::string displayName;

    bool operator==(const KnownRecorder &) const = default;
};

} // namespace zavro
