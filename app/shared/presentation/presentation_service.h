#pragma once

#include "app/features/presentation/presentation_snapshot.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QVariant>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class MethodChannel;
class OneShotTimer;
class TimerSource;
struct MethodCall;
struct MethodReply;

/// One display of the host's list.
struct ExternalDisplay
{
    std::string id;
    std::string name;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool isMirrored = false;
    bool operator==(const ExternalDisplay &) const = default;

    /// Never fails: a missing or mistyped field takes its fallback ("External display" for the
    /// name, the empty id, 0 pixels, not mirrored).
    static ExternalDisplay fromMap(const QVariant &value);
};

enum class ExternalDisplayState { None, Available, Presenting };

/// The local media server's side of the mirror's leases: the mirror fetches a handle-bound video
/// under a presentationMirror lease of its own.
class PresentationMirrorGateway
{
public:
    virtual ~PresentationMirrorGateway() = default;
    /// The playback handle of a loopback playback URL; none for any other URL.
    virtual std::optional<std::string> identityForUrl(const std::string &url) const = 0;
    /// The id of a new presentationMirror lease on `handleId`; a state failure when the handle is
    /// not active.
    virtual Result<std::string> acquireMirror(const std::string &handleId) = 0;
    virtual void release(const std::string &leaseId) = 0;
};

/// What the workspace's presentation menu uses: the external displays, the state, and starting
/// and stopping a presentation. Main thread only.
class PresentationService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const std::vector<ExternalDisplay> &displays() const = 0;
    virtual ExternalDisplayState state() const = 0;
    virtual void refresh() = 0;
    /// The empty id presents on the first listed display.
    virtual void present(const std::string &displayId) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void changed();
};

/// The main engine's side of presenting on an external display: keeps the host's display list and
/// the presentation state, and while presenting publishes the active playback's snapshot every
/// 250 ms when it changed. A handle-bound video gets a mirror lease of its own; the lease is kept
/// only once the mirror acknowledged a snapshot carrying it, and at most two are held (the
/// acknowledged one and one candidate). Lives as long as the process; main thread only.
class NativePresentationService : public PresentationService
{
    Q_OBJECT
public:
    /// The host's presentation channel.
    static constexpr const char *channelName = "zavro/presentation";
    static constexpr auto publishInterval = std::chrono::milliseconds{250};
    static constexpr auto acknowledgementTimeout = std::chrono::seconds{5};

    using SnapshotSource = std::function<std::optional<PresentationSnapshot>()>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// `toHost` is "zavro/presentation" as the App calls it, `fromHost` as the host calls it (the
    /// service installs its handler there in `init`). `currentSnapshot` is the active playback's
    /// snapshot, none without one.
    NativePresentationService(MethodChannel &toHost, MethodChannel &fromHost,
                              PresentationMirrorGateway &gateway, SnapshotSource currentSnapshot,
                              Stream<bool> featureAvailable, std::shared_ptr<TimerSource> timers,
                              Clock now = &std::chrono::system_clock::now,
                              QObject *parent = nullptr);
    ~NativePresentationService() override;

    /// Installs the host handler, watches the feature and lists the displays; once.
    void init();
    void dispose();

    const std::vector<ExternalDisplay> &displays() const override { return m_displays; }
    ExternalDisplayState state() const override { return m_state; }
    void refresh() override;
    void present(const std::string &displayId) override;
    void stop() override;

    /// The answer to one call from the host.
    MethodReply handleHostCall(const MethodCall &call);

    /// The leases held now: the acknowledged one, then the candidate.
    std::optional<std::string> activeLease() const { return m_activeLease; }
    std::optional<std::string> candidateLease() const
    {
        return m_candidate ? std::optional(m_candidate->lease) : std::nullopt;
    }

private:
    struct Candidate
    {
        std::string lease;
        std::string handleId;
        std::int64_t lowestRevision = 0;
        std::int64_t highestRevision = 0;
    };

    void applyDisplays(std::vector<ExternalDisplay> displays);
    void recompute();
    void startPublishing();
    void stopPublishing();
    void tick();
    void publishSnapshot(bool force);
    bool prepareMirrorLease(const std::string &handleId, std::int64_t revision);
    void acknowledgementTimedOut(const std::string &handleId);
    void acknowledge(const QVariant &arguments);
    void releaseCandidate(const std::optional<std::string> &handleId = std::nullopt);
    void releaseAllLeases();
    void presentationStopped();

    MethodChannel &m_toHost;
    MethodChannel &m_fromHost;
    PresentationMirrorGateway &m_gateway;
    SnapshotSource m_currentSnapshot;
    Stream<bool> m_featureAvailable;
    std::shared_ptr<TimerSource> m_timers;
    Clock m_now;
    Subscription m_featureSubscription;
    std::vector<ExternalDisplay> m_displays;
    ExternalDisplayState m_state = ExternalDisplayState::None;
    std::optional<std::string> m_presentedId;
    std::unique_ptr<OneShotTimer> m_publishTimer;
    std::optional<QByteArray> m_lastSentText;
    std::int64_t m_revision = 0;
    std::optional<std::string> m_activeLease;
    std::optional<std::string> m_activeHandle;
    std::optional<Candidate> m_candidate;
    std::unique_ptr<OneShotTimer> m_acknowledgementTimer;
    bool m_initialised = false;
    bool m_disposed = false;
    ZavroLogger m_log{"NativePresentationService"};
};

} // namespace zavro
