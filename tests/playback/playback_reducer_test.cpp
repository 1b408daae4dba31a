/*
 * Checks PlaybackReducer::reduce as a plain function from a snapshot and an event to the next
 * snapshot. Each event is applied to the same busy snapshot, and the whole result is compared, so
 * a field changed by mistake fails as surely as one left out. The snapshot is at generation 4,
 * which lets the tests send stale, current and newer events.
 */
#include "playback/playback_reducer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace zavro;
using namespace std::chrono;

namespace {

// The parameter hides the chrono type of the same name, which is why the type is written out in
// full below.
PlaybackTarget targetAt(std::int64_t seconds, PlaybackIntent intent)
{
    PlaybackTarget target;
    target.trackId = "t1";
    target.intent = intent;
    target.sessionTime = SessionInstant{std::chrono::seconds{seconds}};
    return target;
}

/// A snapshot in the middle of a playback, every field away from what any event sets, so that a
/// field an event must leave alone shows when it is touched.
PlaybackSnapshot playing()
{
    auto snapshot = PlaybackSnapshot::initial(targetAt(100, PlaybackIntent::LiveEdge));
    snapshot.liveEdgeAvailability = LiveEdgeAvailability::Available;
    snapshot.archiveAvailability = ArchiveAvailability::None;
    snapshot.desiredAction = PlaybackDesiredAction::Playing;
    snapshot.engine = PlaybackEngineState::Opening;
    snapshot.probe = PlaybackProbeState::Waiting;
    snapshot.interruption = PlaybackInterruption::SwitchingTrack;
    snapshot.lifecycle = TrackLifecycle::Finalized;
    // Leaves room on both sides: 3 is stale, 4 is current and 5 is new.
    snapshot.commandGeneration = 4;
    return snapshot;
}

// Carries no payload, and by default a generation one above that of playing(). The with... helpers
// in the table test add the payload.
PlaybackEvent event(PlaybackEventKind kind, std::int64_t generation = 5)
{
    PlaybackEvent e;
    e.kind = kind;
    e.generation = generation;
    return e;
}

} // namespace

