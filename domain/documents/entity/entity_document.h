#pragma once

#include "domain/models/entity/sport_template_option.h"
#include "domain/models/tactics/tactics_board.h"

#include "crdt/document/crdt_document.h"

#include "core/result/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// The keys of an entity (team or club) document and of the element maps of its lists.
struct EntityKeys
{
    static constexpr std::string_view type = "entity";
    static constexpr std::string_view name = "name";
    static constexpr std::string_view shortName = "short_name";
    /// Older writers used `legacySportSlug`.
    static constexpr std::string_view sportSlug = "sportSlug";
    static constexpr std::string_view legacySportSlug = "sport_slug";
    /// A list of maps with "id", "slug", "name" (language to text) and "isDefault".
    static constexpr std::string_view enabledSportModes = "enabledSportModes";
    static constexpr std::string_view modeId = "id";
    static constexpr std::string_view modeSlug = "slug";
    static constexpr std::string_view modeNames = "name";
    static constexpr std::string_view modeIsDefault = "isDefault";
    /// A list of maps with "slug", "title", "layout", "backgroundRef" and "sortIndex".
    static constexpr std::string_view tacticsBoardDefaults = "tacticsBoardDefaults";
    static constexpr std::string_view boardSlug = "slug";
    static constexpr std::string_view boardTitle = "title";
    static constexpr std::string_view boardLayout = "layout";
    static constexpr std::string_view boardBackgroundRef = "backgroundRef";
    static constexpr std::string_view boardSortIndex = "sortIndex";
    /// A list of maps with "id", "name" and "sortIndex".
    static constexpr std::string_view tacticsBackgrounds = "tacticsBackgrounds";
    static constexpr std::string_view backgroundId = "id";
    static constexpr std::string_view backgroundName = "name";
    static constexpr std::string_view backgroundSortIndex = "sortIndex";
};

/// The name of an entity document.
struct EntityDocView
{
    std::string id;
    /// Empty when the document has none.
    std::string name;

    bool operator==(const EntityDocView &) const = default;
};

/// The schema of an entity document: its typed reads. Entities are written by the cloud.
class EntityDocument
{
public:
    static Result<std::optional<std::string>> nameOf(const CrdtDocument &document);
    static Result<std::optional<std::string>> shortNameOf(const CrdtDocument &document);
    static Result<EntityDocView> readView(const CrdtDocument &document);
    /// The current slug, else the legacy one; a present empty text stops the fallback and gives
    /// none.
    static std::optional<std::string> sportSlugOf(const CrdtDocument &document);
    static std::vector<SportTemplateOption> enabledSportModesOf(const CrdtDocument &document);
    /// Sorted by sort index; elements without a slug are skipped.
    static std::vector<TacticsBoardDefault> tacticsDefaultsOf(const CrdtDocument &document);
    static std::vector<TacticsBackground> tacticsBackgroundsOf(const CrdtDocument &document);
};

} // namespace zavro
