/*
 * Obtains, caches and renews the grants that authorize media downloads, and writes them into
 * download URLs. The cache is a `CloudGrantRegistry`, either supplied or built here; it holds
 * whole capability URLs, from which `manifestGrant` extracts the grant. When a grant is rejected,
 * `renewExpired` lets concurrent callers for one video share a single renewal through
 * `m_renewals`, while `recover` refreshes the session first and then loads a new grant.
 */
#include "data/services/download/download_grants.h"

#include "core/async/shared_outcome.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/zavro_server_connection.h"
#include "domain/features/account/auth_state_repository.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace zavro {

namespace {

// Tells an absent item from an empty one: "grant=" gives an empty string, a query without "grant"
// gives none.
std::optional<std::string> queryValue(const QUrl &url, const char *name)
{
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QString::fromLatin1(name)))
        return std::nullopt;
    return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).toStdString();
}

} // namespace

DownloadGrants::DownloadGrants(DownloadGrantOptions options) : m_options(std::move(options))
{
    if (!m_options.registry) {
        // Without the process's registry the downloader keeps its own, loading through the
        // configured loader: one cache, one 30 s bound and one join of concurrent loads either way.
        auto load = [this](std::string mediaId) { return loadGrant(std::move(mediaId)); };
        // Requests from this class use `GrantPurpose::Download`, so the playback loader has
        // nothing to offer.
        auto noPlayback = [](std::string) -> QCoro::Task<std::optional<std::string>> {
            co_return std::nullopt;
        };
        m_options.registry = std::make_shared<CloudGrantRegistry>(
            std::move(load), std::move(noPlayback), CloudGrantRegistry::Clock{}, m_options.timers);
    }
}

DownloadGrants::~DownloadGrants()
{
    *m_alive = false;
    // The flag is cleared before the tasks are closed, so a renewal that resumes from here on sees
    // it and leaves the members alone.
    m_tasks.close();
}

std::optional<std::string> DownloadGrants::manifestGrant(const std::string &capability)
{
    const auto url = strictUrl(capability);
    if (!url.isValid())
        return std::nullopt;
    const auto segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    // Searches from the end for "stream.m3u8" and returns the segment before it:
    // "/v/abc/stream.m3u8" gives "abc". Index 0 is left out because nothing precedes it, so a path
    // of just "stream.m3u8" gives none.
    for (auto i = segments.size() - 1; i > 0; --i)
        if (segments[i] == QStringLiteral("stream.m3u8"))
            return segments[i - 1].toStdString();
    return std::nullopt;
}

std::string DownloadGrants::replaceDownloadGrant(const std::string &urlText,
                                                 const std::string &capability)
{
    auto url = strictUrl(urlText);
    const auto path = queryValue(url, "path");
    const auto grant = manifestGrant(capability);
    // The text comes back unchanged if it has no "path" item, if the capability holds no grant, or
    // if the grant is already the same. A URL with a path but no grant does get one.
    if (!path || !grant || queryValue(url, "grant") == grant)
        return urlText;
    // The query is rebuilt from these two items, so any others are dropped. Values are encoded
    // first because a raw "&" would split the item: "a&b" goes in as "a%26b".
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant"),
                       QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(*grant))));
    query.addQueryItem(QStringLiteral("path"),
                       QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(*path))));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::optional<std::string> DownloadGrants::urlGrant(const QUrl &url)
{
    return queryValue(url, "grant");
}

std::optional<std::string> DownloadGrants::cached(const std::string &mediaId) const
{
    return m_options.registry->peek(mediaId);
}

void DownloadGrants::forget(const std::string &mediaId)
{
    m_options.registry->invalidate(mediaId);
}

QCoro::Task<std::optional<std::string>> DownloadGrants::resolve(std::string mediaId)
{
    // A local copy of the pointer keeps the registry alive while this coroutine is suspended.
    auto registry = m_options.registry;
    auto resolving = registry->resolve(std::move(mediaId), GrantPurpose::Download);
    auto grant = co_await std::move(resolving);
    co_return grant;
}

// Reduces any load failure to an empty result, so the reason does not reach the callers.
QCoro::Task<std::optional<std::string>> DownloadGrants::loadGrant(std::string mediaId)
{
    auto loading = m_options.capabilityLoader ? m_options.capabilityLoader(std::move(mediaId))
                                              : defaultCapabilityLoad(std::move(mediaId));
    auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return std::nullopt;
    co_return std::optional<std::string>(*loaded);
}

