/*
 * Reads stored membership records from JSON, writes them back and gives events their text form.
 * Membership::fromJson walks down through the private readers, one for each nested record, and a
 * failure at any depth travels back up as the result of the whole read. Membership::toJson hands
 * the team to entityToJson, which builds the nested objects inline and leaves only the events to
 * EntityEvent::toJson. Output is an ordered JSON object, so the order of the assignments is the
 * order of the keys. A key added to a reader must also be added to its writer, or a written record
 * can no longer be read.
 */
#include "domain/features/account/team_membership.h"

#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

#include <array>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Decodes the record under one key. The return type is whatever Result the decoder gives; decltype
// only inspects that call and does not run it. On failure the key is attached to the inner
// failure, so a fault in the organisation of a team first gets "organization" and then "entity" on
// its way up.
template <typename Decode>
auto recordNested(const Json &object, const char *key, Decode decode) -> decltype(decode(object))
{
    const auto &value = recordValue(object, key);
    // An explicit null counts as a missing key, so no decoder called from here sees a null value.
    if (value.is_null())
        return Failure::decoding(std::string{"missing required key "} + key);
    auto decoded = decode(value);
    if (!decoded)
        return nestedFailure(key, decoded.failure());
    return decoded;
}

// Every reader calls this before it looks up a key, so a value that is not an object fails under
// the record's name.
Result<void> objectOf(const Json &json, const char *what)
{
    return requireRecordObject(json, what);
}

Result<ConfigurationOptions> optionsFromJson(const Json &json)
{
    if (auto object = objectOf(json, "ConfigurationOptions"); !object)
        return object.failure();
    std::vector<std::int64_t> raw;
    ZAVRO_TRY_FIELD(raw, recordList<std::int64_t>(json, "duration", [](const Json &element) {
                        // The list hands over bare elements while recordInteger looks up a key, so
                        // each element is wrapped: 5 becomes {"v": 5} and is read as "v".
                        const Json holder = {{"v", element}};
                        return recordInteger(holder, "v");
                    }));
    // The constructor derives the typed durations from the raw list, so only the raw numbers need
    // reading.
    return ConfigurationOptions{std::move(raw)};
}

Result<AdditionalTimeConfiguration> additionalTimeFromJson(const Json &json)
{
    if (auto object = objectOf(json, "AdditionalTimeConfiguration"); !object)
        return object.failure();
    AdditionalTimeConfiguration configuration;
    ZAVRO_TRY_FIELD(configuration.options, recordNested(json, "options", optionsFromJson));
    return configuration;
}

// Writes the raw minutes only; the typed durations are rebuilt from them on the next read.
Json optionsToJson(const ConfigurationOptions &options)
{
    Json json = Json::object();
    json["duration"] = options.rawDurations;
    return json;
}

// The discriminators that have a kind of their own. Default is left out on purpose of the lookup:
// a key that matches no entry keeps the kind an event starts with. A new named kind needs an entry
// here and a case in recordNameOf.
constexpr std::array namedKinds{
    std::pair{EntityEventKind::PeriodStart, "PeriodStart"},
    std::pair{EntityEventKind::PeriodEnd, "PeriodEnd"},
    std::pair{EntityEventKind::ScoreTeam, "ScoreTeam"},
    std::pair{EntityEventKind::ScoreOpponent, "ScoreOpponent"},
    std::pair{EntityEventKind::AdditionalTime, "AdditionalTime"},
};

const char *recordNameOf(EntityEventKind kind)
{
    switch (kind) {
    case EntityEventKind::PeriodStart: return "PeriodStartEvent";
    case EntityEventKind::PeriodEnd: return "PeriodEndEvent";
    case EntityEventKind::ScoreTeam: return "ScoreTeamEvent";
    case EntityEventKind::ScoreOpponent: return "ScoreOpponentEvent";
    case EntityEventKind::AdditionalTime: return "AdditionalTimeEvent";
    case EntityEventKind::Default: return "DefaultEntityEvent";
    }
    // Reached only by a value outside the enumerators. With no default label in the switch, a
    // compiler can warn when a new kind has no case.
    return "DefaultEntityEvent";
}

