#pragma once

#include <string>

namespace zavro {

/// Whether this device has proof that a box is the recorder it claims to be. A health answer is
/// unauthenticated: any host on the network can claim a recorder id, a `pro` mode and the
/// account's organisations, so the account's bearer goes only to a box this says is genuine.
class RecorderTrust
{
public:
    virtual ~RecorderTrust() = default;
    /// True only when the box with this recorder id has proven its identity to this device.
    virtual bool confirmsRecorder(const std::string &recorderId) const = 0;
};

/// Trusts no box: the default until the box link's trust store is registered.
class UntrustedRecorders final : public RecorderTrust
{
public:
    bool confirmsRecorder(const std::string &) const override { return false; }
};

} // namespace zavro
