/*
 * Hands out signed URLs per track id and purpose, sharing one load among callers that ask for the
 * same key at the same time. Both resolve() and renew() end in resolveIn(), which tries the cache,
 * then a load already in `pending`, and only then starts runLoad(). That races runLoader() against
 * a timer and settles the shared `Load` the callers wait on. The coroutines hold the Core by
 * shared_ptr, so its maps stay alive while one of them is suspended. authTokenRotated() raises a
 * generation counter, by which a finishing load learns whether its answer may still be cached.
 */
#include "data/services/media_server/cloud_grant_registry.h"

#include "core/async/shared_outcome.h"
#include "core/log/zavro_logger.h"

#include <QString>
#include <QUrl>

#include <map>
#include <utility>

namespace zavro {

namespace {

using Grant = std::optional<std::string>;
using Load = SharedOutcome<Grant>;
using Key = std::pair<std::string, GrantPurpose>;

struct CachedGrant
{
    std::string uri;
    std::chrono::system_clock::time_point expiresAt;
};

// Strict parsing makes QUrl reject malformed text instead of repairing it. A relative text such as
// "a/b" can be a valid QUrl but has no scheme, so it is refused as well.
bool hasScheme(const std::string &uri)
{
    const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

} // namespace

struct CloudGrantRegistry::Core
{
    Loader download;
    Loader playback;
    Clock clock;
    std::shared_ptr<TimerSource> timers;
    std::map<Key, CachedGrant> cache;
    // A load stays here from its start until it settles or the token rotates, so that later
    // callers of the key join it.
    std::map<Key, std::shared_ptr<Load>> pending;
    // Each load keeps the value it started with and compares it with this one before it writes to
    // the cache.
    std::int64_t generation = 0;
    TaskSet tasks;
    ZavroLogger log{"CloudGrantRegistry"};

