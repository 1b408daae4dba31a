#include "app/features/box_config/router_settings_guest_cubit.h"

#include "app/shared/notices/app_notice_messenger.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/recorder_setup/recorder_local_api.h"

namespace zavro {

RouterGuestWifiCubit::RouterGuestWifiCubit(BoxAdminLink link, QObject *parent)
    : Cubit(RouterGuestWifiState{}, parent), m_link(std::move(link)), m_pauses(m_link.timers)
{}

RouterGuestWifiCubit::~RouterGuestWifiCubit()
{
    close();
}

void RouterGuestWifiCubit::close()
{
    *m_alive = false;
    m_pauses.cancel();
    Cubit::close();
}

QCoro::Task<> RouterGuestWifiCubit::load()
{
    auto alive = m_alive;
    auto finding = m_link.session();
    const auto session = co_await std::move(finding);
    if (!*alive || !session)
        co_return;
    auto reading = m_link.api->fetchGuestWifi(session->baseUrl);
    const auto guest = co_await std::move(reading);
    if (!*alive)
        co_return;
    auto next = state();
    next.guest = guest;
    setState(next);
}

QCoro::Task<> RouterGuestWifiCubit::rotate()
{
    auto alive = m_alive;
    if (!state().guest || state().rotating)
        co_return;
    const std::string oldKey = state().guest->key;
    auto finding = m_link.session();
    const auto session = co_await std::move(finding);
    if (!*alive || !session)
        co_return;
    auto next = state();
    next.rotating = true;
    setState(next);
    auto expected = m_link.expectedDisconnect;
    if (expected)
        expected->expectDisconnect();
    auto rotating = m_link.api->rotateGuestWifi(session->token, session->baseUrl);
    const bool accepted = co_await std::move(rotating);
    if (!*alive)
        co_return;
    if (!accepted) {
        if (expected)
            expected->clear();
        finishRotation(tr("The guest WiFi code could not be refreshed."));
        co_return;
    }
    auto waiting = waitForRotation(session->baseUrl, oldKey);
    const bool arrived = co_await std::move(waiting);
    if (!*alive)
        co_return;
    if (arrived) {
        if (expected)
            expected->clear();
        finishRotation(tr("The guest WiFi code was refreshed."));
        co_return;
    }
    // The window stays open until it ends by itself: the router may still switch the code.
    finishRotation(tr("The refresh is taking longer than expected. The current code remains "
                      "visible until the new one is active on the router."));
}

QCoro::Task<bool> RouterGuestWifiCubit::waitForRotation(std::string baseUrl, std::string oldKey)
{
    auto alive = m_alive;
    for (int check = 0; check < rotationChecks; ++check) {
        auto pausing = m_pauses.pause(rotationCheckPause);
        const bool ranOut = co_await std::move(pausing);
        if (!*alive || !ranOut)
            co_return false;
        auto reading = m_link.api->fetchGuestWifi(baseUrl);
        const auto guest = co_await std::move(reading);
        if (!*alive)
            co_return false;
        if (guest && guest->key != oldKey) {
            auto next = state();
            next.guest = guest;
            setState(next);
            co_return true;
        }
    }
    co_return false;
}

void RouterGuestWifiCubit::finishRotation(const QString &notice)
{
    auto next = state();
    next.rotating = false;
    setState(next);
    AppNoticeMessenger(m_link.notices.get()).showSnackBar(notice.toStdString());
}

void RouterGuestWifiCubit::refreshCode()
{
    tasks().start(rotate());
}

QString RouterGuestWifiCubit::ssid() const
{
    return state().guest ? QString::fromStdString(state().guest->ssid) : QString();
}

QString RouterGuestWifiCubit::key() const
{
    return state().guest ? QString::fromStdString(state().guest->key) : QString();
}

} // namespace zavro

#include "moc_router_settings_guest_cubit.cpp"
