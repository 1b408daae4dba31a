/*
 * Passes method calls straight to `handleWindowChannelCall` with a callback that notes the colour,
 * so no window is needed. Each test checks both the reply and whether the callback ran.
 */
#include "host/main_window.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace zavro;

namespace {

MethodCall colorCall(QVariant arguments)
{
    return {"setTitleBarColor", std::move(arguments)};
}
QVariantMap colorMap(QVariant color)
{
    return {{QStringLiteral("color"), std::move(color)}};
}

} // namespace

TEST(MainWindow, TitleBarColourIsTheSrgbColourOfTheArgbInteger)
{
    struct Case
    {
        QVariant color;
        QColor expected;
    };
    // The top byte is alpha: 0xFF336699 is opaque with red 0x33, green 0x66 and blue 0x99. The
    // values arrive as qint64, int and unsigned int, and all three must be accepted.
    const Case cases[] = {
        {qint64{0xFF336699}, QColor::fromRgbF(0x33 / 255.f, 0x66 / 255.f, 0x99 / 255.f, 1.f)},
        {0, QColor::fromRgbF(0.f, 0.f, 0.f, 0.f)},
        {0x80FF0000u, QColor::fromRgbF(1.f, 0.f, 0.f, 0x80 / 255.f)},
        // Bits above bit 31 are ignored.
        {qint64{0x1FF336699}, QColor::fromRgbF(0x33 / 255.f, 0x66 / 255.f, 0x99 / 255.f, 1.f)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.color.toString().toStdString());
        std::optional<QColor> set;
        const auto reply = handleWindowChannelCall(colorCall(colorMap(c.color)),
                                                   [&](const QColor &color) { set = color; });
        EXPECT_EQ(reply, MethodReply::success());
        ASSERT_TRUE(set.has_value());
        // Compared as 8-bit channels, so float rounding inside QColor cannot fail the test.
        EXPECT_EQ(set->rgba(), c.expected.rgba());
    }
}

TEST(MainWindow, ACallWithoutAnIntegerColourIsRejectedAndChangesNothing)
{
    // QVariant would convert 1.5 and true to an integer, so the handler has to look at the stored
    // type. The last entry is an integer that is not wrapped in a map.
    const QVariant bad[] = {QVariant{},    QVariantMap{},  colorMap(QStringLiteral("0xFF336699")),
                            colorMap(1.5), colorMap(true), QVariant{42}};
    for (const auto &arguments : bad) {
        // An invalid QVariant has a null type name, which must not reach the trace message.
        SCOPED_TRACE(arguments.typeName() ? arguments.typeName() : "null");
        bool set = false;
        const auto reply =
            handleWindowChannelCall(colorCall(arguments), [&](const QColor &) { set = true; });
        EXPECT_EQ(reply, MethodReply::error("bad_args", "color is required"));
        EXPECT_FALSE(set);
    }
}

TEST(MainWindow, AnyOtherMethodIsNotImplemented)
{
    bool set = false;
    const auto reply =
        handleWindowChannelCall({"setTitle", colorMap(1)}, [&](const QColor &) { set = true; });
    EXPECT_EQ(reply, MethodReply::notImplemented());
    EXPECT_FALSE(set);
}
