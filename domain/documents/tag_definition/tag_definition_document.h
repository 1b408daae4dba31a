#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "crdt/document/crdt_document.h"

#include "core/result/result.h"

#include <optional>
#include <string_view>

namespace zavro {

class HlcClock;

/// The keys of a tag definition document.
struct TagDefinitionKeys
{
    static constexpr std::string_view type = "scene_tag_definition";
    static constexpr std::string_view label = "label";
    static constexpr std::string_view categoryId = "categoryId";
    static constexpr std::string_view scope = "scope";
    static constexpr std::string_view conditionType = "conditionType";
    static constexpr std::string_view sortOrder = "sortOrder";
    static constexpr std::string_view countsForStats = "countsForStats";
    static constexpr std::string_view showsInSceneList = "showsInSceneList";
};

/// The schema of a tag definition document: its typed read and its typed write.
class TagDefinitionDocument
{
public:
    /// None without a label; a failure for a value of the wrong kind. A malformed switch
    /// ("countsForStats", "showsInSceneList") reads as on.
    static Result<std::optional<SceneTagDefinition>> read(const CrdtDocument &document);
    /// The document to write for `definition` over `stored`, or none when it changes nothing:
    /// only the registers whose value differs are stamped (see `RegisterSave`).
    static std::optional<CrdtDocument> write(const std::optional<CrdtDocument> &stored,
                                             const SceneTagDefinition &definition, HlcClock &clock);
};

} // namespace zavro
