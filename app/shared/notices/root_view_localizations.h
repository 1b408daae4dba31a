#pragma once

#include <functional>

namespace zavro {

class AppLocalizations;

/// The catalogue of the root view, for the texts of notices and dialogs raised away from any
/// view. None until a root view exists: what is raised before then is dropped, as there is
/// nothing to show it on. Main thread only.
class RootViewLocalizations
{
public:
    /// The root view came up; `catalogue` gives its current catalogue, or null once it is gone.
    void attach(std::function<const AppLocalizations *()> catalogue);
    void detach();
    const AppLocalizations *current() const;

private:
    std::function<const AppLocalizations *()> m_catalogue;
};

} // namespace zavro
