#pragma once

#include "crdt/document/crdt_document.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// A club as the box's teams page lists it.
struct BoxTeamView
{
    std::string id;
    /// Empty when the document has none.
    std::string name;
    std::optional<std::string> shortName;
    bool operator==(const BoxTeamView &) const = default;
};

/// The club document after a save: "name" and "short_name" (no value when none) and the
/// "deleted" flag cleared, all with `stamp`; every other part and the creation stamp kept.
CrdtDocument savedTeamDocument(const std::optional<CrdtDocument> &stored, const std::string &id,
                               const std::string &name, const std::optional<std::string> &shortName,
                               const Hlc &stamp);
/// The stored club with its "deleted" flag set at `stamp`; none without a stored document.
std::optional<CrdtDocument> deletedTeamDocument(const std::optional<CrdtDocument> &stored,
                                                const Hlc &stamp);
/// The clubs that are not deleted and visible here, by name without regard to case.
std::vector<BoxTeamView> visibleTeamDocs(const std::vector<CrdtDocument> &documents,
                                         const std::set<std::string> &visibleIds);

} // namespace zavro
