/*
 * Replaces an organisation's local baseline when the server demands a new one, and reports the
 * result as a step for the calling sync round. recover lets concurrent callers share one attempt;
 * attempt runs download and sorts its result into connected, a transport error for the round, or a
 * recorded failure with back-off. download gathers the pages in memory, installs them in one go
 * and then calls reactivate for the hello. The owner's disposed flag is a live reference that is
 * checked again after waits, since the owner may be shut down meanwhile.
 */
#include "data/repositories/sync/dizuvorare_baseline_download.h"

#include "data/repositories/crdt/snapshot_baseline_decoder.h"
#include "data/repositories/sync/dizuvorare_http_sync_client.h"
#include "data/repositories/sync/dizuvorare_sync_connection.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/snapshot_bootstrap_retry.h"

#include <QDateTime>

#include <chrono>

namespace zavro {

using nlohmann::ordered_json;

// Exactly one of failure and transport is set: failure leads to the error state and the back-off,
// transport is handed back to the round.
struct DizuvorareBaselineDownload::Error
{
    /// None: a transport failure without an answer, which the round that met the 409 handles.
    std::optional<SyncBaselineFailure> failure;
    Failure error;
    std::optional<DizuvorareRoundError> transport;
};

namespace {

/// The value under `key`, or null when absent (or when `object` is no map).
ordered_json member(const ordered_json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? ordered_json(nullptr) : *found;
}

/// Both are maps of equal size, and every entry of `b` is a text equal to `a`'s under its key.
bool sameStringMap(const ordered_json &a, const ordered_json &b)
{
    if (!a.is_object() || !b.is_object() || a.size() != b.size())
        return false;
    // With equal sizes, finding each key of b in a is enough to make the maps equal, whatever
    // their order. {"n1":"5","n2":"7"} matches {"n2":"7","n1":"5"}, but a number 5 in b is refused
    // even if a holds the same number.
    for (auto it = b.begin(); it != b.end(); ++it) {
        const auto other = a.find(it.key());
        if (!it.value().is_string() || other == a.end() || *other != it.value())
            return false;
    }
    return true;
}

std::string utcIsoText(std::chrono::system_clock::time_point at)
{
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC)
        .toString(Qt::ISODateWithMs)
        .toStdString();
}

} // namespace

// Keeps references to everything but the log and the shared flight, so the arguments must outlive
// this object.
DizuvorareBaselineDownload::DizuvorareBaselineDownload(
    const DizuvorareHttpSyncOptions &options,
    const std::optional<DizuvorareSnapshotProtocol> &snapshot, DizuvorareSyncWire &wire,
    DizuvorareSyncConnection &connection, SnapshotBootstrapRetry &retry, const bool &disposed)
    : m_options(options), m_snapshot(snapshot), m_wire(wire), m_connection(connection),
      m_retry(retry), m_disposed(disposed)
{}

DizuvorareBaselineDownload::~DizuvorareBaselineDownload() = default;

QCoro::Task<DizuvorareStep> DizuvorareBaselineDownload::recover(ordered_json body)
{
    // An empty step carries no error, so a round that meets the 409 during the back-off ends
    // quietly and sends no bootstrap request.
    if (m_retry.waiting())
        co_return DizuvorareStep{};
    // A hello and a push that meet the 409 together share one download.
    if (m_inFlight) {
        // The local copy keeps the shared outcome alive after the first caller has reset
        // m_inFlight. The joining caller's own body is not used.
        auto flight = m_inFlight;
        co_return co_await SharedOutcome<DizuvorareStep>::wait(std::move(flight));
    }
    auto flight = std::make_shared<SharedOutcome<DizuvorareStep>>();
    // Set before the first wait, so a caller that arrives while the download is suspended joins
    // it.
    m_inFlight = flight;
    DizuvorareStep step;
    try {
        step = co_await attempt(std::move(body));
    } catch (...) {
        // Cleared before the waiters are told, so one that calls recover again starts a new
        // attempt instead of joining the finished one. The exception reaches both the waiters and
        // the first caller.
        if (m_inFlight == flight)
            m_inFlight.reset();
        flight->fail(std::current_exception());
        throw;
    }
    if (m_inFlight == flight)
        m_inFlight.reset();
    flight->complete(step);
    co_return step;
}

QCoro::Task<DizuvorareStep> DizuvorareBaselineDownload::attempt(ordered_json body)
{
    auto error = co_await download(std::move(body));
    // Comes before the progress hook and the connection, neither of which may be touched once the
    // owner is disposed.
    if (m_disposed)
        co_return DizuvorareStep{};
    // An empty value ends the progress display after success and failure alike.
    if (m_snapshot && m_snapshot->onBootstrapProgress)
        m_snapshot->onBootstrapProgress(std::nullopt);
    if (!error) {
        m_connection.markConnected();
        co_return DizuvorareStep{};
    }
    // No answer came from the server, so the baseline back-off is not charged and the round deals
    // with it like its own transport errors.
    if (!error->failure)
        co_return DizuvorareStep(error->transport);
    recordFailure(*error->failure, error->error);
    co_return DizuvorareStep{};
}

