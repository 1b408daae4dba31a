/*
 * Brings changes that were refused for lack of rights back to the servers when there is a chance
 * they will now be accepted. A refusal is stored, checked against the rights in the user's token
 * and, if the token claims them, scheduled for another offer. Keys to be offered wait as
 * candidates, one offer round runs at a time, and an accepted key moves to the settled ones and
 * loses its quarantine mark. After a wait, the weak alive token is checked before members are
 * touched, because the queue may be gone by then.
 */
#include "data/repositories/sync/reoffer_queue.h"

#include "data/repositories/sync/dizuvorare_http_sync_client.h"
#include "data/repositories/sync/dizuvorare_sync_client.h"
#include "data/repositories/sync/document_routing.h"
#include "data/repositories/sync/recorder_sync_client.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/features/sync/sync_authorization_refresh_notifier.h"
#include "domain/features/sync/sync_permission_rejection.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zavro {

namespace {

/// The first five keys, joined, with a mark when more were left out.
std::string shownKeys(const std::vector<std::string> &keys)
{
    // Six keys show the first five and the mark; exactly five show no mark.
    std::string shown;
    for (std::size_t i = 0; i < keys.size() && i < 5; ++i)
        shown += (i ? ", " : "") + keys[i];
    return keys.size() > 5 ? shown + " …" : shown;
}

} // namespace

ReofferQueue::ReofferQueue(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                           SyncTransports &transports, const std::string &nodeId, TaskSet &tasks,
                           std::shared_ptr<bool> alive)
    : m_documents(documents), m_deps(deps), m_transports(transports), m_nodeId(nodeId),
      m_tasks(tasks), m_alive(std::move(alive))
{}

// Created at first use. When the schedule fires, it starts a new round as a task, so the timer
// callback itself does not wait for it.
PermissionReofferSchedule &ReofferQueue::permissionReoffers()
{
    if (!m_reoffers.schedule)
        m_reoffers.schedule = std::make_unique<PermissionReofferSchedule>(
            [this] { m_tasks.start(reofferClaimedRejections("backoff")); }, m_deps.timers,
            m_deps.reofferClock);
    return *m_reoffers.schedule;
}

// A key is own when the part before its first zero character ends with a colon and this node id.
// With node id "a1", "7:a1\0x" is own and "7:ba1\0x" is not, which is what the colon is for. Keys
// with no such separator, or with nothing before it, are not own.
bool ReofferQueue::isOwnKey(const std::string &key) const
{
    const auto separator = key.find('\0');
    if (separator == std::string::npos || separator == 0)
        return false;
    return std::string_view(key).substr(0, separator).ends_with(":" + m_nodeId);
}

// Gives back those keys whose document the token claims a write right for. Keys without a stored
// change drop out, and without a signed-in session the result is empty, so callers cannot tell
// "not signed in" from "nothing claimed".
QCoro::Task<Result<std::vector<std::string>>>
ReofferQueue::keysTheTokenClaims(std::vector<std::string> keys)
{
    const auto session = signedInSessionOf(m_deps);
    if (!session || keys.empty())
        co_return std::vector<std::string>{};
    std::weak_ptr<bool> alive = m_alive;
    auto changes = co_await m_documents.getChangesByKeys(std::move(keys));
    if (!alive.lock())
        co_return Failure::cancelled("SyncManager closed");
    if (!changes)
        co_return changes.failure();
    // Decided once per document: the first change of a document names its scope.
    auto decided = std::make_shared<std::map<std::string, bool>>();
    // The job owns copies of the changes and the session and shares just the map, so it does not
    // depend on this coroutine's frame. The map is read here after the job has ended.
    DocumentReadJob job = [decided, changes = changes.value(),
                           session = *session](DocumentReads &reads) -> Result<void> {
        for (const auto &change : changes) {
            if (decided->contains(change.documentId))
                continue;
            auto scope =
                DocumentRouting::scopeEntityId(reads, change.documentId, change.documentType,
                                               change.entityId, change.parentDocumentId);
            if (!scope)
                return scope.failure();
            // A document without a scope entity skips the lookup, and the rights check gets both
            // scope and organisation empty.
            std::optional<std::string> org;
            if (scope.value()) {
                auto resolved = DocumentRouting::resolveEntityOrg(reads, *scope.value(), session);
                if (!resolved)
                    return resolved.failure();
                org = resolved.value();
            }
            decided->emplace(change.documentId,
                             SyncPermissionRejection::tokenClaimsWriteRight(
                                 session, change.documentType, scope.value(), org));
        }
        return Result<void>{};
    };
    auto read = co_await m_documents.readDocuments(std::move(job));
    if (!alive.lock())
        co_return Failure::cancelled("SyncManager closed");
    if (!read)
        co_return read.failure();
    std::vector<std::string> claimed;
    // The verdict is per document but the result is per change: if a claimed document has three
    // refused changes, all three keys come back.
    for (const auto &change : changes.value())
        if (const auto it = decided->find(change.documentId); it != decided->end() && it->second)
            claimed.push_back(DizuvorareHttpSyncClient::quarantineKeyOf(change));
    co_return claimed;
}

