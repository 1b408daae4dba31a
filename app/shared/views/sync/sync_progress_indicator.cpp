/*
 * Turns the sync progress stream into a fraction and translated sentences for QML. The listener
 * keeps the latest state in m_state, and the getters compute from it on each read, so no text is
 * cached. That is why a language change only has to emit changed() for bindings to fetch the new
 * wording.
 */
#include "app/shared/views/sync/sync_progress_indicator.h"

#include "app/shared/l10n/language_change_watch.h"

#include <QCoreApplication>

namespace zavro {

QString syncBootstrapProgressText(const SyncBootstrapProgress &progress)
{
    switch (progress.phase) {
    case SyncBootstrapPhase::Downloading:
        return QCoreApplication::translate("zavro::SyncProgressIndicator",
                                           "Downloading data from the server: %1 items")
            .arg(progress.documents);
    case SyncBootstrapPhase::Installing:
        return QCoreApplication::translate("zavro::SyncProgressIndicator",
                                           "Saving %1 items on this device")
            .arg(progress.documents);
    // Each arg() fills the lowest-numbered marker left, so 3 applied changes of 10 read "3 of 10";
    // swapping the calls would swap the numbers.
    case SyncBootstrapPhase::Applying:
        return QCoreApplication::translate("zavro::SyncProgressIndicator",
                                           "Applying recent changes: %1 of %2")
            .arg(progress.changesApplied)
            .arg(progress.totalChanges);
    }
    // Reached only by a value outside the cases above.
    return {};
}

SyncProgressIndicator::SyncProgressIndicator(std::shared_ptr<WatchSyncProgressUseCase> sync,
                                             QObject *parent)
    : QObject(parent), m_sync(std::move(sync)),
      m_languageWatch(std::make_unique<LanguageChangeWatch>([this] { Q_EMIT changed(); }))
{
    if (m_sync)
        m_subscription = m_sync->call().listen([this](const SyncProgressState &state) {
            if (state == m_state)
                return;
            m_state = state;
            Q_EMIT changed();
        });
}

SyncProgressIndicator::~SyncProgressIndicator() = default;

double SyncProgressIndicator::fraction() const
{
    if (!m_state.bootstrap)
        return -1;
    // −1 covers two unknowns: no bootstrap at all, and a bootstrap that cannot give a fraction
    // yet.
    return m_state.bootstrap->fraction().value_or(-1);
}

QString SyncProgressIndicator::text() const
{
    return m_state.bootstrap ? syncBootstrapProgressText(*m_state.bootstrap) : QString();
}

QString SyncProgressIndicator::tooltip() const
{
    if (m_state.bootstrap)
        return text();
    return QCoreApplication::translate("zavro::SyncProgressIndicator", "Loading teams …");
}

} // namespace zavro

#include "moc_sync_progress_indicator.cpp"
