#pragma once

#include "core/result/result.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zavro {

/// The id of the local inbox entity, which holds everything shared with the user.
inline constexpr const char *inboxEntityId = "entity_inbox_local";

struct SessionContainerRef
{
    std::string entityId;
    std::string sessionId;
    bool operator==(const SessionContainerRef &) const = default;
};
struct CollectionContainerRef
{
    std::string entityId;
    std::string collectionId;
    bool operator==(const CollectionContainerRef &) const = default;
};
struct OpponentContainerRef
{
    std::string entityId;
    std::string opponentEntityId;
    bool operator==(const OpponentContainerRef &) const = default;
};
struct MyScenesContainerRef
{
    std::string entityId;
    bool operator==(const MyScenesContainerRef &) const = default;
};
/// The one inbox; its entity is always the inbox entity.
struct InboxScenesContainerRef
{
    bool operator==(const InboxScenesContainerRef &) const = default;
};

/// The address of what the session workspace shows. Its location string ("session:ent%201:s1") is
/// the workspace route's parameter and a stable key of the container; every id in it is
/// percent-encoded, so ":" only ever separates parts.
class SceneContainerRef
{
public:
    using Kind = std::variant<SessionContainerRef, CollectionContainerRef, OpponentContainerRef,
                              MyScenesContainerRef, InboxScenesContainerRef>;

    SceneContainerRef(Kind kind) : m_kind(std::move(kind)) {} // NOLINT: every kind is a reference
    SceneContainerRef(SessionContainerRef ref) : m_kind(std::move(ref)) {}
    SceneContainerRef(CollectionContainerRef ref) : m_kind(std::move(ref)) {}
    SceneContainerRef(OpponentContainerRef ref) : m_kind(std::move(ref)) {}
    SceneContainerRef(MyScenesContainerRef ref) : m_kind(std::move(ref)) {}
    SceneContainerRef(InboxScenesContainerRef ref) : m_kind(ref) {}

    const Kind &kind() const { return m_kind; }
    template <typename K> const K *as() const { return std::get_if<K>(&m_kind); }
    const std::string &entityId() const;
    /// A session of another organisation shared into the inbox.
    bool isInboxScopedSession() const;

    std::string toLocation() const;
    /// The reference of a location string; a failure naming what is wrong (empty text, unknown
    /// kind word, wrong number of parts, an empty id or an escape that does not decode).
    static Result<SceneContainerRef> parse(std::string_view location);
    /// `parse` without the reason, for callers that only show "unknown container".
    static std::optional<SceneContainerRef> tryParse(std::string_view location);

    /// "SessionContainerRef(entityId: e1, sessionId: s1)"; for logs only.
    std::string toString() const;
    std::size_t hash() const;

    bool operator==(const SceneContainerRef &) const = default;

private:
    Kind m_kind;
};

/// An id as a URI component: A-Z a-z 0-9 - _ . ! ~ * ' ( ) stay, every other byte is "%XX".
std::string encodeUriComponent(std::string_view text);
/// Undoes it; none for a "%" without two hex digits or bytes that are not UTF-8. "+" stays "+".
std::optional<std::string> decodeUriComponent(std::string_view text);

} // namespace zavro

template <> struct std::hash<zavro::SceneContainerRef>
{
    std::size_t operator()(const zavro::SceneContainerRef &ref) const noexcept
    {
        return ref.hash();
    }
};
