/*
 * Turns view numbers and enum values into text and folds numbers into one hash; the functions
 * share no state.
 */
#include "panzoomer/models/view_text.h"

#include "panzoomer/models/view_mode.h"

#include <charconv>
#include <functional>

namespace zavro {

std::string viewNumberText(double value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // Whole numbers come out bare, so 4 becomes "4.0"; "0.5", "1e+20", "nan" and "inf" each
    // contain one of the three characters and stay as they are.
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

std::size_t hashViewNumbers(std::initializer_list<double> values)
{
    std::size_t hash = 17;
    for (const double value : values)
        hash = hash * 31 + std::hash<double>{}(value == 0 ? 0.0 : value);
    return hash;
}

const char *viewModeText(ViewMode mode)
{
    switch (mode) {
    case ViewMode::Constrained: return "ViewMode.constrained";
    case ViewMode::Autozoom: return "ViewMode.autozoom";
    // Free shares the exit below, which also answers a value outside the enum.
    case ViewMode::Free: break;
    }
    return "ViewMode.free";
}

const char *contentScalingText(ContentScaling scaling)
{
    switch (scaling) {
    case ContentScaling::Fit: return "ContentScaling.fit";
    case ContentScaling::FitHorizontally: return "ContentScaling.fitHorizontally";
    case ContentScaling::FitVertically: return "ContentScaling.fitVertically";
    case ContentScaling::Cover: break;
    }
    return "ContentScaling.cover";
}

} // namespace zavro
