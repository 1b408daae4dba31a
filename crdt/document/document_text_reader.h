#pragma once

#include "crdt/document/crdt_document.h"

#include "core/json/bounded_json.h"

#include <optional>
#include <string_view>

namespace zavro {

/// Reads a document's JSON text (as `CrdtDocument::toJsonText` writes it) straight into the
/// document, without building the JSON tree first: every stored document a change touches is read
/// this way, and the tree cost several times the rest of the read.
///
/// It takes only text it reads exactly as `BoundedJson::parse` within `limits` followed by
/// `CrdtDocument::fromJson` would, and answers none for anything else: any fault, a limit reached,
/// a key given twice, a member it does not know, a child map value that is neither an object nor
/// null. The caller then reads the text through those two, which decide about it and name the
/// fault. Register values and add-only elements other than texts, literals and short integers are
/// read by `BoundedJson::parse` itself. Stateless and thread-safe.
std::optional<CrdtDocument> readDocumentText(std::string_view text, const JsonLimits &limits);

} // namespace zavro
