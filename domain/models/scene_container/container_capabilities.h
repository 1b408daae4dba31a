#pragma once

#include <optional>
#include <string>

namespace zavro {

/// Flags of `ContainerCapabilities::copyWith`; a flag left unset is taken over.
struct ContainerCapabilitiesChange
{
    std::optional<bool> canCreateScene;
    std::optional<bool> canEditScene;
    std::optional<bool> canTagLive;
    std::optional<bool> canDeleteScene;
    std::optional<bool> hasGameClock;
    std::optional<bool> hasMultipleVideoSources;
    std::optional<bool> showsRecordingControls;
    std::optional<bool> showsLiveBadge;
    std::optional<bool> allowsTagFilter;
    std::optional<bool> allowsFavoritesFilter;
    std::optional<bool> allowsSessionActionToggle;
    std::optional<bool> canShareSession;
    std::optional<bool> canDownload;
    std::optional<bool> showsStats;
};

/// Which editing tools, menus and player the workspace offers for a container.
struct ContainerCapabilities
{
    bool canCreateScene = false;
    bool canEditScene = false;
    bool canTagLive = false;
    bool canDeleteScene = false;
    bool hasGameClock = false;
    /// Scenes come from different videos: the player follows each selected scene's video.
    bool hasMultipleVideoSources = false;
    bool showsRecordingControls = false;
    bool showsLiveBadge = false;
    bool allowsTagFilter = false;
    bool allowsFavoritesFilter = false;
    bool allowsSessionActionToggle = false;
    bool canShareSession = false;
    bool canDownload = false;
    bool showsStats = false;

    /// Everything of a session of this system.
    static ContainerCapabilities forSession();
    /// Only viewing, with the tag filter; also what the menu shows before a container has loaded.
    static ContainerCapabilities readOnly();

    ContainerCapabilities copyWith(const ContainerCapabilitiesChange &change) const;
    /// Any of creating, editing or live tagging: the editable scene menu and the voice menu.
    bool isEditable() const { return canCreateScene || canEditScene || canTagLive; }

    bool operator==(const ContainerCapabilities &) const = default;
    std::string toString() const;
};

} // namespace zavro
