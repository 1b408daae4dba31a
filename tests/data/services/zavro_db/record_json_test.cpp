/*
 * Checks the JSON form of the database records from both sides. Writing must mask secrets, use the
 * field names as keys and give times as epoch milliseconds; reading must restore an equal record
 * and refuse input that lacks a key or holds another kind of value. Most tests run a table of
 * cases, with the case label put in the trace so that a failure names its record.
 */
#include "data/services/zavro_db/record_json.h"

#include "data/services/zavro_db/dao/download_origin_dao.h"
#include "data/services/zavro_db/dao/guest_live_ref_dao.h"
#include "data/services/zavro_db/dao/imported_session_dao.h"
#include "data/services/zavro_db/dao/pending_session_share_dao.h"
#include "data/services/zavro_db/dao/pending_short_link_dao.h"
#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"
#include "data/services/zavro_db/dao/server_dao.h"
#include "data/services/zavro_db/dao/session_settings_dao.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/user_setting_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;

namespace {

// Takes the same unit the JSON shows, so a time built from 1709287200123 is expected back as that
// very number.
DbDateTime recordJsonAt(std::int64_t milliseconds)
{
    return DbDateTime::utc(DbInstant{std::chrono::milliseconds{milliseconds}});
}

// The share token is the one value here that must not reach the JSON; the other fields are
// ordinary text and times.
DbImportedSession importedSession()
{
    DbImportedSession session;
    session.sessionId = "s1";
    session.code = "CODE1";
    session.importedAt = recordJsonAt(1000);
    session.lastMetadataRefreshAt = recordJsonAt(2000);
    session.sessionName = "Derby";
    session.sessionDate = recordJsonAt(3000);
    session.sport = "football";
    session.metadataUpdatedAt = recordJsonAt(4000);
    session.videosJson = "[]";
    session.shareToken = std::string("share-token-SECRET-3");
    session.eventsJson = "[]";
    session.shareStatus = "active";
    return session;
}

TEST(RecordJson, NoJsonFormOfARowCarriesItsSecret)
{
    struct Case
    {
        const char *record;
        nlohmann::ordered_json json;
        // Values that must not occur anywhere in the dumped text.
        std::vector<std::string> secrets;
        // Keys that must still be present, holding the mask in place of the value.
        std::vector<std::string> maskedKeys;
    };
    const DbGuestLiveRef guest{.ownSessionId = "own",
                               .boxMdns = "box.local",
                               .boxSessionId = "bs",
                               .guestKey = "guest-key-SECRET-4",
                               .wifiSsid = "Away",
                               .shareToken = std::string("opp-share-SECRET-5"),
                               .createdAt = recordJsonAt(1),
                               .lastSeenAt = recordJsonAt(2)};
    DbPendingSessionShare share;
    share.token = "share-token-SECRET-6";
    share.shortCode = "abc";
    share.createdAt = recordJsonAt(5);
    // The secrets are numbered 1 to 8 without repeats, so a hit in the dump tells which field
    // leaked. The last two cases share one record type: for a setting it is the key that decides
    // whether the value is masked, as the unmasked setting at the end of the test shows.
    const Case cases[] = {
        {"session",
         DbServerAuthSession{"u1", "access-SECRET-1", "refresh-SECRET-2", "{}", std::nullopt}
             .toJson(),
         {"access-SECRET-1", "refresh-SECRET-2"},
         {"token", "refreshToken"}},
        {"imported session", importedSession().toJson(), {"share-token-SECRET-3"}, {"shareToken"}},
        {"guest reference",
         guest.toJson(),
         {"guest-key-SECRET-4", "opp-share-SECRET-5"},
         {"guestKey", "shareToken"}},
        {"pending share", share.toJson(), {"share-token-SECRET-6"}, {"token"}},
        {"recorder token",
         DbUserSetting{"recorder_token_box1", "recorder-SECRET-7"}.toJson(),
         {"recorder-SECRET-7"},
         {"value"}},
        {"signing key",
         DbUserSetting{"share_signing_key_org1", R"({"key_id":"k","key":"signing-SECRET-8"})"}
             .toJson(),
         {"signing-SECRET-8"},
         {"value"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        // The search covers the whole text, so a secret copied into an unexpected field is found
        // too. None of the secrets has a character that JSON escapes; otherwise the escaped form
        // would slip past the search.
        const std::string text = c.json.dump();
        for (const auto &secret : c.secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        // at() throws on an absent key, so leaving the field out does not pass for masking it.
        for (const auto &key : c.maskedKeys)
            EXPECT_EQ(c.json.at(key), std::string(secretMask)) << key;
    }
    // A setting outside the secret families is shown as it is.
    EXPECT_EQ(DbUserSetting("recorder_last_url_v1", "http://box").toJson().at("value"),
              "http://box");
}

TEST(RecordJson, KeysAreTheFieldNamesAndTimesAreEpochMilliseconds)
{
    struct Case
    {
        const char *record;
        // The ordered form keeps the order in which keys were added, so comparing the dumped text
        // also fixes the key order.
        nlohmann::ordered_json json;
        const char *expected;
    };
    // One optional is empty and the other is set: the empty one must appear as null and not drop
    // its key.
    const DbPendingShortLink link{"c1", "https://zav.ro/x", recordJsonAt(1709287200123),
                                  2,    std::nullopt,       std::string("timeout")};
    const DbDownloadState state{"m1", "s1", "completed", 1.0, 2048, 2048, std::nullopt};
    const Case cases[] = {
        {"short link", link.toJson(),
         R"({"code":"c1","longUrl":"https://zav.ro/x","createdAt":1709287200123,"attempts":2,)"
         R"("lastAttemptAt":null,"lastError":"timeout"})"},
        {"session settings", DbSessionSettings{"s1", true, std::nullopt}.toJson(),
         R"({"sessionId":"s1","automaticDownload":true,"downloadProfile":null})"},
        // The column is total_bytes, whatever the field holds.
        {"download state", state.toJson(),
         R"({"mediaId":"m1","sessionId":"s1","status":"completed","progress":1.0,)"
         R"("totalBytes":2048,"downloadedBytes":2048,"updatedAt":null})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.json.dump(), c.expected);
    }
}

TEST(RecordJson, RecordsWithoutSecretsReadBackTheirJsonForm)
{
    // The optionals are the other way round from the key test above: the time is set and the error
    // is empty.
    const DbPendingShortLink link{"c1", "https://zav.ro/x", recordJsonAt(77),
                                  2,    recordJsonAt(99),   std::nullopt};
    EXPECT_EQ(DbPendingShortLink::fromJson(link.toJson()).value(), link);
    // 12.5 and 3.25 are exact in binary, so equality after the round trip does not depend on
    // rounding.
    const DbSavedSharedScene scene{"code",         "https://zav.ro/s",
                                   "s1",           "v1",
                                   12.5,           3.25,
                                   std::nullopt,   std::string("Anna"),
                                   std::nullopt,   recordJsonAt(1),
                                   recordJsonAt(2)};
    EXPECT_EQ(DbSavedSharedScene::fromJson(scene.toJson()).value(), scene);
    const DbSessionSettings settings{"s1", false, std::nullopt};
    EXPECT_EQ(DbSessionSettings::fromJson(settings.toJson()).value(), settings);
}

TEST(RecordJson, ReadingRefusesMissingKeysAndValuesOfAnotherKind)
{
    // Every case below is this object with at most one thing wrong, so a refusal can be traced to
    // that change.
    const nlohmann::ordered_json valid =
        DbPendingShortLink{"c1", "u", recordJsonAt(5), 1, std::nullopt, std::nullopt}.toJson();
    struct Case
    {
        const char *what;
        nlohmann::ordered_json json;
        bool readable;
    };
    // Works on a copy, which leaves `valid` unchanged for the cases that follow.
    const auto with = [&valid](const char *key, nlohmann::ordered_json value) {
        auto changed = valid;
        changed[key] = std::move(value);
        return changed;
    };
    auto withoutCode = valid;
    withoutCode.erase("code");
    // A JSON 1.0 is stored as a real number and not as an integer, so it is refused as a count
    // although its value is whole. A time must be a number as well: ISO text is not parsed.
    const Case cases[] = {
        {"valid", valid, true},
        {"an optional given", with("lastError", "boom"), true},
        {"no code", withoutCode, false},
        {"null code", with("code", nullptr), false},
        {"a real count", with("attempts", 1.0), false},
        {"a text time", with("createdAt", "2024-01-01T00:00:00Z"), false},
        {"a number as text", with("longUrl", 5), false},
        {"an array", nlohmann::ordered_json::array({1}), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Compares success alone; which failure a refused case gives is left open.
        EXPECT_EQ(DbPendingShortLink::fromJson(c.json).ok(), c.readable);
    }
}

} // namespace
