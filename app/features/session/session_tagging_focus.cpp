/*
 * Turns the user's category choices into writes to the focus store and applies what the store
 * reports back to the page. A new focus reaches the page state through storedChanged; toggle, solo
 * and clear only compute and write one. Those three also lift a suppressed focus on the page,
 * which is a local change published at once. The store calls are awaited with a QPointer to this
 * object, because it may be gone when they finish.
 */
#include "app/features/session/session_tagging_focus.h"

#include "app/features/session/session_page_filter_reducer.h"
#include "app/features/session/session_page_host.h"

#include "domain/features/tags/tagging_focus_repository.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/session_event_notifications.h"

#include <QPointer>

namespace zavro {

// The set is kept even while no page is loaded, so a page that loads later can still be given it
// through stored().
void SessionTaggingFocus::storedChanged(std::set<std::string> focus)
{
    m_stored = std::move(focus);
    if (const auto *current = m_host.loaded())
        m_host.publish(SessionPageFilterReducer::withTaggingFocus(*current, m_stored));
}

void SessionTaggingFocus::endSuppression()
{
    const auto *current = m_host.loaded();
    if (!current || !current->sessionEventFilter.focusSuppressed)
        return;
    auto next = *current;
    next.sessionEventFilter.focusSuppressed = false;
    m_host.publish(std::move(next));
}

QCoro::Task<> SessionTaggingFocus::toggle(std::string categoryUuid)
{
    const auto *current = m_host.loaded();
    if (!current)
        co_return;
    // Read before endSuppression publishes, since that may replace the state `current` points
    // into.
    const auto all =
        SessionPageFilterReducer::sceneCategoryUuids(current->session().availableSceneTags());
    auto active = SessionPageFilterReducer::toggledFocus(*current, categoryUuid);
    // An empty result is refused before endSuppression, so a refused toggle leaves both the store
    // and the suppression as they were.
    if (active.empty()) {
        m_host.notify(TaggingFocusLastCategoryNotification{});
        co_return;
    }
    endSuppression();
    co_await write(std::move(active), all.size());
}

QCoro::Task<> SessionTaggingFocus::solo(std::string categoryUuid)
{
    const auto *current = m_host.loaded();
    if (!current)
        co_return;
    const auto all =
        SessionPageFilterReducer::sceneCategoryUuids(current->session().availableSceneTags());
    if (all.empty())
        co_return;
    endSuppression();
    std::set<std::string> solo;
    solo.insert(std::move(categoryUuid));
    co_await write(std::move(solo), all.size());
}

QCoro::Task<> SessionTaggingFocus::clear()
{
    endSuppression();
    if (!m_store)
        co_return;
    QPointer self(this);
    const auto cleared = co_await m_store->clearFocus(m_entityId);
    // The pointer is tested first: once this object is gone, its log and host must not be touched.
    if (!self || cleared.hasValue())
        co_return;
    m_log.warning("tagging focus clear failed", cleared.failure());
    m_host.notifyFailure(cleared.failure());
}

QCoro::Task<> SessionTaggingFocus::write(std::set<std::string> next, std::size_t allCategories)
{
    if (!m_store)
        co_return;
    QPointer self(this);
    // The new focus comes back through the store's watch; it is never emitted from here.
    const bool everything = next.size() == allCategories;
    // With four categories, a set of four clears the stored focus and a set of three is stored. In
    // a session with a single category, solo therefore clears as well.
    const auto written = everything ? co_await m_store->clearFocus(m_entityId)
                                    : co_await m_store->setFocus(m_entityId, next);
    if (!self || written.hasValue())
        co_return;
    m_log.warning("tagging focus write failed", written.failure());
    m_host.notifyFailure(written.failure());
}

} // namespace zavro
