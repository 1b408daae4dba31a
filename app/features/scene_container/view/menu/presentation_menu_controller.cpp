/*
 * Translates the state of the presentation service into the panel's texts and button state, and
 * runs the panel's one button. The readers work out their answer from the service at each call;
 * the controller itself keeps just a busy mark and an error line. The service's change signal is
 * passed on as the controller's own, so the view reads the properties again.
 */
#include "app/features/scene_container/view/menu/presentation_menu_controller.h"

#include "app/shared/presentation/presentation_service.h"

#include <QPointer>

#include <exception>

namespace zavro {

PresentationMenuController::PresentationMenuController(PresentationService *service,
                                                       QObject *parent)
    : QObject(parent), m_service(service)
{
    // Without a service nothing is connected and toggle returns before it emits, so the panel's
    // texts stay as first read.
    if (m_service)
        connect(m_service, &PresentationService::changed, this,
                &PresentationMenuController::changed);
}

bool PresentationMenuController::presenting() const
{
    return m_service && m_service->state() == ExternalDisplayState::Presenting;
}

QString PresentationMenuController::statusTitle() const
{
    if (!m_service)
        return tr("Not available");
    const auto &displays = m_service->displays();
    // The first display's mirroring is checked before the state, so a mirroring one gives this
    // title whatever the state is.
    if (!displays.empty() && displays.front().isMirrored)
        return tr("External display detected");
    switch (m_service->state()) {
    case ExternalDisplayState::Presenting: return tr("Presentation running");
    case ExternalDisplayState::Available: return tr("External display ready");
    case ExternalDisplayState::None: break;
    }
    return tr("No external display");
}

QString PresentationMenuController::statusText() const
{
    if (!m_service)
        return tr("Presentation is not available on this device.");
    const auto &displays = m_service->displays();
    if (displays.empty())
        return tr("Connect a second display.");
    const auto &display = displays.front();
    auto text = tr("%1 · %2 × %3")
                    .arg(QString::fromStdString(display.name))
                    .arg(display.width)
                    .arg(display.height);
    if (display.isMirrored)
        text += QStringLiteral("\n") +
                tr("This display is mirroring another display. Configure it as an extended "
                   "display in the system display settings to start the presentation.");
    return text;
}

QString PresentationMenuController::mainLabel() const
{
    return presenting() ? tr("Stop presentation") : tr("Present");
}

bool PresentationMenuController::mainEnabled() const
{
    if (!m_service || m_busy)
        return false;
    // Comes before the display check, so a running presentation can be stopped even when no free
    // display is listed.
    if (presenting())
        return true;
    for (const auto &display : m_service->displays())
        if (!display.isMirrored)
            return true;
    return false;
}

void PresentationMenuController::toggle()
{
    if (!m_service || m_busy)
        return;
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    // Presenting or stopping may run code that deletes this controller; the pointer then turns
    // null.
    QPointer self(this);
    try {
        if (presenting()) {
            m_service->stop();
        } else {
            const ExternalDisplay *target = nullptr;
            for (const auto &display : m_service->displays())
                if (!display.isMirrored) {
                    target = &display;
                    break;
                }
            if (target) {
                m_service->present(target->id);
                // A start can fail without throwing, so the state is read back. With no target
                // nothing was tried and no error is set.
                if (self && m_service && !presenting())
                    m_error = tr("Presentation could not be started.");
            }
        }
    } catch (const std::exception &e) {
        m_log.warning(std::string("Failed to toggle presentation from sidebar menu: ") + e.what());
        m_error = tr("Presentation could not be started.");
    }
    if (!self)
        return;
    // Reset before the second signal, so that the view reads the freed button and any error line
    // together.
    m_busy = false;
    Q_EMIT changed();
}

void PresentationMenuController::rescan()
{
    if (m_service && !m_busy)
        m_service->refresh();
}

} // namespace zavro

#include "moc_presentation_menu_controller.cpp"
