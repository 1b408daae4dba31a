#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// One document with own changes a peer refused for missing permission.
struct RejectedLocalDocument
{
    std::string documentId;
    /// Its document type ("scene", "session", ...).
    std::string documentType;
    /// "sync_write_forbidden" or "forbidden_org": the greatest of the document's reasons.
    std::string reason;
    /// This device's refused changes of the document.
    std::int64_t rejectedChanges = 0;
    /// Whether the change log holds any change of the document that is not quarantined.
    bool hasAcceptedChanges = false;

    bool isScene() const { return documentType == "scene"; }
    bool operator==(const RejectedLocalDocument &) const = default;
};

/// This device's changes that a peer refused for missing permission. They stay in the change log,
/// quarantined with the refusal code: no push sends them until they are offered again, and the
/// user may discard them. Keys are change keys (HLC text, NUL, document id). Main thread only.
class RejectedLocalChangesRepository
{
public:
    virtual ~RejectedLocalChangesRepository() = default;

    /// The documents with refused own changes, most recently refused first; one stream for every
    /// caller that replays its latest list and never repeats an equal one.
    virtual Stream<std::vector<RejectedLocalDocument>> permissionRejected() = 0;
    /// The keys of this device's refused changes, in change-log order.
    virtual QCoro::Task<Result<std::vector<std::string>>> permissionRejectedKeys() = 0;
    virtual QCoro::Task<Result<std::int64_t>> countPermissionRejectedChanges() = 0;
    /// Quarantines the changes of the keys (any device) with the lower-cased code; without a
    /// code a stored reason stays.
    virtual QCoro::Task<Result<void>> markRejected(std::vector<std::string> keys,
                                                   std::optional<std::string> code) = 0;
    /// Quarantines this device's not yet quarantined changes of the keys; the keys it marked.
    virtual QCoro::Task<Result<std::vector<std::string>>>
    markOwnRejected(std::vector<std::string> keys, std::string code) = 0;
    /// Clears the quarantine of this device's permission-refused changes of the keys.
    virtual QCoro::Task<Result<void>> liftPermissionRejected(std::vector<std::string> keys) = 0;
    /// Drops the document's refused own changes and rebuilds the document from the rest of its
    /// log, or removes it when nothing is left, in one transaction.
    virtual QCoro::Task<Result<void>> discard(std::string documentId) = 0;
};

/// The documents with refused own changes, for the sync notices and the refused-scene views.
class WatchPermissionRejectedDocumentsUseCase
{
public:
    explicit WatchPermissionRejectedDocumentsUseCase(
        std::shared_ptr<RejectedLocalChangesRepository> repository)
        : m_repository(std::move(repository))
    {}
    Stream<std::vector<RejectedLocalDocument>> call() const
    {
        return m_repository->permissionRejected();
    }

private:
    std::shared_ptr<RejectedLocalChangesRepository> m_repository;
};

/// The user gives up a document's refused changes.
class DiscardRejectedLocalDocumentUseCase
{
public:
    explicit DiscardRejectedLocalDocumentUseCase(
        std::shared_ptr<RejectedLocalChangesRepository> repository)
        : m_repository(std::move(repository))
    {}
    QCoro::Task<Result<void>> call(std::string documentId) const
    {
        return m_repository->discard(std::move(documentId));
    }

private:
    std::shared_ptr<RejectedLocalChangesRepository> m_repository;
};

} // namespace zavro
