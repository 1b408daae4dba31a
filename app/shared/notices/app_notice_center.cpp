/*
 * Moves notice entries between the visible list, the queue and the parked map, ownership moving
 * with the entry. A new notice takes a free place, displaces a weaker one or waits; removing or
 * parking a notice is followed by drainPending, which fills free places from the queue. A
 * countdown that runs out comes back through remove, so expiry and explicit removal share one
 * path. An entry leaves its holder before its closing callbacks run, since those may call back in,
 * and `changed` is emitted last.
 */
#include "app/shared/notices/app_notice_center.h"

#include "core/async/timer_source.h"

#include <algorithm>

namespace zavro {

// Held by pointer in every holder, so its address stays the same when a list grows or the entry
// changes holder; isVisible compares those addresses.
struct AppNoticeCenter::Entry
{
    AppNoticeSpec spec;
    /// When the id first arrived; smaller is older. Never changes.
    std::int64_t sequence = 0;
    /// Only while visible with a duration.
    std::unique_ptr<OneShotTimer> timer;
};

namespace {

void run(const std::function<void()> &callback)
{
    // Calling an empty std::function throws, so an unset callback is skipped.
    if (callback)
        callback();
}

/// Takes the first entry with `id` out of `list`.
template <typename Ptr> Ptr takeFrom(std::vector<Ptr> &list, const std::string &id)
{
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const Ptr &e) { return e->spec.id == id; });
    if (it == list.end())
        return nullptr;
    Ptr entry = std::move(*it);
    list.erase(it);
    return entry;
}

} // namespace

AppNoticeCenter::AppNoticeCenter(std::shared_ptr<TimerSource> timers, QObject *parent)
    : QObject(parent), m_timers(std::move(timers))
{}

AppNoticeCenter::~AppNoticeCenter()
{
    dispose();
}

// The pointer is borrowed and dies with the entry, so the activate methods copy the callback they
// need before running it.
AppNoticeCenter::Entry *AppNoticeCenter::find(const std::string &id) const
{
    for (const auto *list : {&m_visible, &m_queue})
        for (const auto &entry : *list)
            if (entry->spec.id == id)
                return entry.get();
    const auto parked = m_parked.find(id);
    return parked == m_parked.end() ? nullptr : parked->second.get();
}

bool AppNoticeCenter::isVisible(const Entry &entry) const
{
    return std::any_of(m_visible.begin(), m_visible.end(),
                       [&](const EntryPtr &e) { return e.get() == &entry; });
}

