/*
 * Sends method calls from an app-side wrapper through a registry that hands out channels by name,
 * with a handler standing in for the host.
 */
#include "app/shared/channels/method_channel.h"
#include "app/shared/channels/window_channel.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace zavro;

TEST(MethodChannel, HostAndAppReachTheSameChannelByName)
{
    MethodChannelRegistry channels;
    std::vector<std::pair<std::string, QVariant>> received;
    // The handler is set through one lookup and the call is made through another, so both must
    // reach the same channel object.
    channels.channel("zavro/window").setHandler([&](const MethodCall &call) {
        received.emplace_back(call.method, call.arguments);
        return MethodReply::success();
    });

    WindowChannel window(channels.channel(WindowChannel::name));
    window.setTitleBarColor(0xFF336699);

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, "setTitleBarColor");
    // 0xFF336699 is 4281558681, more than a signed 32-bit int can hold, so it is read as a 64-bit
    // value.
    EXPECT_EQ(received[0].second.toMap().value(QStringLiteral("color")).toLongLong(), 0xFF336699);
}

TEST(MethodChannel, AChannelWithoutAHandlerAnswersNotImplemented)
{
    MethodChannelRegistry channels;
    EXPECT_EQ(channels.channel("zavro/window").invokeMethod("setTitleBarColor"),
              MethodReply::notImplemented());
}
