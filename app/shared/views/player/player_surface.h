#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

class CurrentPlayerSource;
class ZavroVideoPlayerControllerImpl;
class ZavroVideoView;
class ZavroViewPort;
class ZavroViewPortController;

/// The picture of a `CurrentPlayerSource`'s player, filling the item: inside the source's pan/zoom
/// viewport when it has one, else letterboxed. Follows every player the source puts in place and
/// lets go of it before the source goes. Main thread only.
class PlayerSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    /// A QObject that is a `CurrentPlayerSource`; any other object shows nothing.
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    /// The UI key of the video view inside.
    Q_PROPERTY(QString videoKey READ videoKey WRITE setVideoKey NOTIFY videoKeyChanged)
public:
    explicit PlayerSurface(QQuickItem *parent = nullptr);
    ~PlayerSurface() override;

    QObject *source() const { return m_sourceObject; }
    void setSource(QObject *source);
    QString videoKey() const;
    void setVideoKey(const QString &key);

Q_SIGNALS:
    void sourceChanged();
    void videoKeyChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void follow();
    void letGo();

    QPointer<QObject> m_sourceObject;
    CurrentPlayerSource *m_source = nullptr;
    ZavroViewPort *m_viewport = nullptr;
    ZavroVideoView *m_view = nullptr;
    ZavroVideoPlayerControllerImpl *m_shown = nullptr;
    ZavroViewPortController *m_shownViewport = nullptr;
};

} // namespace zavro