Result<EntityTypeConfiguration> configurationFromJson(const Json &json)
{
    if (auto object = objectOf(json, "EntityTypeConfiguration"); !object)
        return object.failure();
    EntityTypeConfiguration configuration;
    ZAVRO_TRY_FIELD(configuration.countdown, recordRequiredBool(json, "countdown"));
    ZAVRO_TRY_FIELD(configuration.timeFormat, recordText(json, "timeFormat"));
    ZAVRO_TRY_FIELD(
        configuration.livestreamEnablement,
        recordNested(json, "livestreamEnablement",
                     [](const Json &value) -> Result<LivestreamEnablement> {
                         if (auto object = objectOf(value, "LivestreamEnablement"); !object)
                             return object.failure();
                         LivestreamEnablement enablement;
                         // Both members are held in seconds but pass through the minutes hooks in
                         // each direction. This read and the minutesToHook calls in entityToJson
                         // must change together.
                         ZAVRO_TRY_FIELD(enablement.pre, minutesFromHook(value, "pre"));
                         ZAVRO_TRY_FIELD(enablement.post, minutesFromHook(value, "post"));
                         return enablement;
                     }));
    return configuration;
}

Result<EntityType> entityTypeFromJson(const Json &json)
{
    if (auto object = objectOf(json, "EntityType"); !object)
        return object.failure();
    EntityType type;
    ZAVRO_TRY_FIELD(type.id, recordInteger(json, "id"));
    ZAVRO_TRY_FIELD(type.uuid, recordText(json, "uuid"));
    ZAVRO_TRY_FIELD(type.key, recordText(json, "key"));
    ZAVRO_TRY_FIELD(type.configuration, recordNested(json, "configuration", configurationFromJson));
    // Events use the public EntityEvent reader, so an event with an unfamiliar key is kept as a
    // default event and does not fail the type.
    ZAVRO_TRY_FIELD(type.events, recordList<EntityEvent>(json, "events", EntityEvent::fromJson));
    return type;
}

Result<MembershipOrganization> organizationFromJson(const Json &json)
{
    if (auto object = objectOf(json, "Organization"); !object)
        return object.failure();
    MembershipOrganization organization;
    ZAVRO_TRY_FIELD(organization.id, recordInteger(json, "id"));
    ZAVRO_TRY_FIELD(organization.uuid, recordText(json, "uuid"));
    ZAVRO_TRY_FIELD(organization.name, recordText(json, "name"));
    ZAVRO_TRY_FIELD(organization.type, recordText(json, "type"));
    ZAVRO_TRY_FIELD(organization.timezone, recordText(json, "timezone"));
    return organization;
}

Result<MembershipTag> tagFromJson(const Json &json)
{
    if (auto object = objectOf(json, "Tag"); !object)
        return object.failure();
    MembershipTag tag;
    ZAVRO_TRY_FIELD(tag.id, recordInteger(json, "id"));
    ZAVRO_TRY_FIELD(tag.name, recordText(json, "name"));
    ZAVRO_TRY_FIELD(tag.uuid, recordText(json, "uuid"));
    ZAVRO_TRY_FIELD(tag.orderColumn, recordInteger(json, "order_column"));
    return tag;
}

Result<MembershipTagCategory> tagCategoryFromJson(const Json &json)
{
    if (auto object = objectOf(json, "TagCategory"); !object)
        return object.failure();
    MembershipTagCategory category;
    ZAVRO_TRY_FIELD(category.id, recordInteger(json, "id"));
    ZAVRO_TRY_FIELD(category.uuid, recordText(json, "uuid"));
    ZAVRO_TRY_FIELD(category.name, recordText(json, "name"));
    ZAVRO_TRY_FIELD(category.type, recordText(json, "type"));
    ZAVRO_TRY_FIELD(category.color, colorFromHook(json, "color"));
    ZAVRO_TRY_FIELD(category.isTaggable, recordRequiredBool(json, "is_taggable"));
    ZAVRO_TRY_FIELD(category.tags, recordList<MembershipTag>(json, "tags", tagFromJson));
    return category;
}

