#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "crdt/document/crdt_document.h"

#include "core/result/result.h"

#include <optional>
#include <string_view>

namespace zavro {

class HlcClock;

/// The keys of a tag category document.
struct TagCategoryKeys
{
    static constexpr std::string_view type = "tag_category";
    static constexpr std::string_view label = "label";
    static constexpr std::string_view colorHex = "colorHex";
    static constexpr std::string_view scope = "scope";
    static constexpr std::string_view sortOrder = "sortOrder";
};

/// The schema of a tag category document: its typed read and its typed write.
class TagCategoryDocument
{
public:
    /// None without a label; a failure for a value of the wrong kind; no colour gives the default.
    static Result<std::optional<SceneTagCategory>> read(const CrdtDocument &document);
    /// The document to write for `category` over `stored`, or none when it changes nothing: only
    /// the registers whose value differs are stamped (see `RegisterSave`).
    static std::optional<CrdtDocument> write(const std::optional<CrdtDocument> &stored,
                                             const SceneTagCategory &category, HlcClock &clock);
};

} // namespace zavro
