#pragma once

#include "video_player/async/player_clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zavro {

/// The taps of one double-tap seek region. A second tap within 250 ms of the first starts a
/// sequence; it and every tap within 750 ms of the previous one count one step, and the sequence
/// ends 750 ms after the last tap. A lone tap that gets no second one within 250 ms is given up,
/// so that it acts as a tap on the overlay beneath. Main thread; owned by the overlay's model.
class FastRewindGesture
{
public:
    static constexpr auto doubleTapWindow = std::chrono::milliseconds{250};
    static constexpr auto sequenceWindow = std::chrono::milliseconds{750};

    struct Callbacks
    {
        /// A lone tap, given up after the double-tap window.
        std::function<void()> singleTap;
        /// Before the first step of a sequence.
        std::function<void()> sequenceStarted;
        /// After each step; `count` from 1.
        std::function<void(int count)> stepped;
        std::function<void()> sequenceEnded;
    };

    FastRewindGesture(PlayerClock clock, Callbacks callbacks);
    ~FastRewindGesture();

    void tap();
    /// Steps of the running sequence; 0 while idle.
    int count() const { return m_count; }
    /// Drops a pending tap and a running sequence without calling anything.
    void reset();

private:
    void step();

    Callbacks m_callbacks;
    std::unique_ptr<OneShotTimer> m_singleTapTimer;
    std::unique_ptr<OneShotTimer> m_sequenceTimer;
    bool m_tapPending = false;
    int m_count = 0;
};

} // namespace zavro