namespace {

DizuvorareBaselineDownload::Error rejected(std::string text)
{
    return {SyncBaselineFailure::ServerRejected, Failure::make(FailureKind::Unknown, text),
            std::nullopt};
}

DizuvorareBaselineDownload::Error malformed(std::string text)
{
    return {SyncBaselineFailure::InstallFailed, Failure::decoding(text), std::nullopt};
}

// Status 0 marks a transport error without an answer and is passed through. A transport error with
// a status, such as 503, counts as a rejection by the server, and the other kinds as a failed
// install.
DizuvorareBaselineDownload::Error bootstrapErrorOf(const DizuvorareRoundError &error)
{
    using Kind = DizuvorareRoundError::Kind;
    if (error.kind == Kind::transport && error.status == 0)
        return {std::nullopt, error.failure, error};
    if (error.kind == Kind::transport)
        return {SyncBaselineFailure::ServerRejected, error.failure, std::nullopt};
    return {SyncBaselineFailure::InstallFailed, error.failure, std::nullopt};
}

} // namespace

QCoro::Task<std::optional<DizuvorareBaselineDownload::Error>>
DizuvorareBaselineDownload::download(ordered_json body)
{
    // Without a snapshot protocol, an installer or an organisation id there is nothing to fetch,
    // and the empty result counts as no error in attempt.
    if (!m_snapshot || !m_snapshot->installBaseline || !m_options.orgId)
        co_return std::nullopt;
    // The 409 body is read only for the generation the server asks for. It falls back to 0 when
    // missing or not an integer, and the same value goes out with each page request.
    const auto requested = member(body, "snapshot_generation");
    const std::int64_t generation =
        requested.is_number_integer() ? requested.get<std::int64_t>() : 0;

    std::optional<ordered_json> first;
    auto documents = ordered_json::array();
    auto changes = ordered_json::array();
    std::optional<std::string> cursor;
    while (true) {
        ordered_json request = ordered_json::object();
        request["wire_version"] = 7;
        request["peer_id"] = m_options.nodeId;
        request["org_id"] = *m_options.orgId;
        request["snapshot_generation"] = generation;
        // The first request has no cursor; later ones repeat the text of the page before.
        if (cursor)
            request["cursor"] = *cursor;
        auto posted = co_await m_wire.post("/api/v1/sync/bootstrap", 7, std::move(request));
        if (m_disposed)
            co_return std::nullopt;
        if (const auto *failed = std::get_if<DizuvorareRoundError>(&posted))
            co_return bootstrapErrorOf(*failed);
        const auto answer = std::get<DizuvorareAnswer>(posted);
        if (answer.status != 200 || !answer.body)
            co_return rejected("Snapshot bootstrap failed (" + std::to_string(answer.status) +
                               ").");
        const auto &page = *answer.body;
        if (!page.is_object())
            co_return malformed("Snapshot bootstrap page is not a map.");
        // A page without a frontier continues the generation it is in; one with a frontier
        // must name the first page's. Taking two pages without one for a switch would refuse
        // that server's every bootstrap, and the organisation would never get its baseline.
        const auto frontier = member(page, "snapshot_frontier");
        // The first page sets the generation, hash and frontier for the rest. If it names
        // generation 4 and the second page 5, the download is refused, because documents of two
        // generations must not be mixed in one baseline.
        if (!first) {
            first = page;
        } else if (member(page, "snapshot_generation") != member(*first, "snapshot_generation") ||
                   member(page, "snapshot_hash") != member(*first, "snapshot_hash") ||
                   (!frontier.is_null() &&
                    !sameStringMap(member(*first, "snapshot_frontier"), frontier))) {
            co_return rejected("Snapshot bootstrap switched generation between pages.");
        }

        const auto pageDocuments = member(page, "documents");
        if (!pageDocuments.is_null() && !pageDocuments.is_array())
            co_return malformed("Snapshot bootstrap documents are not a list.");
        // Entries that are not maps are skipped, and a page without documents is fine; only a
        // value that is neither null nor a list ends the download.
        if (pageDocuments.is_array())
            for (const auto &document : pageDocuments)
                if (document.is_object())
                    documents.push_back(document);
        // Reports the running total over all pages so far, not the size of this page.
        if (m_snapshot->onBootstrapProgress)
            m_snapshot->onBootstrapProgress(documents.size());

        const auto pageChanges = member(page, "changes");
        if (!pageChanges.is_null() && !pageChanges.is_array())
            co_return malformed("Snapshot bootstrap changes are not a list.");
        const auto pageGeneration = member(page, "snapshot_generation");
        if (pageChanges.is_array())
            for (const auto &change : pageChanges) {
                if (!change.is_object())
                    continue;
                // A change must name its page's generation: in a page of generation 4, a change of
                // generation 3 or with none stops the whole download. Skipping it instead would
                // leave a gap in the log tail.
                const auto own = member(change, "snapshot_generation");
                if (own.is_null() || own != pageGeneration)
                    co_return rejected(
                        "Snapshot bootstrap log tail has a stale snapshot generation.");
                changes.push_back(normalizeIncomingChange(change, 7));
            }

        const auto nextCursor = member(page, "cursor");
        if (!nextCursor.is_null() && !nextCursor.is_string())
            co_return malformed("Snapshot bootstrap cursor is not a text.");
        const auto hasMore = member(page, "has_more");
        // A missing or null cursor ends the paging. If the server claims more at the same time,
        // the baseline would be incomplete, so it is refused before anything is installed.
        if (nextCursor.is_null()) {
            if (hasMore.is_boolean() && hasMore.get<bool>())
                co_return rejected("Snapshot bootstrap cursor is missing.");
            break;
        }
        cursor = nextCursor.get<std::string>();
    }

    // The remaining fields, such as generation, hash and frontier, come from the first page; only
    // the two lists are replaced by the merged ones.
    auto baseline = *first;
    baseline["documents"] = std::move(documents);
    baseline["changes"] = std::move(changes);
    // An exception from the installer is turned into a failure, so it enters the back-off like a
    // returned one instead of escaping through recover.
    Result<void> installed{};
    try {
        installed = co_await m_snapshot->installBaseline(std::move(baseline));
    } catch (const std::exception &error) {
        installed = Failure::unknown(error.what());
    }
    if (m_disposed)
        co_return std::nullopt;
    // A checksum mismatch is kept apart from other install failures, so the retry and the log can
    // tell them apart.
    if (!installed)
        co_return Error{isSnapshotChecksumMismatch(installed.failure())
                            ? SyncBaselineFailure::ChecksumMismatch
                            : SyncBaselineFailure::InstallFailed,
                        installed.failure(), std::nullopt};
    // The wire needs the installed generation before reactivate builds its envelope from it. A
    // provider without a value gives 0; without a provider the wire keeps the generation it had.
    if (m_snapshot->snapshotGenerationProvider)
        m_wire.setSnapshotGeneration(
            (co_await m_snapshot->snapshotGenerationProvider()).value_or(0));
    m_wire.setWireVersion(7);
    auto reactivated = co_await reactivate();
    if (reactivated)
        co_return reactivated;
    // Reached only after the server answered the hello with 200. If that hello fails, the baseline
    // is already installed, but the connection does not count as accepted.
    m_connection.helloAccepted();
    co_return std::nullopt;
}

