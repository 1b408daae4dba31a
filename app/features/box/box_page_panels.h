#pragma once

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

Q_MOC_INCLUDE("app/features/box_config/box_settings_cubit.h")
Q_MOC_INCLUDE("app/features/box_config/box_teams_model.h")
Q_MOC_INCLUDE("app/features/box_config/router_settings_controller.h")
Q_MOC_INCLUDE("app/features/box_input/box_input_page_model.h")
Q_MOC_INCLUDE("app/features/recorder_org_pairing/recorder_org_pairing_cubit.h")
Q_MOC_INCLUDE("app/features/recorder_storage/recorder_storage_cubit.h")

namespace zavro {

class BoxInputPageModel;
class BoxSettingsCubit;
class BoxTeamsModel;
class RecorderOrgPairingHost;
class RecorderStorageHost;
class RouterSettingsController;
class ServiceLocator;
class TimerSource;
class ZavroBoxBloc;
struct BoxPanelServices;

/// The containers of the box page's side-bar panels. Each panel the menu shows asks for a fresh
/// one, so a panel opened again loads the box afresh, as does the copy the menu slides out; the
/// container ends its work when its view is destroyed and is deleted at a later panel or with the
/// page (the view's delegates may still read it until then); a view that asks again gets the
/// same one, and a request without a view (a going view's last) gets none, so the view shows its
/// panel only over a container it holds. What they are built from is looked up at the first
/// panel, since most visits of the page open none. Main thread only; owned by the page.
class BoxPagePanels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the box page")
public:
    /// Over the App's services and box state; none of them is looked up before the first panel.
    BoxPagePanels(std::function<BoxPanelServices()> services, QObject *parent = nullptr);
    ~BoxPagePanels() override;

    /// The App's services for the panels of the page over `box`, on the App's `timers`.
    static std::function<BoxPanelServices()>
    servicesFrom(ServiceLocator &locator, ZavroBoxBloc *box, std::shared_ptr<TimerSource> timers);

    Q_INVOKABLE zavro::BoxSettingsCubit *boxSettingsFor(QObject *view);
    Q_INVOKABLE zavro::RouterSettingsController *routerSettingsFor(QObject *view);
    Q_INVOKABLE zavro::BoxTeamsModel *teamsFor(QObject *view);
    Q_INVOKABLE zavro::BoxInputPageModel *inputFor(QObject *view);
    Q_INVOKABLE zavro::RecorderOrgPairingHost *orgPairingFor(QObject *view);
    Q_INVOKABLE zavro::RecorderStorageHost *storageFor(QObject *view);

    /// Closes every container still held; later requests get none.
    void close();

private:
    /// Whether a container is built for `view`: not for none, nor after the close, nor without
    /// services (a test's page).
    bool serves(QObject *view) const;
    const BoxPanelServices &services();
    /// Hands `container` to the view's life; `closing` ends its work when the view goes.
    template <typename T>
    T *keepFor(QObject *view, std::unique_ptr<T> container, std::function<void(T &)> closing);

    std::function<BoxPanelServices()> m_lookUp;
    std::unique_ptr<BoxPanelServices> m_services;
    /// A container still held, for its view, with what ends its work.
    struct Held
    {
        QObject *view = nullptr;
        QPointer<QObject> container;
        std::function<void()> closing;
        /// Its view is gone and its work ended.
        bool retired = false;
    };
    /// The container built for `view`, while it is held; a binding that asks again gets the same.
    template <typename T> T *heldFor(QObject *view) const;
    /// The one container of `view`: the held one, or a new one `make` builds; none when the
    /// panels serve no view.
    template <typename T>
    T *containerFor(QObject *view, std::function<std::unique_ptr<T>(const BoxPanelServices &)> make,
                    std::function<void(T &)> closing);

    std::vector<Held> m_held;
    bool m_closed = false;
};

} // namespace zavro
