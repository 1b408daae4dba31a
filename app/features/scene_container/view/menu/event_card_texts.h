#pragma once

#include "domain/features/sharing/share_scene_payload.h"
#include "domain/models/scene/session_event.h"

#include <optional>
#include <string>

namespace zavro {

class AppLocalizations;
class SessionActionLabels;
struct ContainerScene;
struct Media;
struct ServerAuthSession;

/// The title of a session action's card: the period texts with the period number, additional
/// time with its whole minutes, else the sport's own label.
std::string sessionActionCardLabel(const SessionAction &action, int periodNumber,
                                   const AppLocalizations &l10n, const SessionActionLabels &labels);

/// The short link payload of a scene on the selected video: none without a video or when the
/// scene starts outside it. Start and duration are whole milliseconds in seconds; the entity
/// stays empty.
std::optional<ShareScenePayload> sceneSharePayload(const Scene &scene, const std::string &sessionId,
                                                   const std::optional<Media> &selectedMedia,
                                                   const ServerAuthSession *account);

/// The read-only scene list's title of a scene: its title, or `fallback` when it is blank.
std::string containerSceneTileTitle(const ContainerScene &scene, const std::string &fallback);
/// The creator and the length ("Anna · 12s", "7.5s"); empty when neither is there.
std::string containerSceneTileSubtitle(const ContainerScene &scene);

/// What the scene editor's name field holds after the scene was rebuilt: another scene brings
/// its name; a rename from elsewhere replaces the text unless the user is typing an own change
/// into the focused field.
struct NameFieldUpdate
{
    std::string previousSceneId;
    std::string previousName;
    std::string sceneId;
    std::string name;
    std::string fieldText;
    bool focused = false;
};
std::string nameFieldTextAfterUpdate(const NameFieldUpdate &update);

} // namespace zavro