// Asks for a new token, or remembers the wish while no cloud client is connected;
// `onDizuvorareReachable` then takes it up.
void ReofferQueue::requestAuthorizationRefresh()
{
    if (m_transports.connectedCloudClients().empty()) {
        // Asked for again once a cloud client becomes reachable.
        m_reoffers.authorizationRefreshPending = true;
        return;
    }
    m_reoffers.authorizationRefreshPending = false;
    if (const auto notifier = resolveDep(m_deps.authorizationRefresh))
        notifier->request(SyncAuthorizationRefreshNotifier::tokenGrantsRefused);
}

// Follows up a stored refusal: if the token claims the right, token and server disagree, so a
// fresh token is requested and a later offer is armed. The keys themselves are not queued here;
// the scheduled round reads them from the repository again.
QCoro::Task<Result<void>> ReofferQueue::onOwnPermissionRejection(std::vector<std::string> keys)
{
    std::weak_ptr<bool> alive = m_alive;
    auto claimed = co_await keysTheTokenClaims(std::move(keys));
    if (!alive.lock())
        co_return Result<void>{};
    if (!claimed) {
        m_log.warning("scheduling permission-rejected changes again failed", claimed.failure());
        co_return claimed.failure();
    }
    // A refusal the token does not claim a right for is final until the rights change.
    if (claimed.value().empty())
        co_return Result<void>{};
    requestAuthorizationRefresh();
    permissionReoffers().arm();
    co_return Result<void>{};
}

QCoro::Task<> ReofferQueue::quarantineDizuvorareRejection(std::vector<std::string> keys,
                                                          std::optional<std::string> code)
{
    // A key refused again leaves the candidates, so the next offer does not pick it up at once. It
    // returns through the schedule or a change of rights.
    for (const auto &key : keys)
        m_reoffers.candidates.erase(key);
    std::weak_ptr<bool> alive = m_alive;
    const auto repository = resolveDep(m_deps.rejectedLocalChanges);
    const auto failed = [this, &code](const Failure &failure) {
        m_log.warning("persisting a Dizuvorare rejection (" + code.value_or("unknown") + ") failed",
                      failure);
    };
    // Without the repository the changes are still quarantined, but the code is not stored and no
    // new offer follows.
    if (!repository) {
        auto marked = co_await m_documents.markChangesQuarantined(std::move(keys));
        if (!marked && alive.lock())
            failed(marked.failure());
        co_return;
    }
    // The keys are copied, not moved, since the own ones are picked from them below.
    auto marked = co_await repository->markRejected(keys, code);
    if (!alive.lock())
        co_return;
    if (!marked) {
        failed(marked.failure());
        co_return;
    }
    // Other refusals end here: they are marked, but a new token would not help them.
    if (!SyncPermissionRejection::isPermission(code))
        co_return;
    // A refusal of another device's change is that device's to offer again.
    std::vector<std::string> own;
    std::copy_if(keys.begin(), keys.end(), std::back_inserter(own),
                 [this](const std::string &key) { return isOwnKey(key); });
    if (!own.empty())
        co_await onOwnPermissionRejection(std::move(own));
}

