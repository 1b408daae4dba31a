/*
 * Checks for an app update, adds the release notes when there are any, and offers the result to
 * QML as simple values. A check runs as a task and ends in one loaded state, from which the
 * getters derive their answers. The owner at the end of the code creates a fresh cubit for each
 * request, starts a forced check on it and retires the one before.
 */
#include "app/features/settings/app_update_cubit.h"

#include "app/shared/format/inert_markdown.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/view_localizations.h"
#include "domain/features/app_update/app_update_service.h"
#include "domain/features/changelog/changelog_repository.h"

#include <QLocale>
#include <QPointer>

namespace zavro {

AppUpdateCubit::AppUpdateCubit(std::shared_ptr<AppUpdateService> updates,
                               std::shared_ptr<GetChangelogEntryUseCase> changelog, QObject *parent)
    : Cubit(LoadableLoading<AppUpdateBannerData>{}, parent),
      m_updates(updates ? std::move(updates) : std::make_shared<NoopAppUpdateService>()),
      m_changelog(std::move(changelog)),
      m_l10n(std::make_unique<ViewLocalizations>(*this, [this] { Q_EMIT stateChanged(); }))
{}

AppUpdateCubit::~AppUpdateCubit()
{
    close();
}

QCoro::Task<> AppUpdateCubit::check(bool force)
{
    QPointer self(this);
    // Only a forced check goes back to loading; any other leaves the previous result on show until
    // the new one is there.
    if (force && !isClosed())
        setState(LoadableLoading<AppUpdateBannerData>{});
    auto checking = m_updates->checkForUpdates(force);
    const AppUpdateStatus status = co_await std::move(checking);
    // The cubit may have been destroyed or closed during the wait, so this is checked after each
    // one, before members are used. The pointer test comes first because isClosed() needs a living
    // object.
    if (!self || isClosed())
        co_return;
    std::optional<ChangelogEntry> notes;
    if (status.available && status.release && m_changelog) {
        const auto version = status.release->version;
        auto fetching = (*m_changelog)(version);
        Result<ChangelogEntry> entry = co_await std::move(fetching);
        if (!self || isClosed())
            co_return;
        // Missing notes are only logged: the update itself is still announced, just without them.
        if (entry.ok())
            notes = entry.value();
        else
            logger().warning("Release notes unavailable for update " + version + "+" +
                             std::to_string(status.release->build) + ": " +
                             entry.failure().toString());
    }
    setState(LoadableLoaded<AppUpdateBannerData>{{status, std::move(notes)}});
}

void AppUpdateCubit::checkNow(bool force)
{
    tasks().start(check(force));
}

const AppUpdateBannerData *AppUpdateCubit::data() const
{
    // The pointer leads into the current state, so it must not be kept beyond the next setState.
    const auto *loaded = std::get_if<LoadableLoaded<AppUpdateBannerData>>(&state());
    return loaded ? &loaded->data : nullptr;
}

bool AppUpdateCubit::loaded() const
{
    return data() != nullptr;
}

bool AppUpdateCubit::available() const
{
    return data() && data()->status.available;
}

bool AppUpdateCubit::checkFailed() const
{
    return data() && data()->status.noManifest;
}

UpdateCheckView AppUpdateCubit::checkView() const
{
    if (!loaded())
        return UpdateCheckView::Checking;
    // An available update wins over the failure flag if a status carries both.
    if (available())
        return UpdateCheckView::UpdateAvailable;
    return checkFailed() ? UpdateCheckView::CheckFailed : UpdateCheckView::UpToDate;
}

QString AppUpdateCubit::releaseVersion() const
{
    return data() && data()->status.release
               ? QString::fromStdString(data()->status.release->version)
               : QString();
}

QString AppUpdateCubit::notes() const
{
    if (!data() || !data()->notes)
        return {};
    // Deprecated ISO 639 codes ("iw") read as their current ones ("he").
    const auto code = QLocale(QString::fromStdString(m_l10n->get().localeName()))
                          .name()
                          .section(QLatin1Char('_'), 0, 0)
                          .toStdString();
    // The notes come from the release feed: a Markdown view of them loads no picture and opens
    // no tag.
    return inertMarkdown(QString::fromStdString(data()->notes->bodyForLanguage(code)));
}

bool AppUpdateCubit::updateChecksActive() const
{
    return m_updates->checksActive();
}

AppUpdateChecks::AppUpdateChecks(Make make, QObject *parent)
    : QObject(parent), m_make(std::move(make))
{}

AppUpdateChecks::~AppUpdateChecks()
{
    retire();
}

AppUpdateCubit *AppUpdateChecks::create()
{
    // The previous cubit is closed before its successor exists, so two checks never report side by
    // side.
    retire();
    m_current = m_make();
    m_current->checkNow(true);
    // Ownership stays here; the pointer is good until the next create() or the end of this object.
    return m_current.get();
}

void AppUpdateChecks::retire()
{
    if (!m_current)
        return;
    // Closing comes first: a check still waiting then ends without setting a state. Afterwards
    // release() gives up ownership, so that the event loop alone deletes the cubit.
    m_current->close();
    // The dialog may still read the old one until it takes the new one.
    m_current.release()->deleteLater();
}

} // namespace zavro

#include "moc_app_update_cubit.cpp"
