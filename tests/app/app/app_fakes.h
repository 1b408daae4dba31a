/*
 * Supplies the fakes that the tests of the App's state containers hand in instead of real
 * services. They come in two kinds: subjects whose values a test publishes to drive the code, and
 * counters or lists that a test reads afterwards. The members are public and the fakes do no
 * checking of their own, so a test can set any state directly.
 */
#pragma once

#include "core/stream/stream.h"
#include "domain/features/account/reestablish_server_session_use_case.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/box/reestablish_box_connection_use_case.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/sync/sync_manager.h"
#include "domain/notifications/notification_service.h"
#include "tests/fakes/fake_entities.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/fakes/fake_sync_manager.h"

#include <string>
#include <vector>

namespace zavro::test {

// In-memory stand-ins for the services the App's state containers take; each keeps what reached
// it and lets the test publish values.

class FakeDiscovery : public WatchBoxDiscoveryStatusUseCase
{
public:
    // Starts as unknown, which is not a conclusive status, so a watch stays open until the test
    // adds another value.
    BehaviorSubject<BoxDiscoveryStatus> statuses{BoxDiscoveryUnknown{}};
    Stream<BoxDiscoveryStatus> call() override { return statuses.stream(); }
};

class FakeExpectedDisconnect : public ExpectedBoxDisconnectNotifier
{
public:
    // A test may set this directly to begin in the expected state; expects then stays at 0, as it
    // counts calls of expectDisconnect alone.
    bool expected = false;
    int clears = 0;
    int expects = 0;
    bool isExpected() const override { return expected; }
    void expectDisconnect() override
    {
        expected = true;
        ++expects;
    }
    void clear() override
    {
        expected = false;
        ++clears;
    }
};

// Counts the attempt and then fails, so tests that use it show the app getting along without a
// box.
class FakeReestablishBox : public ReestablishBoxConnectionUseCase
{
public:
    int calls = 0;
    QCoro::Task<Result<void>> call() override
    {
        ++calls;
        co_return Failure::network("no box");
    }
};

// Fails like FakeReestablishBox, but as unauthorized: the answer for a session that has run out.
class FakeReestablishSession : public ReestablishServerSessionUseCase
{
public:
    int calls = 0;
    QCoro::Task<Result<void>> call() override
    {
        ++calls;
        co_return Failure::unauthorized("expired");
    }
};

class FakeRosterSlots : public MyRosterSlotsRepository
{
public:
    // Has no starting value given, unlike the statuses of FakeDiscovery. The optional lets a test
    // publish "not known" as something other than an empty set.
    BehaviorSubject<std::optional<std::set<std::string>>> slotIds;
    Stream<std::optional<std::set<std::string>>> watchMySlotIds() override
    {
        return slotIds.stream();
    }
};

// Records the notifications that reach it, as text.
class RecordingPresenter : public NotificationPresenter
{
public:
    std::vector<std::string> seen;
    // Accepts everything, so what is missing from seen was held back before it reached the
    // presenter.
    bool accepts(const ZavroNotification &) const override { return true; }
    void present(const ZavroNotification &notification) override
    {
        // The casts find the kind of notification at run time. Kinds without a text of their own
        // are recorded as "other", so an unexpected one still breaks a comparison of the whole
        // list.
        if (const auto *box = dynamic_cast<const BoxConnectionNotification *>(&notification))
            seen.push_back(box->connected ? "box connected" : "box disconnected");
        else if (const auto *net =
                     dynamic_cast<const ConnectivityChangeNotification *>(&notification))
            seen.push_back("network " + std::to_string(int(net->status)));
        else
            seen.push_back("other");
    }
};

} // namespace zavro::test
