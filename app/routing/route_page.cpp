/*
 * Turns route text into typed page choices: a container reference is parsed and sorted by its
 * kind, and a legal slug is looked up in a fixed table. Both functions depend only on their
 * argument, and text they don't recognise comes back as a value, not an error.
 */
#include "app/routing/route_page.h"

#include <array>

namespace zavro {

SceneContainerPageChoice sceneContainerPage(const SceneContainerRoute &route)
{
    const auto ref = SceneContainerRef::tryParse(route.refLocation);
    if (!ref)
        return InvalidContainerPage{route.refLocation};
    if (const auto *session = ref->as<SessionContainerRef>()) {
        // Entity "t1" with session "s1" gives SessionContainerPage{"t1", "s1"}; the inbox entity
        // falls through to the return below.
        if (session->entityId != inboxEntityId)
            return SessionContainerPage{session->entityId, session->sessionId};
        return ScenesContainerPage{*ref, SceneContainerSourceKind::ImportedSession};
    }
    // Sessions have already returned above, so the final else can't mislabel one; a newly added
    // kind without its own branch would silently become Collection.
    const auto source = std::visit(
        [](const auto &kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, InboxScenesContainerRef>)
                return SceneContainerSourceKind::Inbox;
            else if constexpr (std::is_same_v<K, OpponentContainerRef>)
                return SceneContainerSourceKind::Opponent;
            else if constexpr (std::is_same_v<K, MyScenesContainerRef>)
                return SceneContainerSourceKind::MyScenes;
            else
                return SceneContainerSourceKind::Collection;
        },
        ref->kind());
    return ScenesContainerPage{*ref, source};
}

std::optional<LegalDocumentType> legalDocumentTypeFromSlug(std::string_view slug)
{
    static constexpr std::array<std::pair<std::string_view, LegalDocumentType>, 7> slugs{{
        {"imprint", LegalDocumentType::Imprint},
        {"privacy", LegalDocumentType::Privacy},
        {"terms", LegalDocumentType::Terms},
        {"dpa", LegalDocumentType::Dpa},
        {"subprocessors", LegalDocumentType::Subprocessors},
        {"withdrawal", LegalDocumentType::Withdrawal},
        {"cookies", LegalDocumentType::Cookies},
    }};
    // The match is exact and case-sensitive: "terms" gives Terms, while "Terms" or an empty slug
    // gives none.
    for (const auto &[text, type] : slugs)
        if (text == slug)
            return type;
    return std::nullopt;
}

} // namespace zavro
