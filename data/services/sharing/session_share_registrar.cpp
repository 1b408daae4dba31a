/*
 * Moves stored session shares from the local outbox to the server. A drain, started by enqueue,
 * the retry timer, a connectivity change or a direct call, reads the pending rows and gives them
 * one by one to registerRow, whose answer says whether the next row may follow. Outcomes are
 * written back to the row, and a completed drain arms the timer from the rows still pending.
 * Coroutines keep their own copies of the shared objects and of the alive flag, which they test
 * after an await before they use a member again.
 */
#include "data/services/sharing/session_share_registrar.h"

#include "data/services/sharing/share_outbox_refusal.h"
#include "data/services/zavro_db/dao/pending_session_share_dao.h"
#include "domain/features/downloads/jittered_backoff.h"
#include "domain/features/sharing/session_share_repo.h"

#include "core/async/timer_source.h"
#include "core/stream/stream_combinators.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace zavro {

namespace {

// Stored as a row's last error when the server has the share but not yet its link; waitsForLink
// knows such rows by this exact text.
constexpr const char *linkPending = "link_registration_pending";

std::chrono::system_clock::time_point timeOf(const DbDateTime &value)
{
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(value.instant);
}

DbDateTime dbTimeOf(std::chrono::system_clock::time_point time)
{
    return DbDateTime::utc(std::chrono::time_point_cast<std::chrono::milliseconds>(time));
}

// The attempt time is required because drain and delayOf read it without a further test once this
// holds.
bool waitsForLink(const DbPendingSessionShare &row)
{
    return row.lastError == std::optional<std::string>(linkPending) &&
           row.lastAttemptAt.has_value();
}

} // namespace

std::optional<PendingSessionShare> pendingSessionShareOf(const DbPendingSessionShare &row)
{
    const auto audience = sessionShareAudienceFromWire(row.audience);
    const auto preset = sessionShareExpiresPresetFromWire(row.expiresPreset);
    const auto status = sessionShareOutboxStatusFromWire(row.status);
    if (!audience || !preset || !status)
        return std::nullopt;
    PendingSessionShare share;
    share.token = row.token;
    share.shortCode = row.shortCode;
    share.sessionId = row.sessionId;
    share.audience = *audience;
    share.expiresPreset = *preset;
    share.status = *status;
    share.shareId = row.shareId;
    share.attempts = row.attempts;
    share.lastError = row.lastError;
    share.createdAt =
        std::chrono::time_point_cast<std::chrono::milliseconds>(timeOf(row.createdAt));
    return share;
}

SessionShareRegistrar::SessionShareRegistrar(
    std::shared_ptr<PendingSessionShareDao> outbox, std::shared_ptr<SessionShareRepo> repo,
    ShareCodeGenerator codes, std::shared_ptr<TimerSource> timers,
    std::optional<Stream<Result<ConnectivityStatus>>> connectivity,
    SessionShareRegistrarSeams seams)
    : m_outbox(std::move(outbox)), m_repo(std::move(repo)), m_codes(codes),
      m_timers(std::move(timers)), m_seams(std::move(seams))
{
    if (!m_seams.now)
        m_seams.now = [] { return std::chrono::system_clock::now(); };
    if (!m_seams.jitter)
        m_seams.jitter = QRandomGenerator::global();
    m_retry = outboxRetryTimer(*m_timers, m_alive, [this] { drainSoon(); });
    m_connectivity = drainOnConnectivity(connectivity, m_alive, [this] { drainSoon(); });
}

// The flag goes first, so that a coroutine resumed from here on returns without touching members.
// The subscription is cancelled as well because its callback tests only that the flag exists, and
// a suspended coroutine may still hold a copy.
SessionShareRegistrar::~SessionShareRegistrar()
{
    *m_alive = false;
    m_connectivity.cancel();
    m_tasks.close();
}

