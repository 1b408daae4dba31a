/*
 * Moves queued short links from a stored outbox to the link service. A drain reads the rows once
 * and hands them one by one to registerRow, whose answer decides between the next row, a stop and
 * an error of the outbox itself. When the loop ends, armRetry looks at the outbox again and starts
 * the timer if rows are left. The draining flag keeps drains apart, and the shared alive flag
 * tells a resumed coroutine whether the registrar still exists.
 */
#include "data/services/sharing/short_link_registrar.h"

#include "data/services/sharing/share_outbox_refusal.h"
#include "data/services/zavro_db/dao/pending_short_link_dao.h"

#include "core/async/timer_source.h"

#include <utility>

namespace zavro {

ShortLinkRegistrar::ShortLinkRegistrar(
    std::shared_ptr<PendingShortLinkDao> outbox, std::shared_ptr<LinkServiceRepo> links,
    std::shared_ptr<TimerSource> timers,
    std::optional<Stream<Result<ConnectivityStatus>>> connectivity)
    : m_outbox(std::move(outbox)), m_links(std::move(links)), m_timers(std::move(timers))
{
    // The body runs after all members are constructed, so a drain started from here can already
    // use the task set. The timer must exist by then too, as armRetry uses it without a null
    // check.
    m_retry = outboxRetryTimer(*m_timers, m_alive, [this] { drainSoon(); });
    m_connectivity = drainOnConnectivity(connectivity, m_alive, [this] { drainSoon(); });
}

ShortLinkRegistrar::~ShortLinkRegistrar()
{
    *m_alive = false;
    // Cancelled before the task set closes, so that no connectivity report starts a drain in a
    // closed set.
    m_connectivity.cancel();
    m_tasks.close();
}

QCoro::Task<Result<void>> ShortLinkRegistrar::enqueue(std::string code, std::string longUrl)
{
    const auto alive = m_alive;
    const auto outbox = m_outbox;
    auto storing = outbox->enqueue(std::move(code), std::move(longUrl));
    auto stored = co_await std::move(storing);
    // The caller gets the result of the storing alone. How the registration goes does not show in
    // it, and a row that was not stored starts no drain.
    if (stored && *alive)
        m_tasks.start(drain());
    co_return stored;
}

QCoro::Task<> ShortLinkRegistrar::drain()
{
    // Nothing suspends between this test and setting the flag, so on the one thread two drains
    // cannot both get through.
    if (m_draining)
        co_return;
    m_draining = true;
    const auto alive = m_alive;
    const auto outbox = m_outbox;
    auto reading = outbox->all();
    auto rows = co_await std::move(reading);
    if (!*alive)
        co_return;
    if (!rows) {
        m_draining = false;
        m_logger.warning("reading the short-link outbox failed", rows.failure());
        co_return;
    }
    // Example with rows A, B and C: A is registered and yields true, B meets a network failure and
    // yields false, so the loop breaks and C is not tried. armRetry then finds B and C and starts
    // the timer.
    for (const auto &row : *rows) {
        auto registering = registerRow(row.code, row.longUrl);
        auto goOn = co_await std::move(registering);
        if (!*alive)
            co_return;
        // A failure here means the outbox could not be written. A service failure that merely
        // stops the drain arrives as a successful false.
        if (!goOn) {
            m_draining = false;
            m_logger.warning("writing the short-link outbox failed", goOn.failure());
            co_return;
        }
        if (!*goOn)
            break;
    }
    // Cleared before armRetry suspends, so an enqueue during that wait can start a drain of its
    // own.
    m_draining = false;
    auto arming = armRetry();
    co_await std::move(arming);
}

QCoro::Task<Result<bool>> ShortLinkRegistrar::registerRow(std::string code, std::string longUrl)
{
    const auto alive = m_alive;
    const auto outbox = m_outbox;
    const auto links = m_links;
    const auto logger = m_logger;
    const auto masked = maskedShareCode(code);
    auto registering = links->registerLink(code, longUrl);
    auto registered = co_await std::move(registering);
    // The value does not matter here: drain tests the same flag before it looks at the result.
    if (!*alive)
        co_return false;
    if (registered) {
        // If this removal fails, the row stays and is registered again later. The conflict branch
        // below recognises such a repeat by its URL.
        auto removing = outbox->remove(code);
        auto removed = co_await std::move(removing);
        if (!removed)
            co_return removed.failure();
        co_return true;
    }
    const auto failure = registered.failure();
    if (failure.kind() == FailureKind::Conflict) {
        // A 409 can also be our own earlier registration whose answer was lost: the row counts
        // as registered only when the code leads to this very link.
        auto looking = links->lookupLink(code);
        auto lookedUp = co_await std::move(looking);
        if (!*alive)
            co_return false;
        // The order matters: the lookup succeeded, it found a link, and that link is this URL.
        // Each test makes the next dereference valid.
        if (lookedUp && *lookedUp && **lookedUp == longUrl) {
            logger.info("Short-link code " + masked + " is already registered for this link.");
        } else {
            logger.warning("Short-link code " + masked + " already registered — dropping.");
            if (m_onLinkDropped)
                m_onLinkDropped();
        }
        auto removing = outbox->remove(code);
        auto removed = co_await std::move(removing);
        if (!removed)
            co_return removed.failure();
        co_return true;
    }
    if (isPermanentRefusal(failure)) {
        // Asking again cannot succeed: the row leaves the outbox, and the user hears once that
        // the link handed out will not work.
        logger.warning("Short-link registration refused for " + masked + ": " + failure.toString());
        auto removing = outbox->remove(code);
        auto removed = co_await std::move(removing);
        if (!*alive)
            co_return false;
        // The callback comes after the removal has succeeded. Otherwise a row that stayed behind
        // would be refused again and the user told twice.
        if (!removed)
            co_return removed.failure();
        if (m_onLinkDropped)
            m_onLinkDropped();
        co_return true;
    }
    auto marking = outbox->markAttempt(code, failure.toString());
    auto marked = co_await std::move(marking);
    // The row stays in the outbox with the failure text noted, and the false below stops the
    // drain.
    if (!marked)
        co_return marked.failure();
    logger.info("Short-link registration failed for " + masked + ": " + failure.toString());
    co_return false;
}

QCoro::Task<> ShortLinkRegistrar::armRetry()
{
    const auto alive = m_alive;
    // Stopped first, so an old deadline cannot fire during the read and an empty outbox leaves the
    // timer off.
    m_retry->stop();
    const auto outbox = m_outbox;
    // Read anew instead of using the rows of the drain: a row enqueued meanwhile, whose own drain
    // returned at once, has to arm the timer too.
    auto reading = outbox->all();
    auto rows = co_await std::move(reading);
    if (!*alive || !rows)
        co_return;
    if (!rows->empty())
        m_retry->start(std::chrono::duration_cast<std::chrono::milliseconds>(retryDelay));
}

} // namespace zavro
