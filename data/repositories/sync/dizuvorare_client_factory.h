#pragma once

#include "data/repositories/sync/cloud_sync_organisations.h"
#include "data/repositories/sync/dizuvorare_http_sync_client.h"

#include <functional>
#include <memory>
#include <string>

namespace zavro {

class BaseGlobals;
class CrdtDocumentRepository;
class MissingDocumentRegistry;
class ServerRepo;
class SyncManagerImpl;
class TimerSource;

using DizuvorareClientFactory = CloudSyncOrganisationsHooks::ClientFactory;

/// What every organisation's cloud client is built from.
struct DizuvorareClientFactoryDeps
{
    /// The cloud API base URL (https; http to 127.0.0.1 in tests).
    std::string baseUrl;
    SyncManagerImpl *engine = nullptr;
    CrdtDocumentRepository *documents = nullptr;
    /// The account session (token, re-establishment); none sends without a token.
    std::function<std::shared_ptr<ServerRepo>()> serverRepo;
    std::function<std::shared_ptr<MissingDocumentRegistry>()> missingDocuments;
    /// Shared: a round still running when the App lets go of its services reads them.
    std::shared_ptr<const BaseGlobals> globals;
    std::shared_ptr<TimerSource> timers;
};

/// Builds an organisation's `DizuvorareHttpSyncClient` wired to the engine: the account's token,
/// the organisation's advertised vector, holes and own changes, pulled pages and snapshot
/// baselines through the engine's pull application (`applyDizuvorarePulled`,
/// `installDizuvorareSnapshot`), the confirmed frontier, refusals into the change log.
DizuvorareClientFactory makeDizuvorareClientFactory(DizuvorareClientFactoryDeps deps);

/// The organisation's version vector: per node, the newest stamp of its stored changes or of an
/// installed snapshot's frontier.
QCoro::Task<Result<SyncVersionVector>> organisationVersionVector(CrdtDocumentRepository &documents,
                                                                 std::string orgId);

} // namespace zavro
