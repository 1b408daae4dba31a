#pragma once

#include "app/features/box_config/box_admin_link.h"
#include "app/features/box_config/router_settings_ap_cubit.h"
#include "core/async/task_set.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

Q_MOC_INCLUDE("app/features/box_config/router_settings_ap_cubit.h")
Q_MOC_INCLUDE("app/features/box_config/router_settings_guest_cubit.h")
Q_MOC_INCLUDE("app/features/box_config/uplink_wifi_cubit.h")

namespace zavro {

class StateContainerBase;
class RouterGuestWifiCubit;
class UplinkWifiCubit;

/// The Wifi settings page of the box menu: reads the box's network mode once, then holds its
/// sections: behind the travel router ("glinet", also when the box names none) the uplink, the
/// guest Wi-Fi and the access point; otherwise the access point alone. While the uplink's
/// password prompt is open the other sections are gone; they come back anew, and load again,
/// when it closes. Built by the box page for each shown panel; main thread only.
class RouterSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the box page for its Wi-Fi panel")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(zavro::router_mode::RouterMode mode READ mode NOTIFY changed)
    Q_PROPERTY(bool exclusive READ exclusive NOTIFY changed)
    Q_PROPERTY(zavro::UplinkWifiCubit *uplink READ uplink NOTIFY changed)
    Q_PROPERTY(zavro::RouterGuestWifiCubit *guest READ guest NOTIFY changed)
    Q_PROPERTY(zavro::RouterApWifiCubit *ap READ ap NOTIFY changed)
public:
    /// A page over this link; it starts at once.
    explicit RouterSettingsController(BoxAdminLink link, QObject *parent = nullptr);
    ~RouterSettingsController() override;

    bool loading() const { return m_loading; }
    RouterMode mode() const { return routerModeOf(m_mode); }
    bool exclusive() const { return m_exclusive; }
    UplinkWifiCubit *uplink() const { return m_uplink.get(); }
    RouterGuestWifiCubit *guest() const { return m_guest.get(); }
    RouterApWifiCubit *ap() const { return m_ap.get(); }

    /// The page's pull: the uplink scans again (the mode is not read again).
    Q_INVOKABLE void refresh();
    void close();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> start();
    void buildSections();
    void onUplinkState();

    BoxAdminLink m_link;
    std::string m_mode = "glinet";
    bool m_loading = true;
    bool m_exclusive = false;
    std::unique_ptr<UplinkWifiCubit> m_uplink;
    std::unique_ptr<RouterGuestWifiCubit> m_guest;
    std::unique_ptr<RouterApWifiCubit> m_ap;
    /// Sections replaced after a prompt, kept until the next prompt opens.
    std::vector<std::unique_ptr<StateContainerBase>> m_retired;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