// Sends a hello with the vectors as they stand after the install. Only the status counts: anything
// but 200 is a rejection, and the answer's body is not read.
QCoro::Task<std::optional<DizuvorareBaselineDownload::Error>>
DizuvorareBaselineDownload::reactivate()
{
    auto vectors = co_await m_wire.readVectors();
    if (m_disposed)
        co_return std::nullopt;
    // The generation is the one just installed, not a re-read one.
    auto body = m_wire.envelopeHead(7, vectors);
    auto posted = co_await m_wire.post("/api/v1/sync/hello", 7, std::move(body));
    if (m_disposed)
        co_return std::nullopt;
    if (const auto *failed = std::get_if<DizuvorareRoundError>(&posted))
        co_return bootstrapErrorOf(*failed);
    const auto status = std::get<DizuvorareAnswer>(posted).status;
    if (status != 200)
        co_return rejected("Snapshot reactivation failed (" + std::to_string(status) + ").");
    co_return std::nullopt;
}

void DizuvorareBaselineDownload::recordFailure(SyncBaselineFailure failure, const Failure &error)
{
    // Published only on the change into the error state, so failed retries do not announce it
    // again.
    if (m_connection.current() != SyncConnectionState::Error)
        m_connection.setState(SyncConnectionState::Error);
    // Must come before retryAt() and failures() are read, so the message shows the wait and the
    // attempt number of this failure.
    const bool firstFailure = m_retry.recordFailure(failure);
    const auto retryAt = m_retry.retryAt();
    const auto text = std::string("Snapshot baseline installation failed (") +
                      syncBaselineFailureName(failure) + ", org=" + m_options.orgId.value_or("") +
                      ", attempt " + std::to_string(m_retry.failures()) +
                      "). Dizuvorare sync of this organization pauses until the retry at " +
                      (retryAt ? utcIsoText(*retryAt) : std::string("none")) +
                      "; recorder sync is not affected.";
    // Later failures go to the info level, so a long outage does not fill the log with errors.
    if (firstFailure)
        m_log.error(text, error);
    else
        m_log.info(text + " " + error.toString());
}

} // namespace zavro
