/*
 * Stores tactics boards as CRDT documents and looks up their background images on the server.
 * Reads turn documents into boards, while save and remove hand an edit function to the document
 * repository, which runs it on the stored document. The background lookup is separate from the
 * documents: it fetches a configuration and reduces it to two maps keyed by background reference.
 * It can outlast this object, so it carries a shared flag that the destructor clears.
 */
#include "data/repositories/tactics/tactics_board_repository_impl.h"

#include "data/services/remote/zavro_server_api.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/tactics/tactics_board_document.h"

#include "crdt/clock/hlc_clock.h"

#include "core/stream/first_value.h"
#include "core/stream/stream_combinators.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Treats an absent member, one of another type and an empty string alike, so callers never store
// an empty value.
std::optional<std::string> nonEmptyMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    // The type test has to come before get_ref, which throws when the value is not a string.
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

TacticsBoardRepositoryImpl::TacticsBoardRepositoryImpl(DocumentRepository &documents,
                                                       HlcClock &clock,
                                                       const CrdtMaterializer &materializer,
                                                       ApiProvider api)
    : m_documents(documents), m_clock(clock), m_materializer(materializer), m_api(std::move(api))
{}

// A suspended fetch holds its own share of the flag, so it can still read it after this object is
// gone.
TacticsBoardRepositoryImpl::~TacticsBoardRepositoryImpl()
{
    *m_alive = false;
}

Stream<std::vector<TacticsBoard>> TacticsBoardRepositoryImpl::watchBySession(std::string sessionId)
{
    // The stream captures the materializer and not this object, so it may outlive the repository
    // but not the materializer.
    const CrdtMaterializer *materializer = &m_materializer;
    return map(m_documents.watchDocumentsByParent(std::move(sessionId),
                                                  std::string{TacticsBoardKeys::parentMap}),
               [materializer](const std::vector<CrdtDocument> &documents) {
                   std::vector<TacticsBoard> boards;
                   for (const auto &document : documents) {
                       // A session can be the parent of documents of other types too.
                       if (document.type != TacticsBoardKeys::type)
                           continue;
                       auto board = materializer->materializeTacticsBoard(document);
                       // A board that cannot be materialized is left out, so one bad document does
                       // not cost the whole list.
                       if (board && *board && !(*board)->isDeleted)
                           boards.push_back(std::move(**board));
                   }
                   // Boards with the same sortIndex keep the order in which the documents arrived,
                   // so ties do not jump about between updates.
                   std::stable_sort(boards.begin(), boards.end(), [](const auto &a, const auto &b) {
                       return a.sortIndex < b.sortIndex;
                   });
                   return boards;
               });
}

QCoro::Task<Result<bool>> TacticsBoardRepositoryImpl::hasBoardDocuments(std::string sessionId)
{
    auto stream =
        m_documents.watchDocumentsByType(std::string{TacticsBoardKeys::type}, std::nullopt, true);
    auto reading = firstValue(std::move(stream));
    const auto documents = co_await std::move(reading);
    if (!documents)
        co_return documents.failure();
    // Compares the parent id only and materializes nothing, so a document that watchBySession
    // would leave out still counts here if the stream delivers it.
    const bool any = std::any_of(documents->begin(), documents->end(), [&](const auto &d) {
        return d.meta.parentDocumentId == sessionId;
    });
    co_return any;
}

QCoro::Task<Result<void>> TacticsBoardRepositoryImpl::save(TacticsBoard board)
{
    HlcClock *clock = &m_clock;
    // Copied before the board is moved into the edit below; afterwards board.id could no longer be
    // relied on.
    std::string id = board.id;
    // The edit works on the document handed to it and not on one read earlier, so the caller's
    // board is applied to the stored state. It owns the board and holds only a pointer to the
    // clock.
    DocumentEdit edit =
        [clock, board = std::move(board)](
            const std::optional<CrdtDocument> &stored) -> Result<std::optional<CrdtDocument>> {
        return TacticsBoardDocument::write(stored, board, *clock);
    };
    co_return co_await m_documents.editDocument(std::move(id), std::move(edit));
}

QCoro::Task<Result<void>> TacticsBoardRepositoryImpl::remove(std::string boardId)
{
    HlcClock *clock = &m_clock;
    // Removal is an edit like any other: it writes a tombstone through the clock instead of
    // dropping the document.
    DocumentEdit edit =
        [clock](const std::optional<CrdtDocument> &stored) -> Result<std::optional<CrdtDocument>> {
        return TacticsBoardDocument::tombstone(stored, *clock);
    };
    co_return co_await m_documents.editDocument(std::move(boardId), std::move(edit));
}

QCoro::Task<TacticsBackgroundResolution>
TacticsBoardRepositoryImpl::fetchBackgroundResolution(std::string entityId)
{
    // A local share of the flag is needed because reading m_alive after a wait would touch an
    // object that may be gone.
    const auto alive = m_alive;
    auto providing = m_api();
    const auto api = co_await std::move(providing);
    // Comes before the null check because that branch uses the logger, a member.
    if (!*alive)
        co_return TacticsBackgroundResolution{};
    // No connection, a failed request and a destroyed repository all give an empty resolution, so
    // the caller cannot tell them apart; only the first two are logged.
    if (!api) {
        m_log.warning("tactics-config fetch failed: no cloud connection");
        co_return TacticsBackgroundResolution{};
    }
    auto fetching = api->getTacticsConfig(std::move(entityId));
    const auto config = co_await std::move(fetching);
    if (!*alive)
        co_return TacticsBackgroundResolution{};
    if (!config) {
        m_log.warning("tactics-config fetch failed: " + config.failure().toString());
        co_return TacticsBackgroundResolution{};
    }
    co_return resolutionFromConfig(*config);
}

TacticsBackgroundResolution TacticsBoardRepositoryImpl::resolutionFromConfig(const Json &config)
{
    TacticsBackgroundResolution resolution;
    if (!config.is_object())
        return resolution;
    if (const auto templates = config.find("available_templates");
        templates != config.end() && templates->is_array()) {
        for (const auto &element : *templates) {
            if (!element.is_object())
                continue;
            const auto ref = element.find("background_ref");
            // An entry without a usable reference is skipped alone, and the rest of the list is
            // still read.
            if (ref == element.end() || !ref->is_string())
                continue;
            const auto &reference = ref->get_ref<const std::string &>();
            // Key and address are taken independently, so a template may supply both, one or
            // neither.
            if (auto key = nonEmptyMember(element, "asset_key"))
                resolution.assetKeys[reference] = std::move(*key);
            if (auto url = nonEmptyMember(element, "image_url"))
                resolution.imageUrls[reference] = std::move(*url);
        }
    }
    // Runs after the templates so that its addresses win. If a template gives "grass" the address
    // "a" and this list gives it "b", the result is "b"; an empty url here leaves "a" in place.
    // Within one list the last entry for a reference wins.
    if (const auto backgrounds = config.find("backgrounds");
        backgrounds != config.end() && backgrounds->is_array()) {
        for (const auto &element : *backgrounds) {
            if (!element.is_object())
                continue;
            const auto ref = element.find("background_ref");
            if (ref == element.end() || !ref->is_string())
                continue;
            if (auto url = nonEmptyMember(element, "url"))
                resolution.imageUrls[ref->get<std::string>()] = std::move(*url);
        }
    }
    return resolution;
}

} // namespace zavro
