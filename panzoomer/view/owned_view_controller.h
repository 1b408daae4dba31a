#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class ZavroViewPortController;

/// A viewport controller for a QML view that creates it, owns it and disposes it with itself:
/// declared inside the view, it lives exactly as long as the view and hands its `ViewController`
/// to the view's `ZavroViewPort`. Its properties follow the controller's value. Words that are no
/// mode or scaling and sizes that are no real size are refused with a warning and change
/// nothing. Main thread only.
class OwnedViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// "free", "constrained" or "autozoom".
    Q_PROPERTY(QString mode READ mode NOTIFY valueChanged)
    /// The shown scale: screen units per content unit.
    Q_PROPERTY(double viewScale READ viewScale NOTIFY valueChanged)
    /// The shift, in content units before the scale.
    Q_PROPERTY(double translationX READ translationX NOTIFY valueChanged)
    Q_PROPERTY(double translationY READ translationY NOTIFY valueChanged)
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY valueChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY valueChanged)
public:
    explicit OwnedViewController(QObject *parent = nullptr);
    /// Tells the views to let go (`disposing`), then disposes the controller.
    ~OwnedViewController() override;

    ZavroViewPortController &controller() const { return *m_controller; }

    QString mode() const;
    double viewScale() const;
    double translationX() const;
    double translationY() const;
    double contentWidth() const;
    double contentHeight() const;

    Q_INVOKABLE void setMode(const QString &mode);
    /// A new content size and rotation; `scaling` is "cover", "fit", "fitHorizontally",
    /// "fitVertically", or empty for none (the scale stays).
    Q_INVOKABLE void updateContent(double width, double height, double maxRotation = 0,
                                   const QString &scaling = {});
    /// A shift and scale within the limits of the mode.
    Q_INVOKABLE void setView(double translationX, double translationY, double scale,
                             bool isZoom = false);

Q_SIGNALS:
    void valueChanged();
    /// The controller is about to go: whoever holds it drops it now.
    void disposing();

private:
    std::unique_ptr<ZavroViewPortController> m_controller;
    Subscription m_values;
    ZavroLogger m_log{"OwnedViewController"};
};

} // namespace zavro