void AppNoticeCenter::upsert(AppNoticeSpec spec)
{
    if (m_disposed)
        return;
    if (Entry *known = find(spec.id)) {
        known->spec = std::move(spec);
        // The old countdown belonged to the replaced spec; if the new one has no duration, the
        // notice stays without a timer.
        known->timer.reset();
        // Queued and parked notices start their timer only when they come on screen.
        if (isVisible(*known))
            startTimer(*known);
        notify();
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->spec = std::move(spec);
    entry->sequence = m_sequence++;
    if (m_visible.size() >= maxVisible) {
        // On false the entry is still owned here, because tryDisplaceFor moves it out only when it
        // succeeds.
        if (!tryDisplaceFor(entry))
            m_queue.push_back(std::move(entry));
    } else {
        addVisible(std::move(entry));
    }
    notify();
}

// With two timed notices of equal lowest priority and sequences 4 and 2 on screen, 2 is the
// weakest. A timed newcomer of that same priority gets false and has to wait, while a sticky one
// takes the place whatever its priority.
bool AppNoticeCenter::tryDisplaceFor(EntryPtr &newcomer)
{
    // The weakest timed notice on screen: lowest priority, then the oldest. Sticky ones stay.
    Entry *weakest = nullptr;
    for (const auto &entry : m_visible) {
        if (!entry->spec.duration)
            continue;
        if (!weakest || entry->spec.priority() < weakest->spec.priority() ||
            (entry->spec.priority() == weakest->spec.priority() &&
             entry->sequence < weakest->sequence))
            weakest = entry.get();
    }
    if (!weakest)
        return false;
    // A timed newcomer pushes out only a notice of strictly lower priority.
    if (newcomer->spec.duration && weakest->spec.priority() >= newcomer->spec.priority())
        return false;
    EntryPtr displaced = takeFrom(m_visible, weakest->spec.id);
    displaced->timer.reset();
    run(displaced->spec.onClosed);
    addVisible(std::move(newcomer));
    return true;
}

void AppNoticeCenter::addVisible(EntryPtr entry)
{
    // Taken before the move empties `entry`; the vector holds pointers, so its growth leaves this
    // reference valid.
    Entry &added = *entry;
    m_visible.push_back(std::move(entry));
    startTimer(added);
}

void AppNoticeCenter::startTimer(Entry &entry)
{
    if (!entry.spec.duration)
        return;
    // Captures the id instead of the entry, so expiry looks the notice up again and does nothing
    // if it is no longer held.
    entry.timer = m_timers->createTimer([this, id = entry.spec.id] { remove(id); });
    entry.timer->start(*entry.spec.duration);
}

AppNoticeCenter::EntryPtr AppNoticeCenter::takeEverywhere(const std::string &id)
{
    if (auto entry = takeFrom(m_visible, id))
        return entry;
    if (auto entry = takeFrom(m_queue, id))
        return entry;
    const auto parked = m_parked.find(id);
    if (parked == m_parked.end())
        return nullptr;
    EntryPtr entry = std::move(parked->second);
    m_parked.erase(parked);
    return entry;
}

void AppNoticeCenter::remove(const std::string &id)
{
    if (m_disposed)
        return;
    // Out of its holder before onClosed runs: a callback that removes the same id again finds
    // nothing, and onClosed is not run twice.
    EntryPtr entry = takeEverywhere(id);
    if (!entry)
        return;
    entry->timer.reset();
    run(entry->spec.onClosed);
    drainPending();
    notify();
}

void AppNoticeCenter::dismiss(const std::string &id)
{
    if (m_disposed)
        return;
    EntryPtr entry = takeEverywhere(id);
    if (!entry)
        return;
    entry->timer.reset();
    run(entry->spec.onClosed);
    run(entry->spec.onDismiss);
    drainPending();
    notify();
}

void AppNoticeCenter::activateAction(const std::string &id)
{
    const Entry *entry = m_disposed ? nullptr : find(id);
    if (!entry)
        return;
    // A copy: the action may replace or remove the notice.
    const auto onAction = entry->spec.onAction;
    run(onAction);
    // Looks the id up afresh, so a notice the action put under the same id goes too, and one the
    // action already removed costs nothing.
    remove(id);
}

void AppNoticeCenter::activateTap(const std::string &id)
{
    const Entry *entry = m_disposed ? nullptr : find(id);
    if (!entry || !entry->spec.onTap)
        return;
    // Copied because onTap may remove the notice, which would destroy the function while it runs.
    const auto onTap = entry->spec.onTap;
    onTap();
    remove(id);
}

void AppNoticeCenter::clearTransientNotifications()
{
    if (m_disposed)
        return;
    const auto transient = [](const EntryPtr &e) {
        return e->spec.duration.has_value() &&
               e->spec.source == AppNoticeSource::NotificationService;
    };
    // Collected first and closed afterwards: a callback may change the lists, which would
    // invalidate the iterators of the loops below.
    std::vector<EntryPtr> cleared;
    for (auto *list : {&m_visible, &m_queue}) {
        for (auto it = list->begin(); it != list->end();) {
            if (transient(*it)) {
                cleared.push_back(std::move(*it));
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto it = m_parked.begin(); it != m_parked.end();) {
        if (transient(it->second)) {
            cleared.push_back(std::move(it->second));
            it = m_parked.erase(it);
        } else {
            ++it;
        }
    }
    if (cleared.empty())
        return;
    for (auto &entry : cleared) {
        entry->timer.reset();
        run(entry->spec.onClosed);
    }
    drainPending();
    notify();
}

void AppNoticeCenter::suppress()
{
    if (m_disposed)
        return;
    EntryPtr entry = takeFrom(m_visible, storageBudgetId);
    if (!entry)
        entry = takeFrom(m_queue, storageBudgetId);
    if (!entry)
        return;
    // Parking is not closing, so no callback runs; only the countdown stops, and a later return to
    // the screen starts the full duration again.
    entry->timer.reset();
    m_parked.emplace(storageBudgetId, std::move(entry));
    drainPending();
    notify();
}

void AppNoticeCenter::unsuppress()
{
    if (m_disposed)
        return;
    const auto parked = m_parked.find(storageBudgetId);
    if (parked == m_parked.end())
        return;
    EntryPtr entry = std::move(parked->second);
    m_parked.erase(parked);
    // Admitted by the same rules as a new notice, so it may have to queue; its old sequence then
    // puts it ahead of younger ones of equal priority.
    if (m_visible.size() >= maxVisible) {
        if (!tryDisplaceFor(entry))
            m_queue.push_back(std::move(entry));
    } else {
        addVisible(std::move(entry));
    }
    notify();
}

void AppNoticeCenter::drainPending()
{
    while (m_visible.size() < maxVisible && !m_queue.empty()) {
        // The comparison puts higher priority first, so the minimum is the next to show. A queue
        // holding sequence 5 at low priority and 7 and 6 at high priority is promoted as 6, 7, 5.
        const auto next = std::min_element(m_queue.begin(), m_queue.end(),
                                           [](const EntryPtr &a, const EntryPtr &b) {
                                               if (a->spec.priority() != b->spec.priority())
                                                   return a->spec.priority() > b->spec.priority();
                                               return a->sequence < b->sequence;
                                           });
        EntryPtr entry = std::move(*next);
        m_queue.erase(next);
        addVisible(std::move(entry));
    }
}

void AppNoticeCenter::notify()
{
    // Checked again here because a callback may have disposed the centre during the operation.
    if (!m_disposed)
        Q_EMIT changed();
}

std::vector<AppNoticeSpec> AppNoticeCenter::visible() const
{
    std::vector<AppNoticeSpec> specs;
    for (const auto &entry : m_visible)
        specs.push_back(entry->spec);
    return specs;
}

std::vector<std::string> AppNoticeCenter::queuedIds() const
{
    std::vector<std::string> ids;
    for (const auto &entry : m_queue)
        ids.push_back(entry->spec.id);
    return ids;
}

std::vector<std::string> AppNoticeCenter::parkedIds() const
{
    std::vector<std::string> ids;
    for (const auto &[id, entry] : m_parked)
        ids.push_back(id);
    return ids;
}

void AppNoticeCenter::dispose()
{
    if (m_disposed)
        return;
    // Entries stay in their holders and no onClosed runs; visible() and the id lists still answer
    // afterwards.
    m_disposed = true;
    for (auto *list : {&m_visible, &m_queue})
        for (auto &entry : *list)
            entry->timer.reset();
    for (auto &[id, entry] : m_parked)
        entry->timer.reset();
    disconnect(this, nullptr, nullptr, nullptr);
}

} // namespace zavro

#include "moc_app_notice_center.cpp"
