#pragma once

#include <unistd.h>

#if defined(__linux__)
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

namespace zavro::test {

/// Makes file modes bind the threads started while it lives, also when the tests run as root, who
/// passes every permission check by default: it drops the overriding capabilities from the calling
/// thread's effective set and restores them at its end. Linux keeps capabilities per thread and a
/// new thread inherits its creator's, so a database built inside the scope meets the modes as any
/// user does, and nothing else in the process changes. Outside Linux, modes bind non-root users
/// anyway.
class ScopedPermissionChecks
{
public:
    ScopedPermissionChecks()
    {
        if (geteuid() != 0) {
            m_enforced = true;
            return;
        }
#if defined(__linux__)
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        m_dropped = syscall(SYS_capset, &header, reduced) == 0;
        m_enforced = m_dropped;
#endif
    }
    ~ScopedPermissionChecks()
    {
#if defined(__linux__)
        if (m_dropped) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            syscall(SYS_capset, &header, m_saved);
        }
#endif
    }
    ScopedPermissionChecks(const ScopedPermissionChecks &) = delete;
    ScopedPermissionChecks &operator=(const ScopedPermissionChecks &) = delete;

    /// False when the modes cannot be made to bind (root without the right to drop them).
    bool enforced() const
    {
        return m_enforced;
    }

private:
    bool m_enforced = false;
#if defined(__linux__)
    bool m_dropped = false;
    __user_cap_data_struct m_saved[2] = {};
#endif
};

} // namespace zavro::test