    const Loader &loaderFor(GrantPurpose purpose) const
    {
        return purpose == GrantPurpose::Playback ? playback : download;
    }
};

namespace {

// The loader is taken by value: if it is a coroutine lambda, its captures live in the function
// object, which must last until the load ends. An exception is passed on through `raw`, where
// runLoad() rethrows it.
QCoro::Task<> runLoader(CloudGrantRegistry::Loader loader, std::string trackId,
                        std::shared_ptr<Load> raw)
{
    try {
        raw->complete(co_await loader(std::move(trackId)));
    } catch (...) {
        raw->fail(std::current_exception());
    }
}

// Declared ahead because runLoad() and resolveIn() call each other.
QCoro::Task<Grant> resolveIn(std::shared_ptr<CloudGrantRegistry::Core> core, std::string trackId,
                             GrantPurpose purpose);

// One load of a key: the loader raced against the time-out, then the generation check and the
// cache. Settles `load`, which every caller of the key awaits.
QCoro::Task<> runLoad(std::shared_ptr<CloudGrantRegistry::Core> core, Key key,
                      std::shared_ptr<Load> load, std::int64_t generation)
{
    // `raw` receives the answer of the loader or of the timer; `load` is settled only after the
    // generation check, so callers see the checked result and not the raw one.
    auto raw = std::make_shared<Load>();
    auto timer = core->timers->createTimer([core, raw, key] {
        if (raw->isDone())
            return;
        core->log.info("No " + std::string{memberName(key.second)} + " grant for " + key.first +
                       " within 30 s; the next resolve asks again");
        // A time-out counts as "no grant" and not as an error, so it takes the last branch below
        // and leaves the cache alone.
        raw->complete(std::nullopt);
    });
    timer->start(CloudGrantRegistry::loadTimeout);
    core->tasks.start(runLoader(core->loaderFor(key.second), key.first, raw));
    try {
        auto grant = co_await Load::wait(raw);
        timer->stop();
        if (core->generation != generation) {
            // The token rotated while this load ran: its grant may belong to the old token.
            if (auto slot = core->pending.find(key);
                slot != core->pending.end() && slot->second == load)
                core->pending.erase(slot);
            // The slot had to be erased first: if resolveIn() still found this `load` in
            // `pending`, the load would wait for itself. Now it joins a load begun since the
            // rotation or starts a new one, and passes that answer to the callers already waiting
            // here.
            load->complete(co_await resolveIn(core, key.first, key.second));
        } else if (grant && hasScheme(*grant)) {
            const auto lifetime = key.second == GrantPurpose::Playback
                                      ? std::chrono::seconds{CloudGrantRegistry::playbackLifetime}
                                      : std::chrono::seconds{CloudGrantRegistry::downloadLifetime};
            // The lifetime counts from the arrival of the answer, not from the request: a playback
            // grant that arrives at 12:00:00 expires 13800 s later, at 15:50:00.
            core->cache[key] = CachedGrant{*grant, core->clock() + lifetime};
            load->complete(std::move(grant));
        } else {
            load->complete(std::nullopt);
        }
    } catch (...) {
        timer->stop();
        load->fail(std::current_exception());
    }
    // The pointer comparison matters after a rotation, when the same key may already belong to a
    // newer load that must stay registered.
    if (auto slot = core->pending.find(key); slot != core->pending.end() && slot->second == load)
        core->pending.erase(slot);
}

QCoro::Task<Grant> resolveIn(std::shared_ptr<CloudGrantRegistry::Core> core, std::string trackId,
                             GrantPurpose purpose)
{
    if (trackId.empty())
        co_return std::nullopt;
    const Key key{trackId, purpose};
    // A grant that expires exactly now is already too old. The expired entry stays in the map
    // until a later load overwrites it.
    if (const auto cached = core->cache.find(key);
        cached != core->cache.end() && cached->second.expiresAt > core->clock())
        co_return Grant(cached->second.uri); // a copy: QCoro moves from a member it returns
    if (const auto running = core->pending.find(key); running != core->pending.end())
        co_return co_await Load::wait(running->second);
    // Calling an empty std::function would throw, so a purpose without a loader answers none.
    if (!core->loaderFor(purpose))
        co_return std::nullopt;
    auto load = std::make_shared<Load>();
    // Registered before the task starts, because a QCoro task runs at once until it first
    // suspends. A load that finished in that stretch would otherwise be entered after its own
    // clean-up and stay in `pending`.
    core->pending[key] = load;
    core->tasks.start(runLoad(core, key, load, core->generation));
    co_return co_await Load::wait(load);
}

} // namespace

const char *memberName(GrantPurpose purpose)
{
    return purpose == GrantPurpose::Playback ? "playback" : "download";
}

CloudGrantRegistry::CloudGrantRegistry(Loader download, Loader playback, Clock clock,
                                       std::shared_ptr<TimerSource> timers)
    : m_core(std::make_shared<Core>())
{
    m_core->download = std::move(download);
    m_core->playback = std::move(playback);
    m_core->clock =
        clock ? std::move(clock) : Clock{[] { return std::chrono::system_clock::now(); }};
    m_core->timers = timers ? std::move(timers) : qtTimerSource();
}

CloudGrantRegistry::~CloudGrantRegistry() = default;

QCoro::Task<std::optional<std::string>> CloudGrantRegistry::resolve(std::string trackId,
                                                                    GrantPurpose purpose)
{
    return resolveIn(m_core, std::move(trackId), purpose);
}

QCoro::Task<std::optional<std::string>> CloudGrantRegistry::renew(std::string trackId)
{
    // Only the cached grant is dropped; a playback load that is already running is joined, not
    // restarted.
    m_core->cache.erase(Key{trackId, GrantPurpose::Playback});
    return resolveIn(m_core, std::move(trackId), GrantPurpose::Playback);
}

std::optional<std::string> CloudGrantRegistry::peek(const std::string &trackId) const
{
    const auto cached = m_core->cache.find(Key{trackId, GrantPurpose::Download});
    if (cached == m_core->cache.end() || cached->second.expiresAt <= m_core->clock())
        return std::nullopt;
    return cached->second.uri;
}

void CloudGrantRegistry::invalidate(const std::string &trackId)
{
    m_core->cache.erase(Key{trackId, GrantPurpose::Download});
}

// Raising the generation keeps running loads from caching what they bring back, and clearing
// `pending` keeps new callers from joining them. Callers already waiting hold their load by
// shared_ptr and still get an answer.
void CloudGrantRegistry::authTokenRotated()
{
    ++m_core->generation;
    m_core->cache.clear();
    m_core->pending.clear();
}

} // namespace zavro
