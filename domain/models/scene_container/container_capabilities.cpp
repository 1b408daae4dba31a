#include "domain/models/scene_container/container_capabilities.h"

#include "domain/models/value_text.h"

namespace zavro {

ContainerCapabilities ContainerCapabilities::forSession()
{
    return ContainerCapabilities{
        .canCreateScene = true,
        .canEditScene = true,
        .canTagLive = true,
        .canDeleteScene = true,
        .hasGameClock = true,
        .hasMultipleVideoSources = false,
        .showsRecordingControls = true,
        .showsLiveBadge = true,
        .allowsTagFilter = true,
        .allowsFavoritesFilter = true,
        .allowsSessionActionToggle = true,
        .canShareSession = true,
        .canDownload = true,
        .showsStats = true,
    };
}

ContainerCapabilities ContainerCapabilities::readOnly()
{
    return ContainerCapabilities{.hasMultipleVideoSources = true, .allowsTagFilter = true};
}

ContainerCapabilities
ContainerCapabilities::copyWith(const ContainerCapabilitiesChange &change) const
{
    ContainerCapabilities copy = *this;
    const auto apply = [](bool &flag, const std::optional<bool> &value) {
        if (value)
            flag = *value;
    };
    apply(copy.canCreateScene, change.canCreateScene);
    apply(copy.canEditScene, change.canEditScene);
    apply(copy.canTagLive, change.canTagLive);
    apply(copy.canDeleteScene, change.canDeleteScene);
    apply(copy.hasGameClock, change.hasGameClock);
    apply(copy.hasMultipleVideoSources, change.hasMultipleVideoSources);
    apply(copy.showsRecordingControls, change.showsRecordingControls);
    apply(copy.showsLiveBadge, change.showsLiveBadge);
    apply(copy.allowsTagFilter, change.allowsTagFilter);
    apply(copy.allowsFavoritesFilter, change.allowsFavoritesFilter);
    apply(copy.allowsSessionActionToggle, change.allowsSessionActionToggle);
    apply(copy.canShareSession, change.canShareSession);
    apply(copy.canDownload, change.canDownload);
    apply(copy.showsStats, change.showsStats);
    return copy;
}

std::string ContainerCapabilities::toString() const
{
    return ValueText("ContainerCapabilities")
        .field("canCreateScene", valueText(canCreateScene))
        .field("canEditScene", valueText(canEditScene))
        .field("canTagLive", valueText(canTagLive))
        .field("canDeleteScene", valueText(canDeleteScene))
        .field("hasGameClock", valueText(hasGameClock))
        .field("hasMultipleVideoSources", valueText(hasMultipleVideoSources))
        .field("showsRecordingControls", valueText(showsRecordingControls))
        .field("showsLiveBadge", valueText(showsLiveBadge))
        .field("allowsTagFilter", valueText(allowsTagFilter))
        .field("allowsFavoritesFilter", valueText(allowsFavoritesFilter))
        .field("allowsSessionActionToggle", valueText(allowsSessionActionToggle))
        .field("canShareSession", valueText(canShareSession))
        .field("canDownload", valueText(canDownload))
        .field("showsStats", valueText(showsStats))
        .str();
}

} // namespace zavro
