#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QScreen;
class QWindow;

namespace zavro {

/// One attached screen as the presentation channel sees it.
struct PresentationScreen
{
    /// Screens are compared by this id: the platform's screen name.
    std::string id;
    std::string name;
    /// In device-independent pixels, global coordinates.
    QRect geometry;
    double pixelRatio = 1.0;
    /// The platform's screen; null for a screen a test made up.
    QPointer<QScreen> screen;
};

/// The screens and their changes, behind a seam so the channel runs against made-up screens in
/// tests. Main thread only.
class PresentationScreenSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// Every attached screen, in the platform's order.
    virtual std::vector<PresentationScreen> screens() const = 0;
    /// The id of the screen `window` lies on; none when it lies on no screen.
    virtual std::optional<std::string> screenIdOf(const QWindow &window) const = 0;
    /// The platform's main screen; none when there is no screen at all.
    virtual std::optional<std::string> mainScreenId() const = 0;

Q_SIGNALS:
    /// A screen came, went, or changed its geometry or pixel ratio.
    void screensChanged();
};

/// The screens of `QGuiApplication`.
class GuiScreenSource : public PresentationScreenSource
{
    Q_OBJECT
public:
    explicit GuiScreenSource(QObject *parent = nullptr);

    std::vector<PresentationScreen> screens() const override;
    std::optional<std::string> screenIdOf(const QWindow &window) const override;
    std::optional<std::string> mainScreenId() const override;

private:
    void watch(QScreen *screen);
};

/// Device pixels of `points` at `pixelRatio`, halves rounded away from zero.
std::int64_t devicePixels(int points, double pixelRatio);

} // namespace zavro