// Handles own changes that the box took but could not pass on to the cloud. They are marked, held
// back on the cloud clients too, and then treated like a direct refusal.
QCoro::Task<> ReofferQueue::quarantineBoxUplinkRejection(std::vector<std::string> keys,
                                                         std::string code)
{
    const auto repository = resolveDep(m_deps.rejectedLocalChanges);
    if (!repository)
        co_return;
    std::vector<std::string> fresh;
    // The box can report the same key repeatedly. Keys already quarantined on its word, or already
    // queued for a new offer, are skipped, so an old report does not undo a running offer.
    for (auto &key : keys)
        if (!m_reoffers.offered.contains(key) && !m_reoffers.boxQuarantined.contains(key))
            fresh.push_back(std::move(key));
    if (fresh.empty())
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    auto quarantined = co_await repository->markOwnRejected(fresh, code);
    if (!alive.lock())
        co_return;
    if (!quarantined) {
        m_log.warning("quarantining the changes the box could not hand on failed",
                      quarantined.failure());
        co_return;
    }
    // Remembered after the marking succeeded, so a failed attempt can be repeated with the next
    // report. All fresh keys go in, also those the repository did not give back, which stops them
    // from being tried again.
    m_reoffers.boxQuarantined.insert(fresh.begin(), fresh.end());
    if (quarantined.value().empty())
        co_return;
    // Goes to all cloud clients, not just the connected ones, so a client that connects later has
    // been told as well.
    for (const auto &client : m_transports.cloudClients())
        client->quarantineKeys(quarantined.value());
    m_log.warning("the box could not hand " + std::to_string(quarantined.value().size()) +
                  " own change(s) to the Dizuvorare (" + code +
                  ") — quarantined. Keys: " + shownKeys(quarantined.value()));
    co_await onOwnPermissionRejection(std::move(quarantined).value());
}

// Adds keys for the next offer round. While a round runs they are parked, because that round works
// on a snapshot taken at its start; its end moves them to the candidates and starts another round.
void ReofferQueue::queueReoffer(const std::vector<std::string> &keys)
{
    m_reoffers.offered.insert(keys.begin(), keys.end());
    if (m_reoffers.offerRunning) {
        m_reoffers.queuedInFlight.insert(keys.begin(), keys.end());
        m_reoffers.offerWantedAgain = true;
        return;
    }
    m_reoffers.candidates.insert(keys.begin(), keys.end());
}

// One round for the refused keys the token claims, run by the schedule or when the cloud becomes
// reachable; the reason appears in the log only.
QCoro::Task<> ReofferQueue::reofferClaimedRejections(std::string reason)
{
    const auto repository = resolveDep(m_deps.rejectedLocalChanges);
    if (!repository)
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    const auto failed = [this, &reason](const Failure &failure) {
        m_log.warning("offering permission-rejected changes again (" + reason + ") failed",
                      failure);
    };
    auto rejected = co_await repository->permissionRejectedKeys();
    if (!alive.lock())
        co_return;
    if (!rejected) {
        failed(rejected.failure());
        co_return;
    }
    std::vector<std::string> keys;
    // An accepted key can still carry its mark until the lifting is done, so the settled keys are
    // left out here.
    for (auto &key : rejected.value())
        if (!m_reoffers.settled.contains(key))
            keys.push_back(std::move(key));
    // With nothing refused any more, the schedule starts afresh for a later refusal. If keys
    // remain but none is claimed, the round ends below without touching the schedule.
    if (keys.empty()) {
        permissionReoffers().reset();
        co_return;
    }
    auto claimed = co_await keysTheTokenClaims(std::move(keys));
    if (!alive.lock())
        co_return;
    if (!claimed) {
        failed(claimed.failure());
        co_return;
    }
    if (claimed.value().empty())
        co_return;
    queueReoffer(claimed.value());
    m_log.info("offering " + std::to_string(claimed.value().size()) +
               " permission-rejected change(s) again (" + reason + ")");
    auto offered = co_await offerRejectedAgain();
    if (!alive.lock())
        co_return;
    if (!offered)
        failed(offered.failure());
    // Armed also after a failed offer: the claimed keys are still refused and must come again.
    permissionReoffers().arm();
}

void ReofferQueue::offerAgainInBackground()
{
    // The values are passed as parameters, not captured: a coroutine keeps its parameters in its
    // frame, whereas captures would go with the temporary lambda at its first wait.
    m_tasks.start([](ReofferQueue *self, std::weak_ptr<bool> alive) -> QCoro::Task<> {
        auto offered = co_await self->offerRejectedAgain();
        if (!offered && alive.lock())
            self->m_log.warning("offering refused changes again failed", offered.failure());
    }(this, m_alive));
}

