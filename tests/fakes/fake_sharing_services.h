/*
 * Keeps documents, signing keys and the box link's status in memory and wires them into the share
 * use cases, so that a test can sign an opponent code with no database or box behind it. The world
 * creates its stores first, hands shared pointers to them to the use cases, and fills them in its
 * constructor. Since these parts point at the same stores, a key or document that a test changes
 * later is what the next read returns. The box stays outside that world: a test passes one to
 * `source` and can move its status with `connectTo`.
 */
#pragma once

#include "crdt/clock/hlc_clock.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/session/session_document.h"
#include "domain/features/box/box_repo.h"
#include "domain/features/sharing/build_opponent_share_use_case.h"
#include "domain/features/sharing/opponent_local_payload_source.h"
#include "domain/features/sharing/resolve_org_for_session_use_case.h"
#include "domain/features/sharing/share_signing_key_store.h"

#include "tests/fakes/fake_auth_state_repository.h"

#include <map>
#include <memory>
#include <string>

namespace zavro::test {

/// Documents in a map; only reads are answered.
class MemoryDocuments final : public DocumentRepository
{
public:
    std::map<std::string, CrdtDocument> documents;

    QCoro::Task<Result<void>> upsertDocument(CrdtDocument document) override
    {
        // Replaces the stored document whole when its id is already present; nothing is merged, so
        // the last call wins.
        documents.insert_or_assign(document.id, document);
        co_return Result<void>{};
    }
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string id) override
    {
        const auto found = documents.find(id);
        // An id that is not stored gives a successful read of nothing, not a failure, so a caller
        // takes its not-found path rather than its error path.
        if (found == documents.end())
            co_return std::optional<CrdtDocument>{};
        co_return std::optional<CrdtDocument>(found->second);
    }
    // The watches have no link to the map: an upsert reaches none of their listeners, and only
    // another `getDocument` shows the change.
    Stream<std::optional<CrdtDocument>> watchDocument(std::string) override { return {}; }
    Stream<std::vector<CrdtDocument>> watchDocumentsByType(std::string, std::optional<std::string>,
                                                           bool) override
    {
        return {};
    }
    Stream<std::vector<CrdtDocument>> watchDocumentsByParent(std::string,
                                                             std::optional<std::string>) override
    {
        return {};
    }
};

/// Signing keys in a map.
class MemoryShareSigningKeyStore final : public ShareSigningKeyStore
{
public:
    std::map<std::string, ShareSigningKey> keys;
    // Counts each `read`, also one that finds no key; looking into `keys` directly leaves it
    // unchanged.
    int reads = 0;

