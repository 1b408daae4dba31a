#pragma once

#include "core/result/result.h"
#include "host/presentation_screens.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace zavro {

class MethodChannel;

/// The second engine that shows the presentation mirror, with its window on the external display.
/// Owned by the presentation channel; main thread only.
class PresentationEngine
{
public:
    virtual ~PresentationEngine() = default;

    /// The engine's view identifier, unique within the process.
    virtual std::int64_t viewId() const = 0;
    /// "zavro/presentation_surface" as the mirror calls it; the host installs the handler.
    virtual MethodChannel &surfaceFromMirror() = 0;
    /// "zavro/presentation_surface" as the host calls it; the mirror answers.
    virtual MethodChannel &surfaceToMirror() = 0;
    /// Covers `screen` with the window and shows it without taking the keyboard focus.
    virtual void showOn(const PresentationScreen &screen) = 0;
    /// Brings the window to the front, still without the focus.
    virtual void raise() = 0;
    /// Hides the window; the engine stays until it is destroyed.
    virtual void orderOut() = 0;
    /// `onClose` runs when the window manager closes the window, or when the mirror's start-up
    /// fails after the engine started; it may destroy the engine.
    virtual void setOnClose(std::function<void()> onClose) = 0;
};

/// Starts a second engine running "presentationMain"; a failure when it does not start.
using PresentationEngineFactory = std::function<Result<std::unique_ptr<PresentationEngine>>()>;

} // namespace zavro