Result<SceneContainerType> sceneContainerTypeFromJson(const Json &json)
{
    if (auto object = objectOf(json, "SceneContainerType"); !object)
        return object.failure();
    SceneContainerType type;
    ZAVRO_TRY_FIELD(type.key, recordText(json, "key"));
    ZAVRO_TRY_FIELD(type.color, colorFromHook(json, "color"));
    // Read by hand because the keys are free names, not a fixed set of fields. An empty map is
    // accepted; null is reported as a missing key.
    const auto &images = recordValue(json, "default_images");
    if (images.is_null())
        return Failure::decoding("missing required key default_images");
    // Needed before the loop: the key() of a JSON iterator throws when the value iterated is not
    // an object.
    if (!images.is_object())
        return Failure::decoding("default_images: expected a map");
    for (auto it = images.begin(); it != images.end(); ++it) {
        // The same wrapping as for the durations, here to read one map value with recordText.
        // Whatever reason the reader gives, the failure says "missing value" after the path, for
        // example "default_images.small: missing value".
        const Json holder = {{"v", it.value()}};
        auto text = recordText(holder, "v");
        if (!text)
            return Failure::decoding("default_images." + it.key() + ": missing value");
        // The target is a std::map, so the images end up sorted by name: "b" then "a" in the input
        // is written back as "a" then "b".
        type.defaultImages.emplace(it.key(), std::move(text).value());
    }
    return type;
}

Result<MembershipEntity> entityFromJson(const Json &json)
{
    if (auto object = objectOf(json, "Entity"); !object)
        return object.failure();
    MembershipEntity entity;
    // The team's id is text, unlike the integer ids of its type, organisation, tags and
    // categories.
    ZAVRO_TRY_FIELD(entity.id, recordText(json, "id"));
    ZAVRO_TRY_FIELD(entity.name, recordText(json, "name"));
    ZAVRO_TRY_FIELD(entity.type, recordNested(json, "type", entityTypeFromJson));
    ZAVRO_TRY_FIELD(entity.organization, recordNested(json, "organization", organizationFromJson));
    ZAVRO_TRY_FIELD(entity.tagCategories,
                    recordList<MembershipTagCategory>(json, "tag_categories", tagCategoryFromJson));
    ZAVRO_TRY_FIELD(
        entity.sceneContainerTypes,
        recordList<SceneContainerType>(json, "scene_container_types", sceneContainerTypeFromJson));
    return entity;
}