// Offers the candidates once to the recorder and the connected cloud clients. Success means the
// round was carried out, not that a change was accepted: failed pushes are logged, and their keys
// stay candidates until `settleAcceptedReoffers` or a new refusal removes them.
QCoro::Task<Result<void>> ReofferQueue::offerRejectedAgain()
{
    if (m_reoffers.candidates.empty())
        co_return Result<void>{};
    // A second call does not wait for the running round; it asks for one more after it and reports
    // success.
    if (m_reoffers.offerRunning) {
        m_reoffers.offerWantedAgain = true;
        co_return Result<void>{};
    }
    const auto connected = m_transports.connectedCloudClients();
    // The candidates wait for a cloud client: the box alone cannot settle them.
    if (connected.empty())
        co_return Result<void>{};
    m_reoffers.offerRunning = true;
    std::weak_ptr<bool> alive = m_alive;
    // A copy, because acceptances and refusals can change the candidates while this round waits.
    const std::vector<std::string> snapshot(m_reoffers.candidates.begin(),
                                            m_reoffers.candidates.end());
    Result<void> outcome;
    auto changes = co_await m_documents.getChangesByKeys(snapshot);
    if (!alive.lock())
        co_return Result<void>{};
    if (!changes)
        outcome = changes.failure();
    if (changes) {
        std::set<std::string> found;
        for (const auto &change : changes.value())
            found.insert(DizuvorareHttpSyncClient::quarantineKeyOf(change));
        // Keys whose rows are gone leave the candidates.
        for (const auto &key : snapshot)
            if (!found.contains(key))
                m_reoffers.candidates.erase(key);
        if (!changes.value().empty()) {
            // Recorded once there is something to send, so a round whose rows are all gone does
            // not count as an offer.
            permissionReoffers().recordOffer();
            const std::vector<std::string> released(found.begin(), found.end());
            // The release comes before the pushes below, so the clients no longer hold these keys
            // as quarantined when the changes reach them.
            for (const auto &client : m_transports.cloudClients())
                client->releaseQuarantinedKeys(released);
            if (auto client = m_transports.connectedRecorder()) {
                auto filtered = co_await m_transports.filterRecorderChanges(changes.value());
                if (!alive.lock())
                    co_return Result<void>{};
                if (!filtered)
                    m_log.warning("offering refused changes to the recorder again failed",
                                  filtered.failure());
                else if (!filtered.value().empty())
                    m_tasks.start([](std::shared_ptr<RecorderSyncClient> recorder,
                                     std::vector<ChangeEntry> changes,
                                     ZavroLogger log) -> QCoro::Task<> {
                        auto pushed = co_await recorder->pushChanges(std::move(changes));
                        if (!pushed)
                            log.warning("offering refused changes to the recorder again failed",
                                        pushed.failure());
                    }(std::move(client), std::move(filtered).value(), m_log));
            }
            auto routes = co_await m_transports.outboundRoutes(changes.value());
            if (!alive.lock())
                co_return Result<void>{};
            if (!routes) {
                outcome = routes.failure();
            } else {
                std::vector<std::shared_ptr<DizuvorareSyncClient>> pushedTo;
                std::vector<QCoro::Task<Result<void>>> pushes;
                // A QCoro task starts when it is called, so the pushes run side by side and the
                // loop below collects their results. Both vectors grow together, which lets index
                // i name the client of push i.
                for (const auto &client : connected) {
                    auto subset = DocumentRouting::changesRoutedTo(changes.value(), routes.value(),
                                                                   client->orgId());
                    if (subset.empty())
                        continue;
                    pushedTo.push_back(client);
                    pushes.push_back(client->pushChanges(std::move(subset)));
                }
                for (std::size_t i = 0; i < pushes.size(); ++i) {
                    auto pushed = co_await std::move(pushes[i]);
                    if (!alive.lock())
                        co_return Result<void>{};
                    if (!pushed)
                        m_log.warning("offering refused changes to dizuvorare[" +
                                          pushedTo[i]->orgId() + "] again failed",
                                      pushed.failure());
                }
            }
        }
    }
    // Cleared before the follow-up round starts, which would otherwise find it set and return at
    // once.
    m_reoffers.offerRunning = false;
    // If a round over a and b has b and c queued meanwhile and b is accepted, just c is added
    // here: b is settled by then.
    for (const auto &key : std::exchange(m_reoffers.queuedInFlight, {}))
        if (!m_reoffers.settled.contains(key))
            m_reoffers.candidates.insert(key);
    if (m_reoffers.offerWantedAgain) {
        // Reset before the start, since the new round can run at once and may set the flag itself.
        m_reoffers.offerWantedAgain = false;
        offerAgainInBackground();
    }
    co_return outcome;
}

