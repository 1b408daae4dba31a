#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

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

/// One answer of the user to "show this team on this device?".
struct EntityDecision
{
    std::string entityId;
    EntityVisibilityStatus status = EntityVisibilityStatus::Visible;
    std::string displayName;
    /// The recorder box through which the team was offered, if any.
    std::optional<std::string> recorderId;

    bool operator==(const EntityDecision &) const = default;
};

/// What a connection to a recorder box found out.
struct RecorderConnectResult
{
    /// The device had never connected to this box before.
    bool isNewRecorder = false;
    /// The offered entity ids without any decision before the call, in the order offered.
    std::vector<std::string> undecidedEntityIds;

    bool operator==(const RecorderConnectResult &) const = default;
};

/// The stored word of a status: "hidden" or "visible".
const char *entityVisibilityStatusWord(EntityVisibilityStatus status);
/// "hidden" is hidden; every other word reads as visible.
EntityVisibilityStatus entityVisibilityStatusFromWord(const std::string &word);

} // namespace zavro