// Mirrors entityFromJson and the readers below it. The parts are built first and moved into the
// result at the end, where the assignments set the order of the team's own keys.
Json entityToJson(const MembershipEntity &entity)
{
    Json type = Json::object();
    type["id"] = entity.type.id;
    type["uuid"] = entity.type.uuid;
    type["key"] = entity.type.key;
    Json configuration = Json::object();
    configuration["countdown"] = entity.type.configuration.countdown;
    configuration["timeFormat"] = entity.type.configuration.timeFormat;
    Json enablement = Json::object();
    enablement["pre"] = minutesToHook(entity.type.configuration.livestreamEnablement.pre);
    enablement["post"] = minutesToHook(entity.type.configuration.livestreamEnablement.post);
    configuration["livestreamEnablement"] = std::move(enablement);
    type["configuration"] = std::move(configuration);
    // Starts as an array, not as a default value, because a default JSON value is null: a type
    // without events has to be written as [].
    Json events = Json::array();
    for (const auto &event : entity.type.events)
        events.push_back(event.toJson());
    type["events"] = std::move(events);

    Json organization = Json::object();
    organization["id"] = entity.organization.id;
    organization["uuid"] = entity.organization.uuid;
    organization["name"] = entity.organization.name;
    organization["type"] = entity.organization.type;
    organization["timezone"] = entity.organization.timezone;

    Json categories = Json::array();
    for (const auto &category : entity.tagCategories) {
        Json tags = Json::array();
        for (const auto &tag : category.tags) {
            Json tagJson = Json::object();
            tagJson["id"] = tag.id;
            tagJson["name"] = tag.name;
            tagJson["uuid"] = tag.uuid;
            tagJson["order_column"] = tag.orderColumn;
            tags.push_back(std::move(tagJson));
        }
        Json categoryJson = Json::object();
        categoryJson["id"] = category.id;
        categoryJson["uuid"] = category.uuid;
        categoryJson["name"] = category.name;
        categoryJson["type"] = category.type;
        categoryJson["color"] = colorToHook(category.color);
        categoryJson["is_taggable"] = category.isTaggable;
        categoryJson["tags"] = std::move(tags);
        categories.push_back(std::move(categoryJson));
    }
    Json containerTypes = Json::array();
    for (const auto &containerType : entity.sceneContainerTypes) {
        // Starts as an object for the same reason: a container type without images is written as
        // {}, while sceneContainerTypeFromJson refuses null.
        Json images = Json::object();
        for (const auto &[name, url] : containerType.defaultImages)
            images[name] = url;
        Json typeJson = Json::object();
        typeJson["key"] = containerType.key;
        typeJson["color"] = colorToHook(containerType.color);
        typeJson["default_images"] = std::move(images);
        containerTypes.push_back(std::move(typeJson));
    }

    Json json = Json::object();
    json["id"] = entity.id;
    json["name"] = entity.name;
    json["type"] = std::move(type);
    json["organization"] = std::move(organization);
    json["tag_categories"] = std::move(categories);
    json["scene_container_types"] = std::move(containerTypes);
    return json;
}

} // namespace

const char *entityEventTypeWire(EntityEventType type)
{
    switch (type) {
    case EntityEventType::ClockManagement: return "CLOCK_MANAGEMENT";
    case EntityEventType::Scoring: return "SCORING";
    case EntityEventType::Scene: return "SCENE";
    case EntityEventType::Unknown: return "UNKNOWN";
    }
    return "UNKNOWN";
}

// Compares against the texts of entityEventTypeWire, so both directions share one spelling. The
// match is exact: "SCORING" gives Scoring, "scoring" gives Unknown. The original text is not kept,
// so an unfamiliar type is written back as "UNKNOWN".
EntityEventType entityEventTypeFromWire(std::string_view text)
{
    // Unknown needs no entry, since its own text falls through to the same result.
    for (const auto type :
         {EntityEventType::ClockManagement, EntityEventType::Scoring, EntityEventType::Scene}) {
        if (text == entityEventTypeWire(type))
            return type;
    }
    return EntityEventType::Unknown;
}

std::string entityEventTypeText(EntityEventType type)
{
    switch (type) {
    case EntityEventType::ClockManagement: return "EntityEventType.clockManagement";
    case EntityEventType::Scoring: return "EntityEventType.scoring";
    case EntityEventType::Scene: return "EntityEventType.scene";
    case EntityEventType::Unknown: return "EntityEventType.unknown";
    }
    return "EntityEventType.unknown";
}

// Keeps both lists in step at construction only: {5, 10} gives durations of 5 and 10 minutes.
// Equality compares both, so code that changes rawDurations later must update durations too.
ConfigurationOptions::ConfigurationOptions(std::vector<std::int64_t> raw)
    : rawDurations(std::move(raw))
{
    // Loops over the member because the parameter has already been moved from. emplace_back is
    // needed since chrono durations convert from a plain number only explicitly.
    for (const auto minutes : rawDurations)
        durations.emplace_back(minutes);
}

