/*
 * Keeps one notice per lasting sync condition. The stream listeners store the newest condition,
 * lift an earlier dismissal where the condition calls for it and schedule a publish; publish then
 * compares what should be shown with what was last written and upserts, removes or does nothing.
 * Two separate memories drive this: the dismissal, set by the close button, and the record of what
 * was published, which prevents needless rewrites. Close callbacks reach back into their publisher
 * through a liveness flag, because a notice can outlast it.
 */
#include "app/shared/notices/sync_notice_publishers.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <limits>

namespace zavro {

namespace {

// The texts, marked for the catalogues where they are written down.
constexpr const char *boxRefusedTitle =
    QT_TRANSLATE_NOOP("SyncNotices", "Zavro Box is not syncing");
constexpr const char *boxRefusedMessage = QT_TRANSLATE_NOOP(
    "SyncNotices", "The Zavro Box refuses to sync with this device. Your changes stay on the "
                   "device and are transferred once the box accepts them or you are online.");
constexpr const char *stallTitle =
    QT_TRANSLATE_NOOP("SyncNotices", "Sync with the server is paused");
constexpr const char *stallMessage = QT_TRANSLATE_NOOP(
    "SyncNotices",
    "Zavro could not load all data from the server and will try again automatically. Your changes "
    "stay saved on this device and are transferred later.");
constexpr const char *heldSoonMessage = QT_TRANSLATE_N_NOOP(
    "SyncNotices", "%n change(s) are saved on this device. The device clock was ahead, so they "
                   "will be transferred a little later. Nothing is lost.");
// The count goes into %n during translation and the minutes into %1 afterwards, so a translation
// has to keep both placeholders.
constexpr const char *heldMinutesMessage = QT_TRANSLATE_N_NOOP(
    "SyncNotices", "%n change(s) are saved on this device. The device clock was ahead, so they "
                   "will be transferred in about %1 min. Nothing is lost.");
constexpr const char *holdTitle =
    QT_TRANSLATE_NOOP("SyncNotices", "Changes are waiting for clock alignment");
constexpr const char *refusedScenesTitle = QT_TRANSLATE_NOOP("SyncNotices", "No permission to tag");
constexpr const char *refusedScenesMessage =
    QT_TRANSLATE_N_NOOP("SyncNotices", "%n scene(s) were not transferred and are only stored on "
                                       "this device. You can discard them in the scene menu.");
constexpr const char *refusedChangesTitle =
    QT_TRANSLATE_NOOP("SyncNotices", "No permission – changes not transferred");
constexpr const char *refusedChangesMessage =
    QT_TRANSLATE_N_NOOP("SyncNotices", "%n change(s) were not transferred and are only stored on "
                                       "this device. They are lost when you sign out.");

/// A sticky notice of a state publisher whose close button calls `onDismiss`.
AppNoticeSpec stateNotice(std::string id, AppNoticeVariant variant, AppNoticeIcon icon,
                          std::optional<std::string> title, std::string message,
                          std::function<void()> onDismiss)
{
    AppNoticeSpec spec;
    spec.id = std::move(id);
    spec.title = std::move(title);
    spec.message = std::move(message);
    spec.variant = variant;
    spec.icon = icon;
    spec.source = AppNoticeSource::State;
    spec.onDismiss = std::move(onDismiss);
    return spec;
}

/// Calls `action` on the publisher behind `alive` while it exists.
template <typename Publisher, typename Action>
std::function<void()> whileAlive(std::weak_ptr<bool> alive, Publisher *publisher, Action action)
{
    // The raw pointer is used only after the flag could be locked and still reads true; otherwise
    // the click does nothing. This relies on the flag expiring or turning false no later than the
    // publisher's end.
    return [alive = std::move(alive), publisher, action] {
        if (const auto locked = alive.lock(); locked && *locked)
            action(*publisher);
    };
}

} // namespace

void DismissOnceNoticePublisher::showWhile(bool holds, const std::string &id,
                                           AppNoticeVariant variant, AppNoticeIcon icon,
                                           std::string title, std::string message)
{
    // A false `holds` removes the notice but leaves the dismissal in place, as it need not mean
    // that the condition ended. A stall closed at attempt 3 that then reports attempt 1 and 2
    // stays closed; only conditionEnded() lifts that.
    if (!holds) {
        m_published = false;
        centre().remove(id);
        return;
    }
    // Forgetting what was published resets only m_published, so the next publish can write the
    // notice afresh without reviving one the user closed.
    if (m_dismissed || m_published)
        return;
    m_published = true;
    centre().upsert(stateNotice(id, variant, icon, std::move(title), std::move(message),
                                whileAlive(aliveFlag(), this, [](DismissOnceNoticePublisher &self) {
                                    self.m_dismissed = true;
                                    // Cleared on closing so that, once the dismissal is lifted,
                                    // the notice can be written again even if no publish ran while
                                    // the condition was absent.
                                    self.m_published = false;
                                })));
}

RecorderSyncNoticePublisher::RecorderSyncNoticePublisher(NoticePublisherContext context,
                                                         Stream<SyncState> syncStates)
    : DismissOnceNoticePublisher(std::move(context))
{
    hold(syncStates.listen([this](const SyncState &state) {
        m_rejection = state.recorderRejection;
        // The dismissal is lifted as the state arrives, not in publish, so a short recovery counts
        // even if the next publish sees only a new rejection.
        if (!m_rejection)
            conditionEnded();
        schedulePublish();
    }));
}

void RecorderSyncNoticePublisher::publish(const AppLocalizations &l10n)
{
    showWhile(m_rejection.has_value(), noticeId, AppNoticeVariant::Warning,
              AppNoticeIcon::SyncProblem,
              l10n.translate("SyncNotices", boxRefusedTitle).toStdString(),
              l10n.translate("SyncNotices", boxRefusedMessage).toStdString());
}

SyncBaselineStallNoticePublisher::SyncBaselineStallNoticePublisher(NoticePublisherContext context,
                                                                   Stream<SyncState> syncStates)
    : DismissOnceNoticePublisher(std::move(context))
{
    hold(syncStates.listen([this](const SyncState &state) {
        m_stall = state.baselineStall;
        if (!m_stall)
            conditionEnded();
        schedulePublish();
    }));
}

// No stall and attempt 1 both give false and remove the notice. Attempt 2 writes it, and attempt 3
// leaves it untouched because it is already published.
void SyncBaselineStallNoticePublisher::publish(const AppLocalizations &l10n)
{
    // The first failed attempt often mends itself at the next: only a second failure is shown.
    showWhile(m_stall && m_stall->attempt >= 2, noticeId, AppNoticeVariant::Warning,
              AppNoticeIcon::CloudOff, l10n.translate("SyncNotices", stallTitle).toStdString(),
              l10n.translate("SyncNotices", stallMessage).toStdString());
}

SyncClockHoldNoticePublisher::SyncClockHoldNoticePublisher(NoticePublisherContext context,
                                                           Stream<SyncState> syncStates, Clock now)
    : StateNoticePublisher(std::move(context)), m_now(std::move(now))
{
    // An empty clock falls back to the system clock. It has to be filled before the first publish,
    // since calling an empty std::function throws.
    if (!m_now)
        m_now = [] { return std::chrono::system_clock::now(); };
    hold(syncStates.listen([this](const SyncState &state) {
        m_hold = state.clockHoldSummary;
        if (!m_hold)
            m_dismissed = false;
        schedulePublish();
    }));
}

std::int64_t SyncClockHoldNoticePublisher::minutesLeft(const SyncClockHold &hold,
                                                       std::chrono::system_clock::time_point now)
{
    const auto wait = hold.estimatedWait(now);
    // A wait that has passed counts as due. Without this check, a wait of -120 seconds would come
    // out below as -1 minute.
    if (wait <= std::chrono::milliseconds::zero())
        return 0;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
    // Adding 59 before the integer division rounds up: 60 seconds give 119 / 60 = 1 minute, and 61
    // seconds give 120 / 60 = 2.
    return (seconds + 59) / 60;
}

void SyncClockHoldNoticePublisher::publish(const AppLocalizations &l10n)
{
    if (!m_hold) {
        // Without this reset, a later hold with the same count and minutes would match the old key
        // and never be written.
        m_publishedKey.reset();
        centre().remove(noticeId);
        return;
    }
    // While dismissed, a changed count or wait does not bring the notice back; that takes a sync
    // state without a hold.
    if (m_dismissed)
        return;
    const std::int64_t minutes = minutesLeft(*m_hold, m_now());
    // The key holds the two values the text depends on. With 3 changes, 90 and 70 seconds left
    // both give {3, 2}, so nothing is rewritten; at 60 seconds the key becomes {3, 1} and the text
    // is updated.
    const std::pair key{m_hold->count, minutes};
    if (m_publishedKey == key)
        return;
    m_publishedKey = key;
    const int held = numerusCount(m_hold->count);
    const QString message =
        minutes < 1 ? l10n.translate("SyncNotices", heldSoonMessage, nullptr, held)
                    : l10n.translate("SyncNotices", heldMinutesMessage, nullptr, held).arg(minutes);
    centre().upsert(
        stateNotice(noticeId, AppNoticeVariant::Info, AppNoticeIcon::Schedule,
                    l10n.translate("SyncNotices", holdTitle).toStdString(), message.toStdString(),
                    whileAlive(aliveFlag(), this, [](SyncClockHoldNoticePublisher &self) {
                        self.m_dismissed = true;
                        self.m_publishedKey.reset();
                    })));
}

SyncPermissionRejectedNoticePublisher::SyncPermissionRejectedNoticePublisher(
    NoticePublisherContext context, Stream<std::vector<RejectedLocalDocument>> rejected)
    : StateNoticePublisher(std::move(context))
{
    hold(rejected.listen(
        [this](const std::vector<RejectedLocalDocument> &documents) { onList(documents); }));
}

void SyncPermissionRejectedNoticePublisher::onList(
    const std::vector<RejectedLocalDocument> &documents)
{
    m_documents = documents;
    // A closed notice comes back only for a document refused since it was closed.
    if (m_dismissed && std::any_of(documents.begin(), documents.end(), [&](const auto &document) {
            return !m_dismissedIds.count(document.documentId);
        }))
        m_dismissed = false;
    schedulePublish();
}

void SyncPermissionRejectedNoticePublisher::publish(const AppLocalizations &l10n)
{
    // An empty list ends the condition. The dismissed ids may stay, because they are read only
    // while m_dismissed is set and closing refills them.
    if (m_documents.empty()) {
        m_lastPublished.reset();
        m_dismissed = false;
        centre().remove(noticeId);
        return;
    }
    // The whole list is compared, so a difference in one document that its equality covers is
    // enough to rewrite the notice.
    if (m_dismissed || m_lastPublished == m_documents)
        return;
    m_lastPublished = m_documents;
    // One document that is not a scene switches to the general wording, which counts refused
    // changes, while the scene wording counts documents.
    const bool onlyScenes = std::all_of(m_documents.begin(), m_documents.end(),
                                        [](const auto &document) { return document.isScene(); });
    std::string title;
    QString message;
    if (onlyScenes) {
        title = l10n.translate("SyncNotices", refusedScenesTitle).toStdString();
        message = l10n.translate("SyncNotices", refusedScenesMessage, nullptr,
                                 numerusCount(std::int64_t(m_documents.size())));
    } else {
        // Adds the counts without overflow: a negative count is taken as 0, and a sum that would
        // pass the 64-bit maximum stays at it. Counts of 3, -1 and 2 give 5. The test subtracts
        // from the maximum because adding first could already overflow.
        std::int64_t refused = 0;
        constexpr auto most = std::numeric_limits<std::int64_t>::max();
        for (const auto &document : m_documents) {
            const std::int64_t changes = std::max<std::int64_t>(document.rejectedChanges, 0);
            refused = changes > most - refused ? most : refused + changes;
        }
        title = l10n.translate("SyncNotices", refusedChangesTitle).toStdString();
        message =
            l10n.translate("SyncNotices", refusedChangesMessage, nullptr, numerusCount(refused));
    }
    centre().upsert(
        stateNotice(noticeId, AppNoticeVariant::Warning, AppNoticeIcon::CloudOff, std::move(title),
                    message.toStdString(),
                    whileAlive(aliveFlag(), this, [](SyncPermissionRejectedNoticePublisher &self) {
                        self.m_dismissed = true;
                        // The ids are replaced, not added to, so a document that had left the list
                        // before this closing counts as new if it is refused again.
                        self.m_dismissedIds.clear();
                        for (const auto &document : self.m_documents)
                            self.m_dismissedIds.insert(document.documentId);
                        self.m_lastPublished.reset();
                    })));
}

} // namespace zavro
