#include "domain/models/scene_container/container_header.h"

#include "domain/models/value_text.h"

namespace zavro {

const char *containerHeaderIconKindName(ContainerHeaderIconKind kind)
{
    switch (kind) {
    case ContainerHeaderIconKind::Session: return "session";
    case ContainerHeaderIconKind::Inbox: return "inbox";
    case ContainerHeaderIconKind::Collection: return "collection";
    case ContainerHeaderIconKind::Opponent: return "opponent";
    }
    return "session";
}

Result<ContainerHeaderIconKind> containerHeaderIconKindFromName(std::string_view name)
{
    for (const auto kind :
         {ContainerHeaderIconKind::Session, ContainerHeaderIconKind::Inbox,
          ContainerHeaderIconKind::Collection, ContainerHeaderIconKind::Opponent}) {
        if (name == containerHeaderIconKindName(kind))
            return kind;
    }
    return Failure::decoding("unknown ContainerHeaderIconKind: " + std::string{name});
}

std::string containerHeaderIconKindText(ContainerHeaderIconKind kind)
{
    return std::string{"ContainerHeaderIconKind."} + containerHeaderIconKindName(kind);
}

std::string ContainerHeader::toString() const
{
    const auto flag = [](bool b) { return valueText(b); };
    return ValueText("ContainerHeader")
        .field("title", title)
        .field("subtitle", subtitle)
        .field("iconKind", optionalText(iconKind, containerHeaderIconKindText))
        .field("startTime", optionalText(startTime, [](auto t) { return valueText(t); }))
        .field("sport", valueText(sport))
        .field("creatorName", valueText(creatorName))
        .field("releasedToPlayers", optionalText(releasedToPlayers, flag))
        .field("playerAudioEnabled", optionalText(playerAudioEnabled, flag))
        .field("sceneCount", optionalText(sceneCount, [](auto n) { return std::to_string(n); }))
        .str();
}

} // namespace zavro
