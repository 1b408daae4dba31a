#pragma once

#include "app/shared/views/lists/named_rows_model.h"
#include "domain/features/downloads/local_downloads_repository.h"
#include "domain/models/download/download_records.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AppLocalizations;
class DeleteLocalSessionUseCase;
class LanguageChangeWatch;
class StorageBudgetRepository;

/// What the budget sheet reads and calls; every one may be absent.
struct StorageFullSheetServices
{
    /// The sessions kept on this device; the sheet takes the first list only.
    std::function<Stream<std::vector<LocalSessionEntry>>()> localSessions;
    std::shared_ptr<DeleteLocalSessionUseCase> deleteLocalSession;
    std::shared_ptr<StorageBudgetRepository> budget;
};

/// The storage budget sheet: the sessions kept on this device, oldest first, to pick for local
/// deletion; confirming deletes them one after the other, measures the budget anew and ends the
/// sheet with "freed". Main thread only; owned by whoever opened the sheet.
class StorageFullSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the storage-full sheet")
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    /// Rows of sessionId, title, subtitle and selected, by the session.
    Q_PROPERTY(zavro::NamedRowsModel *sessions READ sessions CONSTANT)
    /// "2 selected — 3.0 kB"; empty while nothing is selected.
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
public:
    /// `missingBytes` is the shortfall of the refused download.
    StorageFullSheetModel(StorageFullSheetServices services, std::int64_t missingBytes,
                          std::function<const AppLocalizations &()> localizations,
                          QObject *parent = nullptr);
    ~StorageFullSheetModel() override;

    Q_INVOKABLE void setSelected(const QString &sessionId, bool selected);
    /// Deletes the selection; nothing with an empty selection or while deleting.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    /// Stops listening; a running deletion goes on, but the sheet hears no more of it.
    void close();

    QString summary() const;
    bool loading() const { return !m_entries.has_value(); }
    bool empty() const { return m_entries && m_entries->empty(); }
    NamedRowsModel *sessions() const { return m_sessions.get(); }
    QString selectionText() const;
    bool canConfirm() const { return !m_selection.empty() && !m_deleting; }
    bool deleting() const { return m_deleting; }

    /// The sessions in the order shown; none until the list has arrived.
    const std::optional<std::vector<LocalSessionEntry>> &entries() const { return m_entries; }
    std::int64_t selectedBytes() const;

Q_SIGNALS:
    void changed();
    /// The sheet's answer: true after a confirmed deletion.
    void finished(bool freed);

private:
    QVariantList sessionRows() const;
    QCoro::Task<> loadSessions();
    QCoro::Task<> deleteSelection(std::vector<std::string> ids);

    StorageFullSheetServices m_services;
    std::int64_t m_missingBytes;
    std::optional<StorageBudget> m_budget;
    std::function<const AppLocalizations &()> m_localizations;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
    std::optional<std::vector<LocalSessionEntry>> m_entries;
    std::unique_ptr<NamedRowsModel> m_sessions = std::make_unique<NamedRowsModel>(
        QByteArrayList{"sessionId", "title", "subtitle", "selected"});
    /// In the order the user ticked them.
    std::vector<std::string> m_selection;
    bool m_deleting = false;
    bool m_closed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
    ZavroLogger m_log{"StorageFullSheet"};
};

} // namespace zavro
