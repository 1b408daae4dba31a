#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

Q_MOC_INCLUDE("app/features/my_highlights/my_highlights_cubit.h")

namespace zavro {

class MyHighlightsCubit;
class ServiceLocator;

/// The highlights route's container for QML, and the scene its location asks to emphasise.
/// Main thread only.
class MyHighlightsPageHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    /// The route's "scene" parameter; empty without one.
    Q_PROPERTY(QString emphasisedScene READ emphasisedScene NOTIFY locationChanged)
    Q_PROPERTY(zavro::MyHighlightsCubit *cubit READ cubit NOTIFY cubitChanged)
public:
    explicit MyHighlightsPageHost(QObject *parent = nullptr);
    ~MyHighlightsPageHost() override;

    QString location() const { return m_location; }
    void setLocation(const QString &location);
    QString emphasisedScene() const { return m_scene; }
    MyHighlightsCubit *cubit() const { return m_cubit.get(); }

    void classBegin() override {}
    void componentComplete() override;

    /// The page's container over the App's document store and account, loading.
    static std::unique_ptr<MyHighlightsCubit> create(ServiceLocator &locator);

Q_SIGNALS:
    void locationChanged();
    void cubitChanged();

private:
    QString m_location;
    QString m_scene;
    std::unique_ptr<MyHighlightsCubit> m_cubit;
};

} // namespace zavro
