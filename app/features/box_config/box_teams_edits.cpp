/*
 * Builds the club documents that a save or a delete results in, and turns documents into the
 * sorted list of clubs. The functions work on copies and store nothing; the caller supplies the
 * stamp and uses what comes back. A delete only sets a flag and keeps the content, so a later save
 * of that document clears the flag and brings the club back with its other fields.
 */
#include "app/features/box_config/box_teams_edits.h"

#include "domain/documents/document_values.h"
#include "domain/documents/entity/entity_document.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <algorithm>

namespace zavro {

CrdtDocument savedTeamDocument(const std::optional<CrdtDocument> &stored, const std::string &id,
                               const std::string &name, const std::optional<std::string> &shortName,
                               const Hlc &stamp)
{
    CrdtMeta meta;
    meta.createdAt = stored ? stored->meta.createdAt : stamp;
    meta.updatedAt = stamp;
    meta.entityId = id;
    meta.ownerId = id;
    CrdtDocument document(id, meta, std::string(EntityKeys::type));
    // Only the content is copied over; the meta is built anew above, with just the creation stamp
    // taken from the stored one.
    if (stored) {
        document.fields = stored->fields;
        document.sets = stored->sets;
        document.maps = stored->maps;
        document.addSets = stored->addSets;
        document.flags = stored->flags;
    }
    const nlohmann::ordered_json nameValue = name;
    // No short name becomes a JSON null under the new stamp rather than a left-out field, so it
    // replaces a stored one.
    const nlohmann::ordered_json shortValue =
        shortName ? nlohmann::ordered_json(*shortName) : nlohmann::ordered_json();
    document.fields.set(std::string(EntityKeys::name), LwwRegister{JsonValue(nameValue), stamp});
    document.fields.set(std::string(EntityKeys::shortName),
                        LwwRegister{JsonValue(shortValue), stamp});
    document.flags.set(std::string(DocumentKeys::deleted), LwwFlag{false, stamp});
    return document;
}

std::optional<CrdtDocument> deletedTeamDocument(const std::optional<CrdtDocument> &stored,
                                                const Hlc &stamp)
{
    if (!stored)
        return std::nullopt;
    CrdtDocument document = *stored;
    document.meta.updatedAt = stamp;
    document.flags.set(std::string(DocumentKeys::deleted), LwwFlag{true, stamp});
    return document;
}

std::vector<BoxTeamView> visibleTeamDocs(const std::vector<CrdtDocument> &documents,
                                         const std::set<std::string> &visibleIds)
{
    std::vector<BoxTeamView> teams;
    for (const auto &document : documents) {
        if (isDocumentDeleted(document) || !visibleIds.contains(document.id))
            continue;
        BoxTeamView view{document.id, {}, std::nullopt};
        // Unwrapped twice; if either layer is empty, the club is still listed, with an empty name.
        if (const auto name = EntityDocument::nameOf(document); name && *name)
            view.name = **name;
        if (const auto shortName = EntityDocument::shortNameOf(document);
            shortName && *shortName && !(*shortName)->empty())
            view.shortName = **shortName;
        teams.push_back(std::move(view));
    }
    // Stable, so "North" and "NORTH" compare equal and keep the order of `documents`.
    std::stable_sort(teams.begin(), teams.end(), [](const BoxTeamView &a, const BoxTeamView &b) {
        return QString::fromStdString(a.name).toLower() < QString::fromStdString(b.name).toLower();
    });
    return teams;
}

} // namespace zavro
