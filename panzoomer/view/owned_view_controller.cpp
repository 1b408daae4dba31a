/*
 * Wraps a viewport controller for QML: words and plain numbers come in, are parsed and checked,
 * and are passed on as enums and sizes. The getters keep no copy but read the controller's current
 * value on each call, and one subscription turns every new value into the single change signal
 * that all properties share. On destruction, holders are told first, then the subscription ends,
 * then the controller is disposed.
 */
#include "panzoomer/view/owned_view_controller.h"

#include "panzoomer/controller/zavro_view_port_controller.h"

#include <cmath>
#include <optional>
#include <utility>

namespace zavro {

namespace {

// Exact, case-sensitive match; the words are the ones mode() returns, so a mode read from QML can
// be passed back.
std::optional<ViewMode> modeOf(const QString &word)
{
    if (word == QLatin1String("free"))
        return ViewMode::Free;
    if (word == QLatin1String("constrained"))
        return ViewMode::Constrained;
    if (word == QLatin1String("autozoom"))
        return ViewMode::Autozoom;
    return std::nullopt;
}

/// The scaling of a word: none for the empty word, no answer for a word that is no scaling.
std::optional<std::optional<ContentScaling>> scalingOf(const QString &word)
{
    // The outer optional tells whether the word was understood, the inner one whether a scaling
    // was asked for. Returning std::nullopt here would give an empty outer optional and so refuse
    // the empty word.
    if (word.isEmpty())
        return std::optional<ContentScaling>();
    if (word == QLatin1String("cover"))
        return ContentScaling::Cover;
    if (word == QLatin1String("fit"))
        return ContentScaling::Fit;
    if (word == QLatin1String("fitHorizontally"))
        return ContentScaling::FitHorizontally;
    if (word == QLatin1String("fitVertically"))
        return ContentScaling::FitVertically;
    return std::nullopt;
}

bool isSize(double value)
{
    // Zero passes: it stands for a content without a size, which the view setup accepts.
    return std::isfinite(value) && value >= 0;
}

} // namespace

OwnedViewController::OwnedViewController(QObject *parent)
    : QObject(parent), m_controller(ZavroViewPortController::create())
{
    // The handler captures this, so the subscription must be cancelled before the object is gone.
    m_values =
        m_controller->values().listen([this](const ViewParameter &) { Q_EMIT valueChanged(); });
}

OwnedViewController::~OwnedViewController()
{
    // Direct connections run inside this emit, so a ZavroViewPort detaches while the controller is
    // still alive. Cancelling next keeps the disposal from emitting valueChanged out of a
    // half-destroyed object.
    Q_EMIT disposing();
    m_values.cancel();
    m_controller->dispose();
}

QString OwnedViewController::mode() const
{
    switch (m_controller->mode()) {
    case ViewMode::Constrained: return QStringLiteral("constrained");
    case ViewMode::Autozoom: return QStringLiteral("autozoom");
    case ViewMode::Free: break;
    }
    return QStringLiteral("free");
}

double OwnedViewController::viewScale() const
{
    return m_controller->value().trafo().scale();
}

double OwnedViewController::translationX() const
{
    return m_controller->value().trafo().translation().dx;
}

double OwnedViewController::translationY() const
{
    return m_controller->value().trafo().translation().dy;
}

double OwnedViewController::contentWidth() const
{
    return m_controller->value().viewSetup().content().width;
}

double OwnedViewController::contentHeight() const
{
    return m_controller->value().viewSetup().content().height;
}

void OwnedViewController::setMode(const QString &mode)
{
    const auto parsed = modeOf(mode);
    if (!parsed) {
        m_log.warning("No view mode: " + mode.toStdString());
        return;
    }
    m_controller->setMode(*parsed);
}

void OwnedViewController::updateContent(double width, double height, double maxRotation,
                                        const QString &scaling)
{
    const auto parsed = scalingOf(scaling);
    if (!parsed) {
        m_log.warning("No content scaling: " + scaling.toStdString());
        return;
    }
    // Checked before the call, so a refused size or rotation leaves the controller untouched. The
    // rotation may be negative; it only has to be finite.
    if (!isSize(width) || !isSize(height) || !std::isfinite(maxRotation)) {
        m_log.warning("No content size: " + ViewSize{width, height}.toString());
        return;
    }
    m_controller->updateContent({width, height}, maxRotation, *parsed);
}

void OwnedViewController::setView(double translationX, double translationY, double scale,
                                  bool isZoom)
{
    // The controller itself keeps every number it shows finite and the scale above 0.
    m_controller->setView({{translationX, translationY}, scale}, isZoom);
}

} // namespace zavro

#include "moc_owned_view_controller.cpp"
