#pragma once

#include "app/features/session/session_page_event.h"
#include "app/features/session/session_page_state.h"

#include "domain/features/online/online_state.h"

#include "core/result/failure.h"

#include <cstdint>

namespace zavro {

class ZavroNotification;

/// What the parts of a session page may do on the page (`SessionPageBloc` is the one host).
/// - `loaded` is null before the session is loaded and after it failed.
/// - `publish` replaces the page's state; `queue` runs an event after the current one.
/// - `nextIntentSeq` numbers each new instruction for the player, in the order they are made.
/// Main thread only.
class SessionPageHost
{
public:
    virtual const SessionPageLoaded *loaded() const = 0;
    virtual void publish(SessionPageLoaded state) = 0;
    virtual void queue(SessionPageEvent event) = 0;
    virtual std::int64_t nextIntentSeq() = 0;
    /// Publishes the instruction for the player as the loaded state's newest; nothing before the
    /// session is loaded.
    virtual void emitIntent(SessionPlaybackIntent intent) = 0;
    /// Tells the user; without a notification service nothing is shown.
    virtual void notify(const ZavroNotification &notification) = 0;
    /// Shows the failure as the page's notice.
    virtual void notifyFailure(const Failure &failure) = 0;
    /// The newest reachability the page heard of.
    virtual OnlineState onlineState() const = 0;
    virtual bool isPlaying() const = 0;
    /// The page has closed: what was on its way shows nothing any more.
    virtual bool pageClosed() const = 0;

protected:
    ~SessionPageHost() = default;
};

} // namespace zavro
