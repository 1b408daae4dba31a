#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <string>

namespace zavro {

class OpponentPageCubit;
class ServiceLocator;

/// The opponent page's container for QML: the team and the opponent the route's location names,
/// over the engine's services from the App; a new location builds the container anew. Main
/// thread only.
class OpponentPageHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(zavro::OpponentPageCubit *cubit READ cubit NOTIFY cubitChanged)
    Q_MOC_INCLUDE("app/features/opponent/opponent_page_cubit.h")
public:
    explicit OpponentPageHost(QObject *parent = nullptr);
    ~OpponentPageHost() override;

    QString location() const { return m_location; }
    void setLocation(const QString &location);
    OpponentPageCubit *cubit() const { return m_cubit.get(); }

    void classBegin() override {}
    void componentComplete() override;

    /// The container of the page over `locator`, for the view and its tests.
    static std::unique_ptr<OpponentPageCubit> create(ServiceLocator &locator, std::string entityId,
                                                     std::string opponentId);

Q_SIGNALS:
    void locationChanged();
    void cubitChanged();

private:
    void rebuild();

    ServiceLocator *m_locator = nullptr;
    QString m_location;
    std::string m_entityId;
    std::string m_opponentId;
    bool m_complete = false;
    std::unique_ptr<OpponentPageCubit> m_cubit;
};

} // namespace zavro