// Answers a change of rights: the schedule is reset, the refused keys are offered at once, and a
// sync follows even if the offer failed. With no refused keys it ends without a sync.
QCoro::Task<> ReofferQueue::retryPermissionRejected()
{
    const auto repository = resolveDep(m_deps.rejectedLocalChanges);
    if (!repository)
        co_return;
    permissionReoffers().reset();
    std::weak_ptr<bool> alive = m_alive;
    auto keys = co_await repository->permissionRejectedKeys();
    if (!alive.lock())
        co_return;
    if (!keys) {
        m_log.warning("offering permission-rejected changes again failed", keys.failure());
        co_return;
    }
    if (keys.value().empty())
        co_return;
    // Other rights may allow what the token denied: every refused key goes, claimed or not.
    queueReoffer(keys.value());
    m_log.info("rights changed — offering " + std::to_string(keys.value().size()) +
               " permission-rejected change(s) again");
    auto offered = co_await offerRejectedAgain();
    if (!alive.lock())
        co_return;
    if (!offered)
        m_log.warning("offering permission-rejected changes again failed", offered.failure());
    co_await m_transports.syncNow();
}

// Runs when a cloud client becomes reachable. A token request left pending goes first; otherwise
// the first connection checks whether the token denies any refused change. The offer then follows
// if the schedule allows one now.
QCoro::Task<> ReofferQueue::onDizuvorareReachable(bool first)
{
    std::weak_ptr<bool> alive = m_alive;
    if (m_reoffers.authorizationRefreshPending)
        requestAuthorizationRefresh();
    else if (first)
        co_await refreshTokenForDeniedRejections();
    if (!alive.lock())
        co_return;
    if (permissionReoffers().mayOfferNow())
        co_await reofferClaimedRejections("dizuvorare reachable");
}

QCoro::Task<> ReofferQueue::refreshTokenForDeniedRejections()
{
    const auto repository = resolveDep(m_deps.rejectedLocalChanges);
    if (!repository)
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    auto rejected = co_await repository->permissionRejectedKeys();
    if (!alive.lock())
        co_return;
    if (!rejected) {
        m_log.warning("checking refused changes on reconnect failed", rejected.failure());
        co_return;
    }
    std::vector<std::string> keys;
    for (auto &key : rejected.value())
        if (!m_reoffers.settled.contains(key))
            keys.push_back(std::move(key));
    if (keys.empty())
        co_return;
    // Counted before the keys are moved away in the next call.
    const auto total = keys.size();
    auto claimed = co_await keysTheTokenClaims(std::move(keys));
    if (!alive.lock())
        co_return;
    if (!claimed) {
        m_log.warning("checking refused changes on reconnect failed", claimed.failure());
        co_return;
    }
    // Of five refused keys with three claimed, two are denied and a fresh token is requested; with
    // all five claimed the current token will do. Keys without a stored change count as denied
    // too, because they are missing from the claimed ones.
    if (claimed.value().size() >= total)
        co_return;
    m_log.info("dizuvorare reachable again with " + std::to_string(total - claimed.value().size()) +
               " refused change(s) the token denies — asking for a fresh JWT");
    if (const auto notifier = resolveDep(m_deps.authorizationRefresh))
        notifier->request(SyncAuthorizationRefreshNotifier::refusedOnReconnect);
}

// Takes note of what the cloud accepted. Changes that are no candidates are ordinary pushes and
// are ignored.
void ReofferQueue::settleAcceptedReoffers(const std::vector<ChangeEntry> &accepted)
{
    if (m_reoffers.candidates.empty())
        return;
    std::vector<std::string> collected;
    for (const auto &change : accepted) {
        auto key = DizuvorareHttpSyncClient::quarantineKeyOf(change);
        // The erase tells whether the key was a candidate, so a change listed twice is collected
        // once.
        if (m_reoffers.candidates.erase(key) > 0)
            collected.push_back(std::move(key));
    }
    // Settled at once in memory, while the mark in the database is lifted by a task later. In
    // between, this set keeps a round from offering the key again.
    m_reoffers.settled.insert(collected.begin(), collected.end());
    if (collected.empty() || !resolveDep(m_deps.rejectedLocalChanges))
        return;
    m_log.info("the Dizuvorare accepted " + std::to_string(collected.size()) +
               " change(s) offered again");
    m_tasks.start(liftSettled(std::move(collected)));
}

QCoro::Task<> ReofferQueue::liftSettled(std::vector<std::string> keys)
{
    const auto repository = resolveDep(m_deps.rejectedLocalChanges);
    if (!repository)
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    auto lifted = co_await repository->liftPermissionRejected(std::move(keys));
    // A failure is only logged. The key stays settled in memory, so the rounds of the schedule
    // still leave it out although its mark remains.
    if (!lifted && alive.lock())
        m_log.warning("lifting the quarantine of accepted changes failed", lifted.failure());
}

} // namespace zavro
