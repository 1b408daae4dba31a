#pragma once

#include "app/shared/notices/state_notice_publisher.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/features/sync/sync_state.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The sync conditions that last for minutes or hours, each kept as one sticky notice by its own
// publisher. They are small variations of one life cycle (`StateNoticePublisher`), so the family
// shares this pair of files. A closed notice stays away until its condition ends (for refused
// documents: until a further document is refused).

namespace zavro {

enum class AppNoticeIcon;
enum class AppNoticeVariant;

/// A notice shown while one condition holds: written once, and once closed kept away until the
/// condition ends.
class DismissOnceNoticePublisher : public StateNoticePublisher
{
protected:
    using StateNoticePublisher::StateNoticePublisher;

    /// The condition ended: a later one shows its notice again even if this one was closed.
    void conditionEnded() { m_dismissed = false; }
    /// Writes the notice `id` while `holds` (once until forgotten or closed), else removes it.
    void showWhile(bool holds, const std::string &id, AppNoticeVariant variant, AppNoticeIcon icon,
                   std::string title, std::string message);

private:
    void forgetPublished() final { m_published = false; }

    bool m_dismissed = false;
    bool m_published = false;
};

/// "recorder-sync-rejected" while the box refuses to sync with this device.
class RecorderSyncNoticePublisher final : public DismissOnceNoticePublisher
{
public:
    static constexpr const char *noticeId = "recorder-sync-rejected";
    RecorderSyncNoticePublisher(NoticePublisherContext context, Stream<SyncState> syncStates);

private:
    void publish(const AppLocalizations &l10n) override;

    std::optional<RecorderSyncRejection> m_rejection;
};

/// "sync-baseline-stall" from the second failed attempt to load the server's baseline on.
class SyncBaselineStallNoticePublisher final : public DismissOnceNoticePublisher
{
public:
    static constexpr const char *noticeId = "sync-baseline-stall";
    SyncBaselineStallNoticePublisher(NoticePublisherContext context, Stream<SyncState> syncStates);

private:
    void publish(const AppLocalizations &l10n) override;

    std::optional<SyncBaselineStall> m_stall;
};

/// "sync-clock-hold" while peers hold changes back because the device clock ran ahead, with the
/// held count and the minutes left, rewritten only when either changes. It runs no timer: the
/// minutes are worked out again on each sync state and on a change of language.
class SyncClockHoldNoticePublisher final : public StateNoticePublisher
{
public:
    static constexpr const char *noticeId = "sync-clock-hold";
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    SyncClockHoldNoticePublisher(NoticePublisherContext context, Stream<SyncState> syncStates,
                                 Clock now);

    /// Whole minutes until the latest held change may go, rounded up; 0 when it may go now.
    static std::int64_t minutesLeft(const SyncClockHold &hold,
                                    std::chrono::system_clock::time_point now);

private:
    void forgetPublished() override { m_publishedKey.reset(); }
    void publish(const AppLocalizations &l10n) override;

    Clock m_now;
    std::optional<SyncClockHold> m_hold;
    bool m_dismissed = false;
    /// The held count and minutes last shown.
    std::optional<std::pair<std::int64_t, std::int64_t>> m_publishedKey;
};

/// "sync-permission-rejected" while own changes of some documents were refused for missing
/// permission: a scene-only wording when every document is a scene.
class SyncPermissionRejectedNoticePublisher final : public StateNoticePublisher
{
public:
    static constexpr const char *noticeId = "sync-permission-rejected";
    SyncPermissionRejectedNoticePublisher(NoticePublisherContext context,
                                          Stream<std::vector<RejectedLocalDocument>> rejected);

private:
    void onList(const std::vector<RejectedLocalDocument> &documents);
    void forgetPublished() override { m_lastPublished.reset(); }
    void publish(const AppLocalizations &l10n) override;

    std::vector<RejectedLocalDocument> m_documents;
    bool m_dismissed = false;
    std::set<std::string> m_dismissedIds;
    std::optional<std::vector<RejectedLocalDocument>> m_lastPublished;
};

} // namespace zavro
