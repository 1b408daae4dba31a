/*
 * Feeds the advisor a stream of dead-end states and checks when its notice becomes visible in the
 * notice centre. The Advisor fixture wires the services through a locator and shares one manual
 * timer with them, so waiting happens only through advance.
 */
#include "app/shared/services/network_coexistence_advisor.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/notices_registration.h"
#include "app/shared/notices/root_view_localizations.h"
#include "core/async/timer_source.h"
#include "core/locator/service_locator.h"
#include "domain/notifications/notification_service.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

struct Advisor
{
    Advisor() : l10n(std::move(loadAppLocalizations("en")).value())
    {
        initNotifications(locator, timers);
        locator.get<RootViewLocalizations>()->attach([this] { return l10n.get(); });
        locator.get<NotificationService>()->resume();
        centre = locator.get<AppNoticeCenter>();
        advisor = std::make_unique<NetworkCoexistenceAdvisor>(
            deadEnds.stream(), centre, locator.get<NotificationService>(), timers);
        advisor->start();
    }
    bool shown() const
    {
        for (const auto &spec : centre->visible())
            if (spec.id == NetworkCoexistenceAdvisor::noticeId)
                return true;
        return false;
    }

    // Declared first, so it outlives the locator, whose RootViewLocalizations was given a callback
    // that reads it.
    std::unique_ptr<AppLocalizations> l10n;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    ServiceLocator locator;
    std::shared_ptr<AppNoticeCenter> centre;
    StreamController<bool> deadEnds;
    // Declared last, so it is destroyed before the stream it listens to.
    std::unique_ptr<NetworkCoexistenceAdvisor> advisor;
};

} // namespace

TEST(NetworkCoexistenceAdvisor, HintsOnlyAtADeadEndThatLastsTenSeconds)
{
    Advisor f;
    f.deadEnds.add(false);
    f.deadEnds.add(true);
    f.timers->advance(9s);
    // A repeated true, nine seconds in, must not bring the hint forward.
    f.deadEnds.add(true);
    EXPECT_FALSE(f.shown());
    // Over before it settled: nothing, and a new dead end starts its own wait.
    f.deadEnds.add(false);
    f.timers->advance(5s);
    f.deadEnds.add(true);
    // The nine seconds of the first dead end do not count here; the notice needs ten seconds of
    // this one.
    f.timers->advance(9s);
    EXPECT_FALSE(f.shown());
    f.timers->advance(1s);
    EXPECT_TRUE(f.shown());

    f.deadEnds.add(false);
    EXPECT_FALSE(f.shown());
}

TEST(NetworkCoexistenceAdvisor, KeepsWatchingAfterAFailureOfItsInputs)
{
    Advisor f;
    int changes = 0;
    QObject::connect(f.centre.get(), &AppNoticeCenter::changed, [&] { ++changes; });
    f.deadEnds.add(false);
    f.deadEnds.add(false);
    f.timers->advance(20s);
    // Counting change signals also catches a needless withdrawal, which visible() alone would not
    // reveal.
    EXPECT_EQ(changes, 0);

    // An error on the stream must not end the subscription: the true that follows still starts a
    // full wait.
    f.deadEnds.addError(std::make_exception_ptr(std::runtime_error("path gone")));
    f.deadEnds.add(true);
    f.timers->advance(10s);
    EXPECT_TRUE(f.shown());
}
