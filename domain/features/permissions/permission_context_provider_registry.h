#pragma once

#include "domain/features/permissions/permission_context_source.h"

namespace zavro {

/// Where the sync engine finds the shell's one permission context provider: its current context
/// and the stream of contexts. The provider is registered under this interface and under
/// PermissionContextSource as one instance.
class PermissionContextProviderRegistry : public PermissionContextSource
{
};

} // namespace zavro
