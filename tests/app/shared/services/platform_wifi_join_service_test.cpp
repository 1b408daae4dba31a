/*
 * Runs PlatformWifiJoinService against a MethodChannel whose handler plays the host, with one case
 * for each kind of answer. In each round join must give the expected result and pass on the SSID,
 * and the log history, cleared beforehand, must not contain the passphrase.
 */
#include "app/shared/services/platform_wifi_join_service.h"

#include "tests/support/run_task.h"

#include "app/shared/channels/method_channel.h"
#include "core/log/log_hub.h"

#include <gtest/gtest.h>

namespace zavro::test {
namespace {

TEST(PlatformWifiJoinService, MapsEveryHostAnswerToAResultAndNeverLogsThePassphrase)
{
    struct Case
    {
        const char *name;
        MethodChannel::Handler handler;
        WifiJoinResult result;
    };
    const auto answering = [](const char *answer) -> MethodChannel::Handler {
        return [answer](const MethodCall &) { return MethodReply::success(QString(answer)); };
    };
    const auto refusing = [](const char *code) -> MethodChannel::Handler {
        return [code](const MethodCall &) { return MethodReply::error(code, "no"); };
    };
    // An unknown word in a success reply counts as failed with no code. An error reply keeps its
    // code in the result, and "declined" gets an outcome of its own while "busy" becomes a plain
    // failure.
    const Case cases[] = {
        {"no handler (this desktop)", {}, {WifiJoinOutcome::unsupported, std::nullopt}},
        {"joined", answering("joined"), {WifiJoinOutcome::joined, std::nullopt}},
        {"already",
         answering("already_connected"),
         {WifiJoinOutcome::alreadyConnected, std::nullopt}},
        {"odd answer", answering("maybe"), {WifiJoinOutcome::failed, std::nullopt}},
        {"declined", refusing("declined"), {WifiJoinOutcome::declined, "declined"}},
        {"busy", refusing("busy"), {WifiJoinOutcome::failed, "busy"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogHub::instance().clearHistory();
        MethodChannel channel(PlatformWifiJoinService::channelName);
        QString passedSsid;
        // Wraps the handler to catch the SSID. An empty handler is passed on empty, because a
        // wrapper around it would make the channel look handled and hide the unsupported case.
        channel.setHandler(c.handler
                               ? MethodChannel::Handler([&, h = c.handler](const MethodCall &call) {
                                     passedSsid = call.arguments.toMap().value("ssid").toString();
                                     return h(call);
                                 })
                               : MethodChannel::Handler{});
        PlatformWifiJoinService service(channel);
        EXPECT_EQ(runTask(service.join("Guest Box", "pa55phrase")), c.result);
        if (c.handler) {
            EXPECT_EQ(passedSsid, "Guest Box");
        }
        // Run before the log is searched, so the lines that leave writes are checked too.
        runTask(service.leave("Guest Box"));
        for (const auto &record : LogHub::instance().history())
            EXPECT_EQ(record.message.find("pa55phrase"), std::string::npos) << record.message;
    }
    EXPECT_EQ((WifiJoinResult{WifiJoinOutcome::failed, "busy"}).toString(),
              "WifiJoinResult(failed, busy)");
}

} // namespace
} // namespace zavro::test
