#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class ServiceLocator;
class TagManagementCubit;

/// The tag page's container for QML: the team's tag vocabulary on a team's tag route, the
/// private one on the private tags route; takes the engine's services from the App and builds
/// the container anew for another location. Main thread only.
class TagManagementPageHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The route's whole location, as the router shows it.
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(zavro::TagManagementCubit *cubit READ cubit NOTIFY cubitChanged)
    Q_MOC_INCLUDE("app/features/tags/tag_management_cubit.h")
public:
    explicit TagManagementPageHost(QObject *parent = nullptr);
    /// A host over `locator`, for tests.
    explicit TagManagementPageHost(ServiceLocator &locator, QObject *parent = nullptr);
    ~TagManagementPageHost() override;

    QString location() const { return m_location; }
    void setLocation(const QString &location);
    TagManagementCubit *cubit() const { return m_cubit.get(); }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void locationChanged();
    void cubitChanged();

private:
    void rebuild();

    ServiceLocator *m_locator = nullptr;
    QString m_location;
    bool m_complete = false;
    std::unique_ptr<TagManagementCubit> m_cubit;
};

} // namespace zavro
