#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/subscription_bag.h"

#include <QObject>

#include <optional>

namespace zavro {

/// The QObject half of every state container (Cubit, Bloc): the one notify signal, the closed
/// flag, the subscription bag and the started tasks. Views bind to `stateChanged()`; every
/// property of a container derives from its state. Main thread only.
class StateContainerBase : public QObject
{
    Q_OBJECT
public:
    explicit StateContainerBase(QObject *parent = nullptr);
    ~StateContainerBase() override;

    bool isClosed() const { return m_closed; }

    /// Sets the closed flag, cancels the bagged subscriptions one after the other in bag order,
    /// stops caring about the started tasks, then ends the state stream. From the first step on,
    /// bag() cancels at once and new states and events are ignored. A container that owns timers
    /// or other work overrides this, stops them first and then calls this. A second call does
    /// nothing.
    virtual void close();

Q_SIGNALS:
    void stateChanged();

protected:
    /// Keeps `subscription` until close(); after close() has begun, cancels it at once.
    SubscriptionRef bag(Subscription subscription) { return m_bag.bag(std::move(subscription)); }
    /// Cancels every bagged subscription, in order; later bag() calls are kept again.
    void resetBag() { m_bag.resetBag(); }
    /// Where the container starts the tasks it does not await.
    TaskSet &tasks() { return m_tasks; }
    /// The container's logger, named after its concrete class. It hides a file-local `logger()`
    /// of the container's `.cpp` inside its members.
    const ZavroLogger &logger() const;

    /// The container's own part of close(), after the bag and the tasks: the state stream ends.
    virtual void finishClose() {}

private:
    bool m_closed = false;
    SubscriptionBag m_bag;
    TaskSet m_tasks;
    mutable std::optional<ZavroLogger> m_logger;
};

} // namespace zavro
