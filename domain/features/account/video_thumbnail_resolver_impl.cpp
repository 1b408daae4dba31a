/*
 * Answers thumbnail requests from a cache and fills it in the background. A miss in resolve starts
 * fetchUrl, whose answer is cached and followed by a generation bump, so listeners know to call
 * resolve again. A key stays in m_pending from the start of its fetch until its release timer
 * fires, after success and failure alike. An account change clears cache, pending keys and timers
 * together.
 */
#include "domain/features/account/video_thumbnail_resolver_impl.h"

#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"

#include "core/async/task_set.h"
#include "core/async/timer_source.h"

#include <QString>
#include <QUrl>

namespace zavro {

namespace {

bool hasScheme(const std::string &url)
{
    // "thumbs/1.jpg" is a valid relative URL but has no scheme, so it is refused.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    return parsed.isValid() && !parsed.scheme().isEmpty();
}

} // namespace

VideoThumbnailResolverImpl::VideoThumbnailResolverImpl(
    std::shared_ptr<AuthStateRepository> auth, std::shared_ptr<VideoThumbnailRepository> thumbnails,
    std::shared_ptr<TimerSource> timers, Clock clock)
    : m_auth(std::move(auth)), m_thumbnails(std::move(thumbnails)), m_timers(std::move(timers)),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      m_tasks(std::make_unique<TaskSet>())
{
    // The first value is the user at subscription time, when nothing is cached yet, so it must not
    // count as a change.
    auto skipFirst = std::make_shared<bool>(true);
    m_users = m_auth->watchUserId().listen([this, skipFirst](const std::optional<std::string> &) {
        if (std::exchange(*skipFirst, false))
            return;
        // Another account (or none): nothing cached for the one before may show.
        m_cache.clear();
        // A fetch still running finds its key gone from here and drops its answer.
        m_pending.clear();
        m_releases.clear();
        bump();
    });
}

VideoThumbnailResolverImpl::~VideoThumbnailResolverImpl()
{
    *m_alive = false;
}

std::optional<std::string> VideoThumbnailResolverImpl::resolve(const VideoV2 &video)
{
    if (video.thumbnailUrl && !video.thumbnailUrl->empty())
        return video.thumbnailUrl;
    if (video.storageState != VideoStorageState::Cloud &&
        video.storageState != VideoStorageState::Both)
        return std::nullopt;
    const auto state = m_auth->current();
    if (!state)
        return std::nullopt;
    const Key key{state->session.userId, video.id};
    if (const auto it = m_cache.find(key); it != m_cache.end())
        return it->second;
    fetch(key);
    return std::nullopt;
}

void VideoThumbnailResolverImpl::fetch(const Key &key)
{
    // After a failure the key is still pending, so repeated resolve calls do not ask the server
    // again before the retry delay is over.
    if (!m_thumbnails || m_pending.contains(key))
        return;
    m_pending.insert(key);
    m_tasks->start(fetchUrl(key));
}

QCoro::Task<> VideoThumbnailResolverImpl::fetchUrl(Key key)
{
    // These copies live in the coroutine, so they stay valid if the resolver is destroyed during
    // the wait. No member may be touched before alive is checked.
    const auto alive = m_alive;
    const auto thumbnails = m_thumbnails;
    auto asking = thumbnails->getVideoThumbnailUrl(key.second);
    auto url = co_await std::move(asking);
    if (!*alive)
        co_return;
    const auto state = m_auth->current();
    if (!state || state->session.userId != key.first || !m_pending.contains(key))
        co_return; // answered for an account that is no longer signed in
    if (url && hasScheme(url->url)) {
        m_cache[key] = url->url;
        // A URL valid for 10 more minutes is released after 9 min 30 s. One valid for 20 s gives
        // -10 s and is released after 1 s instead.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            url->expiresAt - renewalLead - m_clock());
        scheduleRelease(key, left.count() < 0 ? std::chrono::milliseconds{1000} : left);
        bump();
        co_return;
    }
    scheduleRelease(key, failureRetry);
}

void VideoThumbnailResolverImpl::scheduleRelease(const Key &key, std::chrono::milliseconds delay)
{
    auto timer = m_timers->createTimer([this, key] { release(key); });
    timer->start(delay);
    m_releases[key] = std::move(timer);
}

void VideoThumbnailResolverImpl::release(const Key &key)
{
    // key refers to the copy inside the timer's callback, so the erase that destroys the timer
    // comes last and key is not read afterwards.
    m_cache.erase(key);
    m_pending.erase(key);
    // The timer running this callback may be destroyed from inside it.
    m_releases.erase(key);
    bump();
}

void VideoThumbnailResolverImpl::bump()
{
    m_generation.add(m_generation.value() + 1);
}

} // namespace zavro
