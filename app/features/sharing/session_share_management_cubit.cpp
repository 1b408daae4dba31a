/*
 * Merges three sources for one session, the server's share list, the local outbox and the copy
 * reports, into one state and one flat list of rows for QML. The constructor subscribes to the
 * outbox and starts `load`; a result that arrives is stored in its own member (`m_pending`,
 * `m_shares` or `m_reports`) and `emitMerged` builds the view from all three, so they may come in
 * any order. `m_serverListed` tells whether the latest server list succeeded and so which outbox
 * rows still show. `publishRows` reads the state, not these members, so the state has to be set
 * before it runs.
 */
#include "app/features/sharing/session_share_management_cubit.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "core/stream/stream_guards.h"
#include "domain/features/sharing/session_share_outbox.h"
#include "domain/features/sharing/session_share_repo.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include <set>

namespace zavro {

namespace {

QString managementQs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Kinds travel in the rows as plain ints. An audience other than Opponent counts as a viewer.
int audienceKindOf(SessionShareAudience audience)
{
    return static_cast<int>(audience == SessionShareAudience::Opponent
                                ? ShareAudienceKind::OpponentAudience
                                : ShareAudienceKind::ViewerAudience);
}

// The switch has no default, so a compiler that checks enums can warn when a status is added. A
// value outside the listed ones shows as pending.
int outboxStatusKindOf(SessionShareOutboxStatus status)
{
    switch (status) {
    case SessionShareOutboxStatus::Pending: return static_cast<int>(ShareStatusKind::StatusPending);
    case SessionShareOutboxStatus::Registered:
        return static_cast<int>(ShareStatusKind::StatusRegistered);
    case SessionShareOutboxStatus::Failed: return static_cast<int>(ShareStatusKind::StatusFailed);
    case SessionShareOutboxStatus::Revoked: return static_cast<int>(ShareStatusKind::StatusRevoked);
    }
    return static_cast<int>(ShareStatusKind::StatusPending);
}

// The text is compared exactly: "Active" or a status the server adds later becomes StatusOther and
// is not taken for active or revoked.
int cloudStatusKindOf(const std::string &status)
{
    if (status == "active")
        return static_cast<int>(ShareStatusKind::StatusActive);
    if (status == "revoked")
        return static_cast<int>(ShareStatusKind::StatusRevoked);
    return static_cast<int>(ShareStatusKind::StatusOther);
}

// Any other text, an empty one included, counts as a check still pending, so an unknown result
// never shows as equivalent.
int reducerCheckKindOf(const std::string &check)
{
    if (check == "equivalent")
        return static_cast<int>(ReducerCheckKind::CheckEquivalent);
    if (check == "divergent")
        return static_cast<int>(ReducerCheckKind::CheckDivergent);
    return static_cast<int>(ReducerCheckKind::CheckPending);
}

// Takes ShareTime to count from the Unix epoch, as Qt does. The cast drops what is below a
// millisecond: 1,234,567 microseconds become 1234 ms. The result is in UTC; `shortDate` converts
// it for display.
QDateTime dateTimeOf(ShareTime time)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

// The rows model is made before the language callback, the outbox watch and `load`, because each
// of them can end in `publishRows`, which uses the model without a null check.
SessionShareManagementCubit::SessionShareManagementCubit(std::string sessionId,
                                                         std::shared_ptr<SessionShareRepo> repo,
                                                         std::shared_ptr<SessionShareOutbox> outbox,
                                                         QObject *parent)
    : Cubit<SessionShareManagementState>(LoadableLoading<SessionShareManagementView>{}, parent),
      m_sessionId(std::move(sessionId)), m_repo(std::move(repo)), m_outbox(std::move(outbox)),
      m_rows(std::make_unique<NamedRowsModel>(
          QByteArrayList{"kind", "shareId", "linkId", "audience", "status", "openCount",
                         "expiresAt", "suspendReason", "claimedBy", "activating", "incoming",
                         "copied", "skipped", "reducerCheck"}))
{
    // Dates follow the view's language; the rows are published again when it changes.
    m_l10n = std::make_unique<ViewLocalizations>(*this, [this] { publishRows(); });
    if (m_outbox) {
        ListenSafeOptions options;
        options.log = logger();
        options.context = "share management outbox watch";
        bag(listenSafe<std::vector<PendingSessionShare>>(
            m_outbox->watchForSession(m_sessionId),
            [this](const std::vector<PendingSessionShare> &rows) {
                // Each emission is taken as the session's whole outbox, so a row that has left the
                // outbox also leaves the sheet.
                m_pending = rows;
                emitMerged();
            },
            [this](const Failure &failure) {
                // A failed watch leaves the state alone: rows already received stay, and the
                // server's list still loads.
                logger().warning("share outbox watch failed: " + failure.toString());
            },
            std::move(options)));
    }
    tasks().start(load());
}

SessionShareManagementCubit::~SessionShareManagementCubit()
{
    // The callbacks capture `this` and write members, so closing happens here, while the members
    // still exist; the base destructor would run after they are gone.
    close();
}

bool SessionShareManagementCubit::loading() const
{
    return std::holds_alternative<LoadableLoading<SessionShareManagementView>>(state());
}

bool SessionShareManagementCubit::failed() const
{
    return std::holds_alternative<LoadableFailed<SessionShareManagementView>>(state());
}

// False while loading and after a failure, so "not known yet" is not shown as "no shares".
bool SessionShareManagementCubit::empty() const
{
    const auto *loaded = std::get_if<LoadableLoaded<SessionShareManagementView>>(&state());
    return loaded && loaded->data.isEmpty();
}

// Does not go back to the loading state: on a reload the present list stays until the new one
// arrives.
QCoro::Task<> SessionShareManagementCubit::load()
{
    // The cubit may be destroyed during a wait. After each one `self` is tested first, and
    // `isClosed` or a member is used only if it is still set.
    QPointer self(this);
    // The reports run as their own task, so a slow or failed report request does not hold up the
    // list.
    tasks().start(loadReports());
    // The local copy keeps the repo alive through the wait, even if the cubit goes away meanwhile.
    auto repo = m_repo;
    if (!repo)
        co_return;
    auto listing = repo->listForSession(m_sessionId);
    auto shares = co_await std::move(listing);
    // A list that arrives after the sheet closed changes nothing.
    if (!self || isClosed())
        co_return;
    if (shares) {
        m_shares = shares.value();
        m_serverListed = true;
        emitMerged();
        co_return;
    }
    logger().info("share list unavailable: " + shares.failure().toString());
    // `m_shares` keeps the last good list, but registered outbox rows it does not contain show
    // again, as nothing now confirms that the server lists them. The failure becomes the state
    // only when the outbox has no row to show.
    m_serverListed = false;
    if (m_pending.empty())
        setState(LoadableFailed<SessionShareManagementView>{shares.failure()});
    else
        emitMerged();
}

QCoro::Task<> SessionShareManagementCubit::loadReports()
{
    QPointer self(this);
    auto repo = m_repo;
    if (!repo)
        co_return;
    auto reading = repo->snapshotReportsForSession(m_sessionId);
    auto reports = co_await std::move(reading);
    if (!self || isClosed())
        co_return;
    if (!reports) {
        logger().info("snapshot reports unavailable: " + reports.failure().toString());
        co_return;
    }
    m_reports = reports.value();
    // With neither a server list nor an outbox row, merging now would replace the loading or
    // failed state with a loaded one. The reports wait in `m_reports` for the next merge.
    if (m_serverListed || !m_pending.empty())
        emitMerged();
}

// The id is taken by value, because the coroutine may outlive the caller's string.
QCoro::Task<> SessionShareManagementCubit::revoke(std::string shareId)
{
    QPointer self(this);
    auto repo = m_repo;
    if (!repo)
        co_return;
    auto revoking = repo->revoke(shareId);
    auto revoked = co_await std::move(revoking);
    if (!self || isClosed())
        co_return;
    if (revoked) {
        // The new status comes from the server's list; `m_shares` is not edited here.
        auto loading = load();
        co_await std::move(loading);
        co_return;
    }
    logger().warning("share revoke failed: " + revoked.failure().toString());
    // The failure replaces the list in the state only. The members are kept, so the next
    // `emitMerged` brings the list back.
    setState(LoadableFailed<SessionShareManagementView>{revoked.failure()});
}

void SessionShareManagementCubit::revokeShare(const QString &shareId)
{
    // Rows of pending shares and reports carry an empty "shareId", so they cannot start a revoke.
    if (!shareId.isEmpty())
        tasks().start(revoke(shareId.toStdString()));
}

QString SessionShareManagementCubit::shortDate(const QDateTime &time) const
{
    if (!time.isValid())
        return {};
    const QLocale locale(QString::fromStdString(m_l10n->get().localeName()));
    // Converted to local time before the date is taken: an end at 23:30 UTC shows as the next day
    // at UTC+2.
    return locale.toString(time.toLocalTime().date(), QLocale::ShortFormat);
}

void SessionShareManagementCubit::emitMerged()
{
    std::set<std::string> serverIds;
    for (const auto &share : m_shares)
        serverIds.insert(share.id);
    SessionShareManagementView view;
    view.shares = m_shares;
    // Say the server lists "a", and the outbox holds a failed row for "a" and two rows without an
    // id, one registered and one pending. The first is dropped by its id, the second by its
    // status, and only the third stays.
    for (const auto &row : m_pending) {
        // A share the server lists is shown once, as the server's; a registered one is taken to
        // be in the server's list once that has loaded.
        if (row.status == SessionShareOutboxStatus::Registered && m_serverListed)
            continue;
        if (row.shareId && serverIds.count(*row.shareId))
            continue;
        view.pending.push_back(row);
    }
    view.reports = m_reports;
    setState(LoadableLoaded<SessionShareManagementView>{std::move(view), false});
    publishRows();
}

void SessionShareManagementCubit::publishRows()
{
    // Every row has every field, so that each delegate's typed properties take a value; a share
    // without an end has no "expiresAt".
    const QVariantMap blank{
        {QStringLiteral("shareId"), QString()},   {QStringLiteral("linkId"), QString()},
        {QStringLiteral("audience"), 0},          {QStringLiteral("status"), 0},
        {QStringLiteral("openCount"), qint64(0)}, {QStringLiteral("suspendReason"), QString()},
        {QStringLiteral("claimedBy"), QString()}, {QStringLiteral("activating"), false},
        {QStringLiteral("incoming"), false},      {QStringLiteral("copied"), qint64(0)},
        {QStringLiteral("skipped"), qint64(0)},   {QStringLiteral("reducerCheck"), 0}};
    QVariantList rows;
    const auto *loaded = std::get_if<LoadableLoaded<SessionShareManagementView>>(&state());
    if (loaded) {
        const auto &view = loaded->data;
        for (const auto &row : view.pending) {
            QVariantMap map = blank;
            // The short code names the row; the token opens the share and stays out of views.
            map.insert(QStringLiteral("id"),
                       QStringLiteral("pending.") + managementQs(row.shortCode));
            map.insert(QStringLiteral("kind"), static_cast<int>(ShareRowKind::PendingShare));
            map.insert(QStringLiteral("audience"), audienceKindOf(row.audience));
            map.insert(QStringLiteral("status"), outboxStatusKindOf(row.status));
            rows.push_back(map);
        }
        for (const auto &share : view.shares) {
            QVariantMap map = blank;
            // The prefixes keep the ids of the three kinds apart: a share and a link that are both
            // "7" become "share.7" and "report.7".
            map.insert(QStringLiteral("id"), QStringLiteral("share.") + managementQs(share.id));
            map.insert(QStringLiteral("kind"), static_cast<int>(ShareRowKind::CloudShare));
            map.insert(QStringLiteral("shareId"), managementQs(share.id));
            map.insert(QStringLiteral("audience"), audienceKindOf(share.audience));
            map.insert(QStringLiteral("status"), cloudStatusKindOf(share.status));
            map.insert(QStringLiteral("openCount"), qint64(share.resolveCount));
            map.insert(QStringLiteral("expiresAt"),
                       share.expiresAt ? QVariant(dateTimeOf(*share.expiresAt)) : QVariant());
            map.insert(QStringLiteral("suspendReason"),
                       managementQs(share.suspendReason.value_or("")));
            map.insert(QStringLiteral("claimedBy"),
                       managementQs(share.claimedByOrgName.value_or("")));
            // An active share whose link is not registered yet is marked, so the view can tell it
            // from one that is fully set up.
            map.insert(QStringLiteral("activating"),
                       share.status == "active" && share.linkRegistrationStatus != "registered");
            rows.push_back(map);
        }
        for (const auto &link : view.reports) {
            if (link.reports.empty())
                continue;
            // The first report is taken as the latest, so the repo has to deliver them newest
            // first.
            const auto &latest = link.reports.front();
            QVariantMap map = blank;
            map.insert(QStringLiteral("id"), QStringLiteral("report.") + managementQs(link.linkId));
            map.insert(QStringLiteral("kind"), static_cast<int>(ShareRowKind::LinkReport));
            map.insert(QStringLiteral("linkId"), managementQs(link.linkId));
            map.insert(QStringLiteral("incoming"), link.direction == "incoming");
            map.insert(QStringLiteral("copied"), qint64(latest.copiedCount));
            map.insert(QStringLiteral("skipped"), qint64(latest.skippedCount));
            map.insert(QStringLiteral("reducerCheck"), reducerCheckKindOf(latest.reducerCheck));
            rows.push_back(map);
        }
    }
    m_rows->setRows(rows);
}

} // namespace zavro

#include "moc_session_share_management_cubit.cpp"
