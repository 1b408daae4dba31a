#pragma once

#include "domain/models/tactics/tactics_figure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// What `TacticsBoard::copyWithBoard` changes; id, session, sort index and deletion always stay.
/// No copy sets a scene link: links come only from other clients of the shared document.
struct TacticsBoardEdit
{
    std::optional<std::string> title;
    std::optional<std::vector<TacticsFigure>> figures;
    std::optional<std::string> backgroundRef;
    /// Wins over `backgroundRef`.
    bool clearBackgroundRef = false;
    bool clearSceneId = false;
};

/// A "tactics_board" document of a session.
struct TacticsBoard
{
    std::string id;
    std::string sessionId;
    std::string title;
    /// In drawing order, later ones on top.
    std::vector<TacticsFigure> figures;
    std::optional<std::string> backgroundRef;
    std::optional<std::string> sceneId;
    std::int64_t sortIndex = 0;
    bool isDeleted = false;

    bool isLinkedToScene() const { return sceneId && !sceneId->empty(); }
    TacticsBoard copyWithBoard(const TacticsBoardEdit &edit) const;
    /// The figures as layout entries, in order.
    nlohmann::ordered_json toLayout() const;
    /// The figures of a layout list, in order; elements that make no figure are left out.
    static std::vector<TacticsFigure> figuresFromLayout(const nlohmann::ordered_json &layout);

    bool operator==(const TacticsBoard &) const = default;
};

/// A default board an entity offers for new tactics boards.
struct TacticsBoardDefault
{
    std::string slug;
    std::string title;
    std::vector<TacticsFigure> figures;
    std::optional<std::string> backgroundRef;
    std::int64_t sortIndex = 0;

    bool operator==(const TacticsBoardDefault &) const = default;
};

/// A background image an entity offers for its boards.
struct TacticsBackground
{
    std::string id;
    std::string name;
    std::int64_t sortIndex = 0;

    bool operator==(const TacticsBackground &) const = default;
};

/// "tacticsboard_" and the first 20 hex digits of a fresh random UUID: a board the user adds.
std::string newTacticsBoardId();
/// The id of the board a session gets from a team default: the first 32 hex digits of the SHA-1
/// of "<session id>:<slug>". Every device that seeds the session writes the same documents.
std::string seedTacticsBoardId(std::string_view sessionId, std::string_view slug);

} // namespace zavro
