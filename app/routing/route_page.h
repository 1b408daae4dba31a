#pragma once

#include "app/routing/app_route.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include <optional>
#include <string>
#include <variant>

namespace zavro {

/// Where the scene-container page takes its scenes from.
enum class SceneContainerSourceKind { Inbox, ImportedSession, Opponent, MyScenes, Collection };

/// A location whose container reference does not parse; shown as "Unbekannter Container: ".
struct InvalidContainerPage
{
    std::string refLocation;
    bool operator==(const InvalidContainerPage &) const = default;
};
/// The session workspace of one session; it checks access and opens the session itself.
struct SessionContainerPage
{
    std::string entityId;
    std::string sessionId;
    bool operator==(const SessionContainerPage &) const = default;
};
/// Every other container, with the source the page reads it through.
struct ScenesContainerPage
{
    SceneContainerRef ref;
    SceneContainerSourceKind source;
    bool operator==(const ScenesContainerPage &) const = default;
};
using SceneContainerPageChoice =
    std::variant<InvalidContainerPage, SessionContainerPage, ScenesContainerPage>;

/// The page the scene-container route shows for its reference. A session shared into the inbox
/// reads through the imported-session source, not the session workspace.
SceneContainerPageChoice sceneContainerPage(const SceneContainerRoute &route);

/// The slugs of the legal documents, in their order.
enum class LegalDocumentType { Imprint, Privacy, Terms, Dpa, Subprocessors, Withdrawal, Cookies };
/// The document of a slug; none for a slug not in the list (the "Unknown document: " page).
std::optional<LegalDocumentType> legalDocumentTypeFromSlug(std::string_view slug);

} // namespace zavro
