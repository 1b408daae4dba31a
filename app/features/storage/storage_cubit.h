#pragma once

#include "core/result/result.h"
#include "core/state/cubit.h"
#include "core/state/loadable_state.h"
#include "core/stream/stream.h"
#include "domain/features/downloads/local_downloads_repository.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class NamedRowsModel;
class ServiceLocator;
class ViewLocalizations;

/// The sessions with local data and the bytes of every segment file on this device.
struct StorageData
{
    std::vector<LocalSessionEntry> entries;
    std::int64_t totalBytes = 0;

    /// The total minus what the entries account for, in 0..total: segments no listed session
    /// owns.
    std::int64_t orphanBytes() const;
    bool operator==(const StorageData &) const = default;
};

using StorageState = LoadableState<StorageData>;

/// The download use cases the local storage page runs.
struct StorageServices
{
    std::function<Stream<Result<std::vector<LocalSessionEntry>>>()> watchDownloads;
    std::function<QCoro::Task<Result<std::int64_t>>()> totalBytes;
    std::function<QCoro::Task<Result<void>>(std::string sessionId)> deleteSession;
    std::function<QCoro::Task<Result<void>>()> deleteAll;

    /// The engine's download use cases; a missing one leaves its service empty.
    static StorageServices from(ServiceLocator &locator);
};

/// The local storage page's state: the sessions with local data and the total cache size, and
/// one deletion at a time (a request while one runs is ignored), after which the list is read
/// afresh. Lives as long as its page; main thread only.
class StorageCubit : public Cubit<StorageState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the storage page by the page factory")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    /// The failure's message, "" while none; the view shows its own text for an empty message.
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY stateChanged)
    Q_PROPERTY(bool mutating READ mutating NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY stateChanged)
    Q_PROPERTY(bool hasTotal READ hasTotal NOTIFY stateChanged)
    /// Empty while there are no orphaned bytes.
    Q_PROPERTY(QString orphanText READ orphanText NOTIFY stateChanged)
    /// Rows "rowId" (the session's id), "title", "date" (a date), "sizeText", "mediaCount",
    /// "complete".
    Q_PROPERTY(zavro::NamedRowsModel *entries READ entries CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    explicit StorageCubit(StorageServices services, QObject *parent = nullptr);
    ~StorageCubit() override;

    /// Follows the local downloads; a second call does nothing.
    Q_INVOKABLE void start();
    QCoro::Task<> deleteSession(std::string sessionId);
    QCoro::Task<> deleteAll();
    /// The view's verbs, not awaited.
    Q_INVOKABLE void removeSession(const QString &sessionId);
    Q_INVOKABLE void removeAll();
    /// The title and size of an entry, for the confirmation.
    Q_INVOKABLE QVariantMap entry(const QString &sessionId) const;
    /// A recording's date in the medium format of the view's language ("07.12.2026",
    /// "Dec 7, 2026").
    Q_INVOKABLE QString mediumDate(const QDateTime &time) const;

    bool loading() const;
    bool loaded() const;
    bool failed() const;
    QString failureText() const;
    bool mutating() const;
    int count() const;
    QString totalText() const;
    bool hasTotal() const;
    QString orphanText() const;
    NamedRowsModel *entries() const { return m_rows.get(); }

private:
    QCoro::Task<> onSessions(Result<std::vector<LocalSessionEntry>> sessions);
    QCoro::Task<StorageData> withTotal(std::vector<LocalSessionEntry> entries);
    /// Marks the deletion; false when none may start.
    bool beginMutation();
    QCoro::Task<> rereadAfterMutation();
    const StorageData *data() const;
    void publishRows();

    StorageServices m_services;
    bool m_started = false;
    /// Stream results are numbered; a result whose total arrives after a newer one's is dropped.
    std::uint64_t m_generation = 0;
    std::unique_ptr<NamedRowsModel> m_rows;
    std::unique_ptr<ViewLocalizations> m_l10n;
};

} // namespace zavro
