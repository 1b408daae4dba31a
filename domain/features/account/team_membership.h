#pragma once

#include "domain/features/account/json_record_fields.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zavro {

// The team membership records a stored account record may carry: the whole team with its type,
// events, organisation, tag categories and scene container types. This client always writes the
// list empty; it reads what an earlier one stored. Every key of every record is required. Each
// record encodes its keys in the order listed.

/// The kind of an entity event. Any other wire text reads as `Unknown`; it never fails.
enum class EntityEventType { ClockManagement, Scoring, Scene, Unknown };
/// "CLOCK_MANAGEMENT", "SCORING", "SCENE", "UNKNOWN".
const char *entityEventTypeWire(EntityEventType type);
EntityEventType entityEventTypeFromWire(std::string_view text);
/// "EntityEventType.scoring".
std::string entityEventTypeText(EntityEventType type);

/// "duration": whole minutes on offer for additional time; `durations` follows from it.
struct ConfigurationOptions
{
    std::vector<std::int64_t> rawDurations;
    std::vector<std::chrono::minutes> durations;

    explicit ConfigurationOptions(std::vector<std::int64_t> raw = {});
    bool operator==(const ConfigurationOptions &) const = default;
};

struct AdditionalTimeConfiguration
{
    ConfigurationOptions options;
    bool operator==(const AdditionalTimeConfiguration &) const = default;
};

/// An event of an entity type, told apart by "key": "PeriodStart", "PeriodEnd", "ScoreTeam",
/// "ScoreOpponent" and "AdditionalTime" have their own record; any other key is a default event
/// that keeps it.
enum class EntityEventKind {
    PeriodStart,
    PeriodEnd,
    ScoreTeam,
    ScoreOpponent,
    AdditionalTime,
    Default
};

struct EntityEvent
{
    EntityEventKind kind = EntityEventKind::Default;
    /// The discriminator as read; for the named kinds it is their own key.
    std::string key;
    std::string name;
    EntityEventType type = EntityEventType::Unknown;
    /// Only for `AdditionalTime`.
    std::optional<AdditionalTimeConfiguration> configuration;

    bool operator==(const EntityEvent &) const = default;
    /// The named kinds write their fields and then "key"; a default event writes "key" first.
    nlohmann::ordered_json toJson() const;
    static Result<EntityEvent> fromJson(const nlohmann::ordered_json &json);
    /// The member record's own name: "PeriodStartEvent(name: ..., type: ...)".
    std::string toString() const;
};

struct LivestreamEnablement
{
    std::chrono::seconds pre{0};
    std::chrono::seconds post{0};
    bool operator==(const LivestreamEnablement &) const = default;
};

/// Keys in lower camel case: "countdown", "timeFormat", "livestreamEnablement".
struct EntityTypeConfiguration
{
    bool countdown = false;
    std::string timeFormat;
    LivestreamEnablement livestreamEnablement;
    bool operator==(const EntityTypeConfiguration &) const = default;
};

struct EntityType
{
    std::int64_t id = 0;
    std::string uuid;
    std::string key;
    EntityTypeConfiguration configuration;
    std::vector<EntityEvent> events;
    bool operator==(const EntityType &) const = default;
};

struct MembershipOrganization
{
    std::int64_t id = 0;
    std::string uuid;
    std::string name;
    std::string type;
    std::string timezone;
    bool operator==(const MembershipOrganization &) const = default;
};

struct MembershipTag
{
    std::int64_t id = 0;
    std::string name;
    std::string uuid;
    std::int64_t orderColumn = 0;
    bool operator==(const MembershipTag &) const = default;
};

struct MembershipTagCategory
{
    std::int64_t id = 0;
    std::string uuid;
    std::string name;
    std::string type;
    RecordColor color;
    bool isTaggable = false;
    std::vector<MembershipTag> tags;
    bool operator==(const MembershipTagCategory &) const = default;
};

struct SceneContainerType
{
    std::string key;
    RecordColor color;
    std::map<std::string, std::string> defaultImages;
    bool operator==(const SceneContainerType &) const = default;
};

/// The team of a membership.
struct MembershipEntity
{
    std::string id;
    std::string name;
    EntityType type;
    MembershipOrganization organization;
    std::vector<MembershipTagCategory> tagCategories;
    std::vector<SceneContainerType> sceneContainerTypes;
    bool operator==(const MembershipEntity &) const = default;
};

struct Membership
{
    std::int64_t id = 0;
    std::string uuid;
    std::string name;
    bool canTag = false;
    bool canViewSessionEvents = false;
    bool isPlayer = false;
    bool isAdmin = false;
    bool isBanned = false;
    MembershipEntity entity;

    bool operator==(const Membership &) const = default;
    nlohmann::ordered_json toJson() const;
    /// Any missing key at any depth fails the whole record, naming the path to it.
    static Result<Membership> fromJson(const nlohmann::ordered_json &json);
};

/// The platform a device registers as with the cloud; this client is always `Macos`.
enum class DevicePlatform { Macos };
/// "macos".
const char *devicePlatformWire(DevicePlatform platform);
/// "DevicePlatform.macos".
std::string devicePlatformText(DevicePlatform platform);

} // namespace zavro