    QCoro::Task<Result<std::optional<ShareSigningKey>>> read(std::string orgId) override
    {
        ++reads;
        const auto it = keys.find(orgId);
        if (it == keys.end())
            co_return std::optional<ShareSigningKey>{};
        co_return std::optional<ShareSigningKey>(it->second);
    }
    QCoro::Task<Result<void>> write(ShareSigningKey k) override
    {
        // One key per organisation: a second write for the same `orgId` replaces the first.
        keys[k.orgId] = k;
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> remove(std::string orgId) override
    {
        // Erasing an organisation that has no key changes nothing and still reports success.
        keys.erase(orgId);
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> clear() override
    {
        keys.clear();
        co_return Result<void>{};
    }
};

/// The box link's status as the test sets it; every other operation fails without a box.
class FakeBoxLinkStatus final : public BoxRepo
{
public:
    // Starts as not found, so a watcher sees no box until the test calls `connectTo`.
    FakeBoxLinkStatus() : m_status(BoxDiscoveryStatus{BoxDiscoveryNotFound{}}) {}
    void connectTo(std::string baseUrl)
    {
        BoxDiscoveryConnected connected;
        connected.recorderBaseUrl = std::move(baseUrl);
        // The subject keeps its latest status, so a watcher that starts after this call still gets
        // the connected one first.
        m_status.add(BoxDiscoveryStatus{connected});
    }

    Stream<BoxDiscoveryStatus> watchDiscoveryStatus() override { return m_status.stream(); }
    Stream<Result<ConnectionStatus>> watchConnectionStatus() override { return {}; }
    Stream<Result<std::vector<BoxCamera>>> watchCameras() override { return {}; }
    Stream<Result<std::vector<BoxRecording>>> watchRecordings() override { return {}; }
    Stream<Result<std::vector<Entity>>> watchRecorderEntities() override { return {}; }
    QCoro::Task<Result<void>> connectWithToken(std::string, std::string, std::string) override
    {
        co_return Failure::network();
    }
    QCoro::Task<Result<void>> disconnectAdmin() override { co_return Failure::network(); }
    QCoro::Task<Result<void>> reestablishConnection() override { co_return Failure::network(); }
    // Its task carries no result, so unlike its neighbours it cannot report a failure; it
    // completes and leaves the status as it was.
    QCoro::Task<> reconnect() override { co_return; }
    QCoro::Task<Result<void>> startRecording(std::int64_t, std::string, std::string) override
    {
        co_return Failure::network();
    }
    QCoro::Task<Result<void>> stopRecording(std::string) override { co_return Failure::network(); }
    QCoro::Task<Result<void>> forgetRecording(std::string) override
    {
        co_return Failure::network();
    }
    QCoro::Task<Result<void>> startRecorderUpdate() override { co_return Failure::network(); }
    QCoro::Task<Result<BoxInfo>> getBoxInfo() override { co_return Failure::network(); }

private:
    BehaviorSubject<BoxDiscoveryStatus> m_status;
};

/// What signing an opponent code needs: a signed-in coach of "team-1" in "org-1" with the
/// organisation's key, and the session "session_1" of that team titled "Derby".
struct OpponentShareWorld
{
    static constexpr const char *purpose = "zavro-o2";

    // Members are initialised in the order they are declared, so the three stores must stay above
    // the use cases that copy their pointers. Moved below, they would be handed over before they
    // exist.
    std::shared_ptr<MemoryDocuments> documents = std::make_shared<MemoryDocuments>();
    std::shared_ptr<FakeAuthStateRepository> auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<MemoryShareSigningKeyStore> keys =
        std::make_shared<MemoryShareSigningKeyStore>();
    std::shared_ptr<BuildOpponentShareUseCase> opponentShare =
        std::make_shared<BuildOpponentShareUseCase>(keys, LongUrlBuilder("https://zavro.example"),
                                                    OpponentShareTokenBuilder(purpose));
    std::shared_ptr<ResolveOrgForSessionUseCase> resolveOrg =
        std::make_shared<ResolveOrgForSessionUseCase>(documents, auth);
    std::shared_ptr<const CrdtMaterializer> materializer = std::make_shared<CrdtMaterializer>();

    OpponentShareWorld()
    {
        ServerAuthSession session;
        session.token = "account-token";
        session.userId = "coach-1";
        session.orgId = "org-1";
        EntityMembership membership;
        membership.entityId = "team-1";
        membership.orgId = "org-1";
        session.entityMemberships = {membership};
        auth->setSession(session);
        // The ids have to line up: "session_1" belongs to "team-1", the membership places "team-1"
        // in "org-1", and the key is filed under "org-1". Filling the map directly skips `write`,
        // so the map's key must repeat the organisation by hand.
        keys->keys["org-1"] = {"org-1", "ZGVmZ2hpamtsbW5v",
                               "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8"};
        auto clock = HlcClock::create("device_0a1b2c3d4e5f").value();
        NewSession newSession;
        newSession.id = "session_1";
        newSession.ownerId = "coach-1";
        newSession.entityId = "team-1";
        newSession.title = "Derby";
        newSession.sessionType = "game";
        // A fixed instant keeps the document independent of the day the test runs. With the 90
        // minutes below, the session spans 1,800,000,000 to 1,800,005,400 seconds after the epoch.
        newSession.scheduledStart =
            std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
        newSession.expectedDurationMinutes = 90;
        auto document = SessionDocument::create(newSession, clock);
        // Stored straight into the map because a constructor cannot be a coroutine and so cannot
        // await `upsertDocument`.
        documents->documents.insert_or_assign(document.id, document);
    }

    std::shared_ptr<OpponentLocalPayloadSource> source(std::shared_ptr<BoxRepo> box,
                                                       std::shared_ptr<RecorderLocalApi> api) const
    {
        // Each call makes a new source, but all of them share this world's stores, so clearing
        // `keys` after this call also affects a source already handed out.
        return std::make_shared<OpponentLocalPayloadSource>(
            std::move(box), std::move(api), opponentShare, resolveOrg, documents, materializer);
    }
};

} // namespace zavro::test
