/*
 * Lists the locally kept sessions once, tracks which are ticked, and deletes the ticked ones on
 * confirmation. Each change of state emits `changed()`, which also rebuilds the row model, so
 * rows, summary and selection text stay in step. Loading and deleting are coroutines that can
 * outlast the object; they hold a copy of the shared `m_alive` flag and consult it after waiting,
 * before touching members. The sheet ends through `finished()`, with true from a deletion and
 * false from `cancel()`.
 */
#include "app/shared/views/downloads/storage_full_sheet_model.h"

#include "app/shared/format/size_format.h"
#include "app/shared/format/time_format.h"
#include "app/shared/l10n/language_change_watch.h"
#include "domain/features/downloads/delete_local_session_use_case.h"
#include "domain/features/downloads/storage_budget_repository.h"

#include "core/stream/first_value.h"

#include <QVariantMap>

#include <algorithm>

namespace zavro {

StorageFullSheetModel::StorageFullSheetModel(
    StorageFullSheetServices services, std::int64_t missingBytes,
    std::function<const AppLocalizations &()> localizations, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_missingBytes(missingBytes),
      m_localizations(std::move(localizations)),
      m_languageWatch(std::make_unique<LanguageChangeWatch>([this] { Q_EMIT changed(); }))
{
    // Connected before the loading starts, so that the first list already reaches the rows. A
    // language change comes through here too and formats the dates anew.
    connect(this, &StorageFullSheetModel::changed, this,
            [this] { m_sessions->setRows(sessionRows()); });
    // Taken once: the summary keeps showing the budget as it was at opening.
    if (m_services.budget)
        m_budget = m_services.budget->current();
    m_tasks.start(loadSessions());
}

StorageFullSheetModel::~StorageFullSheetModel()
{
    close();
}

void StorageFullSheetModel::close()
{
    if (m_closed)
        return;
    // The flag lives on in the coroutines' copies after the model is destroyed, which is how they
    // learn of it.
    m_closed = true;
    *m_alive = false;
    m_tasks.close();
}

QCoro::Task<> StorageFullSheetModel::loadSessions()
{
    // The sheet shows the sessions as they were when it opened; later changes do not reach it.
    if (!m_services.localSessions)
        co_return;
    // Copied into the coroutine because `this` may be gone after the wait; only this copy may be
    // read until it has proved true.
    const auto alive = m_alive;
    auto first = firstValue(m_services.localSessions());
    auto listed = co_await std::move(first);
    if (!*alive)
        co_return;
    if (!listed) {
        // The spinner stays: there is nothing the user could pick.
        m_log.warning("The local sessions could not be listed", listed.failure());
        co_return;
    }
    auto entries = listed.value();
    // Oldest recording first; sessions recorded at the same time keep no particular order.
    std::sort(entries.begin(), entries.end(),
              [](const LocalSessionEntry &a, const LocalSessionEntry &b) {
                  return a.recordedAt < b.recordedAt;
              });
    // Even an empty list ends `loading()`, and `empty()` becomes true instead.
    m_entries = std::move(entries);
    Q_EMIT changed();
}

QString StorageFullSheetModel::summary() const
{
    // Without a known budget the usage reads as zero bytes, and a missing cap shows as a dash.
    const auto used = m_budget ? m_budget->usedBytes() : std::int64_t{0};
    const auto cap = m_budget && m_budget->capBytes
                         ? QString::fromStdString(formatRoundedBytes(*m_budget->capBytes))
                         : QStringLiteral("—");
    // The three texts go in with a single `arg` call, so a percent sign inside one of them is not
    // taken for a placeholder.
    return tr("Zavro's limit is reached (%1 / %2). You still need %3. Which sessions should be "
              "deleted locally?")
        .arg(QString::fromStdString(formatRoundedBytes(used)), cap,
             QString::fromStdString(formatRoundedBytes(m_missingBytes)));
}

QVariantList StorageFullSheetModel::sessionRows() const
{
    QVariantList rows;
    if (!m_entries)
        return rows;
    const auto &l10n = m_localizations();
    for (const auto &entry : *m_entries) {
        const bool selected =
            std::find(m_selection.begin(), m_selection.end(), entry.sessionId) != m_selection.end();
        const auto subtitle =
            formatMediumDate(l10n, entry.recordedAt) + " — " + formatRoundedBytes(entry.totalBytes);
        rows.push_back(
            QVariantMap{{QStringLiteral("id"), QString::fromStdString(entry.sessionId)},
                        {QStringLiteral("sessionId"), QString::fromStdString(entry.sessionId)},
                        {QStringLiteral("title"), QString::fromStdString(entry.title)},
                        {QStringLiteral("subtitle"), QString::fromStdString(subtitle)},
                        {QStringLiteral("selected"), selected}});
    }
    return rows;
}

std::int64_t StorageFullSheetModel::selectedBytes() const
{
    // Adds up listed sessions only: with entries of 1000, 2000 and 5000 bytes and the first two
    // ticked, the sum is 3000.
    std::int64_t sum = 0;
    if (m_entries)
        for (const auto &entry : *m_entries)
            if (std::find(m_selection.begin(), m_selection.end(), entry.sessionId) !=
                m_selection.end())
                sum += entry.totalBytes;
    return sum;
}

QString StorageFullSheetModel::selectionText() const
{
    if (m_selection.empty())
        return {};
    return tr("%1 selected — %2")
        .arg(m_selection.size())
        .arg(QString::fromStdString(formatRoundedBytes(selectedBytes())));
}

void StorageFullSheetModel::setSelected(const QString &sessionId, bool selected)
{
    // The selection is frozen once the deletion runs, as that works on its own copy of the ids.
    if (m_closed || m_deleting)
        return;
    const auto id = sessionId.toStdString();
    // Only a listed session can be picked.
    if (!m_entries || std::none_of(m_entries->begin(), m_entries->end(),
                                   [&](const LocalSessionEntry &e) { return e.sessionId == id; }))
        return;
    // Asking for the state a session already has changes nothing and emits nothing. No id can
    // therefore appear twice, and the size of `m_selection` is the number of ticked sessions.
    const auto it = std::find(m_selection.begin(), m_selection.end(), id);
    if (selected && it == m_selection.end())
        m_selection.push_back(id);
    else if (!selected && it != m_selection.end())
        m_selection.erase(it);
    else
        return;
    Q_EMIT changed();
}

void StorageFullSheetModel::confirm()
{
    if (!canConfirm() || m_closed)
        return;
    // Set before the task starts, because the coroutine runs at once up to its first wait;
    // `canConfirm()` is false from here on and a second confirmation is refused.
    m_deleting = true;
    Q_EMIT changed();
    m_tasks.start(deleteSelection(m_selection));
}

void StorageFullSheetModel::cancel()
{
    // Once the deletion has begun, its own `finished(true)` is the only answer to come.
    if (m_closed || m_deleting)
        return;
    Q_EMIT finished(false);
}

// `ids` is taken by value so that the list stays with the coroutine when the model and its
// `m_selection` are gone.
QCoro::Task<> StorageFullSheetModel::deleteSelection(std::vector<std::string> ids)
{
    const auto alive = m_alive;
    // The services outlive the sheet: the deletion finishes even when the sheet is gone.
    const auto deleter = m_services.deleteLocalSession;
    const auto budget = m_services.budget;
    for (const auto &id : ids) {
        if (!deleter)
            break;
        auto deleting = deleter->call(id);
        const auto deleted = co_await std::move(deleting);
        // A failed deletion is logged and the next session is tried. The logger is a member, hence
        // the test of `alive` first.
        if (!deleted && *alive)
            m_log.warning("StorageFullSheet: delete failed for " + id, deleted.failure());
    }
    if (budget) {
        // Awaited before the answer, so whoever hears `finished(true)` finds the budget already
        // measured again; it also runs when the sheet is gone.
        auto refreshing = budget->refreshNow("storage_full_sheet_cleanup");
        co_await std::move(refreshing);
    }
    if (!*alive)
        co_return;
    // The deleting flag stays set: the sheet closes with this answer.
    Q_EMIT finished(true);
}

} // namespace zavro

#include "moc_storage_full_sheet_model.cpp"
