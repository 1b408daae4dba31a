/*
 * Turns the screens Qt lists into PresentationScreen values and folds Qt's separate screen signals
 * into one screensChanged. The signal carries no data and no list is kept, so a listener calls
 * screens() again after it. Ids are screen names in all three queries, so their answers can be
 * compared.
 */
#include "host/presentation_screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace zavro {

namespace {

PresentationScreen describe(QScreen &screen)
{
    const auto name = screen.name().toStdString();
    const auto model = screen.model().trimmed().toStdString();
    // A blank model is empty after trimming, so the screen name serves as the label too.
    return {name, model.empty() ? name : model, screen.geometry(), screen.devicePixelRatio(),
            &screen};
}

} // namespace

std::int64_t devicePixels(int points, double pixelRatio)
{
    // A platform can report a ratio of 0 or NaN for a screen that is going away.
    if (!std::isfinite(pixelRatio) || pixelRatio <= 0)
        pixelRatio = 1.0;
    // 5 points at 1.5 make 7.5 and give 8; at a NaN ratio they give 5.
    return std::llround(double(points) * pixelRatio);
}

GuiScreenSource::GuiScreenSource(QObject *parent) : PresentationScreenSource(parent)
{
    // Screens attached before this object exists send no screenAdded, so they are watched from
    // here.
    for (auto *screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        Q_EMIT screensChanged();
    });
    // Sent while the screen is still listed; the change is reported once it has left the list.
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] {
        QMetaObject::invokeMethod(this, &GuiScreenSource::screensChanged, Qt::QueuedConnection);
    });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this,
            &PresentationScreenSource::screensChanged);
}

void GuiScreenSource::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &PresentationScreenSource::screensChanged);
    // QScreen has no separate signal for its pixel ratio; a changed devicePixelRatio is announced
    // through this one.
    connect(screen, &QScreen::physicalDotsPerInchChanged, this,
            &PresentationScreenSource::screensChanged);
}

std::vector<PresentationScreen> GuiScreenSource::screens() const
{
    std::vector<PresentationScreen> screens;
    for (auto *screen : QGuiApplication::screens())
        screens.push_back(describe(*screen));
    return screens;
}

std::optional<std::string> GuiScreenSource::screenIdOf(const QWindow &window) const
{
    const auto *screen = window.screen();
    if (!screen)
        return std::nullopt;
    return screen->name().toStdString();
}

std::optional<std::string> GuiScreenSource::mainScreenId() const
{
    const auto *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->name().toStdString();
}

} // namespace zavro

#include "moc_presentation_screens.cpp"
