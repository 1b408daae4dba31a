#pragma once

#include "app/shared/notices/app_notice_spec.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// The one app-wide owner of the notices over the main window. At most three are on screen, in
/// the order they came up; more wait in a queue, highest priority first, then the oldest; a
/// sticky newcomer, or a timed one of strictly higher priority, pushes out the weakest timed
/// notice on screen, which is gone for good. A timed notice's duration counts from when it comes
/// on screen. The notice "storage-budget" can be parked off screen while a sheet shows the same.
/// Callbacks run inside the operation, before `changed`; they may call back into the centre.
/// Operations on an id the centre does not hold do nothing. Main thread only.
class AppNoticeCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr std::size_t maxVisible = 3;
    static constexpr const char *storageBudgetId = "storage-budget";

    explicit AppNoticeCenter(std::shared_ptr<TimerSource> timers, QObject *parent = nullptr);
    ~AppNoticeCenter() override;

    /// Shows a new notice or replaces the spec of a known one, which keeps its place and age; a
    /// visible one restarts its timer with the new duration.
    void upsert(AppNoticeSpec spec);
    /// Takes the notice away wherever it is; `onClosed` runs; the queue moves up.
    void remove(const std::string &id);
    /// As `remove`, then `onDismiss`: the user closed it.
    void dismiss(const std::string &id);
    /// Runs `onAction` when there is one, then removes the notice.
    void activateAction(const std::string &id);
    /// With `onTap`: runs it, then removes the notice; without, nothing.
    void activateTap(const std::string &id);
    /// Removes every timed notice of the notification service, on screen, queued or parked.
    void clearTransientNotifications();
    /// Parks "storage-budget" off screen.
    void suppress();
    /// Brings a parked "storage-budget" back as if it were new, keeping its age.
    void unsuppress();

    /// The specs on screen, the first that came up first.
    std::vector<AppNoticeSpec> visible() const;
    /// The ids waiting, in queue order (not the order of promotion).
    std::vector<std::string> queuedIds() const;
    std::vector<std::string> parkedIds() const;
    /// Stops every timer and stops notifying; later operations do nothing.
    void dispose();

    /// The ids of the snack-bar notices still in the centre, oldest first (for the messenger).
    std::vector<std::string> &legacyNoticeIds() { return m_legacyNoticeIds; }

Q_SIGNALS:
    void changed();

private:
    struct Entry;
    using EntryPtr = std::unique_ptr<Entry>;

    Entry *find(const std::string &id) const;
    bool isVisible(const Entry &entry) const;
    bool tryDisplaceFor(EntryPtr &newcomer);
    void addVisible(EntryPtr entry);
    void startTimer(Entry &entry);
    EntryPtr takeEverywhere(const std::string &id);
    void drainPending();
    void notify();

    std::shared_ptr<TimerSource> m_timers;
    std::vector<EntryPtr> m_visible;
    std::vector<EntryPtr> m_queue;
    std::map<std::string, EntryPtr> m_parked;
    std::int64_t m_sequence = 0;
    std::vector<std::string> m_legacyNoticeIds;
    bool m_disposed = false;
};

} // namespace zavro
