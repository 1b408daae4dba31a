#pragma once

#include "app/features/box/box_kinds.h"
#include "app/features/box/box_page_services.h"
#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/player/current_player_source.h"
#include "core/async/task_set.h"
#include "core/stream/stream.h"
#include "domain/features/permissions/permission.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

Q_MOC_INCLUDE("app/features/box/box_list_model.h")
Q_MOC_INCLUDE("app/features/box/box_page_panels.h")
Q_MOC_INCLUDE("app/features/box/zavro_box_bloc.h")
Q_MOC_INCLUDE("app/features/box/zavro_box_page_bloc.h")
Q_MOC_INCLUDE("app/shared/side_bars/side_bar_menu_controller.h")
Q_MOC_INCLUDE("app/shared/side_bars/side_bar_menu_model.h")
Q_MOC_INCLUDE("video_player/controller/zavro_video_player_controller_impl.h")
Q_MOC_INCLUDE("video_player/view/player_control_model.h")

namespace zavro {

class BoxListModel;
class BoxPagePanels;
class BoxPageRows;
class SideBarMenuController;
class SideBarMenuModel;
class ViewController;
class ZavroBoxPageBloc;
class ZavroVideoPlayerControlModel;
class ZavroVideoPlayerControllerImpl;

/// The admin token of the connected box with the base URL it goes to.
struct BoxAdminAccess
{
    std::string token;
    std::string baseUrl;
};

/// The box page's view state for QML: its state container, its player (replaced whenever
/// another camera or recording is chosen), the side-bar menu with the rail's entries by the
/// user's rights, the camera and recording rows, and the recording actions (stop, exclude,
/// delete), whose answers it shows as notices. Each action checks afresh, after every wait,
/// that the box is still connected and the card still listed; the admin token goes only to
/// the connected box it is stored for. The rights only hide controls: the box decides. The rows
/// and the cards' flags live in `BoxPageRows`, the services in `BoxPageServices`. Built by
/// the App each time the page is shown, and handed to the view; main thread only.
class BoxPageController : public QObject, public CurrentPlayerSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the App's box page overlay while the page is shown")
    Q_PROPERTY(zavro::ZavroBoxBloc *boxBloc READ boxBloc NOTIFY readyChanged)
    Q_PROPERTY(zavro::ZavroBoxPageBloc *pageBloc READ pageBloc NOTIFY readyChanged)
    Q_PROPERTY(zavro::SideBarMenuController *menu READ menu NOTIFY readyChanged)
    Q_PROPERTY(zavro::SideBarMenuModel *menuModel READ menuModel NOTIFY readyChanged)
    Q_PROPERTY(zavro::BoxListModel *cameras READ cameras NOTIFY readyChanged)
    Q_PROPERTY(zavro::BoxListModel *recordings READ recordings NOTIFY readyChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    /// The side bar open beside the rail; `NoPanel` with none.
    Q_PROPERTY(zavro::box_kinds::Panel openPanel READ openPanel NOTIFY openPanelChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(bool canPair READ canPair NOTIFY changed)
    /// "", "loading" or "failure": what lies over the video.
    Q_PROPERTY(
        zavro::box_kinds::PlayerStatus playerStatus READ playerStatusKind NOTIFY playerChanged)
    Q_PROPERTY(QString playerFailureMessage READ playerFailureMessage NOTIFY playerChanged)
    /// The overlay controls of the player on screen; null without a player.
    Q_PROPERTY(zavro::ZavroVideoPlayerControlModel *controls READ controls NOTIFY playerChanged)
    /// The containers of the side-bar panels.
    Q_PROPERTY(zavro::BoxPagePanels *panels READ panels CONSTANT)
    /// The page's admin sign-in dialog.
    Q_PROPERTY(zavro::BoxAdminAuthController *adminSignIn READ adminSignIn CONSTANT)
public:
    explicit BoxPageController(BoxPageServices services, QObject *parent = nullptr);
    ~BoxPageController() override;

    /// Everything the page takes from the App's services, over the App's box state and timers.
    static BoxPageServices servicesFrom(ServiceLocator &locator, std::shared_ptr<ZavroBoxBloc> box,
                                        std::shared_ptr<TimerSource> timers)
    {
        return BoxPageServices::from(locator, std::move(box), std::move(timers));
    }

    ZavroBoxBloc *boxBloc() const;
    ZavroBoxPageBloc *pageBloc() const { return m_page.get(); }
    SideBarMenuController *menu() const { return m_menu.get(); }
    SideBarMenuModel *menuModel() const { return m_menuModel.get(); }
    BoxListModel *cameras() const;
    BoxListModel *recordings() const;
    bool ready() const { return m_page != nullptr; }
    BoxPagePanels *panels() const { return m_panels.get(); }
    BoxAdminAuthController *adminSignIn() const { return m_adminSignIn.get(); }
    bool canManage() const { return m_canManage; }
    bool canPair() const { return m_canPair; }
    /// "", "loading" or "failure", for logs and tests.
    QString playerStatus() const;
    box_kinds::PlayerStatus playerStatusKind() const;
    QString playerFailureMessage() const;
    /// The player on screen now; none without a video library.
    ZavroVideoPlayerControllerImpl *player() const { return m_player.get(); }
    ZavroVideoPlayerControlModel *controls() const { return m_controls.get(); }
    ViewController *viewport() const { return m_viewport.get(); }

    ZavroVideoPlayerControllerImpl *currentPlayer() const override { return player(); }
    ZavroViewPortController *currentViewport() const override;
    KeepAwake *keepAwake() const override { return m_services.keepAwake.get(); }
    void watchCurrentPlayer(QObject *context, std::function<void()> changed) override;

    box_kinds::Panel openPanel() const;
    /// A rail toggle's tap: closes the open bar, or opens `panel`'s.
    Q_INVOKABLE void togglePanel(zavro::box_kinds::Panel panel);
    /// The recording flows, each after its confirmation in the view.
    Q_INVOKABLE void stopRecording(const QString &uuid);
    Q_INVOKABLE void excludeRecording(const QString &uuid);
    /// `scope` "local" or "everywhere".
    Q_INVOKABLE void deleteRecording(const QString &uuid, const QString &scope);
    /// Closes the side bars, ends the admin connection, then asks to leave the page.
    Q_INVOKABLE void signOutAdmin();
    Q_INVOKABLE void showFailureDetails();

    /// Closes the page's state container, its panels' containers, and lets go of its player.
    void close();

Q_SIGNALS:
    void readyChanged();
    void changed();
    void openPanelChanged();
    void playerChanged();
    /// An action needs the box and found it not connected: the view says so.
    void notConnected();
    void leaveRequested();

private:
    void build();
    void onPageState();
    void refreshRights();
    /// What the permission service says now of the right at the box; false without a box.
    bool allows(Permission permission, const std::optional<std::string> &boxId) const;
    void refreshRows();
    void replacePlayerFor(const std::string &key);
    void buildControls();
    void autoOpenCameras();
    void showMessage(const QString &text);
    bool cardListed(const std::string &uuid) const;
    std::optional<std::string> connectedBoxId() const;
    QCoro::Task<> runStop(std::string uuid);
    /// The stored admin token of box `boxId` and its base URL, once the token is read, while that
    /// box is still the connected one and the card of `uuid` still listed; none otherwise (also
    /// when the page went meanwhile).
    QCoro::Task<std::optional<BoxAdminAccess>> adminAccessTo(std::string boxId, std::string uuid);
    QCoro::Task<> runExclude(std::string uuid);
    QCoro::Task<> runDelete(std::string uuid, bool everywhere);
    QCoro::Task<> runSignOut();

    BoxPageServices m_services;
    std::shared_ptr<RecorderLocalApi> m_localApi;
    std::unique_ptr<ViewController> m_viewport;
    std::unique_ptr<ZavroVideoPlayerControllerImpl> m_player;
    // Kept, disposed, until the next replacement: the retired controls refer to it.
    std::shared_ptr<ZavroVideoPlayerControllerImpl> m_retiredPlayer;
    std::unique_ptr<ZavroVideoPlayerControlModel> m_controls;
    std::shared_ptr<ZavroVideoPlayerControlModel> m_retiredControls;
    std::unique_ptr<ZavroBoxPageBloc> m_page;
    std::unique_ptr<SideBarMenuController> m_menu;
    std::unique_ptr<SideBarMenuModel> m_menuModel;
    std::unique_ptr<BoxPageRows> m_rows;
    std::unique_ptr<BoxPagePanels> m_panels;
    std::unique_ptr<BoxAdminAuthController> m_adminSignIn;
    std::string m_selectionKey;
    int m_replacedPlayers = 0;
    bool m_autoOpened = false;
    bool m_canManage = false;
    bool m_canPair = false;
    bool m_mayManageCloudSync = false;
    Subscription m_permissionWatch;
    Subscription m_playerWatch;
    ViewLocalizations m_l10n;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
