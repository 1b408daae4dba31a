#pragma once

#include <optional>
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
    /// The numeric base URL the box answered at when it proved its identity; none when it did
    /// not, or when that proof carried no address. Another device may take over the address a
    /// box had: a credential goes only to the box at the address it was proven at.
    virtual std::optional<std::string> confirmedAddress(const std::string &recorderId) const
    {
        (void)recorderId;
        return std::nullopt;
    }
};

/// Trusts no box: the default until the box link's trust store is registered.
class UntrustedRecorders final : public RecorderTrust
{
public:
    bool confirmsRecorder(const std::string &) const override { return false; }
};

} // namespace zavro
