/*
 * Keeps a page's picture of the sessions stored on this device and how many bytes they take, and
 * runs deletions on them. Session lists arrive from a stream; onSessions joins each successful one
 * with a separately read byte total and sets a loaded state, from which the getters and the row
 * model are derived. A deletion first claims the state through beginMutation, then calls its
 * service, then rebuilds the state in rereadAfterMutation, which also lifts the claim. Coroutines
 * can be overtaken while they wait, so they check that the object still lives and is open before
 * they touch it again.
 */
#include "app/features/storage/storage_cubit.h"

#include "app/shared/failures/failure_texts.h"
#include "app/shared/format/size_format.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "core/locator/service_locator.h"
#include "core/stream/first_value.h"
#include "domain/features/downloads/delete_local_session_use_case.h"
#include "domain/features/downloads/download_engine_use_cases.h"
#include "domain/features/downloads/get_total_cache_bytes_use_case.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <numeric>

namespace zavro {

namespace {

QString bytesText(std::int64_t bytes)
{
    return QString::fromStdString(formatBytes(bytes));
}

} // namespace

// Negative entry sizes count as 0. With a total of 100 and entries of 30 and -5, 30 is attributed
// and 70 is left over; with entries adding up to 120 the difference of -20 becomes 0.
std::int64_t StorageData::orphanBytes() const
{
    const std::int64_t attributed =
        std::accumulate(entries.begin(), entries.end(), std::int64_t{0},
                        [](std::int64_t sum, const LocalSessionEntry &entry) {
                            return sum + std::max<std::int64_t>(entry.totalBytes, 0);
                        });
    // The upper bound is raised to 0 for a negative total, because std::clamp requires its lower
    // bound not to exceed the upper one.
    return std::clamp<std::int64_t>(totalBytes - attributed, 0,
                                    std::max<std::int64_t>(totalBytes, 0));
}

// The use cases are looked up once, here; each lambda keeps what it was given, so later calls do
// not go back to the locator.
StorageServices StorageServices::from(ServiceLocator &locator)
{
    StorageServices services;
    services.watchDownloads = [watch = locator.get<WatchLocalDownloadsUseCase>()] {
        return watch->call();
    };
    services.totalBytes = [total = locator.get<GetTotalCacheBytesUseCase>()] {
        return total->call();
    };
    services.deleteSession = [remove = locator.get<DeleteLocalSessionUseCase>()](std::string id) {
        return remove->call(std::move(id));
    };
    services.deleteAll = [removeAll = locator.get<DeleteAllLocalDownloadsUseCase>()] {
        return removeAll->call();
    };
    return services;
}

// The localizations' callback emits stateChanged although the state is the same: bound texts are
// read again and the rows are rebuilt.
StorageCubit::StorageCubit(StorageServices services, QObject *parent)
    : Cubit(LoadableLoading<StorageData>{}, parent), m_services(std::move(services)),
      m_rows(std::make_unique<NamedRowsModel>(
          QByteArrayList{"title", "date", "sizeText", "mediaCount", "complete"})),
      m_l10n(std::make_unique<ViewLocalizations>(*this, [this] { Q_EMIT stateChanged(); }))
{
    connect(this, &StateContainerBase::stateChanged, this, &StorageCubit::publishRows);
}

StorageCubit::~StorageCubit()
{
    // Closing here happens while the members still exist; they are destroyed only after this body.
    close();
}

void StorageCubit::start()
{
    if (m_started || isClosed())
        return;
    // Set before the service is checked, so a start that ends in the failure below is not repeated
    // by a second call.
    m_started = true;
    if (!m_services.watchDownloads) {
        setState(LoadableFailed<StorageData>{Failure::unknown("No downloads on this device")});
        return;
    }
    bag(m_services.watchDownloads().listen(
        [this](const Result<std::vector<LocalSessionEntry>> &sessions) {
            // Each result gets its own task, so a second one can start while the first still waits
            // for its total; onSessions sorts that out by number.
            tasks().start(onSessions(sessions));
        }));
}

QCoro::Task<StorageData> StorageCubit::withTotal(std::vector<LocalSessionEntry> entries)
{
    std::int64_t total = 0;
    if (m_services.totalBytes) {
        auto task = m_services.totalBytes();
        const Result<std::int64_t> read = co_await std::move(task);
        // A total that cannot be read counts as nothing: no orphans, nothing to delete.
        if (read.ok())
            total = std::max<std::int64_t>(read.value(), 0);
    }
    co_return StorageData{std::move(entries), total};
}

QCoro::Task<> StorageCubit::onSessions(Result<std::vector<LocalSessionEntry>> sessions)
{
    // The QPointer turns null when this object is destroyed during the wait, so it has to be
    // tested before any member is read.
    QPointer self(this);
    // Taken before the wait and compared after it. If result 1 still waits for its total when
    // result 2 arrives, the counter is 2 and result 1 is dropped on resuming. A failure takes a
    // number too, so an older list cannot replace it.
    const auto generation = ++m_generation;
    if (!sessions.ok()) {
        setState(LoadableFailed<StorageData>{sessions.failure()});
        co_return;
    }
    auto task = withTotal(sessions.value());
    StorageData data = co_await std::move(task);
    if (!self || isClosed() || generation != m_generation)
        co_return;
    const auto *loaded = std::get_if<LoadableLoaded<StorageData>>(&state());
    // Read after the wait, not before: a list that arrives during a deletion must keep the flag as
    // it is now, or a second deletion could start.
    const bool mutating = loaded && loaded->isMutating;
    setState(LoadableLoaded<StorageData>{std::move(data), mutating});
}

// The check and the new state follow each other without a suspension, so of two requests on the
// main thread just one gets through. A caller that gets true must go on to rereadAfterMutation,
// which clears the flag.
bool StorageCubit::beginMutation()
{
    const auto *loaded = std::get_if<LoadableLoaded<StorageData>>(&state());
    if (!loaded || loaded->isMutating || isClosed())
        return false;
    setState(loaded->copyWith(true));
    return true;
}

QCoro::Task<> StorageCubit::rereadAfterMutation()
{
    QPointer self(this);
    // Makes results still waiting for their total outdated; their lists may date from before the
    // deletion.
    ++m_generation;
    std::vector<LocalSessionEntry> entries;
    // The entries on show are copied as a fallback for a list that cannot be read. A copy is
    // needed because the state may be replaced during the waits.
    if (const auto *current = data())
        entries = current->entries;
    if (m_services.watchDownloads) {
        auto first = firstValue(m_services.watchDownloads());
        const auto read = co_await std::move(first);
        if (!self || isClosed())
            co_return;
        // The outer result tells whether the stream gave a value at all, the inner one whether
        // that value is a list.
        if (read.ok() && read.value().ok())
            entries = read.value().value();
    }
    auto task = withTotal(std::move(entries));
    StorageData fresh = co_await std::move(task);
    if (!self || isClosed())
        co_return;
    // A failure reported by the stream in the meantime stays on show instead of being covered by
    // the reread list.
    if (!std::holds_alternative<LoadableLoaded<StorageData>>(state()))
        co_return;
    setState(LoadableLoaded<StorageData>{std::move(fresh), false});
}

QCoro::Task<> StorageCubit::deleteSession(std::string sessionId)
{
    if (!beginMutation())
        co_return;
    QPointer self(this);
    // This failure stands when there is no service to call, so that case takes the same path as a
    // failed deletion.
    Result<void> result = Failure::unknown("No download engine");
    if (m_services.deleteSession) {
        auto task = m_services.deleteSession(sessionId);
        result = co_await std::move(task);
    }
    if (!self || isClosed())
        co_return;
    // A failure is only logged, and the reread still runs: it lifts the mutating flag and shows
    // what is really left.
    if (!result.ok())
        logger().error("Failed to delete local session " + sessionId + ": " +
                       result.failure().message().value_or(""));
    auto reread = rereadAfterMutation();
    co_await std::move(reread);
}

// Follows the same claim, call and reread steps as deleteSession, so the two exclude each other
// through the one mutating flag.
QCoro::Task<> StorageCubit::deleteAll()
{
    if (!beginMutation())
        co_return;
    QPointer self(this);
    Result<void> result = Failure::unknown("No download engine");
    if (m_services.deleteAll) {
        auto task = m_services.deleteAll();
        result = co_await std::move(task);
    }
    if (!self || isClosed())
        co_return;
    if (!result.ok())
        logger().error("Failed to delete all local downloads: " +
                       result.failure().message().value_or(""));
    auto reread = rereadAfterMutation();
    co_await std::move(reread);
}

void StorageCubit::removeSession(const QString &sessionId)
{
    tasks().start(deleteSession(sessionId.toStdString()));
}

void StorageCubit::removeAll()
{
    tasks().start(deleteAll());
}

// Gives an empty map when nothing is loaded or no entry has this id.
QVariantMap StorageCubit::entry(const QString &sessionId) const
{
    if (const auto *current = data())
        for (const auto &entry : current->entries)
            if (entry.sessionId == sessionId.toStdString())
                return {{QStringLiteral("title"), QString::fromStdString(entry.title)},
                        {QStringLiteral("sizeText"), bytesText(entry.totalBytes)}};
    return {};
}

// The day is taken in local time: 23:30 UTC on 7 December is shown as 08.12. in a zone one hour
// ahead. Languages other than English get the German form; an invalid time gives an empty text.
QString StorageCubit::mediumDate(const QDateTime &time) const
{
    if (!time.isValid())
        return {};
    const bool english = m_l10n->get().localeName().starts_with("en");
    const QLocale locale(english ? QLocale::English : QLocale::German);
    return locale.toString(time.toLocalTime().date(),
                           english ? QStringLiteral("MMM d, yyyy") : QStringLiteral("dd.MM.yyyy"));
}

// Points into the current state, so it must not be kept across a setState or a co_await.
const StorageData *StorageCubit::data() const
{
    const auto *loaded = std::get_if<LoadableLoaded<StorageData>>(&state());
    return loaded ? &loaded->data : nullptr;
}

bool StorageCubit::loading() const
{
    return std::holds_alternative<LoadableLoading<StorageData>>(state());
}

bool StorageCubit::loaded() const
{
    return data() != nullptr;
}

bool StorageCubit::failed() const
{
    return std::holds_alternative<LoadableFailed<StorageData>>(state());
}

QString StorageCubit::failureText() const
{
    const auto *failed = std::get_if<LoadableFailed<StorageData>>(&state());
    // The database's own words are English and technical; the user reads them in the App's
    // language, a full disk as the full disk it is.
    return failed ? QString::fromStdString(failureMessage(failed->failure, m_l10n->get()))
                  : QString();
}

bool StorageCubit::mutating() const
{
    const auto *loaded = std::get_if<LoadableLoaded<StorageData>>(&state());
    return loaded && loaded->isMutating;
}

int StorageCubit::count() const
{
    return data() ? static_cast<int>(data()->entries.size()) : 0;
}

QString StorageCubit::totalText() const
{
    return bytesText(data() ? data()->totalBytes : 0);
}

bool StorageCubit::hasTotal() const
{
    return data() && data()->totalBytes != 0;
}

QString StorageCubit::orphanText() const
{
    const auto orphans = data() ? data()->orphanBytes() : 0;
    return orphans > 0 ? bytesText(orphans) : QString();
}

// Runs on each stateChanged and replaces the whole list; outside the loaded state the rows become
// empty.
void StorageCubit::publishRows()
{
    QVariantList rows;
    if (const auto *current = data())
        for (const auto &entry : current->entries) {
            // The time is cut to whole milliseconds and passed on as UTC; mediumDate does the
            // conversion to local time.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                entry.recordedAt.time_since_epoch())
                                .count();
            rows.push_back(
                QVariantMap{{QStringLiteral("id"), QString::fromStdString(entry.sessionId)},
                            {QStringLiteral("title"), QString::fromStdString(entry.title)},
                            {QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)},
                            {QStringLiteral("sizeText"), bytesText(entry.totalBytes)},
                            {QStringLiteral("mediaCount"), entry.mediaCount},
                            {QStringLiteral("complete"), entry.isComplete}});
        }
    m_rows->setRows(rows);
}

} // namespace zavro

#include "moc_storage_cubit.cpp"
