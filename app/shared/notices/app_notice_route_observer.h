#pragma once

#include <cstddef>
#include <functional>
#include <map>

namespace zavro {

/// Hears every push and pop of the root navigator, so that a view reserving room for itself
/// stops doing so while another page covers its own, and starts again once that page is popped.
/// Main thread only; one per router.
class AppNoticeRouteObserver
{
public:
    using Token = std::size_t;
    /// `active` is false while a page covers the one at `pageIndex`.
    using Listener = std::function<void(bool active)>;

    /// The stack now holds `depth` pages.
    void pagesChanged(std::size_t depth);
    std::size_t depth() const { return m_depth; }

    /// Follows the page at `pageIndex` (0 is the bottom page); told at once whether it is active.
    Token subscribe(std::size_t pageIndex, Listener listener);
    void unsubscribe(Token token);
    bool isCovered(std::size_t pageIndex) const { return pageIndex + 1 < m_depth; }

private:
    struct Subscriber
    {
        std::size_t pageIndex = 0;
        Listener listener;
        bool active = true;
    };
    std::size_t m_depth = 0;
    Token m_next = 1;
    std::map<Token, Subscriber> m_subscribers;
};

} // namespace zavro
