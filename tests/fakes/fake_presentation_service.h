#pragma once

#include "app/shared/presentation/presentation_service.h"

#include <string>
#include <vector>

namespace zavro {

/// The host's external displays: none until a test plugs in one mirrored and one extended
/// display; presenting always succeeds.
class FakePresentationService : public PresentationService
{
public:
    const std::vector<ExternalDisplay> &displays() const override { return m_displays; }
    ExternalDisplayState state() const override { return m_state; }
    void refresh() override {}
    void present(const std::string &displayId) override
    {
        presented.push_back(displayId);
        m_state = ExternalDisplayState::Presenting;
        Q_EMIT changed();
    }
    void stop() override
    {
        m_state = ExternalDisplayState::Available;
        Q_EMIT changed();
    }
    void plugIn()
    {
        m_displays = {{"d1", "Studio", 1920, 1080, true}, {"d2", "Beamer", 3840, 2160, false}};
        m_state = ExternalDisplayState::Available;
        Q_EMIT changed();
    }
    std::vector<std::string> presented;

private:
    std::vector<ExternalDisplay> m_displays;
    ExternalDisplayState m_state = ExternalDisplayState::None;
};

} // namespace zavro
