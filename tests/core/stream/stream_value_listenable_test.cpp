/*
 * Tests StreamValueListenable, which subscribes to a stream on construction, keeps the latest
 * value and emits the Qt signal valueChanged when that value changes. Stream errors are logged and
 * leave the value alone, and dispose ends both the subscription and further changes.
 */
#include "core/stream/stream_value_listenable.h"

#include "tests/core/stream/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zavro;
using zavro::test::LogCapture;

TEST(StreamValueListenable, HoldsTheLatestValueAndNotifiesOnlyOnChange)
{
    StreamController<int> source;
    StreamValueListenable<int> listenable(source.stream(), ZavroLogger("App"));
    int notified = 0;
    // The signal is declared on a base class that is not a template, since Qt's moc does not
    // support templates with Q_OBJECT.
    QObject::connect(&listenable, &StreamValueListenableBase::valueChanged, [&] { ++notified; });
    EXPECT_FALSE(listenable.value().has_value());

    source.add(1);
    // Equal to the value already held, so it does not notify: three adds give two signals, for
    // empty to 1 and for 1 to 2.
    source.add(1);
    source.add(2);

    EXPECT_EQ(listenable.value(), std::optional<int>(2));
    EXPECT_EQ(notified, 2);
}

TEST(StreamValueListenable, LogsAStreamErrorAsAWarningAndKeepsListening)
{
    LogCapture logs;
    StreamController<int> source;
    StreamValueListenable<int> listenable(source.stream(), ZavroLogger("App"));
    source.addError(std::make_exception_ptr(std::runtime_error("state stream broke")));
    source.add(3);

    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].level, LogLevel::Warning);
    EXPECT_EQ(logs.records()[0].message, "AppBloc stream error");
    EXPECT_EQ(logs.records()[0].exception->text, "state stream broke");
    EXPECT_EQ(listenable.value(), std::optional<int>(3));
}

TEST(StreamValueListenable, DisposeCancelsTheSubscriptionAndFreezesTheValue)
{
    StreamController<int> source;
    StreamValueListenable<int> listenable(source.stream(), ZavroLogger("App"));
    source.add(1);
    listenable.dispose();
    source.add(2);
    // After dispose the direct setter is ignored as well, so the value stays 1 and not 2 or 3.
    listenable.setValue(3);
    EXPECT_FALSE(source.hasListener());
    EXPECT_EQ(listenable.value(), std::optional<int>(1));
}
