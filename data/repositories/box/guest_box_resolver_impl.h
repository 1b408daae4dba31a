#pragma once

#include "domain/features/box/guest_box_resolver.h"

#include <chrono>
#include <memory>
#include <optional>

namespace zavro {

class BaseGlobals;
class TimerSource;

/// Resolves a borrowed stream against the opposing team's box: asks it who it is and what it
/// records, with the guest key in "X-Guest-Key", through a client made for that one call. The
/// invitation's scheme is kept (an https box stays https), no redirect is followed, and a
/// playlist is accepted only as http or https on the guest box's own host. The key is never
/// logged. An `Unauthorized` failure reads as a rotated key, a `NotFound` one as a box that does
/// not record the session yet. Main thread only.
class GuestBoxResolverImpl final : public GuestBoxResolver
{
public:
    static constexpr auto timeout = std::chrono::seconds{8};

    /// `globals` gives the user agent and application version sent along; both may be absent.
    explicit GuestBoxResolverImpl(std::shared_ptr<const BaseGlobals> globals = {},
                                  std::shared_ptr<TimerSource> timers = {});

    /// `boxHost` as the invitation carries it: a host, a host and port, or a URL of which only
    /// the scheme, host and port count.
    QCoro::Task<Result<GuestLiveStream>> resolve(std::string boxHost, std::string boxSessionId,
                                                 std::string guestKey) override;

private:
    std::shared_ptr<const BaseGlobals> m_globals;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace zavro
