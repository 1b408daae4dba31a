#pragma once

#include "domain/features/box/guest_box_resolver.h"
#include "domain/features/sharing/opponent_local_payload.h"

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

class GuestBoxRegistry;
class GuestLiveRefRepository;
class WifiJoinService;

/// The box answered and records the session.
struct GuestJoinReady
{
    GuestLiveRef ref;
    GuestLiveStream stream;
    bool operator==(const GuestJoinReady &) const = default;
};
/// The box answered but records no such session yet.
struct GuestJoinNotRecordingYet
{
    GuestLiveRef ref;
    bool operator==(const GuestJoinNotRecordingYet &) const = default;
};
/// The box rejected the guest key: the opposing coach rotated it.
struct GuestJoinKeyExpired
{
    bool operator==(const GuestJoinKeyExpired &) const = default;
};
/// On the box's Wi-Fi, but the box does not answer.
struct GuestJoinBoxUnreachable
{
    bool operator==(const GuestJoinBoxUnreachable &) const = default;
};
/// The Wi-Fi could not be joined and the box does not answer: the user joins by hand.
struct GuestJoinNeedsWifi
{
    std::string ssid;
    std::string key;
    bool operator==(const GuestJoinNeedsWifi &) const = default;
};

using GuestJoinOutcome = std::variant<GuestJoinReady, GuestJoinNotRecordingYet, GuestJoinKeyExpired,
                                      GuestJoinBoxUnreachable, GuestJoinNeedsWifi>;

/// Joins the opposing box of a scanned code: its Wi-Fi (whatever the platform answers, the box
/// is asked next), its live stream with the guest key, and records the borrowed stream for the
/// own session, marking the box as borrowed so that discovery never takes it for the own box.
/// A new instance for each join sheet; main thread only.
class JoinGuestBoxUseCase
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    JoinGuestBoxUseCase(std::shared_ptr<WifiJoinService> wifi,
                        std::shared_ptr<GuestBoxResolver> resolver,
                        std::shared_ptr<GuestLiveRefRepository> refs,
                        std::shared_ptr<GuestBoxRegistry> registry, Clock now = {});

    QCoro::Task<GuestJoinOutcome> call(OpponentLocalPayload payload, std::string ownSessionId);

private:
    QCoro::Task<Result<GuestLiveRef>> record(std::string ownSessionId, OpponentLocalPayload payload,
                                             std::optional<std::string> recorderId);

    std::shared_ptr<WifiJoinService> m_wifi;
    std::shared_ptr<GuestBoxResolver> m_resolver;
    std::shared_ptr<GuestLiveRefRepository> m_refs;
    std::shared_ptr<GuestBoxRegistry> m_registry;
    Clock m_now;
    ZavroLogger m_logger{"JoinGuestBoxUseCase"};
};

} // namespace zavro
