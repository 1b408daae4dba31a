#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

class SecureStore;
class ZavroDb;

/// An account whose session ended while the device still held changes of it that the server had
/// not confirmed; its data stays until it signs in again or the user discards it.
struct ParkedAccount
{
    std::string userId;
    /// The account's e-mail address, or its name when the address is empty; "" when not given.
    std::string accountLabel;
    std::int64_t unsyncedChanges = 0;

    bool operator==(const ParkedAccount &) const = default;
};

/// The stored form: compact JSON with "user_id", "account_label" and "unsynced_changes" in
/// that order.
std::string encodeParkedAccount(const ParkedAccount &account);
/// The stored form read back; a text that is not such an object is a decoding failure.
Result<ParkedAccount> decodeParkedAccount(std::string_view text);

/// The part of the segment download service the wipe needs: it owns the downloaded media files.
class SegmentMediaDeleter
{
public:
    virtual ~SegmentMediaDeleter() = default;
    /// Removes every downloaded media file.
    virtual QCoro::Task<Result<void>> deleteAllMedia() = 0;
};

/// Keeps the facts that decide whose data the local database holds (owner, parked account,
/// playback account epoch) in `user_settings`, and empties the database of one account's data
/// with the secrets that belong to it. One instance over the one database; main thread only.
class AccountLocalStateStore
{
public:
    static constexpr std::string_view parkedAccountKey = "account_parked_unsynced_v1";
    static constexpr std::string_view ownerUserIdKey = "account_data_owner_user_id_v1";
    static constexpr std::string_view playbackAccountEpochKey = "playback_account_epoch_v1";

    /// The tables the wipe empties, in the order it deletes their rows; `documents` last.
    static constexpr std::array<std::string_view, 28> userScopedTables = {
        "document_tags",
        "document_players",
        "tactics_board_drafts_v1",
        "guest_live_refs_v1",
        "sport_session_engine_state_v1",
        "download_origin_v1",
        "download_state_v2",
        "session_settings_table",
        "pending_session_shares_v1",
        "pending_short_links_v1",
        "saved_shared_scenes_v1",
        "imported_sessions_v1",
        "virtual_entities_v1",
        "known_recorders_v1",
        "entity_visibility_v1",
        "tagging_focus_v1",
        "scene_tag_definitions_v2",
        "period_templates",
        "recording_table",
        "entity_table",
        "change_log",
        "sync_holes",
        "sync_peers",
        "crdt_consolidated_changes",
        "crdt_snapshot_documents",
        "crdt_snapshot_generations",
        "crdt_snapshot_frontiers",
        "documents",
    };

    AccountLocalStateStore(ZavroDb &db, SegmentMediaDeleter &media, SecureStore &secureStore);

    /// The parked account, or none when there is none or its marker is unreadable (a warning).
    QCoro::Task<Result<std::optional<ParkedAccount>>> readParkedAccount();
    QCoro::Task<Result<void>> writeParkedAccount(ParkedAccount account);
    QCoro::Task<Result<void>> clearParkedAccount();
    /// The decoded marker now and after every change of it; equal values are passed on once.
    Stream<std::optional<ParkedAccount>> watchParkedAccount();

    QCoro::Task<Result<std::optional<std::string>>> readOwnerUserId();
    QCoro::Task<Result<void>> writeOwnerUserId(std::string userId);
    QCoro::Task<Result<void>> clearOwnerUserId();

    /// 0 when never raised or when the stored text is not a decimal integer.
    QCoro::Task<Result<std::int64_t>> readPlaybackAccountEpoch();
    /// Raises the epoch by one in one transaction and returns the new value, so two overlapping
    /// calls never return the same one.
    QCoro::Task<Result<std::int64_t>> incrementPlaybackAccountEpoch();

    /// True when some stored document belongs to an organisation of the cloud.
    QCoro::Task<Result<bool>> hasCloudAccountResidue();
    /// Marks the account's own entities visible where no visibility decision exists yet and
    /// their entity document exists and is not deleted; all or nothing. Empty ids are skipped.
    QCoro::Task<Result<void>> revealAuthenticatedEntities(std::vector<std::string> entityIds);

    /// Deletes all downloaded media, then in one transaction every row of the user-scoped tables
    /// and the recorder token and share signing key settings; then the secure-store entries of
    /// the recorder tokens, signing keys and guest live keys of the deleted rows. A media failure
    /// stops the wipe before any row goes; a failed statement rolls every table back. A secret
    /// the store fails to delete is reported after the others were tried. The stored sign-in and
    /// its tokens, the clock state, the sport definitions cache and the other settings stay.
    QCoro::Task<Result<void>> wipeUserScopedData();

private:
    QCoro::Task<Result<std::optional<std::string>>> readSetting(std::string key);
    QCoro::Task<Result<void>> writeSetting(std::string key, std::string value);
    QCoro::Task<Result<void>> deleteSetting(std::string key);
    std::optional<ParkedAccount> parkedAccountOf(const std::optional<std::string> &stored) const;

    ZavroDb &m_db;
    SegmentMediaDeleter &m_media;
    SecureStore &m_secureStore;
    ZavroLogger m_log{"AccountLocalStateStore"};
};

} // namespace zavro

template <> struct std::hash<zavro::ParkedAccount>
{
    std::size_t operator()(const zavro::ParkedAccount &account) const noexcept;
};
