#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>

namespace zavro {

class AccountSheets;
class App;
class DebugUnlockController;
class HomeActions;
class HomePageCubit;
class ServiceLocator;
class TimerSource;
class UserMenuController;

/// The home page's container for QML, built from the App's services: the app state, the box
/// discovery, the sync state, the roster approval and the parked account. Main thread only.
class HomePageHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(zavro::HomePageCubit *cubit READ cubit NOTIFY cubitChanged)
    /// The account menu of the app bar: settings and sign-out for a user without teams too.
    Q_PROPERTY(zavro::UserMenuController *userMenu READ userMenu NOTIFY cubitChanged)
    /// The logo's hidden tap series that switches the diagnostic mode.
    Q_PROPERTY(zavro::DebugUnlockController *debugUnlock READ debugUnlock NOTIFY cubitChanged)
    Q_MOC_INCLUDE("app/features/home/home_page_cubit.h")
    Q_MOC_INCLUDE("app/shared/views/account/user_menu_controller.h")
    Q_MOC_INCLUDE("app/shared/views/gates/debug_unlock_controller.h")
public:
    explicit HomePageHost(QObject *parent = nullptr);
    ~HomePageHost() override;

    HomePageCubit *cubit() const { return m_cubit.get(); }
    UserMenuController *userMenu() const { return m_userMenu.get(); }
    DebugUnlockController *debugUnlock() const { return m_debugUnlock.get(); }

    void classBegin() override {}
    void componentComplete() override;

    /// The container over `locator` and the App's state, for the view and its tests: the timers
    /// default to Qt's, the actions to the locator's or to the App's account sheets (none
    /// without them).
    static std::unique_ptr<HomePageCubit> create(ServiceLocator &locator, QObject *appBloc,
                                                 std::shared_ptr<TimerSource> timers = {},
                                                 AccountSheets *sheets = nullptr,
                                                 std::function<void()> openInviteCode = {});

Q_SIGNALS:
    void cubitChanged();
    /// The home page asks for the invitation code sheet, which its route view holds.
    void inviteCodeRequested();

private:
    void buildHeader(App &app);

    std::unique_ptr<HomePageCubit> m_cubit;
    std::unique_ptr<UserMenuController> m_userMenu;
    std::unique_ptr<DebugUnlockController> m_debugUnlock;
};

} // namespace zavro
