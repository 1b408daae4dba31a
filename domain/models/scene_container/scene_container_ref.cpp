#include "domain/models/scene_container/scene_container_ref.h"

#include "core/format/percent_encoding.h"
#include "core/format/utf8.h"

#include "domain/models/value_text.h"

#include <QByteArray>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace zavro {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::vector<std::string_view> splitAtColons(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto colon = text.find(':', start);
        if (colon == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
}

Failure badLocation(std::string_view location, const std::string &why)
{
    return Failure::validation({}, "Invalid scene container location \"" + std::string{location} +
                                       "\": " + why);
}

void combineHash(std::size_t &seed, std::string_view part)
{
    seed ^= std::hash<std::string_view>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

const std::string &inboxEntityText()
{
    static const std::string text{inboxEntityId};
    return text;
}

} // namespace

std::string encodeUriComponent(std::string_view text)
{
    return percentEncoded(text, "!*'()");
}

std::optional<std::string> decodeUriComponent(std::string_view text)
{
    // Qt's decoder passes a stray "%" through; a location that carries one is refused instead.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
            return std::nullopt;
        i += 2;
    }
    auto out = QByteArray::fromPercentEncoding(
                   QByteArray(text.data(), static_cast<qsizetype>(text.size())))
                   .toStdString();
    if (!isValidUtf8(out))
        return std::nullopt;
    return out;
}

const std::string &SceneContainerRef::entityId() const
{
    return std::visit(
        [](const auto &ref) -> const std::string & {
            if constexpr (std::is_same_v<std::decay_t<decltype(ref)>, InboxScenesContainerRef>)
                return inboxEntityText();
            else
                return ref.entityId;
        },
        m_kind);
}

bool SceneContainerRef::isInboxScopedSession() const
{
    const auto *session = as<SessionContainerRef>();
    return session && session->entityId == inboxEntityId;
}

std::string SceneContainerRef::toLocation() const
{
    if (const auto *ref = as<SessionContainerRef>())
        return "session:" + encodeUriComponent(ref->entityId) + ":" +
               encodeUriComponent(ref->sessionId);
    if (const auto *ref = as<CollectionContainerRef>())
        return "collection:" + encodeUriComponent(ref->entityId) + ":" +
               encodeUriComponent(ref->collectionId);
    if (const auto *ref = as<OpponentContainerRef>())
        return "opponent:" + encodeUriComponent(ref->entityId) + ":" +
               encodeUriComponent(ref->opponentEntityId);
    if (const auto *ref = as<MyScenesContainerRef>())
        return "my_scenes:" + encodeUriComponent(ref->entityId);
    return "inbox";
}

Result<SceneContainerRef> SceneContainerRef::parse(std::string_view location)
{
    if (location.empty())
        return badLocation(location, "empty");
    const auto parts = splitAtColons(location);
    const auto kind = parts.front();
    if (kind == "inbox") {
        if (parts.size() != 1)
            return badLocation(location, "inbox takes no ids");
        return SceneContainerRef{InboxScenesContainerRef{}};
    }
    if (kind == "my_scenes") {
        if (parts.size() != 2)
            return badLocation(location, "my_scenes takes exactly one id");
        auto entity = decodeUriComponent(parts[1]);
        if (!entity)
            return badLocation(location, "an id does not decode");
        if (entity->empty())
            return badLocation(location, "empty id");
        return SceneContainerRef{MyScenesContainerRef{std::move(*entity)}};
    }
    if (kind != "session" && kind != "collection" && kind != "opponent")
        return badLocation(location, "unknown kind");
    if (parts.size() < 3)
        return badLocation(location, "two ids are required");
    auto first = decodeUriComponent(parts[1]);
    auto second = decodeUriComponent(parts[2]);
    if (!first || !second)
        return badLocation(location, "an id does not decode");
    if (first->empty() || second->empty())
        return badLocation(location, "empty id");
    if (kind == "session")
        return SceneContainerRef{SessionContainerRef{std::move(*first), std::move(*second)}};
    if (kind == "collection")
        return SceneContainerRef{CollectionContainerRef{std::move(*first), std::move(*second)}};
    return SceneContainerRef{OpponentContainerRef{std::move(*first), std::move(*second)}};
}

std::optional<SceneContainerRef> SceneContainerRef::tryParse(std::string_view location)
{
    return parse(location).valueOrNull();
}

std::string SceneContainerRef::toString() const
{
    if (const auto *ref = as<SessionContainerRef>())
        return ValueText("SessionContainerRef")
            .field("entityId", ref->entityId)
            .field("sessionId", ref->sessionId)
            .str();
    if (const auto *ref = as<CollectionContainerRef>())
        return ValueText("CollectionContainerRef")
            .field("entityId", ref->entityId)
            .field("collectionId", ref->collectionId)
            .str();
    if (const auto *ref = as<OpponentContainerRef>())
        return ValueText("OpponentContainerRef")
            .field("entityId", ref->entityId)
            .field("opponentEntityId", ref->opponentEntityId)
            .str();
    if (const auto *ref = as<MyScenesContainerRef>())
        return ValueText("MyScenesContainerRef").field("entityId", ref->entityId).str();
    return "InboxScenesContainerRef()";
}

std::size_t SceneContainerRef::hash() const
{
    std::size_t seed = 0;
    if (const auto *ref = as<SessionContainerRef>()) {
        combineHash(seed, "session");
        combineHash(seed, ref->entityId);
        combineHash(seed, ref->sessionId);
    } else if (const auto *ref = as<CollectionContainerRef>()) {
        combineHash(seed, "collection");
        combineHash(seed, ref->entityId);
        combineHash(seed, ref->collectionId);
    } else if (const auto *ref = as<OpponentContainerRef>()) {
        combineHash(seed, "opponent");
        combineHash(seed, ref->entityId);
        combineHash(seed, ref->opponentEntityId);
    } else if (const auto *ref = as<MyScenesContainerRef>()) {
        combineHash(seed, "my_scenes");
        combineHash(seed, ref->entityId);
    } else {
        combineHash(seed, "inbox");
    }
    return seed;
}

} // namespace zavro
