#pragma once

namespace zavro {

/// Whether a drop of the box connection is expected: for a while after the box's Wi-Fi settings
/// were changed, the box goes away and comes back on its own, and nobody should be told.
class ExpectedBoxDisconnectNotifier
{
public:
    virtual ~ExpectedBoxDisconnectNotifier() = default;
    virtual bool isExpected() const = 0;
    /// Starts the expectation afresh with a full window (90 s), before the box's Wi-Fi changes.
    virtual void expectDisconnect() = 0;
    /// Ends the expectation and its timer.
    virtual void clear() = 0;
};

} // namespace zavro
