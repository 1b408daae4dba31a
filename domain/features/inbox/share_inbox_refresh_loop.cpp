#include "domain/features/inbox/share_inbox_refresh_loop.h"

#include "domain/features/inbox/hydrate_session_share_use_case.h"
#include "domain/features/inbox/session_metadata.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/features/sharing/session_share_repo.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <variant>

namespace zavro {

namespace {

constexpr std::array<std::string_view, 5> finalStates{"available", "ended_without_video",
                                                      "cancelled", "failed", "purged"};

} // namespace

ShareInboxRefreshLoop::ShareInboxRefreshLoop(
    std::shared_ptr<HydrateSessionShareUseCase> hydrate, std::shared_ptr<InboxRepo> inbox,
    std::shared_ptr<SessionShareRepo> shares, std::shared_ptr<SessionMetadataFetcher> metadata,
    std::shared_ptr<SessionMetadataMaterializer> materializer, std::shared_ptr<TimerSource> timers,
    Clock clock)
    : m_hydrate(std::move(hydrate)), m_inbox(std::move(inbox)), m_shares(std::move(shares)),
      m_metadata(std::move(metadata)), m_materializer(std::move(materializer)),
      m_timers(timers ? std::move(timers) : qtTimerSource()), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
}

ShareInboxRefreshLoop::~ShareInboxRefreshLoop()
{
    *m_alive = false;
    m_timer.reset();
    m_tasks.close();
}

bool ShareInboxRefreshLoop::isFinalState(const std::string &state)
{
    for (const auto final : finalStates) {
        if (state == final)
            return true;
    }
    return false;
}

void ShareInboxRefreshLoop::start()
{
    if (!m_timer) {
        m_timer = m_timers->createTimer([this] {
            arm();
            m_tasks.start(loggedTick());
        });
        arm();
    }
    m_tasks.start(loggedTick());
}

void ShareInboxRefreshLoop::arm()
{
    m_timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(tickPeriod));
}

void ShareInboxRefreshLoop::setForeground(bool foreground)
{
    m_foreground = foreground;
    if (foreground)
        m_tasks.start(loggedTick());
}

QCoro::Task<> ShareInboxRefreshLoop::loggedTick()
{
    const auto alive = m_alive;
    auto round = tick();
    const auto result = co_await std::move(round);
    if (*alive && !result.ok())
        m_logger.error("share inbox round failed: " + result.failure().toString());
}

QCoro::Task<Result<void>> ShareInboxRefreshLoop::tick()
{
    if (!m_foreground || m_inFlight)
        co_return Result<void>();
    m_inFlight = true;
    const auto alive = m_alive;
    try {
        auto work = round(false);
        auto result = co_await std::move(work);
        if (*alive)
            m_inFlight = false;
        co_return result;
    } catch (...) {
        if (*alive)
            m_inFlight = false;
        throw;
    }
}

QCoro::Task<Result<void>> ShareInboxRefreshLoop::refreshAllNow()
{
    auto work = round(true);
    co_return co_await std::move(work);
}

QCoro::Task<Result<void>> ShareInboxRefreshLoop::round(bool forced)
{
    const auto alive = m_alive;
    auto read = m_inbox->activeShareImports();
    auto rows = co_await std::move(read);
    if (!*alive)
        co_return Result<void>();
    if (!rows)
        co_return rows.failure();
    std::set<std::string> listed;
    for (const auto &row : *rows)
        listed.insert(row.sessionId);
    std::erase_if(m_pollState, [&](const auto &entry) { return !listed.contains(entry.first); });
    for (auto &row : rows.value()) {
        auto work = poll(std::move(row), forced);
        co_await std::move(work);
        if (!*alive)
            co_return Result<void>();
    }
    auto fill = fillMetadataPointers(forced);
    co_await std::move(fill);
    co_return Result<void>();
}

bool ShareInboxRefreshLoop::inBackOff(const ImportedSession &row) const
{
    const auto entry = m_pollState.find(row.sessionId);
    if (entry == m_pollState.end())
        return false;
    const auto now = m_clock();
    return now - entry->second.changedAt >= settledAfter && row.lastCheckedAt &&
           now - *row.lastCheckedAt < settledPollEvery;
}