TEST(PlaybackReducer, EveryEventKindChangesExactlyItsFields)
{
    using K = PlaybackEventKind;
    using S = PlaybackSnapshot;
    // expect receives a copy of playing() and writes only the fields the event may change.
    // Everything it does not name has to stay as it was.
    struct Case
    {
        PlaybackEvent event;
        std::function<void(S &)> expect;
    };
    // These helpers take the event by value and return the changed copy, so they can be used
    // inside the table's initialiser.
    auto withInterruption = [](PlaybackEvent e, PlaybackInterruption i) {
        e.interruption = i;
        return e;
    };
    auto withTarget = [](PlaybackEvent e) {
        e.target = targetAt(40, PlaybackIntent::Review);
        e.lifecycle = TrackLifecycle::Growing;
        return e;
    };
    auto withLiveEdge = [](PlaybackEvent e) {
        e.liveEdgeAvailability = LiveEdgeAvailability::TemporarilyUnavailable;
        return e;
    };
    auto withLifecycle = [](PlaybackEvent e) {
        e.lifecycle = TrackLifecycle::Growing;
        return e;
    };
    auto withTime = [](PlaybackEvent e) {
        e.sessionTime = SessionInstant{seconds{77}};
        return e;
    };
    const Case cases[] = {
        {withInterruption(event(K::CommandStarted), PlaybackInterruption::Buffering),
         [](S &s) {
             // Engine and probe get fixed values, while the interruption is the one the event
             // brings along.
             s.engine = PlaybackEngineState::Opening;
             s.probe = PlaybackProbeState::Idle;
             s.interruption = PlaybackInterruption::Buffering;
         }},
        {withInterruption(event(K::GenerationAdvanced), PlaybackInterruption::None),
         [](S &s) { s.interruption = PlaybackInterruption::None; }},
        {withTarget(event(K::TargetChanged)),
         [](S &s) {
             s.target = targetAt(40, PlaybackIntent::Review);
             s.lifecycle = TrackLifecycle::Growing;
         }},
        {event(K::EngineReady),
         [](S &s) {
             // Being ready also settles the probe and clears the interruption, whatever was set
             // before.
             s.engine = PlaybackEngineState::Ready;
             s.probe = PlaybackProbeState::Ready;
             s.interruption = PlaybackInterruption::None;
         }},
        {event(K::EngineFailed),
         [](S &s) {
             // desiredAction is not touched, so the wish to play survives the failure.
             s.engine = PlaybackEngineState::Idle;
             s.probe = PlaybackProbeState::Idle;
             s.interruption = PlaybackInterruption::RecoveringEngine;
         }},
        {event(K::ProbeStarted),
         [](S &s) {
             s.probe = PlaybackProbeState::Waiting;
             s.interruption = PlaybackInterruption::Buffering;
         }},
        {event(K::ProbeReady), [](S &s) { s.probe = PlaybackProbeState::Ready; }},
        {event(K::SegmentWaiting),
         [](S &s) {
             // Differs from PolicyBlocked below only in desiredAction: waiting for a segment keeps
             // the wish to play, a policy block pauses.
             s.engine = PlaybackEngineState::Idle;
             s.probe = PlaybackProbeState::Waiting;
             s.interruption = PlaybackInterruption::WaitingForSegment;
         }},
        {event(K::PolicyBlocked),
         [](S &s) {
             s.desiredAction = PlaybackDesiredAction::Paused;
             s.engine = PlaybackEngineState::Idle;
             s.probe = PlaybackProbeState::Waiting;
             s.interruption = PlaybackInterruption::WaitingForSegment;
         }},
        {event(K::UserPlay), [](S &s) { s.desiredAction = PlaybackDesiredAction::Playing; }},
        {event(K::UserPause), [](S &s) { s.desiredAction = PlaybackDesiredAction::Paused; }},
        {event(K::AppInactive),
         [](S &s) { s.interruption = PlaybackInterruption::AppLifecycleSuspended; }},
        {event(K::AppHidden),
         [](S &s) {
             // playing() is at Opening, which falls back to Idle. An engine that is already Ready
             // behaves differently and has its own test below.
             s.engine = PlaybackEngineState::Idle;
             s.interruption = PlaybackInterruption::AppLifecycleSuspended;
         }},
        {event(K::AppResumed), [](S &s) { s.interruption = PlaybackInterruption::None; }},
        {withLiveEdge(event(K::LiveEdgeAvailabilityChanged)),
         [](S &s) { s.liveEdgeAvailability = LiveEdgeAvailability::TemporarilyUnavailable; }},
        {withLifecycle(event(K::TrackUpdated)),
         [](S &s) { s.lifecycle = TrackLifecycle::Growing; }},
        {withTime(event(K::CabinArchiveReady)),
         [](S &s) {
             // The event brings only a time. The track id stays, the intent becomes Review, and
             // the rest is set to fixed values, so this row shows the widest change of all.
             s.target = targetAt(77, PlaybackIntent::Review);
             s.lifecycle = TrackLifecycle::Growing;
             s.liveEdgeAvailability = LiveEdgeAvailability::TemporarilyUnavailable;
             s.archiveAvailability = ArchiveAvailability::LocalSnapshot;
             s.desiredAction = PlaybackDesiredAction::Paused;
             s.engine = PlaybackEngineState::Ready;
             s.probe = PlaybackProbeState::Ready;
             s.interruption = PlaybackInterruption::None;
             s.startupPolicy = PlaybackStartupPolicy::CabinArchiveTailPaused;
         }},
    };
    std::set<PlaybackEventKind> covered;
    for (const auto &c : cases) {
        // Names the event kind in a failure message, since all rows share the same expectations.
        SCOPED_TRACE(memberName(c.event.kind));
        covered.insert(c.event.kind);
        auto expected = playing();
        // An accepted event also moves the snapshot to its own generation, whatever else it
        // changes.
        expected.commandGeneration = 5;
        c.expect(expected);
        EXPECT_EQ(PlaybackReducer::reduce(playing(), c.event), expected);

        // A fact of an older command changes nothing at all.
        auto stale = c.event;
        // 3 is below the snapshot's 4, so even commandGeneration has to stay as it is.
        stale.generation = 3;
        EXPECT_EQ(PlaybackReducer::reduce(playing(), stale), playing());
        // The current generation is accepted as well.
        auto current = c.event;
        // Equal is not stale: the steps of one command all report under the same generation.
        current.generation = 4;
        expected.commandGeneration = 4;
        EXPECT_EQ(PlaybackReducer::reduce(playing(), current), expected);
    }
    // The enumerators count up from zero, so the last one plus one is their number. This holds
    // while CabinArchiveReady stays last; a kind added after it would go unnoticed unless this
    // line changes too. A set is used so that two rows of one kind count once.
    EXPECT_EQ(covered.size(), std::size_t(PlaybackEventKind::CabinArchiveReady) + 1)
        << "an event kind without its row";
}

TEST(PlaybackReducer, AppHiddenLeavesAReadyEngineReady)
{
    auto ready = playing();
    // The only difference from the snapshot used in the table, where the same event turns Opening
    // into Idle.
    ready.engine = PlaybackEngineState::Ready;
    const auto next = PlaybackReducer::reduce(ready, event(PlaybackEventKind::AppHidden));
    EXPECT_EQ(next.engine, PlaybackEngineState::Ready);
    EXPECT_EQ(next.interruption, PlaybackInterruption::AppLifecycleSuspended);
}

TEST(PlaybackReducer, AnEventWithoutItsPayloadKeepsTheField)
{
    // Kinds that take what they change from the payload alone. Without it only the generation
    // moves, from 4 to 5. CommandStarted does not belong here, because it resets engine and probe
    // in any case.
    for (const auto kind :
         {PlaybackEventKind::TargetChanged, PlaybackEventKind::TrackUpdated,
          PlaybackEventKind::LiveEdgeAvailabilityChanged, PlaybackEventKind::GenerationAdvanced}) {
        SCOPED_TRACE(memberName(kind));
        auto expected = playing();
        expected.commandGeneration = 5;
        EXPECT_EQ(PlaybackReducer::reduce(playing(), event(kind)), expected);
    }
}
