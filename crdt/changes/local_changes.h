#pragma once

#include "crdt/changes/change_entry.h"
#include "crdt/document/crdt_document.h"

#include <string>
#include <vector>

namespace zavro {

/// The changes a local write made: every register, flag, set record, add-only-set entry and map
/// entry of `merged` that `stored` (none for a new document) does not hold with the same stamp,
/// in the order `merged` holds them. Pure; an unchanged document gives an empty list.
std::vector<ChangeEntry> computeLocalChanges(const CrdtDocument &merged,
                                             const CrdtDocument *stored);

/// The change key: HLC text, one NUL, document id.
std::string changeKeyOf(const ChangeEntry &change);

} // namespace zavro
