#pragma once

#include "crdt/clock/hlc.h"
#include "crdt/document/crdt_document.h"
#include "crdt/json/json_value.h"

#include "core/result/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Base of the small immutable wrappers that give one document type named accessors and setters.
/// It never changes the wrapped document: each setter builds a new one, which the caller hands to
/// the document store to be merged into the stored state.
class TypedDocument
{
public:
    explicit TypedDocument(CrdtDocument document) : m_document(std::move(document)) {}

    const CrdtDocument &document() const { return m_document; }

protected:
    /// The wrapped document with the register `name` replaced by (value, hlc), unconditionally:
    /// an older stamp still replaces it here and loses only when the store merges. The metadata,
    /// `updatedAt` included, stays as it is (callers that want it moved use `CrdtMeta::touch`).
    CrdtDocument withField(std::string_view name, JsonValue value, const Hlc &hlc) const;
    /// The wrapped document with the flag `name` set to (value, hlc), unconditionally.
    CrdtDocument withFlag(std::string_view name, bool value, const Hlc &hlc) const;
    /// The register `name` as text; none when missing or null; a failure for another kind.
    Result<std::optional<std::string>> textField(std::string_view name) const;
    /// The register `name` as an integer: an integer as it is, a real truncated towards zero, a
    /// text holding a decimal integer converted; none for anything else.
    std::optional<std::int64_t> looseIntField(std::string_view name) const;

private:
    CrdtDocument m_document;
};

} // namespace zavro
