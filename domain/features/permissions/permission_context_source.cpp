#include "domain/features/permissions/permission_context_source.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

FixedPermissionContextSource::FixedPermissionContextSource(PermissionContext context)
    : m_context(std::move(context))
{}

Stream<PermissionContext> FixedPermissionContextSource::watch() const
{
    // Each listener gets the one context and the stream stays open, as a provider's would.
    return startWith(m_unchanging.stream(), m_context);
}

} // namespace zavro
