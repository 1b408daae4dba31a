#pragma once

#include "core/state/cubit.h"
#include "core/state/loadable_state.h"
#include "domain/models/download/download_records.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class OneShotTimer;
class StorageBudgetRepository;
class TimerSource;

using StorageBudgetState = LoadableState<StorageBudget>;

/// The cap slider of the storage budget section: from 2 GB to what the downloads could grow to
/// without passing the disk floor (at most 200 GB), in whole-gigabyte steps.
struct StorageBudgetSlider
{
    static constexpr double minimumGb = 2;
    static constexpr double largestGb = 200;

    double maximum = largestGb;
    /// The shown value: the drag's while the user drags, else the stored cap, in range.
    double value = minimumGb;
    int divisions = 1;

    bool operator==(const StorageBudgetSlider &) const = default;

    /// `dragGb` is the value under the user's finger, none while nobody drags. Without a known
    /// free space the maximum is 200.
    static StorageBudgetSlider of(const StorageBudget &budget, std::int64_t storedGb,
                                  std::optional<double> dragGb);
};

/// The storage budget as the data settings page shows it: the repository's budgets as they are
/// published, a refresh when the section opens and every 5 s while it stays open. A failure on
/// the stream shows until the next budget. Lives as long as its section; main thread only.
class StorageBudgetCubit : public Cubit<StorageBudgetState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the data settings page by the page factory")
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString usedText READ usedText NOTIFY stateChanged)
    /// Empty without a cap.
    Q_PROPERTY(QString capText READ capText NOTIFY stateChanged)
    /// Whether a cap of at least 1 byte exists, and so the bar shows.
    Q_PROPERTY(bool hasCap READ hasCap NOTIFY stateChanged)
    /// Used ÷ cap in 0..1.
    Q_PROPERTY(double fraction READ fraction NOTIFY stateChanged)
    Q_PROPERTY(bool overCap READ overCap NOTIFY stateChanged)
    Q_PROPERTY(QString downloadsText READ downloadsText NOTIFY stateChanged)
    Q_PROPERTY(QString databaseText READ databaseText NOTIFY stateChanged)
    Q_PROPERTY(QString cacheText READ cacheText NOTIFY stateChanged)
    Q_PROPERTY(QString logsText READ logsText NOTIFY stateChanged)
    /// Empty when the free space is unknown.
    Q_PROPERTY(QString freeText READ freeText NOTIFY stateChanged)
    /// The policy as of the last refresh: "askUser" or "evictOldest".
    Q_PROPERTY(QString policy READ policy NOTIFY stateChanged)
public:
    static constexpr auto tickInterval = std::chrono::seconds{5};

    StorageBudgetCubit(std::shared_ptr<StorageBudgetRepository> repository,
                       std::shared_ptr<TimerSource> timers, QObject *parent = nullptr);
    ~StorageBudgetCubit() override;

    /// Asks for a new reading; the budget arrives through the watch.
    void refresh(std::string reason);
    /// The section opened: one refresh now, then one every 5 s until close().
    Q_INVOKABLE void open();
    /// The section closed: no more refreshes until it opens again.
    Q_INVOKABLE void pause();
    void close() override;

    /// The slider over the current budget for `storedGb`; `dragging` says whether `dragGb`
    /// counts. Maps "maximum", "value" and "divisions".
    Q_INVOKABLE QVariantMap slider(int storedGb, bool dragging, double dragGb) const;

    bool loaded() const;
    bool failed() const;
    QString usedText() const;
    QString capText() const;
    bool hasCap() const;
    double fraction() const;
    bool overCap() const;
    QString downloadsText() const;
    QString databaseText() const;
    QString cacheText() const;
    QString logsText() const;
    QString freeText() const;
    QString policy() const;

private:
    const StorageBudget *budget() const;
    void armTick();

    std::shared_ptr<StorageBudgetRepository> m_repository;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<OneShotTimer> m_tick;
};

} // namespace zavro
