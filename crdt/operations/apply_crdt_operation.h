#pragma once

#include "core/result/result.h"

namespace zavro {

struct ChangeEntry;
struct CrdtDocument;

/// Applies the change's operation to `document` in place and brings its metadata up to date, at
/// the cost of what the operation touches. Applying a change twice changes nothing, and any order
/// of the same changes gives the same state. Fails, changing nothing, with "Cannot apply a CRDT
/// change to a different document identity." for another document's change, or with the merge's
/// identity failure when a "map_put" meets a child of another id or type under its key.
/// Metadata: a present entity or parent is kept (the change's fills only an absent one), unlike
/// `CrdtDocument::merge`, which takes the smaller of two present values.
Result<void> applyCrdtOperationInPlace(CrdtDocument &document, const ChangeEntry &change);

/// The same on a copy: the input document is left unchanged. Costs a copy of the document; the
/// store and the sync engine apply in place.
Result<CrdtDocument> applyCrdtOperation(const CrdtDocument &document, const ChangeEntry &change);

} // namespace zavro