// Settles the kind first, because the kind decides which other keys are required. Name and type
// are read for all kinds.
Result<EntityEvent> EntityEvent::fromJson(const Json &json)
{
    if (auto object = objectOf(json, "EntityEvent"); !object)
        return object.failure();
    EntityEvent event;
    const auto &key = recordValue(json, "key");
    for (const auto &[kind, wire] : namedKinds) {
        // The string test must come first, as get_ref throws on a value of another type. The
        // table's keys are distinct, so at most one entry matches.
        if (key.is_string() && key.get_ref<const std::string &>() == wire) {
            event.kind = kind;
            event.key = wire;
        }
    }
    // Only an unmatched key is read here. This keeps its text for a default event, and it is also
    // where an absent key turns into a failure.
    if (event.kind == EntityEventKind::Default)
        ZAVRO_TRY_FIELD(event.key, recordText(json, "key"));
    // Required for additional time and ignored for other kinds, even when the key is present.
    if (event.kind == EntityEventKind::AdditionalTime)
        ZAVRO_TRY_FIELD(event.configuration,
                        recordNested(json, "configuration", additionalTimeFromJson));
    ZAVRO_TRY_FIELD(event.name, recordText(json, "name"));
    std::string type;
    ZAVRO_TRY_FIELD(type, recordText(json, "type"));
    event.type = entityEventTypeFromWire(type);
    return event;
}

Json EntityEvent::toJson() const
{
    Json json = Json::object();
    if (kind == EntityEventKind::Default)
        json["key"] = key;
    // fromJson insists on a configuration for this kind, so an additional-time event needs one set
    // before it is written if it is to be read again.
    if (kind == EntityEventKind::AdditionalTime && configuration) {
        Json configurationJson = Json::object();
        configurationJson["options"] = optionsToJson(configuration->options);
        json["configuration"] = std::move(configurationJson);
    }
    json["name"] = name;
    json["type"] = entityEventTypeWire(type);
    if (kind != EntityEventKind::Default)
        json["key"] = key;
    return json;
}

// A default event shows its key, since its record name does not tell which event it is; a named
// kind leaves it out.
std::string EntityEvent::toString() const
{
    ValueText text(recordNameOf(kind));
    if (kind == EntityEventKind::Default)
        text.field("key", key);
    // Tests the field and not the kind, so a configuration set on any event is shown, as its list
    // of raw minutes.
    if (configuration) {
        std::vector<std::string> minutes;
        for (const auto value : configuration->options.rawDurations)
            minutes.push_back(std::to_string(value));
        text.field("configuration", valueText(minutes));
    }
    return text.field("name", name).field("type", entityEventTypeText(type)).str();
}

Result<Membership> Membership::fromJson(const Json &json)
{
    if (auto object = objectOf(json, "Membership"); !object)
        return object.failure();
    Membership membership;
    ZAVRO_TRY_FIELD(membership.id, recordInteger(json, "id"));
    ZAVRO_TRY_FIELD(membership.uuid, recordText(json, "uuid"));
    ZAVRO_TRY_FIELD(membership.name, recordText(json, "name"));
    ZAVRO_TRY_FIELD(membership.canTag, recordRequiredBool(json, "can_tag"));
    ZAVRO_TRY_FIELD(membership.canViewSessionEvents,
                    recordRequiredBool(json, "can_view_session_events"));
    ZAVRO_TRY_FIELD(membership.isPlayer, recordRequiredBool(json, "is_player"));
    ZAVRO_TRY_FIELD(membership.isAdmin, recordRequiredBool(json, "is_admin"));
    ZAVRO_TRY_FIELD(membership.isBanned, recordRequiredBool(json, "is_banned"));
    // Read last, so a fault in the membership's own fields is reported before one inside the team.
    ZAVRO_TRY_FIELD(membership.entity, recordNested(json, "entity", entityFromJson));
    return membership;
}

Json Membership::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["uuid"] = uuid;
    json["name"] = name;
    json["can_tag"] = canTag;
    json["can_view_session_events"] = canViewSessionEvents;
    json["is_player"] = isPlayer;
    json["is_admin"] = isAdmin;
    json["is_banned"] = isBanned;
    json["entity"] = entityToJson(entity);
    return json;
}

// The parameter is unnamed because the enum has one value. A second platform would need a real
// choice here and in devicePlatformText, or it would register as "macos".
const char *devicePlatformWire(DevicePlatform)
{
    return "macos";
}

std::string devicePlatformText(DevicePlatform)
{
    return "DevicePlatform.macos";
}

} // namespace zavro
