/*
 * Checks when NotificationService passes a notification on and to whom. The presenters write their
 * names into a vector owned by the test, so its content and order show which calls were made. The
 * service starts suppressed: until resume, a notification makes the matching presenter withdraw
 * instead of present. resume and suppress take effect just when they change that state.
 */
#include "domain/notifications/notification_service.h"

#include "tests/core/stream/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace zavro;

namespace {

// Records what it was handed, under its own name.
template <typename N> class RecordingPresenter : public TypedNotificationPresenter<N>
{
public:
    RecordingPresenter(std::string name, std::vector<std::string> &seen)
        : m_name(std::move(name)), m_seen(seen)
    {}

protected:
    void present(const N &) override { m_seen.push_back(m_name); }
    void withdrawOutdated(const N &) override { m_seen.push_back(m_name + " withdraws"); }

private:
    std::string m_name;
    // A reference to the test's vector, which therefore has to outlive the presenter; the tests
    // declare it before the service.
    std::vector<std::string> &m_seen;
};

long countMessages(const test::LogCapture &logs, const std::string &message)
{
    // Compares the whole message, so rewording a log text breaks the counts below.
    return std::count_if(logs.records().begin(), logs.records().end(),
                         [&](const LogRecord &r) { return r.message == message; });
}

} // namespace

TEST(NotificationService, DropsEverythingUntilTheFirstResume)
{
    std::vector<std::string> seen;
    NotificationService service(
        {std::make_shared<RecordingPresenter<BoxConnectionNotification>>("box", seen)});

    service.notify(BoxConnectionNotification(true));
    // The notification is not shown, but its presenter is still told to withdraw what is outdated.
    EXPECT_EQ(seen, std::vector<std::string>{"box withdraws"});
    // Emptied so that the next expectation sees just the calls made after resume.
    seen.clear();

    service.resume();
    service.notify(BoxConnectionNotification(false));
    EXPECT_EQ(seen, std::vector<std::string>{"box"});
}

TEST(NotificationService, HandsEachNotificationToTheFirstPresenterOfItsKindOnly)
{
    std::vector<std::string> seen;
    // The order of this list decides: of the two presenters for the same type, the earlier one
    // gets the notification.
    NotificationService service({
        std::make_shared<RecordingPresenter<FailureNotification>>("failure", seen),
        std::make_shared<RecordingPresenter<ConnectivityChangeNotification>>("first", seen),
        std::make_shared<RecordingPresenter<ConnectivityChangeNotification>>("second", seen),
    });
    service.resume();

    service.notify(ConnectivityChangeNotification(ConnectivityStatus::Offline));
    service.notify(BoxConnectionNotification(true)); // nobody takes it
    service.notify(FailureNotification(Failure::network()));

    // "second" is missing because the search stops at the first match. The names follow the order
    // of the notify calls, not that of registration, where "failure" comes first.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "failure"}));
}

TEST(NotificationService, SuppressesAndResumesOnlyOnAChangeOfState)
{
    // Created before the service is used, so that its log messages are captured.
    test::LogCapture logs;
    std::vector<std::string> seen;
    NotificationService service(
        {std::make_shared<RecordingPresenter<BoxConnectionNotification>>("box", seen)});
    int cleared = 0;
    service.setOnSuppress([&] { ++cleared; });

    // Each call is made twice, and the second must do nothing: one log line per change and one run
    // of the callback.
    service.resume();
    service.resume();
    service.suppress();
    service.suppress();
    service.notify(BoxConnectionNotification(true));

    EXPECT_EQ(countMessages(logs, "Resuming notifications"), 1);
    EXPECT_EQ(countMessages(logs, "Suppressing notifications"), 1);
    EXPECT_EQ(cleared, 1);
    // After suppress the service behaves as before the first resume: the presenter withdraws and
    // presents nothing.
    EXPECT_EQ(seen, std::vector<std::string>{"box withdraws"});
}
