#pragma once

#include "domain/crdt/crdt_document_mapper.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The few fields of a scene document that the highlights list shows.
struct SceneDocView
{
    std::string id;
    /// As stored: none when the document names no entity.
    std::optional<std::string> entityId;
    /// None without a "timestamp"; the creation time when its text does not parse.
    std::optional<std::chrono::system_clock::time_point> time;
    std::vector<std::string> rosterSlotIds;
    std::string title;
    std::optional<std::string> notes;
    bool deleted = false;

    bool operator==(const SceneDocView &) const = default;
};

class SceneDocumentMapper : public CrdtDocumentMapper<SceneDocView>
{
public:
    Result<SceneDocView> fromDocument(const CrdtDocument &document) const override;
};

} // namespace zavro
