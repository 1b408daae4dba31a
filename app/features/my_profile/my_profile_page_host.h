#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

Q_MOC_INCLUDE("app/features/my_profile/my_profile_cubit.h")

namespace zavro {

class MyProfileCubit;
class ServiceLocator;

/// The profile route's container for QML: the user's roster slots from the App's cloud API,
/// loading once the page is made. Main thread only.
class MyProfilePageHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(zavro::MyProfileCubit *cubit READ cubit NOTIFY cubitChanged)
public:
    explicit MyProfilePageHost(QObject *parent = nullptr);
    ~MyProfilePageHost() override;

    MyProfileCubit *cubit() const { return m_cubit.get(); }

    void classBegin() override {}
    void componentComplete() override;

    /// The page's container over the App's services: its own client with 10 s time-outs, the
    /// stored session's token, and the App's roster slots refreshed after an unlink.
    static std::unique_ptr<MyProfileCubit> create(ServiceLocator &locator);

Q_SIGNALS:
    void cubitChanged();

private:
    std::unique_ptr<MyProfileCubit> m_cubit;
};

} // namespace zavro
