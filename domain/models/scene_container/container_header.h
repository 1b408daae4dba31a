#pragma once

#include "core/result/result.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

enum class ContainerHeaderIconKind { Session, Inbox, Collection, Opponent };

/// "session", "inbox", "collection", "opponent".
const char *containerHeaderIconKindName(ContainerHeaderIconKind kind);
/// Exactly one of the names ("Session" is not); anything else is a decoding failure.
Result<ContainerHeaderIconKind> containerHeaderIconKindFromName(std::string_view name);
/// "ContainerHeaderIconKind.session".
std::string containerHeaderIconKindText(ContainerHeaderIconKind kind);

/// The header line of a scene container.
struct ContainerHeader
{
    std::string title;
    /// A date, a sender or a count; empty when there is none.
    std::string subtitle;
    std::optional<ContainerHeaderIconKind> iconKind;
    std::optional<std::chrono::system_clock::time_point> startTime;
    std::optional<std::string> sport;
    std::optional<std::string> creatorName;
    std::optional<bool> releasedToPlayers;
    std::optional<bool> playerAudioEnabled;
    /// The number a counting subtitle counts, so a view can word it in the user's language.
    std::optional<std::int64_t> sceneCount;

    bool operator==(const ContainerHeader &) const = default;
    std::string toString() const;
};

} // namespace zavro
