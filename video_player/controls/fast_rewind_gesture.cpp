/*
 * Sorts taps into lone taps and counted double-tap runs with two one-shot timers. The first tap
 * only arms the single-tap timer; a second one before it fires cancels it and opens a sequence,
 * after which m_count above zero sends each further tap straight to step().
 */
#include "video_player/controls/fast_rewind_gesture.h"

namespace zavro {

FastRewindGesture::FastRewindGesture(PlayerClock clock, Callbacks callbacks)
    : m_callbacks(std::move(callbacks)), m_singleTapTimer(clock.timers->createTimer([this] {
          m_tapPending = false;
          if (m_callbacks.singleTap)
              m_callbacks.singleTap();
      })),
      m_sequenceTimer(clock.timers->createTimer([this] {
          m_count = 0;
          if (m_callbacks.sequenceEnded)
              m_callbacks.sequenceEnded();
      }))
{}

FastRewindGesture::~FastRewindGesture() = default;

void FastRewindGesture::tap()
{
    if (m_count > 0) {
        step();
        return;
    }
    if (!m_tapPending) {
        m_tapPending = true;
        m_singleTapTimer->start(doubleTapWindow);
        return;
    }
    // The second tap within the window: the first is no longer a lone tap.
    m_tapPending = false;
    m_singleTapTimer->stop();
    if (m_callbacks.sequenceStarted)
        m_callbacks.sequenceStarted();
    step();
}

void FastRewindGesture::step()
{
    ++m_count;
    // Starting it again on every step measures the window from the latest tap, so a run has no
    // length limit.
    m_sequenceTimer->start(sequenceWindow);
    if (m_callbacks.stepped)
        m_callbacks.stepped(m_count);
}

void FastRewindGesture::reset()
{
    m_singleTapTimer->stop();
    m_sequenceTimer->stop();
    m_tapPending = false;
    m_count = 0;
}

} // namespace zavro
