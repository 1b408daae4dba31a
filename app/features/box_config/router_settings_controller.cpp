#include "app/features/box_config/router_settings_controller.h"

#include "app/features/box_config/router_settings_ap_cubit.h"
#include "app/features/box_config/router_settings_guest_cubit.h"
#include "app/features/box_config/uplink_wifi_cubit.h"
#include "domain/features/recorder_setup/recorder_local_api.h"

#include <QQmlEngine>

namespace zavro {

namespace {

template <typename T> void keepInCpp(const std::unique_ptr<T> &section)
{
    if (section)
        QQmlEngine::setObjectOwnership(section.get(), QQmlEngine::CppOwnership);
}

} // namespace

RouterSettingsController::RouterSettingsController(BoxAdminLink link, QObject *parent)
    : QObject(parent), m_link(std::move(link))
{
    m_tasks.start(start());
}

RouterSettingsController::~RouterSettingsController()
{
    close();
}

void RouterSettingsController::close()
{
    *m_alive = false;
    m_tasks.close();
    for (auto *section :
         std::initializer_list<StateContainerBase *>{m_uplink.get(), m_guest.get(), m_ap.get()})
        if (section)
            section->close();
}

QCoro::Task<> RouterSettingsController::start()
{
    auto alive = m_alive;
    auto finding = m_link.session();
    const auto session = co_await std::move(finding);
    if (!*alive)
        co_return;
    if (session) {
        auto reading = m_link.api->fetchNetworkMode(session->token, session->baseUrl);
        const auto mode = co_await std::move(reading);
        if (!*alive)
            co_return;
        // A box that names no mode, or cannot be asked, counts as one behind the travel router.
        m_mode = mode.value_or("glinet");
    }
    m_loading = false;
    if (m_mode == "glinet") {
        m_uplink = std::make_unique<UplinkWifiCubit>(m_link);
        keepInCpp(m_uplink);
        connect(m_uplink.get(), &UplinkWifiCubit::stateChanged, this,
                &RouterSettingsController::onUplinkState);
        m_uplink->refresh();
    }
    buildSections();
}

void RouterSettingsController::buildSections()
{
    if (m_mode == "glinet") {
        m_guest = std::make_unique<RouterGuestWifiCubit>(m_link);
        keepInCpp(m_guest);
        m_tasks.start(m_guest->load());
    }
    m_ap = std::make_unique<RouterApWifiCubit>(m_link, m_mode);
    keepInCpp(m_ap);
    m_tasks.start(m_ap->load());
    Q_EMIT changed();
}

void RouterSettingsController::onUplinkState()
{
    const bool exclusive = m_uplink && m_uplink->promptOpen();
    if (exclusive == m_exclusive)
        return;
    m_exclusive = exclusive;
    if (exclusive) {
        // The prompt fills the page: the other sections go, with what was typed into them. The
        // view lets go of them now; they stay until the prompt closes, so no binding of a view
        // on its way out reads a section that is gone.
        m_retired.clear();
        for (auto *section : std::initializer_list<StateContainerBase *>{m_guest.get(), m_ap.get()})
            if (section)
                section->close();
        Q_EMIT changed();
        return;
    }
    if (m_guest)
        m_retired.push_back(std::move(m_guest));
    if (m_ap)
        m_retired.push_back(std::move(m_ap));
    buildSections();
}

void RouterSettingsController::refresh()
{
    if (m_uplink)
        m_uplink->refresh();
}

} // namespace zavro

#include "moc_router_settings_controller.cpp"
