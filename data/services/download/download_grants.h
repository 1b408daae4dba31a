#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QUrl;

namespace zavro {

class AuthStateRepository;
class BaseGlobals;
class CloudGrantRegistry;
class TimerSource;
template <typename T> class SharedOutcome;

/// What the download grants load through; every collaborator may be absent.
struct DownloadGrantOptions
{
    /// The process's grant registry; without one the grants keep their own.
    std::shared_ptr<CloudGrantRegistry> registry;
    /// Loads a media's signed cloud playlist URL; by default the cloud's download-url call.
    std::function<QCoro::Task<Result<std::string>>(std::string mediaId)> capabilityLoader;
    std::optional<std::string> cloudBaseUrl;
    std::function<std::shared_ptr<AuthStateRepository>()> authState;
    /// Re-establishes the account session; true when one came back.
    std::function<QCoro::Task<bool>()> refreshSession;
    const BaseGlobals *globals = nullptr;
    std::shared_ptr<TimerSource> timers;
};

/// The signed cloud playlist URLs ("capabilities") of the media being downloaded, and the grants
/// they carry. Every lookup goes through one grant registry, so concurrent loads of a media are
/// joined and bounded; a grant the cloud rejected is renewed once for all requests that met the
/// rejection together. A resolution that ends after its owner is gone yields none. Main thread
/// only; owned by the segment downloader.
class DownloadGrants
{
public:
    explicit DownloadGrants(DownloadGrantOptions options);
    ~DownloadGrants();
    DownloadGrants(const DownloadGrants &) = delete;
    DownloadGrants &operator=(const DownloadGrants &) = delete;

    /// The grant a signed playlist URL carries: the path segment before its last
    /// "stream.m3u8"; none without one or when that is the first segment.
    static std::optional<std::string> manifestGrant(const std::string &capability);
    /// The URL with its query reduced to "grant" (the capability's) and "path", when it has a
    /// "path" and another grant; else unchanged.
    static std::string replaceDownloadGrant(const std::string &url, const std::string &capability);
    /// The "grant" query item of a URL, decoded; none without one.
    static std::optional<std::string> urlGrant(const QUrl &url);

    /// The capability held now, without loading one.
    std::optional<std::string> cached(const std::string &mediaId) const;
    void forget(const std::string &mediaId);
    /// The held capability, or a freshly loaded one; none when it cannot be had.
    QCoro::Task<std::optional<std::string>> resolve(std::string mediaId);
    /// After the cloud refused the grant `rejected`: a capability with another grant, renewed
    /// once however many requests ask together; none when no renewal came back.
    QCoro::Task<std::optional<std::string>> renewExpired(std::string mediaId,
                                                         std::optional<std::string> rejected);
    /// Refreshes the session, forgets the capability and loads it again; true when one came.
    QCoro::Task<bool> recover(std::string mediaId);
    /// Forgets the renewals in flight; their waiters still get their answers.
    void clearRenewals();

private:
    using Renewal = SharedOutcome<std::optional<std::string>>;

    QCoro::Task<std::optional<std::string>> loadGrant(std::string mediaId);
    QCoro::Task<Result<std::string>> defaultCapabilityLoad(std::string mediaId);
    QCoro::Task<void> runRenewal(std::shared_ptr<bool> alive, std::string mediaId,
                                 std::shared_ptr<Renewal> outcome);

    DownloadGrantOptions m_options;
    /// The renewal in flight of each media whose grant was rejected.
    std::map<std::string, std::shared_ptr<Renewal>> m_renewals;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
    ZavroLogger m_log{"DownloadGrants"};
};

} // namespace zavro