void ShareInboxRefreshLoop::noteState(const std::string &sessionId, const std::string &state)
{
    const auto entry = m_pollState.find(sessionId);
    if (entry != m_pollState.end() && entry->second.state == state)
        return;
    m_pollState[sessionId] = PollState{m_clock(), state};
}

QCoro::Task<> ShareInboxRefreshLoop::poll(ImportedSession row, bool forced)
{
    if (!row.shareToken)
        co_return;
    // A row whose snapshot could not be had at import fills at the next answer, whatever it
    // says of the revision.
    const bool pointer = row.isPointerOnly();
    if (!forced && !pointer && inBackOff(row))
        co_return;
    const auto alive = m_alive;
    const std::string token = *row.shareToken;
    auto ask = m_shares->status(token);
    const auto answer = co_await std::move(ask);
    if (!*alive)
        co_return;
    auto checked = m_inbox->markShareChecked(row.sessionId);
    (void)co_await std::move(checked);
    if (!*alive)
        co_return;

    ImportedShareStatus status = ImportedShareStatus::Active;
    std::optional<std::string> reason;
    if (answer.ok()) {
        if (answer->claimed) {
            status = ImportedShareStatus::Claimed;
        } else {
            const std::string state = answer->sessionState.value_or("scheduled");
            noteState(row.sessionId, state);
            const bool final = isFinalState(state);
            const bool revised =
                answer->revision &&
                (!row.lastRevision || std::to_string(*answer->revision) != *row.lastRevision);
            bool hydrated = true;
            if (revised || final || pointer) {
                auto hydrate = m_hydrate->call(row.sessionId, token);
                hydrated = co_await std::move(hydrate);
                if (!*alive)
                    co_return;
            }
            if (!final || !hydrated)
                co_return;
            reason = state;
        }
    } else if (answer.failure().kind() == FailureKind::NotFound) {
        status = ImportedShareStatus::Revoked;
    } else {
        m_logger.info("share status poll failed transiently: " + answer.failure().toString());
        co_return;
    }
    auto write = m_inbox->setImportedShareStatus(row.sessionId, status, reason);
    (void)co_await std::move(write);
    if (!*alive)
        co_return;
    m_pollState.erase(row.sessionId);
}

QCoro::Task<> ShareInboxRefreshLoop::fillMetadataPointers(bool forced)
{
    if (!m_metadata || !m_materializer)
        co_return;
    const auto alive = m_alive;
    auto read = m_inbox->metadataPointers();
    auto rows = co_await std::move(read);
    if (!*alive)
        co_return;
    if (!rows) {
        m_logger.warning("reading inbox pointer rows failed: " + rows.failure().toString());
        co_return;
    }
    for (const auto &row : *rows) {
        const auto retry = m_pointerRetries.find(row.sessionId);
        if (!forced && retry != m_pointerRetries.end() && m_clock() < retry->second.nextAt)
            continue;
        auto fetch = m_metadata->fetch(row.sessionId);
        auto answer = co_await std::move(fetch);
        if (!*alive)
            co_return;
        auto *ok = std::get_if<SessionMetadataFetchOk>(&answer);
        if (!ok) {
            // A link the cloud does not answer for now is asked less and less often.
            auto &entry = m_pointerRetries[row.sessionId];
            entry.failures = std::min(entry.failures + 1, 16);
            const auto delay = std::min<std::chrono::milliseconds>(
                pointerRetryFirst * (1LL << (entry.failures - 1)), pointerRetryMax);
            entry.nextAt = m_clock() + delay;
            continue;
        }
        m_pointerRetries.erase(row.sessionId);
        const std::string writtenId = ok->metadata.sessionId;
        auto materialize = m_materializer->materialize(row.code, ok->metadata, row.sourceCreator);
        const auto written = co_await std::move(materialize);
        if (!*alive)
            co_return;
        if (!written.ok()) {
            m_logger.warning("filling inbox pointer " + row.sessionId +
                             " failed: " + written.failure().toString());
            continue;
        }
        // The content went under the metadata's own id: the pointer has done its work.
        if (writtenId != row.sessionId) {
            auto drop = m_inbox->deleteImportedSession(row.sessionId);
            (void)co_await std::move(drop);
            if (!*alive)
                co_return;
        }
    }
}

} // namespace zavro
