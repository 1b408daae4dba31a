#pragma once

#include "domain/crdt/typed_document.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// The typed view of a "scene" document. Setters return a new view and leave the meta alone.
class SceneDocument : public TypedDocument
{
public:
    static SceneDocument fromDocument(CrdtDocument document)
    {
        return SceneDocument(std::move(document));
    }

    /// The register "timestamp" as text; none when missing, a failure for another kind.
    Result<std::optional<std::string>> timestamp() const { return textField("timestamp"); }
    /// The register "durationMs": an integer as it is, a real truncated, a decimal text parsed;
    /// none for anything else.
    std::optional<std::int64_t> durationMs() const { return durationMsField(); }

    SceneDocument setTimestamp(const std::string &text, const Hlc &hlc) const;
    SceneDocument setDurationMs(std::int64_t milliseconds, const Hlc &hlc) const;
    SceneDocument setTitle(const std::string &title, const Hlc &hlc) const;

private:
    using TypedDocument::TypedDocument;
};

} // namespace zavro
