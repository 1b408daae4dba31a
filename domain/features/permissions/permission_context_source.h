#pragma once

#include "domain/features/permissions/permission_context.h"

#include "core/stream/stream.h"

namespace zavro {

/// Where consumers obtain the permission context. Main thread only.
class PermissionContextSource
{
public:
    virtual ~PermissionContextSource() = default;

    virtual PermissionContext current() const = 0;
    /// The contexts as they change.
    virtual Stream<PermissionContext> watch() const = 0;
};

/// A source that holds one context for its whole life: `watch()` hands it to each listener once.
/// The session and entity features use it with the empty context when no provider is registered.
class FixedPermissionContextSource final : public PermissionContextSource
{
public:
    explicit FixedPermissionContextSource(PermissionContext context = PermissionContext::empty());

    PermissionContext current() const override { return m_context; }
    Stream<PermissionContext> watch() const override;

private:
    PermissionContext m_context;
    StreamController<PermissionContext> m_unchanging;
};

} // namespace zavro
