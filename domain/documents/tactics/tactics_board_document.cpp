/*
 * Translates between a stored CRDT document and a TacticsBoard value. Reading builds the board
 * from the registers, the deleted flag and the parent id in the meta. Writing goes the other way:
 * it compares the board with the stored document, using sameValue as the gate, and stamps only
 * what differs. Deletion has its own path, which needs no board at all. Stamps come from the
 * caller's clock, and the resulting document is returned rather than stored here.
 */
#include "domain/documents/tactics/tactics_board_document.h"

#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"

#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

Json textOrNullJson(const std::optional<std::string> &text)
{
    return text ? Json(*text) : Json(nullptr);
}

} // namespace

std::vector<TacticsFigure> TacticsBoardDocument::layoutFigures(const Json *layout)
{
    if (!layout)
        return {};
    return TacticsBoard::figuresFromLayout(*layout);
}

Result<std::optional<TacticsBoard>> TacticsBoardDocument::read(const CrdtDocument &document)
{
    // The session id comes only from the parent link, so a document without one gives a successful
    // "none", not a failure.
    if (!document.meta.parentDocumentId || document.meta.parentDocumentId->empty())
        return std::optional<TacticsBoard>{};
    const DocumentFieldReader fields(document);
    TacticsBoard board;
    board.id = document.id;
    board.sessionId = *document.meta.parentDocumentId;
    ZAVRO_READ(title, fields.strictText(TacticsBoardKeys::title));
    board.title = title.value_or("");
    board.figures = layoutFigures(fields.value(TacticsBoardKeys::layout));
    board.backgroundRef = jsonNonEmptyText(fields.value(TacticsBoardKeys::backgroundRef));
    board.sceneId = jsonNonEmptyText(fields.value(TacticsBoardKeys::sceneId));
    board.sortIndex = sortIndexOf(fields.value(TacticsBoardKeys::sortIndex));
    board.isDeleted = isDocumentDeleted(document);
    return std::optional<TacticsBoard>{std::move(board)};
}

// Recursion is needed because ordered_json keeps keys in insertion order and its own == on objects
// depends on that order. Without it, a reordered but equal layout would count as a change.
bool TacticsBoardDocument::sameValue(const Json &a, const Json &b)
{
    if (a.is_number() && b.is_number())
        return a == b;
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameValue(a[i], b[i]))
                return false;
        }
        return true;
    }
    if (a.is_object() && b.is_object()) {
        // Equal sizes plus every key of a found in b prove the same key set. So {"x":1,"y":2}
        // equals {"y":2.0,"x":1}, while {"x":1} against {"x":1,"y":2} already fails on size.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !sameValue(it.value(), *other))
                return false;
        }
        return true;
    }
    return a == b;
}

Result<std::optional<CrdtDocument>>
TacticsBoardDocument::write(const std::optional<CrdtDocument> &stored, const TacticsBoard &board,
                            HlcClock &clock)
{
    // An id from another screen must never overwrite a session or a scene.
    if (stored && stored->type != TacticsBoardKeys::type)
        return Failure::conflict(std::nullopt, "document " + board.id + " is no " +
                                                   std::string{TacticsBoardKeys::type});
    const std::pair<std::string_view, Json> values[] = {
        {TacticsBoardKeys::title, Json(board.title)},
        {TacticsBoardKeys::backgroundRef, textOrNullJson(board.backgroundRef)},
        {TacticsBoardKeys::sceneId, textOrNullJson(board.sceneId)},
        {TacticsBoardKeys::sortIndex, Json(board.sortIndex)},
        {TacticsBoardKeys::layout, board.toLayout()},
    };
    CrdtDocument document;
    if (stored)
        document = *stored;
    document.id = board.id;
    document.type = std::string{TacticsBoardKeys::type};
    bool changed = !stored;
    for (const auto &[key, value] : values) {
        // The comparison needs a register that exists: a stored document with no sceneId register
        // gets one holding null even when the board has no scene.
        const LwwRegister *present = stored ? stored->fields.find(key) : nullptr;
        if (present && sameValue(present->value.get(), value))
            continue;
        document.fields.set(std::string{key}, LwwRegister{JsonValue{value}, clock.next()});
        changed = true;
    }
    // A missing deleted flag counts as false, so a live board over a document without the flag
    // adds nothing.
    const LwwFlag *deleted = stored ? stored->flags.find(DocumentKeys::deleted) : nullptr;
    if (!stored || (deleted ? deleted->value : false) != board.isDeleted) {
        document.flags.set(std::string{DocumentKeys::deleted},
                           LwwFlag{board.isDeleted, clock.next()});
        changed = true;
    }
    if (!changed)
        return std::optional<CrdtDocument>{};
    // These draws come after the early return, so an unchanged board leaves the update time alone.
    // A new board takes eight stamps: five registers, the flag, creation, then update. A stored
    // one with only a new title takes two.
    const Hlc created = stored ? stored->meta.createdAt : clock.next();
    const Hlc updated = clock.next();
    document.meta = CrdtMeta{created,         updated,
                             std::nullopt,    stored ? stored->meta.ownerId : std::string{},
                             board.sessionId, std::string{TacticsBoardKeys::parentMap}};
    return std::optional<CrdtDocument>{std::move(document)};
}

std::optional<CrdtDocument>
TacticsBoardDocument::tombstone(const std::optional<CrdtDocument> &stored, HlcClock &clock)
{
    if (!stored || stored->type != TacticsBoardKeys::type)
        return std::nullopt;
    CrdtDocument document = *stored;
    // One stamp serves both the flag and the update time. It is applied even if the board is
    // already deleted, giving the deletion a newer stamp.
    const Hlc stamp = clock.next();
    document.flags.set(std::string{DocumentKeys::deleted}, LwwFlag{true, stamp});
    document.meta = stored->meta.touch(stamp);
    return document;
}

} // namespace zavro