QCoro::Task<Result<std::string>> DownloadGrants::defaultCapabilityLoad(std::string mediaId)
{
    const auto auth = m_options.authState ? m_options.authState() : nullptr;
    const auto state = auth ? auth->current() : std::nullopt;
    // Without a session token and a base URL the load fails before a connection is created.
    if (!state || state->session.token.empty() || !m_options.cloudBaseUrl)
        co_return Failure::network("Not signed in");
    auto connection = ZavroServerConnection::create(*m_options.cloudBaseUrl, m_options.globals,
                                                    state->session.token, m_options.timers);
    if (!connection)
        co_return connection.failure();
    // Kept in the coroutine frame so the connection outlives the request awaited below.
    auto live = std::move(connection).value();
    auto asking = live->api().getVideoDownloadUrl(std::move(mediaId));
    auto url = co_await std::move(asking);
    co_return url;
}

// `rejected` is the grant the server refused, not the whole capability. If two requests fail with
// "g1" and the first has already renewed it to "g2", the second finds "g2" in the cache and
// returns it without another load.
QCoro::Task<std::optional<std::string>>
DownloadGrants::renewExpired(std::string mediaId, std::optional<std::string> rejected)
{
    if (const auto it = m_renewals.find(mediaId); it != m_renewals.end()) {
        auto waiting = Renewal::wait(it->second);
        auto shared = co_await std::move(waiting);
        co_return shared;
    }
    if (const auto held = cached(mediaId)) {
        // Another request has already renewed it.
        if (manifestGrant(*held) != rejected)
            co_return std::optional<std::string>(*held);
    }
    auto outcome = std::make_shared<Renewal>();
    // Registered before the task is created, because a QCoro task starts running at once and
    // `runRenewal` must find the entry in order to erase it. Nothing suspends between the lookup
    // above and this line, so two renewals cannot start for one video.
    m_renewals[mediaId] = outcome;
    m_tasks.start(runRenewal(m_alive, mediaId, outcome));
    auto waiting = Renewal::wait(outcome);
    auto renewed = co_await std::move(waiting);
    co_return renewed;
}

QCoro::Task<void> DownloadGrants::runRenewal(std::shared_ptr<bool> alive, std::string mediaId,
                                             std::shared_ptr<Renewal> outcome)
{
    // The rejected grant must leave the cache first, or `resolve` could return it again.
    forget(mediaId);
    auto renewing = resolve(mediaId);
    auto renewed = co_await std::move(renewing);
    if (!*alive) {
        // Waiters still get an answer, an empty one, instead of staying suspended; `m_renewals` is
        // not touched because its owner is gone.
        outcome->complete(std::nullopt);
        co_return;
    }
    m_log.info(renewed ? "Download grant of " + mediaId + " expired — renewed once"
                       : "Download grant of " + mediaId + " expired and could not be renewed");
    // After `clearRenewals` a newer renewal may stand under the same id, so the entry is erased
    // only if it is this one. That happens before completion, so a waiter that asks again does not
    // join a finished renewal.
    if (const auto it = m_renewals.find(mediaId); it != m_renewals.end() && it->second == outcome)
        m_renewals.erase(it);
    outcome->complete(renewed);
}

// A session refresh that fails or is not configured does not stop the attempt; the result depends
// on the new grant alone.
QCoro::Task<bool> DownloadGrants::recover(std::string mediaId)
{
    auto alive = m_alive;
    bool refreshed = false;
    if (m_options.refreshSession) {
        auto refreshing = m_options.refreshSession();
        refreshed = co_await std::move(refreshing);
    }
    if (!*alive)
        co_return false;
    m_log.info("Recovering download authorization for " + mediaId +
               " (session refreshed: " + (refreshed ? "true" : "false") + ")");
    forget(mediaId);
    auto renewing = resolve(mediaId);
    const auto renewed = co_await std::move(renewing);
    co_return renewed.has_value();
}

// Forgets the renewals without cancelling them: running ones hold their own outcome and still
// answer their waiters, while later callers no longer join them.
void DownloadGrants::clearRenewals()
{
    m_renewals.clear();
}

} // namespace zavro