std::chrono::microseconds SessionShareRegistrar::linkBackoff(std::int64_t attempts)
{
    // The limit on k keeps the shift in range before the ceiling is applied. One attempt gives 120
    // s, three give 480 s, and six would give 3840 s, which the ceiling cuts to 3600 s; zero
    // attempts count as one.
    const auto k = std::clamp<std::int64_t>(attempts - 1, 0, 20);
    const auto delay = std::chrono::microseconds(retryDelay) * (std::int64_t{1} << k);
    return std::min<std::chrono::microseconds>(delay, backoffCeiling);
}

QCoro::Task<Result<void>> SessionShareRegistrar::enqueue(PendingSessionShare share)
{
    const auto alive = m_alive;
    const auto outbox = m_outbox;
    auto storing = outbox->enqueue(share.token, share.shortCode, share.sessionId, share.audience,
                                   share.expiresPreset);
    auto stored = co_await std::move(storing);
    // The drain runs in the task set, so the caller learns how the storing went and does not wait
    // for the server.
    if (stored && *alive)
        m_tasks.start(drain());
    co_return stored;
}

Stream<std::vector<PendingSessionShare>>
SessionShareRegistrar::watchForSession(std::string sessionId)
{
    return map(m_outbox->watchForSession(std::move(sessionId)),
               [](const std::vector<DbPendingSessionShare> &rows) {
                   std::vector<PendingSessionShare> shares;
                   for (const auto &row : rows) {
                       if (auto share = pendingSessionShareOf(row))
                           shares.push_back(std::move(*share));
                   }
                   return shares;
               });
}

QCoro::Task<> SessionShareRegistrar::drain()
{
    // The flag is set before the first await, so a second call returns at once. A row stored
    // meanwhile may be missing from the list being worked through, but armRetry reads the outbox
    // again and sets the timer for it.
    if (m_draining)
        co_return;
    m_draining = true;
    const auto alive = m_alive;
    const auto outbox = m_outbox;
    const auto now = m_seams.now();
    auto reading = outbox->pending();
    auto rows = co_await std::move(reading);
    if (!*alive)
        co_return;
    if (!rows) {
        m_draining = false;
        m_logger.warning("reading the session share outbox failed", rows.failure());
        co_return;
    }
    for (const auto &row : *rows) {
        // A row waiting for its link is passed over until half its backoff has gone by, whatever
        // started the drain. With three attempts the backoff is 480 s: 100 s after the last one
        // the row is skipped, from 240 s on it is tried.
        if (waitsForLink(row) && now < timeOf(*row.lastAttemptAt) + linkBackoff(row.attempts) / 2)
            continue;
        auto registering = registerRow(row);
        auto next = co_await std::move(registering);
        if (!*alive)
            co_return;
        if (!next) {
            m_draining = false;
            m_logger.warning("writing the session share outbox failed", next.failure());
            co_return;
        }
        if (*next == Next::Stop)
            break;
    }
    // Cleared before armRetry waits for the outbox, so that a drain asked for during that read is
    // not turned away.
    m_draining = false;
    auto arming = armRetry();
    co_await std::move(arming);
}

