#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>

namespace zavro {

class AccountSheets;
class HomeActions;
class HomePageCubit;
class ServiceLocator;
class TimerSource;

/// The home page's container for QML, built from the App's services: the app state, the box
/// discovery, the sync state, the roster approval and the parked account. Main thread only.
class HomePageHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(zavro::HomePageCubit *cubit READ cubit NOTIFY cubitChanged)
    Q_MOC_INCLUDE("app/features/home/home_page_cubit.h")
public:
    explicit HomePageHost(QObject *parent = nullptr);
    ~HomePageHost() override;

    HomePageCubit *cubit() const { return m_cubit.get(); }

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
    std::unique_ptr<HomePageCubit> m_cubit;
};

} // namespace zavro
