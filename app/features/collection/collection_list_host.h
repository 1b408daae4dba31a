#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <string>

namespace zavro {

class CollectionListCubit;
class ServiceLocator;

/// The add-to-collection sheet's container for QML: the collections of the team `entityId`
/// names, over the engine's services from the App, built anew for another team. Main thread
/// only.
class CollectionListHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString entityId READ entityId WRITE setEntityId NOTIFY entityIdChanged)
    Q_PROPERTY(zavro::CollectionListCubit *cubit READ cubit NOTIFY cubitChanged)
    Q_MOC_INCLUDE("app/features/collection/collection_list_cubit.h")
public:
    explicit CollectionListHost(QObject *parent = nullptr);
    ~CollectionListHost() override;

    QString entityId() const { return m_entityId; }
    void setEntityId(const QString &entityId);
    CollectionListCubit *cubit() const { return m_cubit.get(); }

    void classBegin() override {}
    void componentComplete() override;

    /// The container of a team over `locator`, for the view and its tests.
    static std::unique_ptr<CollectionListCubit> create(ServiceLocator &locator,
                                                       std::string entityId);

Q_SIGNALS:
    void entityIdChanged();
    void cubitChanged();

private:
    void rebuild();

    ServiceLocator *m_locator = nullptr;
    QString m_entityId;
    bool m_complete = false;
    std::unique_ptr<CollectionListCubit> m_cubit;
};

} // namespace zavro
