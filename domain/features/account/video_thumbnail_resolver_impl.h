#pragma once

#include "domain/features/account/video_thumbnail_resolver.h"

#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace zavro {

class AuthStateRepository;
class OneShotTimer;
class TaskSet;
class TimerSource;
class VideoThumbnailRepository;

/// Signed thumbnail URLs of cloud videos, per signed-in user and video: answered at once from
/// the cache, fetched in the background once per key, renewed 30 s before they expire, and a
/// failed fetch is tried again after 60 s. Every account change empties the cache. Main thread
/// only; one instance for the process.
class VideoThumbnailResolverImpl final : public VideoThumbnailResolver
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr auto renewalLead = std::chrono::seconds{30};
    static constexpr auto failureRetry = std::chrono::seconds{60};

    /// Without a thumbnail repository cloud thumbnails are never fetched.
    VideoThumbnailResolverImpl(std::shared_ptr<AuthStateRepository> auth,
                               std::shared_ptr<VideoThumbnailRepository> thumbnails,
                               std::shared_ptr<TimerSource> timers, Clock clock = {});
    ~VideoThumbnailResolverImpl() override;
    VideoThumbnailResolverImpl(const VideoThumbnailResolverImpl &) = delete;
    VideoThumbnailResolverImpl &operator=(const VideoThumbnailResolverImpl &) = delete;

    Stream<std::int64_t> generation() override { return m_generation.stream(); }
    std::optional<std::string> resolve(const VideoV2 &video) override;

private:
    using Key = std::pair<std::string, std::string>; // user id, video id
    void fetch(const Key &key);
    QCoro::Task<> fetchUrl(Key key);
    void scheduleRelease(const Key &key, std::chrono::milliseconds delay);
    void release(const Key &key);
    void bump();

    std::shared_ptr<AuthStateRepository> m_auth;
    std::shared_ptr<VideoThumbnailRepository> m_thumbnails;
    std::shared_ptr<TimerSource> m_timers;
    Clock m_clock;
    BehaviorSubject<std::int64_t> m_generation{0};
    std::map<Key, std::string> m_cache;
    std::set<Key> m_pending;
    std::map<Key, std::unique_ptr<OneShotTimer>> m_releases;
    Subscription m_users;
    std::unique_ptr<TaskSet> m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