// Tries one row against the server. A failed Result stands for an outbox write that did not work;
// a failure of createShare becomes GoOn when it is permanent and Stop when it may pass.
QCoro::Task<Result<SessionShareRegistrar::Next>>
SessionShareRegistrar::registerRow(DbPendingSessionShare row)
{
    const auto alive = m_alive;
    const auto outbox = m_outbox;
    const auto repo = m_repo;
    const auto logger = m_logger;
    // Copied: the steps below run on after awaits that the registrar may not outlive.
    const auto clock = m_seams.now;
    // A share id means an earlier pass already created the share. If the server lists it with a
    // status other than "active", that word is recorded and no registration follows; if the
    // listing fails or lacks the id, registration goes on as for a new row.
    if (row.shareId) {
        auto listing = repo->listForSession(row.sessionId);
        auto listed = co_await std::move(listing);
        if (!*alive)
            co_return Next::Stop;
        if (listed) {
            const auto it = std::find_if(listed->begin(), listed->end(),
                                         [&](const auto &info) { return info.id == *row.shareId; });
            if (it != listed->end() && it->status != "active") {
                logger.info("session share is " + it->status +
                            " on the server — no further registration (session=" + row.sessionId +
                            ")");
                auto marking = outbox->markRevoked(row.token, it->status);
                auto marked = co_await std::move(marking);
                if (!marked)
                    co_return marked.failure();
                co_return Next::GoOn;
            }
        }
    }
    const auto audience = sessionShareAudienceFromWire(row.audience);
    const auto preset = sessionShareExpiresPresetFromWire(row.expiresPreset);
    if (!audience || !preset) {
        // A row no reader can send is refused here rather than sent with a guessed word.
        logger.error("session share row cannot be read — marking failed (session=" + row.sessionId +
                     ")");
        auto marking = outbox->markFailed(row.token, "unreadable_row");
        auto marked = co_await std::move(marking);
        if (!marked)
            co_return marked.failure();
        co_return Next::GoOn;
    }
    // The row's own token and code are sent again on each pass that gets here, which gives a share
    // created earlier without its link another chance at it.
    auto creating = repo->createShare(*audience, *preset, row.sessionId, row.shortCode, row.token);
    auto created = co_await std::move(creating);
    if (!*alive)
        co_return Next::Stop;
    if (!created) {
        const auto failure = created.failure();
        if (isPermanentRefusal(failure)) {
            logger.warning("session share refused by the server — marking failed (session=" +
                           row.sessionId + "): " + failure.toString());
            auto marking = outbox->markFailed(row.token, failure.toString());
            auto marked = co_await std::move(marking);
            if (!marked)
                co_return marked.failure();
            co_return Next::GoOn;
        }
        auto recording =
            recordTransient(row.token, "session share registration failed transiently: ", failure);
        co_return co_await std::move(recording);
    }
    if (const auto *done = std::get_if<SessionShareCreated>(&*created)) {
        const auto shareId = done->id;
        const bool linked = done->linkRegistered;
        // The id is stored before the outcome, so if the second write fails the next pass finds
        // the id and checks the share's status first.
        auto setting = outbox->setShareId(row.token, shareId);
        auto set = co_await std::move(setting);
        if (!set)
            co_return set.failure();
        if (linked) {
            auto marking = outbox->markRegistered(row.token);
            auto marked = co_await std::move(marking);
            if (!marked)
                co_return marked.failure();
        } else {
            // The drain goes on, since only this row has to wait; the time stored here is where
            // its backoff starts.
            auto marking = outbox->markAttempt(row.token, linkPending, dbTimeOf(clock()));
            auto marked = co_await std::move(marking);
            if (!marked)
                co_return marked.failure();
        }
        co_return Next::GoOn;
    }
    if (const auto *collision = std::get_if<SessionShareCodeCollision>(&*created)) {
        const auto shareId = collision->id;
        auto setting = outbox->setShareId(row.token, shareId);
        auto set = co_await std::move(setting);
        if (!set)
            co_return set.failure();
        auto rotating = rotateShortCode(row, shareId);
        co_return co_await std::move(rotating);
    }
    logger.error("session share token payload mismatch — marking failed (session=" + row.sessionId +
                 ")");
    auto marking = outbox->markFailed(row.token, "token_payload_mismatch");
    auto marked = co_await std::move(marking);
    if (!marked)
        co_return marked.failure();
    co_return Next::GoOn;
}

