/*
 * Turns the navigator's page count into active or covered calls, made once on subscribing and then
 * only when a subscriber's own state flips.
 */
#include "app/shared/notices/app_notice_route_observer.h"

#include <vector>

namespace zavro {

void AppNoticeRouteObserver::pagesChanged(std::size_t depth)
{
    m_depth = depth;
    // Listeners may unsubscribe while they are told.
    std::vector<std::pair<Listener, bool>> told;
    // From depth 1 to 2, page 0 becomes covered (0 + 1 < 2) while page 1 counts as active. A
    // listener unsubscribed during the round is still called from the copy.
    for (auto &[token, subscriber] : m_subscribers) {
        const bool active = !isCovered(subscriber.pageIndex);
        if (active != subscriber.active) {
            subscriber.active = active;
            told.emplace_back(subscriber.listener, active);
        }
    }
    for (const auto &[listener, active] : told)
        if (listener)
            listener(active);
}

AppNoticeRouteObserver::Token AppNoticeRouteObserver::subscribe(std::size_t pageIndex,
                                                                Listener listener)
{
    const Token token = m_next++;
    const bool active = !isCovered(pageIndex);
    m_subscribers.emplace(token, Subscriber{pageIndex, listener, active});
    if (listener)
        listener(active);
    return token;
}

void AppNoticeRouteObserver::unsubscribe(Token token)
{
    m_subscribers.erase(token);
}

} // namespace zavro
