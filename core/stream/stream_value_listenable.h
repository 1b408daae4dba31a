#pragma once

#include "core/async/uncaught_error.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QObject>

#include <optional>
#include <utility>

namespace zavro {

/// The signal half of StreamValueListenable (a template cannot be a Q_OBJECT).
class StreamValueListenableBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~StreamValueListenableBase() override;

    /// The log message for an error of the source stream.
    static constexpr const char *streamErrorLabel = "AppBloc stream error";

Q_SIGNALS:
    void valueChanged();
};

/// A value-change notifier fed by a stream: every value of the stream becomes its value, and its
/// listeners hear of it only when the value differs from the current one. The root view hands one
/// over the AppBloc state stream to the router as its refresh signal. Main thread only.
template <typename T> class StreamValueListenable : public StreamValueListenableBase
{
public:
    /// Subscribes at once; a stream error is logged as a warning and otherwise ignored.
    StreamValueListenable(Stream<T> source, ZavroLogger log, QObject *parent = nullptr)
        : StreamValueListenableBase(parent), m_source(std::move(source)), m_log(std::move(log))
    {
        m_subscription = m_source.listen([this](const T &value) { setValue(value); },
                                         [this](std::exception_ptr error) {
                                             m_log.warning(streamErrorLabel, describeError(error));
                                         });
    }
    ~StreamValueListenable() override { dispose(); }

    /// Nothing until the stream has delivered its first value.
    const std::optional<T> &value() const { return m_value; }
    /// Notifies only when `value` differs from the current value; ignored after dispose().
    void setValue(T value)
    {
        if (m_disposed || (m_value && *m_value == value))
            return;
        m_value = std::move(value);
        Q_EMIT valueChanged();
    }
    /// Cancels the subscription; the value stays as it is and no longer changes.
    void dispose()
    {
        m_disposed = true;
        m_subscription.cancel();
    }

private:
    Stream<T> m_source;
    ZavroLogger m_log;
    Subscription m_subscription;
    std::optional<T> m_value;
    bool m_disposed = false;
};

} // namespace zavro