QCoro::Task<Result<SessionShareRegistrar::Next>>
SessionShareRegistrar::rotateShortCode(DbPendingSessionShare row, std::string shareId)
{
    const auto alive = m_alive;
    const auto outbox = m_outbox;
    const auto repo = m_repo;
    const auto codes = m_codes;
    const auto clock = m_seams.now;
    for (int attempt = 0; attempt < maxCodeRotations; ++attempt) {
        const std::string code = codes.generate();
        auto updating = repo->updateShortCode(shareId, code, row.token);
        auto updated = co_await std::move(updating);
        if (!*alive)
            co_return Next::Stop;
        if (updated) {
            // The new code is stored only after the server took it, and before the row is marked
            // registered.
            auto setting = outbox->setShortCode(row.token, code);
            auto set = co_await std::move(setting);
            if (!set)
                co_return set.failure();
            auto marking = outbox->markRegistered(row.token);
            auto marked = co_await std::move(marking);
            if (!marked)
                co_return marked.failure();
            co_return Next::GoOn;
        }
        // Only a conflict leads to another code; after three the loop ends, the attempt is
        // recorded as a collision and the drain stops.
        if (updated.failure().kind() == FailureKind::Conflict)
            continue;
        auto recording = recordTransient(
            row.token, "short-code rotation failed transiently: ", updated.failure());
        co_return co_await std::move(recording);
    }
    auto marking = outbox->markAttempt(row.token, "short_code_collision", dbTimeOf(clock()));
    auto marked = co_await std::move(marking);
    if (!marked)
        co_return marked.failure();
    co_return Next::Stop;
}

QCoro::Task<Result<SessionShareRegistrar::Next>>
SessionShareRegistrar::recordTransient(std::string token, std::string what, Failure failure)
{
    // Callers come here right after an alive test, with no await between, so members can be used
    // up to the write. The failure text takes the place of "link_registration_pending", so a row
    // that waited for its link is then retried on the plain 120 s delay.
    m_logger.info(what + failure.toString());
    const auto outbox = m_outbox;
    auto marking =
        outbox->markAttempt(std::move(token), failure.toString(), dbTimeOf(m_seams.now()));
    auto marked = co_await std::move(marking);
    if (!marked)
        co_return marked.failure();
    co_return Next::Stop;
}

std::optional<std::chrono::microseconds>
SessionShareRegistrar::delayOf(const DbPendingSessionShare &row,
                               std::chrono::system_clock::time_point now)
{
    // Rows that do not wait for a link get the full 120 s from now; for the others the time since
    // their last attempt counts.
    if (!waitsForLink(row))
        return std::chrono::microseconds(retryDelay);
    // From the eighth attempt on the timer leaves the row alone; it is tried again when another
    // cause starts a drain.
    if (row.attempts >= timedLinkAttempts)
        return std::nullopt;
    // Half the capped doubling plus up to as much again, as the downloads' retries wait.
    const auto wait = jitteredBackoff(std::chrono::microseconds(retryDelay), backoffCeiling,
                                      *m_seams.jitter, static_cast<int>(row.attempts));
    // With two attempts the wait falls between 120 s and 240 s. If it comes out as 200 s and the
    // last attempt was 150 s ago, 50 s remain; a time already past gives zero.
    const auto due = timeOf(*row.lastAttemptAt) + wait;
    const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(due - now);
    return std::max(delay, std::chrono::microseconds{0});
}

QCoro::Task<> SessionShareRegistrar::armRetry()
{
    const auto alive = m_alive;
    // Stopped before the read, so an empty outbox or a failed read leaves no old timer running.
    m_retry->stop();
    const auto outbox = m_outbox;
    auto reading = outbox->pending();
    auto rows = co_await std::move(reading);
    if (!*alive || !rows)
        co_return;
    const auto now = m_seams.now();
    std::optional<std::chrono::microseconds> soonest;
    for (const auto &row : *rows) {
        const auto delay = delayOf(row, now);
        if (delay && (!soonest || *delay < *soonest))
            soonest = delay;
    }
    // Rounded up so the timer is not set for a moment before the row is due: 1500 µs becomes 2 ms.
    if (soonest)
        m_retry->start(std::chrono::ceil<std::chrono::milliseconds>(*soonest));
}

} // namespace zavro
