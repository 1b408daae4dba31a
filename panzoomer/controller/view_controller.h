#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "panzoomer/controller/zavro_view_port_controller.h"

#include <optional>

namespace zavro {

/// The viewport controller: applies the rules of the current mode to every transformation, so
/// that its value always agrees with its setup. Main thread only.
class ViewController : public ZavroViewPortController
{
public:
    ViewController();
    ~ViewController() override;

    const ViewParameter &value() const override { return m_value.value(); }
    Stream<ViewParameter> values() const override { return m_value.stream(); }
    ViewMode mode() const override { return value().viewSetup().mode(); }

    void setMode(ViewMode mode) override;
    void allowBorder(bool allow) override;
    void updateContent(ViewSize size, double maxRotation,
                       std::optional<ContentScaling> scaling) override;
    void updateViewPort(ViewSize size) override;
    void setView(const TransformationParameter &trafo, bool isZoom) override;
    void dispose() override;

    /// The scaling last given to updateContent with one.
    std::optional<ContentScaling> contentScaling() const { return m_scaling; }

    /// The scale of `scaling` for `content` in `viewPort`; 0 without a scaling.
    static double computeScale(ViewSize content, std::optional<ContentScaling> scaling,
                               ViewSize viewPort);

private:
    /// `trafo` under the rules of `setup`'s mode, published with `setup` as the new value.
    void apply(const ViewSetup &setup, const TransformationParameter &trafo, bool isZoom);
    void publish(ViewParameter value);
    /// How much the kept scaling's scale changes from one content and viewport to another; 1
    /// without a kept scaling or without a size to start from.
    double followFactor(ViewSize fromContent, ViewSize fromViewPort, ViewSize toContent,
                        ViewSize toViewPort) const;

    BehaviorSubject<ViewParameter> m_value;
    std::optional<ContentScaling> m_scaling;
    bool m_disposed = false;
    ZavroLogger m_log{"ViewController"};
};

} // namespace zavro
