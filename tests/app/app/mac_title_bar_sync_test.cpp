#include "app/app/mac_title_bar_sync.h"

#include "app/shared/channels/method_channel.h"
#include "app/shared/channels/window_channel.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <vector>

using namespace zavro;

TEST(MacTitleBarSync, SendsEachNewAppBarColourOnce)
{
    MethodChannel channel(WindowChannel::name);
    std::vector<qint64> sent;
    channel.setHandler([&](const MethodCall &call) {
        EXPECT_EQ(call.method, "setTitleBarColor");
        sent.push_back(call.arguments.toMap().value(QStringLiteral("color")).toLongLong());
        return MethodReply::success();
    });
    MacTitleBarSync sync(channel);

    sync.syncTheme(false);
    sync.syncTheme(false); // a rebuild without a change
    sync.syncTheme(true);
    sync.syncTheme(true);

    EXPECT_EQ(sent, (std::vector<qint64>{lightAppBarColor, darkAppBarColor}));
}

TEST(MacTitleBarSync, AHostWithoutAHandlerGetsTheColourAgainOnlyWhenItChanges)
{
    MethodChannel channel(WindowChannel::name);
    MacTitleBarSync sync(channel);
    sync.syncTheme(true); // unanswered

    int calls = 0;
    channel.setHandler([&](const MethodCall &) {
        ++calls;
        return MethodReply::success();
    });
    sync.syncTheme(true);
    EXPECT_EQ(calls, 0);
    sync.syncTheme(false);
    EXPECT_EQ(calls, 1);
}
