/*
 * Keeps the section's view in one loadable state and moves it around three requests to the box:
 * the first read, the switch and the start of an update. The last two work only on a view that the
 * read has loaded; they mark it busy, wait for the box and write the outcome into the view that is
 * current by then. The void slots run them as tasks and turn a refusal into an error notice. Each
 * coroutine holds its own share of the alive flag and reads it after a wait before it touches the
 * object.
 */
#include "app/features/box_config/box_auto_update_cubit.h"

#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_spec.h"

namespace zavro {

// Sends nothing yet: until `load()` succeeds `current()` is empty, and both changes are refused.
BoxAutoUpdateCubit::BoxAutoUpdateCubit(std::string adminToken,
                                       std::shared_ptr<RecorderLocalApi> api, std::string baseUrl,
                                       std::shared_ptr<AppNoticeCenter> notices, QObject *parent)
    : Cubit(LoadableLoading<BoxAutoUpdateView>{}, parent), m_adminToken(std::move(adminToken)),
      m_api(std::move(api)), m_baseUrl(std::move(baseUrl)), m_notices(std::move(notices))
{}

BoxAutoUpdateCubit::~BoxAutoUpdateCubit()
{
    // Lowers the alive flag even when nobody closed the cubit first, so a coroutine resumed later
    // does not use the destroyed object.
    close();
}

void BoxAutoUpdateCubit::close()
{
    *m_alive = false;
    Cubit::close();
}

std::optional<BoxAutoUpdateView> BoxAutoUpdateCubit::current() const
{
    if (const auto *loaded = std::get_if<LoadableLoaded<BoxAutoUpdateView>>(&state()))
        return loaded->data;
    return std::nullopt;
}

void BoxAutoUpdateCubit::emitView(BoxAutoUpdateView view)
{
    setState(LoadableLoaded<BoxAutoUpdateView>{std::move(view), false});
}

QCoro::Task<> BoxAutoUpdateCubit::load()
{
    // A share of its own: after the wait the cubit may be gone, and `m_alive` with it.
    auto alive = m_alive;
    auto reading = m_api->fetchAutoUpdate(m_adminToken, m_baseUrl);
    const auto settings = co_await std::move(reading);
    if (!*alive)
        co_return;
    if (!settings) {
        // `current()` stays empty in the failed state, so later changes are turned down without a
        // request.
        setState(LoadableFailed<BoxAutoUpdateView>{Failure::network()});
        co_return;
    }
    emitView(BoxAutoUpdateView{settings->enabled, settings->availableUpdate});
}

QCoro::Task<bool> BoxAutoUpdateCubit::setEnabled(bool enabled)
{
    auto alive = m_alive;
    const auto previous = current();
    if (!previous || previous->isToggling)
        co_return false;
    auto moving = *previous;
    moving.enabled = enabled;
    moving.isToggling = true;
    // The new value shows before the box answers: switching on from off emits enabled with
    // `isToggling` set, and a refusal puts off back.
    emitView(moving);
    auto changing = m_api->setAutoUpdateEnabled(m_adminToken, m_baseUrl, enabled);
    const auto settings = co_await std::move(changing);
    if (!*alive)
        co_return settings.has_value();
    // Read again after the wait, since a start of the update may have set `updateRequested`
    // meanwhile.
    const auto base = current().value_or(*previous);
    if (settings) {
        // What the box reports is shown, even where it differs from the value asked for.
        emitView(BoxAutoUpdateView{settings->enabled, settings->availableUpdate, false, false,
                                   base.updateRequested});
        co_return true;
    }
    auto back = base;
    back.enabled = previous->enabled;
    back.isToggling = false;
    emitView(back);
    co_return false;
}

QCoro::Task<RecorderUpdateStartOutcome> BoxAutoUpdateCubit::startUpdate()
{
    auto alive = m_alive;
    const auto view = current();
    if (!view || view->isStartingUpdate)
        co_return RecorderUpdateStartOutcome::failed;
    auto starting = *view;
    starting.isStartingUpdate = true;
    emitView(starting);
    auto asking = m_api->startUpdate(m_adminToken, m_baseUrl);
    const auto outcome = co_await std::move(asking);
    // The caller gets the outcome even after a close; only the view is left alone then.
    if (*alive) {
        auto done = current().value_or(*view);
        done.isStartingUpdate = false;
        // An update already running on the box counts as requested too.
        done.updateRequested = outcome != RecorderUpdateStartOutcome::failed;
        emitView(done);
    }
    co_return outcome;
}

void BoxAutoUpdateCubit::toggle(bool enabled)
{
    tasks().start(runToggle(enabled));
}

void BoxAutoUpdateCubit::requestUpdate()
{
    tasks().start(runStart());
}

QCoro::Task<> BoxAutoUpdateCubit::runToggle(bool enabled)
{
    auto alive = m_alive;
    auto changing = setEnabled(enabled);
    // False also covers a change that `setEnabled()` turned down without asking the box.
    const bool accepted = co_await std::move(changing);
    if (*alive && !accepted)
        showError(toggleNoticeId, tr("Could not save update setting."));
}

QCoro::Task<> BoxAutoUpdateCubit::runStart()
{
    auto alive = m_alive;
    auto starting = startUpdate();
    const auto outcome = co_await std::move(starting);
    if (*alive && outcome == RecorderUpdateStartOutcome::failed)
        showError(startNoticeId, tr("Could not start the update."));
}

void BoxAutoUpdateCubit::showError(const char *id, const QString &message)
{
    // The notice center is optional, null by default; a failure then shows no message.
    if (!m_notices)
        return;
    m_notices->upsert(
        AppNoticeSpec::transient(id, message.toStdString(),
                                 TransientNoticeOptions{.variant = AppNoticeVariant::Error,
                                                        .icon = AppNoticeIcon::ErrorOutline}));
}

bool BoxAutoUpdateCubit::showsHint() const
{
    const auto view = current();
    return view && !view->enabled && view->availableUpdate.has_value();
}

QString BoxAutoUpdateCubit::version() const
{
    const auto view = current();
    return view && view->availableUpdate ? QString::fromStdString(view->availableUpdate->version)
                                         : QString();
}

} // namespace zavro

#include "moc_box_auto_update_cubit.cpp"
