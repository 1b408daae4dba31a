/*
 * Stores a callback rather than a catalogue, so each lookup asks afresh; the answer is null before
 * attaching and after detaching.
 */
#include "app/shared/notices/root_view_localizations.h"

namespace zavro {

void RootViewLocalizations::attach(std::function<const AppLocalizations *()> catalogue)
{
    m_catalogue = std::move(catalogue);
}

void RootViewLocalizations::detach()
{
    m_catalogue = nullptr;
}

const AppLocalizations *RootViewLocalizations::current() const
{
    return m_catalogue ? m_catalogue() : nullptr;
}

} // namespace zavro
