/*
 * Builds a handball club out of fake servers, so that the App finds a cloud, an identity server,
 * object storage, a recorder box and cameras on one machine. The constructor makes the videos
 * first, then writes the club's documents as CRDT changes and uploads them through the handler
 * that device requests reach. Cloud, storage and box answer through responders wrapped around
 * earlier ones: this world's handlers get a request first, and one that returns none passes it on.
 * Tokens, claimed slots, shares and sign-ups are kept in the DemoWorld object, so one request
 * changes what later ones see.
 */
#include "tests/fakes/demo_world/demo_world.h"

#include "tests/fakes/fake_cloud_auth.h"
#include "tests/fakes/fake_rtsp_camera.h"

#include "core/config/app_config.h"
#include "crdt/changes/local_changes.h"
#include "crdt/clock/hlc_clock.h"
#include "domain/documents/action/session_action_document.h"
#include "domain/documents/collection/collection_document.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"
#include "domain/documents/tactics/tactics_board_document.h"
#include "domain/documents/tag_category/tag_category_document.h"
#include "domain/documents/tag_definition/tag_definition_document.h"
#include "domain/documents/video/video_entry.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <future>
#include <iostream>
#include <stdexcept>

namespace zavro::test {

namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

/// The node the cloud writes the organisation's documents with.
constexpr const char *cloudNode = "node_demo_cloud";
// This id ties three places together: the mode list of the club and team entities, the mode of the
// sessions, and the scripted cloud path that answers with the handball definition. They have to
// agree, or a session names a mode for which the cloud has no definition.
constexpr const char *sportModeId = "mode_demo_handball";
/// The push server's secret, known to the cloud that signs its channel authorisations.
constexpr const char *pushSecret = "demo-push-secret";
// The App posts here to join a private push channel; `scriptCloudApi` hands the request to
// `authorizeChannel`.
constexpr const char *broadcastingAuthPath = "/api/v1/broadcasting/auth";
// Besides naming the camera in documents, this text is drawn into the generated picture, inside a
// quoted ffmpeg filter argument, so an apostrophe in it would end the quoted text. The cache
// folder is chosen by length and slug and not by this name: a video made earlier keeps showing the
// old name after a change here.
constexpr const char *wideCameraName = "Weitwinkel";
constexpr const char *goalCameraName = "Torkamera";
/// How long the box has been recording the live session when the world starts.
constexpr auto liveHead = std::chrono::minutes(1);

/// The derby's scenes in a match of `length`: about 1,200 in 90 minutes, unless the options
/// set a number.
std::size_t derbyScenesIn(std::chrono::milliseconds length, const DemoWorldOptions &options)
{
    // The test asks whether a number is set, not whether it is above zero, so a set 0 is returned
    // as it is and the derby keeps just its two hand-written scenes.
    if (options.derbyScenes)
        return *options.derbyScenes;
    // The product comes before the division, since dividing first would give 0 for a match shorter
    // than 90 minutes. Ninety minutes are 5,400,000 ms and give exactly 1200; ten minutes are
    // 600,000 ms and give 133, rounded down.
    return static_cast<std::size_t>(length.count() * 1200 / (90 * 60 * 1000));
}

// The values stand in the order user name, password, user id, display name, email, role. The role
// is compared as text: "trainer" gives tagging and team administration in `sessionAnswer` and the
// trainers' channels in `mayJoin`.
const DemoAccount trainerAccount{"trainer@demo.zavro.test", "demo-trainer",
                                 "user_demo_trainer",       "Tessa Trainer",
                                 "trainer@demo.zavro.test", "trainer"};
// The role of this account is what the sync server's `withholds` hook compares with, so another
// account given the same role would also be kept from the trainer-only collections.
const DemoAccount playerAccount{"player@demo.zavro.test", "demo-player",
                                "user_demo_player",       "Paul Player",
                                "player@demo.zavro.test", "spieler"};

/// UTC, to the second, with a trailing "Z".
std::string isoTime(std::chrono::system_clock::time_point at)
{
    // Taking away the remainder drops the milliseconds: 20,987 becomes 20,000. The UTC time spec
    // is what makes Qt end the ISO text with "Z"; with local time the suffix would be missing and
    // a reader could take the time for its own zone.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(millis - millis % 1000, Qt::UTC)
        .toString(Qt::ISODate)
        .toStdString();
}

FakeReply jsonReply(int status, const ordered_json &body)
{
    return FakeSyncApi::reply(status, body);
}

/// The element map of a video of the session, as the cloud writes it.
ordered_json videoEntry(const std::string &id, const std::string &camera,
                        const std::string &cameraName, const std::string &startedAt,
                        std::chrono::milliseconds length, int width = 320, int height = 180)
{
    // The id serves twice beyond this map: it is the key of the element in the session's add-only
    // video set, and the key under which `prepareVideos` files the recording that the cloud's
    // video endpoints look up. The default size is the picture the video generator makes; a caller
    // with another picture passes its own.
    return {{"id", id},
            {"cameraId", camera},
            {"cameraName", cameraName},
            {"startedAt", startedAt},
            {"durationMs", length.count()},
            {"storageState", "cloud"},
            {"width", width},
            {"height", height}};
}

/// The club's tag vocabulary: four categories of six tags each, the first two of the attack
/// being the ones the walkthroughs know by id.
struct DemoTagCategory
{
    // The id as the first team uses it. `organisationDocuments` appends "_u19" to category and tag
    // ids for the second team, so that the two teams' documents do not share an id.
    const char *id;
    const char *label;
    const char *color;
    // Pairs of tag id and label. Their position becomes the sort order within the category and
    // also decides which derby scenes carry which tag.
    std::vector<std::pair<std::string, const char *>> tags;
};

// The order is part of the data. Flattened, the four categories give 24 tags, and the derby scenes
// pick from that list by index, so inserting or moving an entry changes the tags of generated
// scenes. The goal tag is index 0 and the counter tag index 1.
std::vector<DemoTagCategory> tagVocabulary()
{
    return {
        {DemoIds::tagCategory,
         "Angriff",
         "#E53935",
         {{DemoIds::goalTag, "Tor"},
          {DemoIds::counterTag, "Konter"},
          {"tagdef_demo_fastbreak", "Tempogegenstoß"},
          {"tagdef_demo_pivot", "Kreisanspiel"},
          {"tagdef_demo_backcourt", "Rückraumwurf"},
          {"tagdef_demo_penalty", "Siebenmeter"}}},
        {"tagcat_demo_defence",
         "Abwehr",
         "#1E88E5",
         {{"tagdef_demo_block", "Block"},
          {"tagdef_demo_steal", "Ballgewinn"},
          {"tagdef_demo_foul", "Foul"},
          {"tagdef_demo_suspension", "Zeitstrafe"},
          {"tagdef_demo_gap", "Lücke"},
          {"tagdef_demo_help", "Aushelfen"}}},
        {"tagcat_demo_keeper",
         "Torhüter",
         "#43A047",
         {{"tagdef_demo_save", "Parade"},
          {"tagdef_demo_penalty_save", "7m gehalten"},
          {"tagdef_demo_keeper_pass", "Abwurf"},
          {"tagdef_demo_keeper_position", "Stellung"},
          {"tagdef_demo_conceded", "Gegentor"},
          {"tagdef_demo_keeper_out", "Herauslaufen"}}},
        {"tagcat_demo_general",
         "Allgemein",
         "#FB8C00",
         {{"tagdef_demo_timeout", "Auszeit"},
          {"tagdef_demo_turnover", "Technischer Fehler"},
          {"tagdef_demo_substitution", "Wechsel"},
          {"tagdef_demo_referee", "Schiedsrichter"},
          {"tagdef_demo_highlight", "Highlight"},
          {"tagdef_demo_review", "Nachbesprechen"}}},
    };
}

/// The season's other sessions: matches on Saturdays and trainings on Tuesdays, counted in weeks
/// before this one (a negative count is still to come).
struct DemoSeasonSession
{
    // "video_" plus this id names the session's video, both in its document and in the world's
    // table of recordings; the two places build the name separately and have to stay alike.
    const char *id;
    const char *team;
    const char *title;
    // "match" gives the session 90 minutes and an opponent; another value gives 60 minutes and
    // leaves the opponent out.
    const char *type;
    /// The other side of a match.
    const char *opponent;
    // Whole weeks back from this week's Monday: 0 would be this week, 1 is last week and -1 next
    // week.
    int weeksAgo;
    // Days after Monday, so 1 is Tuesday, 5 Saturday and 6 Sunday.
    int weekday;
    // The hour is UTC, because it is added to a midnight taken from the system clock.
    int hour;
};

// Three places read this table: the documents made from it, the recordings filed for its sessions
// in `prepareVideos`, and the session count in `summary`. An entry added here therefore reaches
// all three without another change.
std::vector<DemoSeasonSession> seasonSessions()
{
    return {
        {"session_demo_u17_m1", DemoIds::firstTeam, "Saisonauftakt gegen SG West", "match",
         "SG West", 9, 5, 15},
        {"session_demo_u17_t1", DemoIds::firstTeam, "Training Rückraum", "training", "", 8, 1, 18},
        {"session_demo_u17_m2", DemoIds::firstTeam, "Auswärts bei HC Ost", "match", "HC Ost", 7, 5,
         16},
        {"session_demo_u17_t2", DemoIds::firstTeam, "Training Tempospiel", "training", "", 6, 1,
         18},
        {"session_demo_u17_m3", DemoIds::firstTeam, "Pokal gegen TSV Mitte", "match", "TSV Mitte",
         5, 5, 17},
        {"session_demo_u17_t3", DemoIds::firstTeam, "Training 6:0-Abwehr", "training", "", 4, 1,
         18},
        {"session_demo_u17_m4", DemoIds::firstTeam, "Heimspiel gegen HSV Berg", "match", "HSV Berg",
         3, 5, 15},
        {"session_demo_u17_t4", DemoIds::firstTeam, "Training Torhüter", "training", "", 1, 1, 18},
        {"session_demo_u17_next", DemoIds::firstTeam, "Auswärts bei TV Süd", "match", "TV Süd", -1,
         5, 16},
        {"session_demo_u19_m1", DemoIds::secondTeam, "Heimspiel gegen SG West", "match", "SG West",
         8, 6, 14},
        {"session_demo_u19_t1", DemoIds::secondTeam, "Training Kreisläufer", "training", "", 7, 2,
         19},
        {"session_demo_u19_m2", DemoIds::secondTeam, "Auswärts bei HC Ost", "match", "HC Ost", 6, 6,
         13},
        {"session_demo_u19_t2", DemoIds::secondTeam, "Training Siebenmeter", "training", "", 4, 2,
         19},
        {"session_demo_u19_m3", DemoIds::secondTeam, "Derby gegen TV Nord", "match", "TV Nord", 3,
         6, 15},
        {"session_demo_u19_m4", DemoIds::secondTeam, "Pokal bei HSV Berg", "match", "HSV Berg", 2,
         6, 14},
        {"session_demo_u19_t3", DemoIds::secondTeam, "Training Abwehr 5:1", "training", "", 1, 2,
         19},
        {"session_demo_u19_next", DemoIds::secondTeam, "Heimspiel gegen TSV Mitte", "match",
         "TSV Mitte", -1, 6, 15},
    };
}

/// The organisation's documents, each written once by the cloud's node. `match` is the length
/// of the derby's videos (the whole match, or the cut the tests use); its scenes and session
/// actions are spread over that length, at the rate of about 1,200 scenes in 90 minutes.
std::vector<CrdtDocument> organisationDocuments(HlcClock &clock, std::chrono::milliseconds match,
                                                std::chrono::milliseconds training,
                                                std::size_t derbyScenes)
{
    // The lambdas below append their document here as soon as it is written and draw their stamps
    // from the one `clock`. Some later steps lean on that order, such as the `documents.back()`
    // that releases a session to the players.
    std::vector<CrdtDocument> documents;
    const auto entity = [&](const char *id, const char *name, const char *shortName) {
        // One stamp fills both leading stamps of the document's meta, while the fields take fresh
        // ones. The entity names itself as its entity and "system" as its owner, unlike the other
        // documents, which belong to a team and the trainer.
        const auto stamp = clock.next();
        CrdtDocument document(id, CrdtMeta{stamp, stamp, id, "system", std::nullopt, std::nullopt},
                              "entity");
        const auto set = [&](std::string_view key, ordered_json value) {
            document.fields.set(std::string(key),
                                LwwRegister{JsonValue{std::move(value)}, clock.next()});
        };
        set(EntityKeys::name, name);
        set(EntityKeys::shortName, shortName);
        set(EntityKeys::sportSlug, DemoIds::sportSlug);
        set(EntityKeys::enabledSportModes,
            ordered_json::array(
                {{{"id", sportModeId},
                  {"slug", "handball-7"},
                  {"name", {{"de", "Handball (7 gegen 7)"}, {"en", "Handball (7-a-side)"}}},
                  {"isDefault", true}}}));
        documents.push_back(std::move(document));
    };
    // The club and both teams get the same sport and mode list; just the id and the names differ.
    entity(DemoIds::club, "HSG Demo", "HSG");
    entity(DemoIds::firstTeam, "HSG Demo U17", "U17");
    entity(DemoIds::secondTeam, "HSG Demo U19", "U19");

    const auto now = std::chrono::system_clock::now();
    // Midnight UTC of the current day. Planned starts are counted from it, so they fall on full
    // hours whatever time the world is started; the live session is counted from `now` instead.
    const auto today = std::chrono::floor<std::chrono::days>(now);
    // Creates the session document and adds its videos. `opponent` is moved into the request, and
    // the finished document becomes the last of `documents`, which the caller may then still
    // change.
    const auto session = [&](const char *id, const char *team, const char *title, const char *type,
                             std::chrono::system_clock::time_point start,
                             std::vector<ordered_json> videos, int minutes = 60,
                             std::optional<std::string> opponent = std::nullopt) {
        NewSession request;
        request.opponentName = std::move(opponent);
        request.id = id;
        request.ownerId = trainerAccount.userId;
        request.entityId = team;
        request.title = title;
        request.sessionType = type;
        request.scheduledStart = start;
        request.expectedDurationMinutes = minutes;
        request.sportSlug = DemoIds::sportSlug;
        request.sportModeId = sportModeId;
        auto document = SessionDocument::create(request, clock);
        // A session without videos gets no video set at all, rather than an empty one.
        if (!videos.empty()) {
            document.addSets.set(std::string(VideoKeys::sessionSet), AddOnlySet{});
            // The set is looked up again after storing it, so that the videos are added to the one
            // inside the document and not to a separate copy.
            auto *set = document.addSets.find(std::string(VideoKeys::sessionSet));
            for (auto &video : videos) {
                // The id is copied out before the element map is moved into the set in the next
                // statement; read afterwards, it would come from an emptied value.
                const auto videoId = video["id"].get<std::string>();
                set->add(videoId, JsonValue{std::move(video)}, clock.next());
            }
        }
        documents.push_back(std::move(document));
    };
    // Two days back and then 18 hours forward puts the start at least 30 hours in the past, so
    // even the full 90 minutes are over when the world starts.
    const auto derbyStart = today - 24h * 2 + 18h;
    session(DemoIds::twoCameraSession, DemoIds::firstTeam, "Derby gegen TV Nord", "match",
            derbyStart,
            {videoEntry(DemoIds::firstCameraVideo, "cam-wide", wideCameraName, isoTime(derbyStart),
                        match),
             videoEntry(DemoIds::secondCameraVideo, "cam-goal", goalCameraName, isoTime(derbyStart),
                        match)},
            90, "TV Nord");
    // No cloud video is listed for this session: what there is to see of it comes from the box,
    // whose live recording names the same session id.
    session(DemoIds::liveSession, DemoIds::firstTeam, "Testspiel live", "match", now - liveHead, {},
            60, "SG West");
    // Five days back at 17:00 UTC. The training plays the fixture recording, hence the smaller
    // picture size given with its video.
    const auto trainingStart = today - 24h * 5 + 17h;
    session(DemoIds::downloadedSession, DemoIds::secondTeam, "Training Abwehr", "training",
            trainingStart,
            {videoEntry(DemoIds::downloadedVideo, "cam-wide", "Halle", isoTime(trainingStart),
                        training, 160, 90)});
    for (const auto &planned : seasonSessions()) {
        // Back to the Monday of this week, then to the week and weekday of the session.
        const auto weekday =
            static_cast<int>(std::chrono::weekday(std::chrono::sys_days(today)).iso_encoding()) - 1;
        // With a Wednesday as today, `weekday` is 2. A session 3 weeks ago on weekday 5 at 15 goes
        // back 2 + 21 days to a Monday, then 5 days on to Saturday and 15 hours into it. For a
        // count of -1 the first step is 2 - 7 = -5, which goes five days forward to next Monday.
        const auto start = today - 24h * (weekday + 7 * planned.weeksAgo) + 24h * planned.weekday +
                           std::chrono::hours(planned.hour);
        // A video is listed when the session began more than two hours ago, which leaves room for
        // a match of 90 minutes. Sessions still to come keep an empty list and so get no video
        // set.
        std::vector<ordered_json> videos;
        if (start + 2h < now)
            videos.push_back(videoEntry(std::string("video_") + planned.id, "cam-wide",
                                        wideCameraName, isoTime(start), match));
        // From here on `match` is this flag and hides the parameter of the same name. The video
        // entry above needs the parameter, the length of the recording, and so has to be built
        // before this line.
        const bool match = std::string(planned.type) == "match";
        session(planned.id, planned.team, planned.title, planned.type, start, std::move(videos),
                match ? 90 : 60,
                match ? std::optional<std::string>(planned.opponent) : std::nullopt);
        // `session` has just appended its document, so `documents.back()` is the session of this
        // round. The id is compared as a `std::string` because comparing two `const char *` would
        // compare addresses and not text.
        if (planned.id == std::string(DemoIds::releasedSession))
            documents.back().flags.set(std::string(SessionKeys::playerAccess),
                                       LwwFlag{true, clock.next()});
    }

    // The first team's tag ids in vocabulary order, for the derby scenes, which belong to that
    // team.
    std::vector<std::string> allTags;
    for (const char *team : {DemoIds::firstTeam, DemoIds::secondTeam}) {
        // The second team gets its own copy of the vocabulary, told apart by this suffix; the
        // first team keeps the plain ids that the `DemoIds` constants name.
        const std::string suffix = team == std::string(DemoIds::firstTeam) ? "" : "_u19";
        for (const auto &vocabulary : tagVocabulary()) {
            SceneTagCategory category;
            category.id = vocabulary.id + suffix;
            category.label = vocabulary.label;
            category.color = vocabulary.color;
            category.entityId = team;
            category.ownerId = trainerAccount.userId;
            // A category that could not be written is left out of the documents without stopping
            // the rest.
            if (auto written = TagCategoryDocument::write(std::nullopt, category, clock))
                documents.push_back(std::move(*written));
            // Counting starts at 0 again for the next category, so a sort order places a tag
            // within its category and not in the whole vocabulary.
            std::int64_t order = 0;
            for (const auto &[id, label] : vocabulary.tags) {
                SceneTagDefinition definition;
                definition.id = id + suffix;
                definition.label = label;
                definition.categoryId = category.id;
                definition.entityId = team;
                definition.ownerId = trainerAccount.userId;
                definition.sortOrder = order++;
                if (auto written = TagDefinitionDocument::write(std::nullopt, definition, clock))
                    documents.push_back(std::move(*written));
                // The suffix is empty for the first team alone, so each of the 24 ids enters the
                // list once.
                if (suffix.empty())
                    allTags.push_back(id);
            }
        }
    }

    // Creates a scene and then fills in what the request does not carry: the team and parent map
    // in the meta and, where players are named, the set of their roster slots. With no players the
    // slot set is left out altogether. The short default length suits the hand-written scenes,
    // which have to fit the fixture video too.
    const auto scene = [&](const std::string &id, const char *sessionId, const char *team,
                           std::chrono::system_clock::time_point at, std::string title,
                           std::vector<std::string> tags,
                           std::chrono::milliseconds duration = 1500ms,
                           std::vector<std::string> players = {}) {
        NewScene request;
        request.id = id;
        request.ownerId = trainerAccount.userId;
        request.sessionId = sessionId;
        request.startTime = at;
        request.duration = duration;
        request.title = std::move(title);
        request.tags = std::move(tags);
        auto document = SceneDocument::create(request, clock);
        document.meta.entityId = team;
        document.meta.parentMap = std::string(SceneKeys::parentMap);
        if (!players.empty()) {
            SimpleOrSet slots;
            for (const auto &slot : players)
                slots.add(slot, clock.next());
            document.sets.set(std::string(SceneKeys::rosterSlotIds), std::move(slots));
        }
        documents.push_back(std::move(document));
    };
    // The hand-written scenes start 1 s and 2 s in, ahead of the generated ones, which begin at 3
    // s.
    scene("scene_demo_derby_goal", DemoIds::twoCameraSession, DemoIds::firstTeam, derbyStart + 1s,
          "Tor Lia", {DemoIds::goalTag});
    scene("scene_demo_derby_counter", DemoIds::twoCameraSession, DemoIds::firstTeam,
          derbyStart + 2s, "Konter links", {DemoIds::counterTag});
    // This scene belongs to the second team, whose copy of the tag carries the suffix; the plain
    // id would point at the first team's tag.
    scene("scene_demo_training_block", DemoIds::downloadedSession, DemoIds::secondTeam,
          trainingStart + 1s, "Block", {std::string(DemoIds::counterTag) + "_u19"});
    const std::string keeperSlot = std::string(DemoIds::keeperSlot);
    // The derby as a club tags it: a scene every few seconds, each with one tag of the
    // vocabulary (now and then a second), lasting 4 to 12 s.
    const auto sceneCount = derbyScenes;
    // The 15 s held back cover the 3 s before the first scene and the longest scene of just under
    // 12 s. For 90 minutes and 1200 scenes this gives 5,385,000 / 1200 = 4487 ms; the last scene
    // then starts at 5,382,913 ms and still ends inside the 5,400,000 ms. The lower bound of 1
    // keeps a scene count of 0 from dividing by zero.
    const auto spacing = (match - 15s) / std::max<std::size_t>(sceneCount, 1);
    for (std::size_t i = 0; i < sceneCount; ++i) {
        // Steps of 7 through 24 tags reach each tag once in 24 scenes, since 7 and 24 share no
        // factor. Scene index 0 gets tag 0, index 1 tag 7, index 4 tag 28 - 24 = 4.
        std::vector<std::string> tags{allTags[(i * 7) % allTags.size()]};
        // With 24 tags the second tag cannot equal the first: the two indices differ by 4i + 3,
        // which is odd and so no multiple of 24. For i = 5 they are 35 - 24 = 11 and 58 - 48 = 10.
        // Another size of vocabulary needs this checked again.
        if (i % 5 == 0)
            tags.push_back(allTags[(i * 11 + 3) % allTags.size()]);
        // Ids count from 1 while `i` counts from 0, which `derbyScene` below relies on. The length
        // moves in steps of 1.3 s and wraps at 8 s: index 0 lasts 4000 ms, index 6 lasts 11,800 ms
        // and index 7 lasts 4000 + 1100 = 5100 ms.
        scene("scene_demo_derby_" + std::to_string(i + 1), DemoIds::twoCameraSession,
              DemoIds::firstTeam,
              derbyStart + 3s + std::chrono::duration_cast<std::chrono::milliseconds>(spacing * i),
              "", std::move(tags), std::chrono::milliseconds(4000 + (i * 1300) % 8000),
              // Now and then the keeper (Paul, number 1) is in the picture.
              i % 11 == 5 ? std::vector<std::string>{keeperSlot} : std::vector<std::string>{});
    }

    // What the match operation recorded in the derby: the goals of both sides, substitutions
    // and cards, spread over the match.
    const auto action = [&](const std::string &id, const std::string &type,
                            std::chrono::system_clock::time_point at, ordered_json metadata,
                            const char *sessionId = DemoIds::twoCameraSession) {
        // The first stamp is drawn for the action itself, before `create` draws further ones
        // through the callback. The team in the meta is fixed to the first team, which fits
        // because the derby and the live match are both its sessions.
        const auto created = clock.next();
        auto document =
            SessionActionDocument::create(
                created, type, id, JsonValue{std::move(metadata)}, [&] { return clock.next(); },
                trainerAccount.userId, sessionId, isoTime(at))
                .document();
        document.meta.entityId = DemoIds::firstTeam;
        document.meta.parentMap = std::string(SessionActionKeys::parentMap);
        documents.push_back(std::move(document));
    };
    action("action_demo_derby_throw_off", "THROW_OFF", derbyStart, ordered_json::object());
    // About one shot a minute: 90 for the whole match. The minimum of 3 gives a cut of a few
    // seconds some shots as well and keeps the divisor below above zero.
    const auto shots = std::max<std::int64_t>(3, match / 1min);
    for (std::int64_t i = 0; i < shots; ++i) {
        // Two of three shots are the home side's. Over 90 shots that is 60 against 30; every
        // fourth shot is saved, 15 of the home side's and 7 of the guests', so the definition's
        // score rule, which counts goals, ends at 45 to 23.
        const bool home = i % 3 != 1;
        // Shots start 20 s in and spread over the match less 40 s, so none falls on the very edge
        // of the video: for 90 minutes the last one lies at about 5320 s. Shooters run over places
        // 1 to 6, because a line-up's places count from 0 and place 0 is the goalkeeper.
        action("action_demo_derby_shot_" + std::to_string(i + 1), "SHOT",
               derbyStart + 20s + (match - 40s) * i / shots,
               {{"party_id", home ? "p1" : "p2"},
                {"shooter", std::string(home ? "p1:" : "p2:") + std::to_string(1 + i % 6)},
                {"outcome", i % 4 == 3 ? "saved" : "goal"}});
    }
    // Max comes on for Mila in the back court, and she takes his place on the bench.
    action("action_demo_derby_sub_1", "SUBSTITUTION", derbyStart + match / 2,
           {{"party_id", "p1"}, {"slot_id", "p1:2"}, {"number", "24"}, {"name", "Max"}});
    // Both halves of the exchange carry the same time. Places count from 0 in the line-up built by
    // `handballDefinition`: Mila stands at "p1:2", and Max is the sixth on the bench,
    // "p1:bench:5". Reordering the roster or the positions there would make these two actions name
    // the wrong players.
    action("action_demo_derby_sub_2", "SUBSTITUTION", derbyStart + match / 2,
           {{"party_id", "p1"}, {"slot_id", "p1:bench:5"}, {"number", "10"}, {"name", "Mila"}});
    // A third into the match, so at 30 of 90 minutes; the guests' suspension follows at two
    // thirds, at 60.
    action("action_demo_derby_suspension_1", "SUSPENSION_2MIN", derbyStart + match / 3,
           {{"party_id", "p1"}, {"player", "p1:1"}});
    action("action_demo_derby_suspension_2", "SUSPENSION_2MIN", derbyStart + match * 2 / 3,
           {{"party_id", "p2"}, {"player", "p2:3"}});
    // The live match was thrown off when the box began recording, and the home side scored.
    action("action_demo_live_throw_off", "THROW_OFF", now - liveHead, ordered_json::object(),
           DemoIds::liveSession);
    // Half a minute after the throw-off, and with `liveHead` at one minute also half a minute
    // before now: the goal has already happened when the App first looks.
    action("action_demo_live_shot_1", "SHOT", now - liveHead + 30s,
           {{"party_id", "p1"}, {"shooter", "p1:1"}, {"outcome", "goal"}}, DemoIds::liveSession);

    // Writes the collection field by field with a stamp for each. All of them are marked
    // "trainerOnly", which `seedOrganisation` reads back to learn what the cloud has to keep from
    // players.
    const auto collection = [&](const char *id, const char *title, const char *type,
                                std::vector<std::string> sceneIds,
                                std::optional<FilterCriteria> criteria) {
        const auto stamp = clock.next();
        CrdtDocument document(id,
                              CrdtMeta{stamp, stamp, std::string(DemoIds::firstTeam),
                                       trainerAccount.userId, std::nullopt, std::nullopt},
                              "collection");
        const auto set = [&](std::string_view key, ordered_json value) {
            document.fields.set(std::string(key),
                                LwwRegister{JsonValue{std::move(value)}, clock.next()});
        };
        set(CollectionKeys::title, title);
        set(CollectionKeys::collectionType, type);
        set(CollectionKeys::visibility, "trainerOnly");
        set(CollectionKeys::ownerId, trainerAccount.userId);
        // Filter criteria mark the difference between the two kinds: a collection without them is
        // its list of scenes, one with them is found by the filter.
        if (criteria)
            set(CollectionKeys::filterCriteria, CollectionDocument::filterCriteriaText(*criteria));
        // The set is stored even when no scene was given, so the dynamic collection has an empty
        // set and not a missing one.
        SimpleOrSet scenes;
        for (const auto &scene : sceneIds)
            scenes.add(scene, clock.next());
        document.sets.set(std::string(CollectionKeys::sceneIds), std::move(scenes));
        documents.push_back(std::move(document));
    };
    // The coach's picks over the whole match: the opening goal and three of the club's scenes a
    // quarter, half and three quarters in, each well inside the video with its margin.
    const auto derbyScene = [&](std::size_t quarter) {
        // For 1200 scenes the quarters are the scenes 300, 600 and 900. With three scenes the
        // first quarter would come out as 3 / 4 = 0, and as the ids start at 1, the lower bound
        // turns that into scene 1.
        return "scene_demo_derby_" +
               std::to_string(std::max<std::size_t>(sceneCount * quarter / 4, 1));
    };
    collection(DemoIds::collection, "Beste Szenen", "static",
               {"scene_demo_derby_goal", derbyScene(1), derbyScene(2), derbyScene(3)},
               std::nullopt);
    // Goals of the first team. The scenes are left to the filter, which is why the collection
    // below is given no ids.
    FilterCriteria goalsOnly;
    goalsOnly.tags = std::vector<std::string>{DemoIds::goalTag};
    goalsOnly.entityId = DemoIds::firstTeam;
    collection(DemoIds::dynamicCollection, "Alle Tore", "dynamic", {}, goalsOnly);

    // A board of the derby's defence: the home side in a 6:0, the away side's attack and the
    // ball.
    auto layout = ordered_json::array();
    // Six players from x = 0.2 to 0.8 in steps of 0.12. The two at the ends stand at y = 0.3, the
    // four between them at 0.36, which bends the line into an arc. Numbers run from 2 to 7.
    for (int i = 0; i < 6; ++i)
        layout.push_back({{"id", "home_" + std::to_string(i + 1)},
                          {"kind", "home"},
                          {"x", 0.2 + 0.12 * i},
                          {"y", 0.3 + (i == 0 || i == 5 ? 0.0 : 0.06)},
                          {"number", i + 2}});
    // Four attackers at x = 0.25, 0.42, 0.59 and 0.76 in one line, without numbers.
    for (int i = 0; i < 4; ++i)
        layout.push_back({{"id", "away_" + std::to_string(i + 1)},
                          {"kind", "away"},
                          {"x", 0.25 + 0.17 * i},
                          {"y", 0.55}});
    layout.push_back({{"id", "ball"}, {"kind", "ball"}, {"x", 0.5}, {"y", 0.6}});
    // The same layout is written once for the derby and once for the live match; the live one's id
    // ends in "_live", so that the two boards stay separate documents.
    for (const char *sessionId : {DemoIds::twoCameraSession, DemoIds::liveSession}) {
        TacticsBoard board;
        board.id = std::string(DemoIds::tacticsBoard) +
                   (sessionId == std::string(DemoIds::liveSession) ? "_live" : "");
        board.sessionId = sessionId;
        board.title = "Abwehr 6:0";
        board.figures = TacticsBoard::figuresFromLayout(layout);
        // The result has two layers: the write can fail, and a write that succeeds can still hold
        // no document. Both are tested before the double dereference, which would otherwise read
        // an empty value.
        if (auto written = TacticsBoardDocument::write(std::nullopt, board, clock);
            written && *written) {
            auto document = std::move(**written);
            // Team and owner are not part of the board that was written, so they are set on the
            // document's meta by hand.
            document.meta.entityId = DemoIds::firstTeam;
            document.meta.ownerId = trainerAccount.userId;
            documents.push_back(std::move(document));
        }
    }
    return documents;
}

/// The roster of a team of the club: fourteen players with their numbers and positions (the
/// U17's first two are the ones the walkthroughs know); none for another entity.
ordered_json roster(const std::string &team)
{
    struct Player
    {
        // Names, numbers and positions are plain literals; the number is text because it also
        // becomes the end of the slot id.
        const char *name;
        const char *number;
        const char *position;
    };
    // Order matters here. `handballDefinition` starts the first player it finds for a position and
    // seats the others on the bench in this order, and the seeded match actions refer to the
    // resulting places.
    static const std::vector<Player> u17{{"Lia", "7", "Rückraum Mitte"},
                                         {"Ben", "12", "Tor"},
                                         {"Noa", "9", "Kreis"},
                                         {"Emma", "3", "Linksaußen"},
                                         {"Jonas", "5", "Rechtsaußen"},
                                         {"Mila", "10", "Rückraum links"},
                                         {"Finn", "11", "Rückraum rechts"},
                                         {"Lena", "14", "Kreis"},
                                         {"Paul", "1", "Tor"},
                                         {"Sara", "18", "Linksaußen"},
                                         {"Tim", "21", "Rückraum Mitte"},
                                         {"Ida", "23", "Rechtsaußen"},
                                         {"Max", "24", "Rückraum links"},
                                         {"Zoe", "33", "Rückraum rechts"}};
    static const std::vector<Player> u19{{"Anna", "2", "Rückraum Mitte"},
                                         {"Luca", "16", "Tor"},
                                         {"Marie", "6", "Kreis"},
                                         {"Elias", "8", "Linksaußen"},
                                         {"Hanna", "13", "Rechtsaußen"},
                                         {"Leon", "15", "Rückraum links"},
                                         {"Clara", "17", "Rückraum rechts"},
                                         {"Moritz", "19", "Kreis"},
                                         {"Nele", "20", "Tor"},
                                         {"Theo", "22", "Linksaußen"},
                                         {"Greta", "25", "Rückraum Mitte"},
                                         {"Jan", "27", "Rechtsaußen"},
                                         {"Lotta", "29", "Rückraum links"},
                                         {"Emil", "31", "Rückraum rechts"}};
    // Any other id, the club's own among them, finds no list, and the function then answers with
    // an empty array instead of an error.
    const auto *players = team == DemoIds::firstTeam    ? &u17
                          : team == DemoIds::secondTeam ? &u19
                                                        : nullptr;
    auto slots = ordered_json::array();
    if (!players)
        return slots;
    // The slot id is built from team and number: number 7 of the first team becomes "slot_demo_7",
    // number 2 of the second "slot_demo_u19_2". Two players of a team therefore must not share a
    // number.
    for (const auto &player : *players)
        slots.push_back(
            {{"id", std::string(team == DemoIds::firstTeam ? "slot_demo_" : "slot_demo_u19_") +
                        player.number},
             {"name", player.name},
             {"number", player.number},
             {"position", player.position}});
    return slots;
}

/// The club's sport as the cloud defines it: handball of two halves of 30 minutes, the score
/// of the shots that are goals, possession, the two line-ups with their substitutions, the
/// names of every event the cockpit and the operator record, and what the operator records
/// beside the cockpit (time-outs, cards, the half-time).
ordered_json handballDefinition()
{
    // The starting seven stand in the definition's positions, each by the roster's position
    // (a goalkeeper in goal); the others follow on the bench in roster order.
    auto players = roster(DemoIds::firstTeam);
    auto home = ordered_json::array();
    // Marks who already has a place, so that the bench pass further down does not seat a starter a
    // second time.
    std::vector<bool> placed(players.size(), false);
    for (const char *position : {"Tor", "Linksaußen", "Rückraum links", "Rückraum Mitte",
                                 "Rückraum rechts", "Rechtsaußen", "Kreis"})
        for (std::size_t i = 0; i < players.size(); ++i)
            if (!placed[i] && players[i]["position"] == position) {
                home.push_back({{"number", players[i]["number"]}, {"name", players[i]["name"]}});
                placed[i] = true;
                // One player per position: without leaving the loop here, both goalkeepers of the
                // roster would enter the starting seven and shift the places after them.
                break;
            }
    // The rest of the roster fills up the list to 14, seven starters and seven on the bench.
    for (std::size_t i = 0; i < players.size() && home.size() < 14; ++i)
        if (!placed[i])
            home.push_back({{"number", players[i]["number"]}, {"name", players[i]["name"]}});
    // The guests come with seven players and no bench; their first entry is the goalkeeper's place
    // 0, which the seeded shots skip.
    auto away = ordered_json::array();
    for (const auto &[number, name] :
         std::vector<std::pair<const char *, const char *>>{{"1", "K. Brandt"},
                                                            {"4", "M. Lorenz"},
                                                            {"5", "J. Keller"},
                                                            {"8", "T. Wolf"},
                                                            {"11", "S. Roth"},
                                                            {"17", "L. Hahn"},
                                                            {"22", "F. Vogel"}})
        away.push_back({{"number", number}, {"name", name}});
    // The event types here are the ones the seeded actions use. The score goes up on a "SHOT"
    // whose outcome is "goal", and the player metrics match the action's "shooter" with a subject
    // id such as "p1:3", so the spelling of places and outcomes has to stay the same on both
    // sides. The two clock segments of 1800 s add up to the 3600 s of the whole duration.
    auto definition = ordered_json::parse(R"({
        "vocabulary": {"parties": {"roles": ["home", "away"]}, "events": [
            {"type": "THROW_OFF", "label": {"de": "Anwurf", "en": "Throw-off"}},
            {"type": "SHOT", "label": {"de": "Wurf", "en": "Shot"}},
            {"type": "TECH_ERROR", "label": {"de": "Techn. Fehler", "en": "Tech. error"}},
            {"type": "SUSPENSION_2MIN", "label": {"de": "2-Min", "en": "2-min"}},
            {"type": "SUBSTITUTION", "label": {"de": "Wechsel", "en": "Substitution"}},
            {"type": "CLOCK_START", "label": {"de": "Uhr gestartet", "en": "Clock started"}},
            {"type": "CLOCK_STOP", "label": {"de": "Uhr gestoppt", "en": "Clock stopped"}},
            {"type": "CLOCK_ADJUST", "label": {"de": "Uhr korrigiert", "en": "Clock adjusted"}},
            {"type": "TOGGLE_POSSESSION",
             "label": {"de": "Ballbesitz gewechselt", "en": "Possession changed"}},
            {"type": "TIMEOUT", "label": {"de": "Auszeit", "en": "Time-out"}},
            {"type": "YELLOW_CARD", "label": {"de": "Gelbe Karte", "en": "Yellow card"}},
            {"type": "RED_CARD", "label": {"de": "Rote Karte", "en": "Red card"}},
            {"type": "HALF_END", "label": {"de": "Halbzeit", "en": "Half-time"}},
            {"type": "GAME_END", "label": {"de": "Spielende", "en": "Game end"}}]},
        "capabilities": [
            {"id": "clock", "type": "Clock", "config": {"duration_seconds": 3600, "segments": [
                {"seconds": 1800, "label": {"de": "1. Halbzeit", "en": "1st half"}},
                {"seconds": 1800, "label": {"de": "2. Halbzeit", "en": "2nd half"}}]}},
            {"id": "score", "type": "IntegerScoreSlot", "config": {"min_value": 0}},
            {"id": "possession", "type": "PossessionToggle"},
            {"id": "squad", "type": "Roster", "config": {
                "positions": ["TW", "LA", "RL", "RM", "RR", "RA", "KM"], "bench": true}}],
        "wiring": [
            {"on": "THROW_OFF", "apply": "clock", "op": "start"},
            {"on": "CLOCK_START", "apply": "clock", "op": "resume"},
            {"on": "CLOCK_STOP", "apply": "clock", "op": "stop"},
            {"on": "CLOCK_ADJUST", "apply": "clock", "op": "adjust"},
            {"on": "HALF_END", "apply": "clock", "op": "advance_segment"},
            {"on": "TOGGLE_POSSESSION", "apply": "possession", "op": "toggle"},
            {"on": "SUBSTITUTION", "apply": "squad", "op": "substitute"},
            {"on": "SHOT", "apply": "score", "op": "increment",
             "if": {"==": [{"var": "action.metadata.outcome"}, "goal"]}}],
        "metrics": [
            {"id": "goals", "scope": "player", "formula": {"count": {"event": "SHOT", "where": {"and": [
                {"==": [{"var": "metadata.shooter"}, {"var": "subject.id"}]},
                {"==": [{"var": "metadata.outcome"}, "goal"]}]}}}},
            {"id": "shots", "scope": "player", "formula": {"count": {"event": "SHOT",
                "where": {"==": [{"var": "metadata.shooter"}, {"var": "subject.id"}]}}}}],
        "ui": {
            "widgets": [
                {"id": "score", "type": "LargeScorePanel",
                 "bindings": {"home_value": "capabilities.score.values.p1",
                              "away_value": "capabilities.score.values.p2"}},
                {"id": "clock", "type": "ClockDisplay",
                 "bindings": {"elapsed": "capabilities.clock.elapsed",
                              "remaining": "capabilities.clock.remaining",
                              "running": "capabilities.clock.running",
                              "current_segment_label": "capabilities.clock.current_segment_label"}},
                {"id": "possession", "type": "PossessionArrow",
                 "bindings": {"current_party_id": "capabilities.possession.current"}},
                {"id": "grid", "type": "lineup_grid",
                 "bindings": {"roster": "capabilities.squad", "metrics": "metrics"}}],
            "operator_controls": [
                {"id": "timeout_home", "kind": "emit_action", "emits": "TIMEOUT",
                 "label": {"de": "Auszeit Heim", "en": "Home time-out"},
                 "fixed_metadata": {"party_id": "p1"}},
                {"id": "timeout_away", "kind": "emit_action", "emits": "TIMEOUT",
                 "label": {"de": "Auszeit Gast", "en": "Away time-out"},
                 "fixed_metadata": {"party_id": "p2"}},
                {"id": "yellow_card", "kind": "emit_action", "emits": "YELLOW_CARD",
                 "label": {"de": "Gelbe Karte", "en": "Yellow card"},
                 "fixed_metadata": {"party_id": "p1"},
                 "input_schema": {"properties": {"player": {"x-input": "athlete-picker",
                     "title": {"de": "Spieler", "en": "Player"}}}, "required": ["player"]}},
                {"id": "red_card", "kind": "emit_action", "emits": "RED_CARD",
                 "label": {"de": "Rote Karte", "en": "Red card"},
                 "fixed_metadata": {"party_id": "p1"},
                 "input_schema": {"properties": {"player": {"x-input": "athlete-picker",
                     "title": {"de": "Spieler", "en": "Player"}}}, "required": ["player"]}},
                {"id": "half_end", "kind": "emit_action", "emits": "HALF_END",
                 "label": {"de": "Halbzeit", "en": "Half-time"}}]}})");
    // The line-ups come from the roster in code and are put into the parsed definition afterwards.
    // The loop takes a reference; with a copy the change would be lost at the end of each round.
    for (auto &capability : definition["capabilities"])
        if (capability["id"] == "squad")
            capability["config"]["lineups"] = {{"p1", home}, {"p2", away}};
    return definition;
}

/// The health fields of the club's own box: in pro mode, paired with the club in the cloud and
/// authorised for it. The teams it announces are the program's (`equipBoxWithTeamsAndRemotes`).
ordered_json clubBoxHealth()
{
    // Both the constructor and `equipBoxWithTeamsAndRemotes` start from this object, so the box
    // stays paired with the club when it later gets its name and teams.
    return {{"mode", "pro"},
            {"authorized_org_ids", ordered_json::array({DemoIds::org})},
            {"storage", {{"is_paired", true}}}};
}

/// The cloud's access tokens run for six minutes, so that the App refreshes one a minute after
/// it got it: an unsigned JWT with the user, the expiry and a serial number.
std::string cloudAccessToken(const std::string &userId, int serial)
{
    // Base64url without padding is the form a JWT prescribes for its parts; `bearerUser` and
    // `signedIn` decode the payload with the same alphabet.
    const auto encode = [](const ordered_json &part) {
        return QByteArray::fromStdString(part.dump())
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    // Seconds since the epoch, as the "exp" claim wants it and as `signedIn` compares it.
    const auto expiry = std::chrono::duration_cast<std::chrono::seconds>(
        (std::chrono::system_clock::now() + 6min).time_since_epoch());
    // The text ends in a dot because an unsigned token keeps its third part, empty. The serial
    // number makes two tokens of one user differ even when they are issued in the same second,
    // which matters because the world tells its tokens apart by their text.
    return encode({{"alg", "none"}, {"typ", "JWT"}}) + "." +
           encode({{"sub", userId}, {"exp", expiry.count()}, {"jti", serial}}) + ".";
}

/// The cloud's answer to a sign-in of `account`: a member of both teams of the demo club, unless
/// the account was signed up in the App (no role yet).
ordered_json sessionAnswer(const DemoAccount &account, int serial)
{
    // The refresh token is a fixed prefix and the user id, the same at each sign-in. The refresh
    // handler and `signOut` rebuild this text to find the account, so a change of the form has to
    // be made in all three places.
    FakeCloudAccount cloud;
    cloud.userId = account.userId;
    cloud.name = account.name;
    cloud.email = account.email;
    cloud.token = cloudAccessToken(account.userId, serial);
    cloud.refreshToken = "demo_cloud_refresh_" + account.userId;
    cloud.orgId = DemoIds::org;
    auto answer = ordered_json::parse(cloudSessionAnswer(cloud));
    auto &user = answer["user"];
    user["organizations"] = ordered_json::array({{{"id", DemoIds::org}, {"name", "HSG Demo"}}});
    user["primary_org_id"] = DemoIds::org;
    // Rights follow from this one comparison: a trainer is team administrator and tags fully,
    // another role may look at session events and not tag.
    const bool trainer = account.role == "trainer";
    // Stays an empty array for an account without a role, so the answer still has the field but
    // names no team.
    auto memberships = ordered_json::array();
    if (!account.role.empty())
        for (const char *team : {DemoIds::firstTeam, DemoIds::secondTeam})
            memberships.push_back({{"entity_id", team},
                                   {"roles", {account.role}},
                                   {"org_id", DemoIds::org},
                                   {"is_team_admin", trainer},
                                   {"can_tag", trainer},
                                   {"can_view_session_events", true},
                                   {"tagging_mode", trainer ? "full" : "none"}});
    user["entity_memberships"] = memberships;
    return answer;
}

} // namespace

// The order of the steps carries meaning. The videos come first because the seeded documents take
// their lengths from them; the cloud's responder is in place before the organisation is uploaded
// through it; and the live recording is hooked in front of the box's responder after the box's own
// emulation has been set up.
DemoWorld::DemoWorld(std::string fixturesDir, DemoWorldOptions options)
    : m_fixturesDir(std::move(fixturesDir)), m_options(options)
{
    prepareVideos();
    // After the videos: the time spent making them is no part of the recording.
    m_liveStart = std::chrono::system_clock::now() - liveHead;
    // The identity server learns the password, while the cloud side knows the account through
    // `accounts()`. The user id links the two: `exchange` finds the account by the id in the
    // identity token.
    m_identity.addUser(trainerAccount.username,
                       {trainerAccount.password, trainerAccount.userId, trainerAccount.email});
    m_identity.addUser(playerAccount.username,
                       {playerAccount.password, playerAccount.userId, playerAccount.email});
    m_sync.serveReference();
    // The cloud keeps from a player what the coaches kept to themselves: the collections not
    // released to the team.
    m_sync.withholds = [this](const RecordedRequest &request, const ordered_json &change) {
        // The hook reads `m_trainerOnly` when a device pulls and not now, so it may be set before
        // `seedOrganisation` fills the set. A request without a valid token belongs to no account,
        // and nothing is withheld from it here.
        const auto *account = signedIn(request);
        return account && account->role == playerAccount.role &&
               m_trainerOnly.contains(change.value("document_id", std::string{}));
    };
    // The push server answers at the cloud's address, as the App expects it, with the key the
    // App is configured with.
    m_push.appKey = AppConfig{}.pushAppId;
    // `authorizeChannel` signs through `m_push` itself, so the signature and its check use the
    // same key and secret.
    m_push.appSecret = pushSecret;
    cloud().webSocketUpgrade = [this](QTcpSocket *socket) {
        // Out of reach, the push server is too.
        if (m_sync.offline) {
            // The socket has been handed to this callback, so in the unreachable case it has to be
            // cut and disposed of here; `deleteLater` leaves the deletion to the event loop, after
            // the socket's own signals have run.
            socket->abort();
            socket->deleteLater();
            return;
        }
        m_push.takeOver(socket);
    };
    scriptCloudApi();
    serveVideos();
    seedOrganisation();
    // The wide camera records the live session; a recording started or stopped from the App
    // changes the box's cameras and recordings as the box does.
    // Without their servers the cameras' streams point at a closed port: the box lists them and
    // their previews say they cannot be opened.
    const auto streamOf = [this](const char *closed) {
        // The first server that fails to start records its problem, and from then on the remaining
        // cameras get their closed address without another try. `summary` prints that problem.
        if (!m_options.liveCameras || !m_camerasProblem.empty())
            return std::string(closed);
        auto server = std::make_unique<FakeRtspCamera>();
        if (!server->running()) {
            m_camerasProblem = server->problem();
            return std::string(closed);
        }
        // The address is read before the pointer is moved away. `m_cameras` then owns the server,
        // which has to live as long as the box lists its stream.
        auto url = server->url();
        m_cameras.push_back(std::move(server));
        return url;
    };
    // The number 1 is how `disruptWideCamera` and `restartReply` recognise this camera later.
    auto camera = FakeBox::camera(1, wideCameraName, streamOf("rtsp://127.0.0.1:9/main"));
    const auto liveStart = isoTime(m_liveStart);
    // The path "/hls/live/" on the box is the one `liveReply` answers.
    const auto livePlaylist = m_box.baseUrl() + "/hls/live/playlist.m3u8";
    auto live = FakeBox::recording("rec-demo-live", camera, DemoIds::liveSession, liveStart, "live",
                                   livePlaylist, livePlaylist);
    live["data"]["entity_id"] = DemoIds::firstTeam;
    camera["recording_intent"] = true;
    camera["runtime_state"] = "recording";
    // The recording, session and start time repeat those of the live recording above; the App can
    // follow the camera to its recording just because the ids agree.
    camera["active_recording"] = {{"recording_id", "rec-demo-live"},
                                  {"session_id", DemoIds::liveSession},
                                  {"entity_id", DemoIds::firstTeam},
                                  {"started_at", liveStart}};
    // The second camera gets no recording fields, so a recording on it can be started from the
    // App.
    const auto goalCamera = FakeBox::camera(2, goalCameraName, streamOf("rtsp://127.0.0.1:9/goal"));
    // The club's own box: a pro box paired with the club, which accepts its trainers. A foreign
    // one is a community box of nobody's.
    if (!m_options.foreignBox)
        m_box.setHealthFields(clubBoxHealth());
    serveBoxAdministration();
    m_box.emulateVoice(m_boxPush);
    // The arrays are built from copies, so changes to `camera` have to be finished by this point.
    // Later changes go through `recordingState()`.
    m_box.emulateRecordings(ordered_json::array({camera, goalCamera}), ordered_json::array({live}));
    m_box.recordingState().playlistUrl = livePlaylist;
    m_box.addVoiceChannel(DemoIds::liveSession, "Trainerteam", true);
    m_boxSync = std::make_unique<FakeBoxSync>(m_box.peer());
    // Last of the box's steps: it keeps the responder found at that moment and puts the live
    // recording in front of it.
    serveLiveRecording();
}

void DemoWorld::serveBoxAdministration()
{
    // The box keeps its settings and networks, so that renaming it and a new guest code can be
    // tried; the cloud keeps storage hours for it.
    FakeBox::AdminState admin;
    // The same constant is printed by `summary`, so the text a person reads names the password
    // that works.
    admin.password = boxAdminPassword;
    admin.name = "Hauptplatz";
    admin.email = "trainer@hsg-demo.example";
    admin.orgs = {{DemoIds::org, "HSG Demo"}};
    m_box.emulateAdminApi(admin);
    // A reference into the box's state, so the lines below change what it answers with and not a
    // copy.
    auto &st = m_box.settings();
    st.scan = ordered_json::parse(R"([{"ssid": "Vereinsheim", "signal": -52, "encrypted": true},
        {"ssid": "Stadion-Gast", "signal": -68}, {"ssid": "Kiosk", "signal": -79,
        "encrypted": true}])");
    st.saved = {{"Vereinsheim", true}, {"Geschäftsstelle", true}};
    st.uplinkOnline = true;
    st.uplinkSsid = "Vereinsheim";
    st.uplinkState = "connected";
    st.rotationVisibleAtRead = 3;
    st.autoUpdate = ordered_json::parse(R"({"enabled": false, "available_update":
        {"version": "3.3.0", "bundle_sha": "5f1c0d", "detected_at": "2026-12-01T08:00:00Z"}})");
    // The path carries the box's own recorder id, so it has to be asked from the box. The two
    // sources add up to the 20 allocated hours, of which 17.25 are used, leaving 2.75.
    cloud().scriptJson("/api/v1/recorders/" + m_box.recorderId() + "/storage-summary", 200,
                       R"({"allocated_hours": 20, "used_hours": 17.25,
                       "sources": [{"user_name": "Tina Trainer", "hours": 15},
                       {"user_name": "förderverein", "hours": 5}]})");
    cloud().scriptJson("/api/v1/recorders/pair", 200, R"({"allocated_hours": 5})");
}

DemoWorld::~DemoWorld() = default;

void DemoWorld::equipBoxWithTeamsAndRemotes()
{
    // The administration the world already serves, under the box's own name.
    m_box.admin().name = "Halle Demo";
    // A foreign box starts from an empty object and so gains a name and teams without claiming to
    // be paired with the club.
    auto health = m_options.foreignBox ? ordered_json::object() : clubBoxHealth();
    health["name"] = "Halle Demo";
    // The teams whose sessions the box records: the club's two teams, as the club set it up.
    health["entities"] = ordered_json::array(
        {{{"id", DemoIds::firstTeam}, {"name", "HSG Demo U17"}, {"short_name", "U17"}},
         {{"id", DemoIds::secondTeam}, {"name", "HSG Demo U19"}, {"short_name", "U19"}}});
    m_box.setHealthFields(std::move(health));

    // The parts of this state refer to each other by text: the vendor and product numbers in the
    // device ids repeat those of the profiles, and the button binding names one of the actions.
    FakeBox::InputState input;
    input.profiles = ordered_json::parse(R"([
        {"profile_id": "presenter", "name": "Presenter R400", "vid": "046d", "pid": "c538"},
        {"profile_id": "footswitch", "name": "Fußschalter", "vid": "1209", "pid": "f001"}])");
    input.actions = ordered_json::parse(R"([
        {"id": "mark_scene", "labels": {"de": "Szene markieren", "en": "Mark scene"},
         "descriptions": {"de": "Setzt eine Szene mit Vor- und Nachlauf",
                          "en": "Sets a scene with pre- and post-roll"},
         "params": [{"key": "pre_roll_s", "type": "int", "min": 0, "max": 30, "default": 10},
                    {"key": "post_roll_s", "type": "int", "min": 0, "max": 30, "default": 5},
                    {"key": "favorite", "type": "bool", "default": false}]},
        {"id": "goal_home", "labels": {"de": "Tor Heim", "en": "Home goal"}},
        {"id": "goal_away", "labels": {"de": "Tor Gast", "en": "Away goal"}},
        {"id": "stop_recording", "labels": {"de": "Aufnahme stoppen", "en": "Stop recording"},
         "confirm_hint": "destructive"}])");
    // The first device is shown already set up, with profile, own name and a bound button; the
    // footswitch below stays as it was plugged in, so both states can be seen.
    auto presenter = FakeBox::inputDevice("usb:046d:c538:1-1.2", "Logitech R400", true, 4);
    presenter["profile_id"] = "presenter";
    presenter["custom_name"] = "Bank Heim";
    // The binding is made for the club's scope, which is also the active scope set further down;
    // the scope text "org:" plus the club id has to match in both.
    presenter["buttons"][0]["bindings"].push_back({{"gesture", "single"},
                                                   {"action_id", "goal_home"},
                                                   {"scope", std::string("org:") + DemoIds::org}});
    input.devices = ordered_json::array(
        {presenter, FakeBox::inputDevice("usb:1209:f001:1-1.3", "USB Footswitch", true, 2)});
    input.scopes = {
        {"orgs", ordered_json::array({{{"id", DemoIds::org}, {"name", "Demo-Verein"}}})},
        {"entities",
         ordered_json::array(
             {{{"id", DemoIds::firstTeam}, {"name", "U17"}, {"org_id", DemoIds::org}}})}};
    input.activeScope = {{"scope", std::string("org:") + DemoIds::org}, {"source", "last_used"}};
    m_box.emulateInputApi(std::move(input));
    // Read by `summary`, which then mentions the box's new name and its remote controls.
    m_boxEquipped = true;
}

const DemoAccount &DemoWorld::trainer()
{
    return trainerAccount;
}

const DemoAccount &DemoWorld::player()
{
    return playerAccount;
}

void DemoWorld::seedOrganisation()
{
    // A world without its documents is of no use, so a clock that does not start and an upload
    // that is refused both throw, and the constructor ends with them.
    auto clock = HlcClock::create(cloudNode);
    if (!clock)
        throw std::runtime_error("the demo world's clock did not start");
    // Logged as an upload of the cloud's own node, through the wire the devices use.
    const auto documents =
        organisationDocuments(clock.value(), m_wide.length, m_fixtureVideo.length,
                              derbyScenesIn(m_wide.length, m_options));
    // Finds the collections to be kept from players by the visibility written in the documents
    // themselves, so a further collection marked "trainerOnly" is covered without another list to
    // maintain.
    for (const auto &document : documents)
        if (document.type == CollectionKeys::type)
            if (const auto *visibility =
                    document.fields.find(std::string(CollectionKeys::visibility));
                visibility && visibility->value.get() == "trainerOnly")
                m_trainerOnly.insert(document.id);
    std::string error;
    if (!upload(cloudNode, documents, &error))
        throw std::runtime_error("the demo organisation was not logged: " + error);
    // Counted right after the upload, so it is the size of the seeded log and does not grow with
    // what devices add later.
    m_seeded = changeLog().size();
}

bool DemoWorld::upload(const std::string &node, const std::vector<CrdtDocument> &documents,
                       std::string *error)
{
    // The changes of all documents are gathered first and sent in one request. If one of them does
    // not encode, the function returns before anything was sent, so the log holds either the whole
    // upload or none of it.
    auto changes = ordered_json::array();
    for (const auto &document : documents)
        for (const auto &change : computeLocalChanges(document, nullptr)) {
            auto wire = change.toWireJson(true);
            if (!wire) {
                *error = "a change does not encode: " + wire.failure().toString();
                return false;
            }
            changes.push_back(std::move(wire).value());
        }
    RecordedRequest delta;
    delta.method = "POST";
    delta.target = FakeCloudSyncServer::delta;
    delta.body = QByteArray::fromStdString(ordered_json{
        {"org_id", DemoIds::org},
        {"peer_id", node},
        {"wire_version", 6},
        {"version_vector", ordered_json::object()},
        {"changes", changes}}.dump());
    // The cloud's handler is called directly, without a network connection, and is the one
    // `scriptCloudApi` installed. The upload therefore fails with 503 while the cloud is set
    // unreachable, and one that lengthens the log is announced to connected devices like any
    // other. It carries no authorization header and so passes the check for ended sessions.
    const auto answer = cloud().responder(delta);
    // A handler that gave no answer at all is reported as status 0.
    if (!answer || answer->status != 200) {
        *error = "the cloud answered " + std::to_string(answer ? answer->status : 0);
        return false;
    }
    return true;
}

bool DemoWorld::scheduleOnAnotherDevice(const std::string &sessionId)
{
    // A node of its own, so that the change arrives as another device's and not as the cloud's or
    // the App's.
    constexpr const char *tablet = "node_demo_tablet";
    auto clock = HlcClock::create(tablet);
    if (!clock)
        return false;
    NewSession request;
    request.id = sessionId;
    request.ownerId = trainerAccount.userId;
    request.entityId = DemoIds::firstTeam;
    request.title = "Videoanalyse";
    request.sessionType = "training";
    // Tomorrow at 18:00 UTC, whatever the time of day now, so the session lies ahead when it
    // appears.
    request.scheduledStart =
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) + 24h + 18h;
    request.expectedDurationMinutes = 45;
    request.sportSlug = DemoIds::sportSlug;
    request.sportModeId = sportModeId;
    std::string error;
    // The text of a failure is dropped, and the caller learns just whether it worked. On success
    // the upload itself sends the push hint, so an App that listens hears of the session without a
    // further call.
    return upload(tablet, {SessionDocument::create(request, clock.value())}, &error);
}

std::optional<FakeReply> DemoWorld::exchange(const RecordedRequest &request)
{
    // Header names are looked up in lower case throughout this class.
    const auto bearer = request.headers.find("authorization");
    const std::string prefix = "Bearer ";
    if (bearer == request.headers.end() || bearer->second.rfind(prefix, 0) != 0)
        return jsonReply(401, {{"message", "no identity token"}});
    // Parsing with exceptions switched off turns an unreadable token into a value that is no
    // object; the subject then stays empty, matches no account and ends in the 401 below.
    const auto claims = ordered_json::parse(
        FakeIdentityServer::claimsOf(bearer->second.substr(prefix.size())), nullptr, false);
    const auto subject = claims.is_object() ? claims.value("sub", "") : std::string{};
    for (const auto *account : accounts())
        if (subject == account->userId) {
            // Signing in again ends both kinds of lock-out: the flag set by `endSessions`, which
            // counts for all accounts at once, and the mark `signOut` left on this one account,
            // which had its refresh refused.
            m_sessionsEnded = false;
            m_signedOutUsers.erase(account->userId);
            return jsonReply(200, issueSession(*account));
        }
    return jsonReply(401, {{"message", "unknown identity"}});
}

// The two fixed accounts and those signed up since. The pointers lead into `m_signedUp`, so they
// are meant for use within one request and not for keeping across a later sign-up.
std::vector<const DemoAccount *> DemoWorld::accounts() const
{
    std::vector<const DemoAccount *> all{&trainerAccount, &playerAccount};
    for (const auto &account : m_signedUp)
        all.push_back(&account);
    return all;
}

std::optional<FakeReply> DemoWorld::signUp(const RecordedRequest &request)
{
    const auto body = ordered_json::parse(request.body.toStdString(), nullptr, false);
    // Consent is asked first and refused alone; faults in email and password are then collected
    // and reported together, and a taken address is looked for after both are in order.
    if (!body.is_object() || !body.value("tcAccepted", false))
        return jsonReply(422, {{"message", "invalid"}, {"errors", {{"tcAccepted", {"required"}}}}});
    const auto email = body.value("email", "");
    const auto password = body.value("password", "");
    const auto name = body.value("displayName", "");
    ordered_json errors = ordered_json::object();
    if (email.find('@') == std::string::npos)
        errors["email"] = {"The email must be a valid email address."};
    // The length is counted in bytes of UTF-8, so an umlaut counts as two of the eight.
    if (password.size() < 8)
        errors["password"] = {"The password must be at least 8 characters."};
    if (!errors.empty())
        return jsonReply(422, {{"message", "invalid"}, {"errors", errors}});
    // Addresses are compared in lower case, so the same address in other capitals is taken as well
    // and gets 409.
    const auto lower = QString::fromStdString(email).toLower().toStdString();
    for (const auto *account : accounts())
        if (QString::fromStdString(account->email).toLower().toStdString() == lower)
            return jsonReply(409, {{"error", "email_taken"}});
    // The email is user name and address at once. The number in the id is the count of sign-ups so
    // far plus one, so the first new user is "user_demo_new_1". The empty role at the end leaves
    // the account without a team.
    DemoAccount account{email, password, "user_demo_new_" + std::to_string(m_signedUp.size() + 1),
                        name,  email,    ""};
    // Both registers are needed: without the identity server's the password would not work, and
    // without `m_signedUp` the exchange after it would not know the user.
    m_identity.addUser(account.username, {account.password, account.userId, account.email});
    m_signedUp.push_back(account);
    return jsonReply(201, {{"id", account.userId}});
}

void DemoWorld::scriptCloudApi()
{
    auto &peer = cloud();
    // A copy of the sync server's responder, taken before the next statement replaces it; the new
    // one ends by calling this copy, which would otherwise be itself.
    auto syncResponder = peer.responder;
    peer.responder = [this,
                      syncResponder](const RecordedRequest &request) -> std::optional<FakeReply> {
        // Tested ahead of all paths, so an unreachable cloud refuses sign-in and refresh just like
        // sync.
        if (m_sync.offline)
            return jsonReply(503, {{"message", "unreachable"}});
        const auto path = request.path();
        // Has to come before the checks for ended sessions: its bearer is an identity token, which
        // the cloud did not issue, and it is the one request that brings an ended session back.
        if (path == FakeCloudAuth::exchangePath)
            return exchange(request);
        if (m_sessionsEnded && path == FakeCloudAuth::refreshPath)
            return jsonReply(401, {{"message", "session revoked"}});
        // A request that shows a token no longer known is refused; one without an authorization
        // header goes on to the handlers below, some of which need no account.
        if (m_sessionsEnded && request.headers.contains("authorization") && !signedIn(request))
            return jsonReply(401, {{"message", "Unauthenticated."}});
        // The search includes the quote that ends the token in the JSON body. Without it the token
        // of "user_demo_new_1" would also be found inside that of "user_demo_new_10", and the
        // wrong account would be signed in.
        if (path == FakeCloudAuth::refreshPath) {
            // The refresh token names its account; a signed-out one is refused.
            for (const auto *account : accounts())
                if (request.body.contains(
                        QByteArray::fromStdString("demo_cloud_refresh_" + account->userId + "\"")))
                    return m_signedOutUsers.contains(account->userId)
                               ? jsonReply(401, {{"message", "signed out"}})
                               : jsonReply(200, issueSession(*account));
            return jsonReply(401, {{"message", "expired"}});
        }
        if (path == broadcastingAuthPath && request.method == "POST")
            return authorizeChannel(request);
        if (path == "/api/v1/auth/sign-up" && request.method == "POST")
            return signUp(request);
        // Whether or not an account has the address, the answer is the same.
        if (path == "/api/v1/auth/forgot-password" && request.method == "POST")
            return jsonReply(202, {{"message", "sent"}});
        const std::string videos = "/api/v1/videos/";
        if (path.rfind(videos, 0) == 0) {
            const auto rest = path.substr(videos.size());
            // Splits "video_x/url" into the id "video_x" and the rest "/url". With no slash
            // `substr` takes the whole text as the id, and the rest is empty.
            const auto slash = rest.find('/');
            const auto id = rest.substr(0, slash);
            const auto what = slash == std::string::npos ? std::string{} : rest.substr(slash);
            if (!m_videos.contains(id))
                return jsonReply(404, {{"message", "no such video"}});
            // Streaming and downloading get the same address, a playlist in the object storage,
            // which `serveVideos` answers for the same video ids.
            if (what == "/url" || what == "/download-url")
                return jsonReply(200,
                                 {{"url", m_storage.baseUrl() + "/hls/" + id + "/playlist.m3u8"},
                                  {"expires_at", "2099-01-01T00:00:00Z"}});
            return jsonReply(404, {{"message", "no thumbnail"}});
        }
        // These helpers return none for a path that is not theirs, which lets the request go on to
        // the next one.
        if (auto recorders = recorderReply(request))
            return recorders;
        if (path == FakeCloudAuth::logoutPath && request.method == "POST")
            return signOut(request);
        if (auto shares = shareReply(request))
            return shares;
        if (auto shared = sharedSessionReply(path))
            return shared;
        if (auto roster = rosterReply(request))
            return roster;
        const std::string sportSessions = "/api/v1/sport-engine/sessions/";
        if (path.rfind(sportSessions, 0) == 0)
            return jsonReply(200, {{"data", ordered_json::object()}});
        // The entity id is what stands between the prefix and "/roster-slots". An entity without a
        // roster gives an empty list with status 200.
        const std::string entities = "/api/v1/entities/";
        if (path.rfind(entities, 0) == 0 && path.ends_with("/roster-slots"))
            return jsonReply(
                200, {{"data", roster(path.substr(entities.size(),
                                                  path.size() - entities.size() -
                                                      std::string_view("/roster-slots").size()))}});
        // Paths nobody above claimed go to the earlier responder unchanged; just the two sync
        // paths need the counting below.
        if (path != FakeCloudSyncServer::hello && path != FakeCloudSyncServer::delta)
            return syncResponder(request);
        // What a device uploads is announced to the organisation's other devices.
        const auto body = ordered_json::parse(request.body.toStdString(), nullptr, false);
        const auto org = body.is_object() ? body.value("org_id", std::string()) : std::string();
        // The log is measured before and after the upload, and the difference is the number of
        // changes that were new. Sending the same changes a second time leaves the size alone and
        // so announces nothing.
        const auto before = m_sync.logSizeOf(org);
        auto answer = syncResponder(request);
        const auto after = m_sync.logSizeOf(org);
        if (answer && answer->status == 200 && after > before)
            announceChanges(org, after - before);
        return answer;
    };
    peer.scriptJson("/api/v1/devices", 200, "{}");
    peer.scriptJson("/api/v1/users/me/membership-summary", 200,
                    ordered_json{{"data", {{"has_memberships", true}}}}.dump());
    peer.scriptJson("/api/v1/sessions/upload-progress", 200, R"({"data":{}})");
    peer.scriptJson(
        std::string("/api/v1/sport-engine/sport-modes/") + sportModeId, 200,
        ordered_json{
            {"data", {{"id", sportModeId}, {"slug", "handball-7"}, {"spec", handballDefinition()}}}}
            .dump());
}

std::optional<FakeReply> DemoWorld::recorderReply(const RecordedRequest &request) const
{
    const auto path = request.path();
    // Requests with another method pass by, so the storage summary of a recorder is still answered
    // by its script.
    if (request.method != "POST")
        return std::nullopt;
    if (path == "/api/v1/recorders/authorize-org") {
        const auto body = ordered_json::parse(request.body.toStdString(), nullptr, false);
        // An unreadable body and a wrong code get the same answer.
        if (!body.is_object() || body.value("code", "") != DemoIds::orgPairingCode)
            return jsonReply(404, {{"error", "code_not_found"}});
        return jsonReply(200, {{"org_id", "org_demo_partner"}, {"org_name", "TV Süd"}});
    }
    // A box set up directly is authorised for the demo club, signed by the cloud.
    if (path == "/api/v1/recorders/direct-pair")
        return jsonReply(200, {{"orgs",
                                {{{"orgId", DemoIds::org},
                                  {"orgName", "HSG Demo"},
                                  {"dizuvorareUrl", m_sync.baseUrl()},
                                  {"publicKey", "demo-public-key"},
                                  {"signedAuthorization", "demo-signed-authorization"},
                                  {"expiresAt", 4102444800}}}}});
    if (path == "/api/v1/recorders/direct-pair/confirm")
        return jsonReply(200, ordered_json::object());
    // Other recorder paths, such as the pairing scripted in `serveBoxAdministration`, are left to
    // the responders behind this one.
    return std::nullopt;
}

void DemoWorld::boxNeedsSetup()
{
    // Works on a copy of the present administration, so name, email and password survive; just the
    // club and the provisioned state are taken away.
    auto state = m_box.admin();
    state.provisioned = false;
    state.orgs.clear();
    m_box.emulateAdminApi(std::move(state));
    // An unprovisioned box belongs to no club yet.
    m_box.setHealthFields(ordered_json::object());
    // Puts the live recording and the camera restart in front of the box's responder again, as it
    // stands after the administration was set up anew.
    serveLiveRecording();
}

/// The user a bearer token of this world names ("sub" of its payload); empty for another.
static std::string bearerUser(const RecordedRequest &request)
{
    // Reads the name out of the token and nothing more; whether the token was issued here and
    // still runs is the question of `signedIn`.
    const auto header = request.headers.find("authorization");
    if (header == request.headers.end() || header->second.rfind("Bearer ", 0) != 0)
        return {};
    const auto token = header->second.substr(7);
    // The payload is the text between the two dots. If the first dot is missing, `first + 1` wraps
    // to 0 and the second search starts at the front, and the test below then returns before
    // either position is used.
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return {};
    const auto payload = QByteArray::fromBase64(
        QByteArray::fromStdString(token.substr(first + 1, second - first - 1)),
        QByteArray::Base64UrlEncoding);
    const auto json = ordered_json::parse(payload.toStdString(), nullptr, false);
    return json.is_object() && json.contains("sub") && json["sub"].is_string()
               ? json["sub"].get<std::string>()
               : std::string();
}

ordered_json DemoWorld::issueSession(const DemoAccount &account) const
{
    // The serial number goes up with each session, so each gets a token text of its own.
    auto answer = sessionAnswer(account, ++m_tokens);
    // `signedIn` accepts just the tokens in this set, so an answer that bypassed this method would
    // hand out a token the cloud then refuses.
    m_issuedTokens.insert(answer["token"].get<std::string>());
    return answer;
}

const DemoAccount *DemoWorld::signedIn(const RecordedRequest &request) const
{
    const auto header = request.headers.find("authorization");
    // Seven is the length of "Bearer ". A token that was withdrawn by `endSessions` or `signOut`
    // is missing from the set and fails here, before its expiry is looked at.
    if (header == request.headers.end() || header->second.rfind("Bearer ", 0) != 0 ||
        !m_issuedTokens.contains(header->second.substr(7)))
        return nullptr;
    const auto token = header->second.substr(7);
    const auto first = token.find('.');
    const auto payload = ordered_json::parse(
        QByteArray::fromBase64(QByteArray::fromStdString(
                                   token.substr(first + 1, token.find('.', first + 1) - first - 1)),
                               QByteArray::Base64UrlEncoding)
            .toStdString(),
        nullptr, false);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // A token counts as expired in the very second of its "exp", and a missing one is read as 0
    // and so as long past. The App has to refresh then, which is what makes the six minutes of
    // `cloudAccessToken` felt.
    if (!payload.is_object() || payload.value("exp", std::int64_t{0}) <= now.count())
        return nullptr;
    const auto user = bearerUser(request);
    for (const auto *account : accounts())
        if (account->userId == user)
            return account;
    return nullptr;
}

bool DemoWorld::mayJoin(const DemoAccount &account, const std::string &channel) const
{
    // The user's own channel and the club's are open to any account signed in, even one without a
    // team; the club's channel is where `announceChanges` publishes.
    if (channel == "private-user." + account.userId ||
        channel == std::string("private-sync.org.") + DemoIds::org)
        return true;
    // An account signed up in the App belongs to no team yet.
    if (account.role.empty())
        return false;
    // Both roles may listen to both teams; the channels ending in ".trainers" are open to the
    // trainer role alone.
    const std::vector<std::string> teams{DemoIds::firstTeam, DemoIds::secondTeam};
    for (const auto &team : teams)
        if (channel == "private-sync.entity." + team ||
            (account.role == "trainer" && channel == "private-sync.entity." + team + ".trainers"))
            return true;
    const std::string sessionPrefix = "private-sync.session.";
    if (channel.rfind(sessionPrefix, 0) != 0)
        return false;
    const auto session = channel.substr(sessionPrefix.size());
    // The session is looked up in the change log rather than in a list of seeded ones, so a
    // session that a device uploaded later can be joined at once. It counts when one of its
    // changes names either team.
    for (const auto &change : changeLog())
        if (change.value("document_id", std::string()) == session &&
            change.value("document_type", std::string()) == "session" &&
            std::find(teams.begin(), teams.end(), change.value("entity_id", std::string())) !=
                teams.end())
            return true;
    return false;
}

FakeReply DemoWorld::authorizeChannel(const RecordedRequest &request) const
{
    // The refusals are told apart by status: 401 without a valid session, 422 when a form field is
    // missing, 403 when the account may not join this channel.
    const auto *account = signedIn(request);
    if (!account)
        return jsonReply(401, {{"message", "Unauthenticated."}});
    const QUrlQuery form(QString::fromUtf8(request.body));
    // Full decoding turns escapes in the form body back into characters; the channel name is
    // compared and signed in that plain form.
    const auto socketId = form.queryItemValue(QStringLiteral("socket_id"), QUrl::FullyDecoded);
    const auto channel = form.queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded);
    if (socketId.isEmpty() || channel.isEmpty())
        return jsonReply(422, {{"message", "socket_id and channel_name are required"}});
    if (!mayJoin(*account, channel.toStdString()))
        return jsonReply(403, {{"message", "This action is unauthorized."}});
    return jsonReply(200,
                     {{"auth", m_push.signature(socketId.toStdString(), channel.toStdString())}});
}

void DemoWorld::announceChanges(const std::string &orgId, std::size_t count)
{
    // The hint says how many changes there are and not what they contain; a device learns the
    // content by pulling, where `withholds` still applies.
    m_push.publish("private-sync.org." + orgId, "sync:pull-hint",
                   {{"reason", "delta"}, {"change_count", count}});
}

std::optional<FakeReply> DemoWorld::rosterReply(const RecordedRequest &request)
{
    const auto path = request.path();
    const std::string claim = std::string("/api/v1/claim/") + DemoIds::claimToken;
    const auto user = bearerUser(request);
    // The invitation code leads to the same claim address that `summary` prints.
    if (path == std::string("/api/links/") + DemoIds::inviteCode)
        return jsonReply(200, {{"code", DemoIds::inviteCode},
                               {"long_url", m_sync.baseUrl() + "/claim/" + DemoIds::claimToken}});
    if (path == "/api/v1/persons/me/roster-slots") {
        if (user.empty())
            return jsonReply(401, {{"message", "unauthenticated"}});
        auto slots = ordered_json::array();
        // A user who holds nothing gets an empty entry here through `operator[]` and so an empty
        // list as the answer.
        for (const auto &slot : m_claimedSlots[user])
            slots.push_back(slot);
        return jsonReply(200, {{"data", slots}});
    }
    const std::string unlink = "/api/v1/roster-slots/";
    if (path.rfind(unlink, 0) == 0 && path.ends_with("/unlink") && request.method == "POST") {
        // Seven is the length of "/unlink"; what stands before it is the slot id.
        const auto id = path.substr(unlink.size(), path.size() - unlink.size() - 7);
        auto &mine = m_claimedSlots[user];
        // The size before and after tells whether the user held the slot. Another user's slot is
        // not in this list, so trying to give it back ends in 404.
        const auto before = mine.size();
        std::erase_if(mine, [&](const ordered_json &slot) { return slot["id"] == id; });
        return before == mine.size() ? jsonReply(404, {{"message", "no such slot"}})
                                     : jsonReply(200, {{"data", ordered_json::object()}});
    }
    if (path.rfind("/api/v1/claim/", 0) != 0)
        return std::nullopt;
    if (path.rfind(claim, 0) != 0)
        return jsonReply(404, {{"message", "unknown claim token"}});
    // The two free places of the U19 roster; a claimed one leaves the list.
    const ordered_json free = ordered_json::array(
        {{{"id", "slot_demo_u19_4"}, {"name", "Mia"}, {"number", "4"}, {"position", "Rückraum"}},
         {{"id", "slot_demo_u19_9"}, {"number", "9"}, {"position", "Kreis"}}});
    if (path == claim && request.method == "GET") {
        auto unclaimed = ordered_json::array();
        // A place is taken when anyone holds it, so all holders are searched and not just the one
        // asking. Giving a slot back makes it free again without further bookkeeping.
        for (const auto &slot : free) {
            bool taken = false;
            for (const auto &[holder, slots] : m_claimedSlots)
                for (const auto &held : slots)
                    taken = taken || held["id"] == slot["id"];
            if (!taken)
                unclaimed.push_back(slot);
        }
        return jsonReply(200, {{"data",
                                {{"org", {{"id", DemoIds::club}, {"name", "HSG Demo"}}},
                                 {"entity", {{"id", DemoIds::secondTeam}, {"name", "U19"}}},
                                 {"unclaimedSlots", unclaimed},
                                 {"rosterSlotCount", 6},
                                 {"selfRegistration", "approval"},
                                 {"takenNumbers", {"1", "4", "9", "11"}}}}});
    }
    // Looking at the free places needs no account; from here on a slot is bound to a user, so a
    // bearer that names one is required.
    if (user.empty())
        return jsonReply(401, {{"message", "unauthenticated"}});
    const auto body = ordered_json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object())
        return jsonReply(422, {{"message", "no body"}});
    // The slot as it will be listed for the user, waiting for approval. The branches below add id,
    // number and position; places given by `holdRosterSlot` are approved from the start.
    ordered_json slot = {{"entityId", DemoIds::secondTeam},
                         {"orgId", DemoIds::org},
                         {"entityName", "U19"},
                         {"orgName", "HSG Demo"},
                         {"approvalState", "pending_approval"}};
    if (path == claim + "/select-slot" && request.method == "POST") {
        const auto id = body.value("roster_slot_id", std::string());
        const auto picked = std::find_if(free.begin(), free.end(),
                                         [&](const ordered_json &s) { return s["id"] == id; });
        if (picked == free.end())
            return jsonReply(404, {{"message", "no such slot"}});
        // A second claim of the same place gets 409, also when the same user makes it.
        for (const auto &[holder, slots] : m_claimedSlots)
            for (const auto &held : slots)
                if (held["id"] == id)
                    return jsonReply(409, {{"message", "already claimed"}});
        slot["id"] = id;
        slot["number"] = (*picked)["number"];
        slot["position"] = (*picked)["position"];
    } else if (path == claim + "/self-register" && request.method == "POST") {
        // The id is numbered by the slots this user already holds. Number and position are
        // optional and stay out of the slot when the request leaves them out.
        slot["id"] = "slot_demo_u19_new_" + std::to_string(m_claimedSlots[user].size() + 1);
        if (body.contains("number"))
            slot["number"] = body["number"];
        if (body.contains("position"))
            slot["position"] = body["position"];
    } else {
        return jsonReply(404, {{"message", "no such endpoint"}});
    }
    // Reached by both ways of joining, once all refusals are behind; the slot then shows up among
    // the user's own and leaves the free ones.
    m_claimedSlots[user].push_back(slot);
    // Registering oneself creates a slot and answers 201, picking an existing one answers 200. A
    // missing number or position becomes null in the answer.
    return jsonReply(request.method == "POST" && path.ends_with("/self-register") ? 201 : 200,
                     {{"data",
                       {{"rosterSlotId", slot["id"]},
                        {"entityId", DemoIds::secondTeam},
                        {"personId", "person_" + user},
                        {"number", slot.value("number", ordered_json())},
                        {"position", slot.value("position", ordered_json())},
                        {"approvalState", "pending_approval"}}}});
}

FakeReply DemoWorld::signOut(const RecordedRequest &request)
{
    // The refresh token in the body names the account; the bearer, when sent, does too.
    const auto body = ordered_json::parse(request.body.toStdString(), nullptr, false);
    const auto refresh =
        body.is_object() && body.contains("refresh_token") && body["refresh_token"].is_string()
            ? body["refresh_token"].get<std::string>()
            : std::string();
    // The bearer's user is the starting point, and a refresh token that belongs to an account
    // replaces it, so the refresh token decides when the two differ.
    std::string user = bearerUser(request);
    for (const auto *account : accounts())
        if (refresh == "demo_cloud_refresh_" + account->userId)
            user = account->userId;
    if (user.empty())
        return jsonReply(401, {{"message", "Unauthenticated."}});
    // Every token of the account ends, and so does its refresh, until it signs in again.
    for (auto token = m_issuedTokens.begin(); token != m_issuedTokens.end();) {
        // The stored token is wrapped into a request so that `bearerUser` can read its user, the
        // same way it does for a real one.
        RecordedRequest carrying;
        carrying.headers["authorization"] = "Bearer " + *token;
        if (bearerUser(carrying) == user) {
            m_signedOutTokens.insert(*token);
            // `erase` returns the next element, which is why the loop moves forward here and in
            // the other branch and not in its head.
            token = m_issuedTokens.erase(token);
        } else {
            ++token;
        }
    }
    // Withdrawing the access tokens alone would not be enough, since the refresh token has a fixed
    // text and would fetch a new one; this mark refuses it until `exchange` removes it.
    m_signedOutUsers.insert(user);
    return jsonReply(200, ordered_json::object());
}

std::optional<FakeReply> DemoWorld::shareReply(const RecordedRequest &request)
{
    const auto path = request.path();
    const std::string shares = "/api/v1/session-shares";
    const std::string sessions = "/api/v1/sessions/";
    const std::string signingKey =
        std::string("/api/v1/orgs/") + DemoIds::org + "/share-signing-key";
    const bool sessionList = path.rfind(sessions, 0) == 0 && path.ends_with("/shares");
    const bool ownShare = path.rfind(shares + "/share_demo_", 0) == 0;
    // Paths that belong to none of these services leave first. The short-link path is compared
    // whole, so looking up one code below it is not handled here.
    if (path != shares && path != signingKey && path != "/api/links" && !sessionList && !ownShare)
        return std::nullopt;
    const auto body = ordered_json::parse(request.body.toStdString(), nullptr, false);
    // The short-link service asks for no account.
    if (path == "/api/links" && request.method == "POST") {
        if (!body.is_object() || !body.contains("code") || !body["code"].is_string() ||
            !body.contains("long_url") || !body["long_url"].is_string())
            return jsonReply(422, {{"message", "code and long_url are required"}});
        const auto code = body["code"].get<std::string>();
        // The invitation code is answered by `rosterReply` and not kept in `m_shortLinks`, so it
        // has to be refused separately.
        if (m_shortLinks.contains(code) || code == DemoIds::inviteCode)
            return jsonReply(409, {{"error", "code_taken"}});
        m_shortLinks[code] = body["long_url"].get<std::string>();
        return jsonReply(201, {{"code", code}});
    }
    const auto *account = signedIn(request);
    if (!account)
        return jsonReply(401, {{"message", "Unauthenticated."}});
    if (path == signingKey && request.method == "GET")
        // A key id of 12 bytes and a key of 32, both base64url without padding.
        return jsonReply(200, {{"data",
                                {{"key_id", "ZGVtby1rZXlpZDAx"},
                                 {"key", "SFNHIERlbW8gb3Bwb25lbnQgc2lnbmluZyBrZXkgMzI"}}}});
    if (path == shares && request.method == "POST") {
        // A field that is missing or no string reads as empty, which lets the one check further
        // down refuse both cases.
        const auto text = [&](const char *key) {
            return body.is_object() && body.contains(key) && body[key].is_string()
                       ? body[key].get<std::string>()
                       : std::string();
        };
        // The number is the count of shares plus one. It does not repeat, because a withdrawn
        // share stays in the list with another status.
        ordered_json share = {{"id", "share_demo_" + std::to_string(m_sessionShares.size() + 1)},
                              {"token", text("token")},
                              {"short_code", text("short_code")},
                              {"session_id", text("session_id")},
                              {"audience", text("audience")},
                              {"expires_preset", text("expires_preset")},
                              {"status", "active"},
                              {"created_by", account->userId}};
        if (share["token"] == "" || share["short_code"] == "" || share["session_id"] == "" ||
            (share["audience"] != "viewer" && share["audience"] != "opponent"))
            return jsonReply(422, {{"message", "token, short_code, session_id and audience are "
                                               "required"}});
        // Withdrawn shares are compared too, so their short code is not given out again. The
        // answer names the share that holds the code.
        for (const auto &held : m_sessionShares)
            if (held["short_code"] == share["short_code"])
                return jsonReply(409, {{"error", "short_code_collision"}, {"id", held["id"]}});
        m_sessionShares.push_back(share);
        // The share brings its short link with it, so a later attempt to register that code at the
        // short-link service is refused as taken.
        m_shortLinks[text("short_code")] =
            m_sync.baseUrl() + "/share/session?v=1&share=" + text("token");
        return jsonReply(201, {{"id", share["id"]},
                               {"url", m_sync.baseUrl() + "/" + text("short_code")},
                               {"link_registered", true}});
    }
    if (sessionList && request.method == "GET") {
        // The session id stands between the prefix and "/shares", which has seven characters.
        const auto session = path.substr(sessions.size(), path.size() - sessions.size() - 7);
        auto list = ordered_json::array();
        for (const auto &share : m_sessionShares)
            if (share["session_id"] == session)
                list.push_back(
                    {{"id", share["id"]},
                     {"audience", share["audience"]},
                     {"status", share["status"]},
                     {"short_code", share["short_code"]},
                     {"url", m_sync.baseUrl() + "/" + share["short_code"].get<std::string>()},
                     {"link_registration_status", "registered"},
                     {"resolve_count", 0}});
        return jsonReply(200, {{"data", list}});
    }
    if (ownShare && request.method == "DELETE") {
        // One more than the prefix, to skip the slash in front of the share id.
        const auto id = path.substr(shares.size() + 1);
        for (auto &share : m_sessionShares)
            if (share["id"] == id) {
                // The share is marked and not removed: it still appears in the session's list, now
                // as "revoked".
                share["status"] = "revoked";
                return jsonReply(200, ordered_json::object());
            }
        return jsonReply(404, {{"message", "no such share"}});
    }
    // The path is one of this service's but the method is not, so the request ends here instead of
    // going on to the other handlers.
    return jsonReply(405, {{"message", "method not allowed"}});
}

std::optional<FakeReply> DemoWorld::sharedSessionReply(const std::string &path) const
{
    // The foreign club's session has no recording of its own; its address leads to the derby's
    // first camera.
    const auto playlist =
        m_storage.baseUrl() + "/hls/" + DemoIds::firstCameraVideo + "/playlist.m3u8";
    const auto share = std::string("/api/v1/session-shares/") + DemoIds::sharedSessionToken;
    // The session and its snapshot give one and the same answer. The function gets the path alone,
    // so neither method nor account play a part.
    if (path == share || path == share + "/snapshot")
        return jsonReply(200,
                         {{"data",
                           {{"audience", "viewer"},
                            {"revision", 1},
                            {"session",
                             {{"title", "Auswärtsspiel bei TV Süd"},
                              {"state", "available"},
                              {"starts_at", "2024-03-02T15:00:00Z"},
                              {"opponent_name", "TV Süd"},
                              {"sport_slug", DemoIds::sportSlug}}},
                            {"creator", {{"display_name", "Trainerin Süd"}}},
                            {"entity", {{"name", "TV Süd U17"}}},
                            {"videos", ordered_json::array({{{"id", "video_demo_foreign"},
                                                             {"state", "available"},
                                                             {"hls_url", playlist},
                                                             {"started_at", "2024-03-02T15:00:00Z"},
                                                             {"duration_ms", 12000}}})}}}});
    if (path == share + "/status")
        return jsonReply(200, {{"session", {{"state", "available"}}}, {"revision", 1}});
    if (path == std::string("/api/v1/sessions/") + DemoIds::foreignSession + "/metadata")
        return jsonReply(200,
                         {{"version", 1},
                          {"session_id", DemoIds::foreignSession},
                          {"session_name", "Auswärtsspiel bei TV Süd"},
                          {"date", "2024-03-02T15:00:00Z"},
                          {"sport", DemoIds::sportSlug},
                          {"updated_at", "2024-03-02T17:00:00Z"},
                          {"recorder_id", "rec_demo_foreign"},
                          {"videos", ordered_json::array({{{"id", "video_demo_foreign"},
                                                           {"camera_name", "Tribüne"},
                                                           {"started_at", "2024-03-02T15:00:00Z"},
                                                           {"duration", 12},
                                                           {"status", "uploaded"},
                                                           {"hls_url", playlist}}})}});
    return std::nullopt;
}

void DemoWorld::prepareVideos()
{
    // Required even when the match videos can be made, since the downloaded session plays the
    // fixture and nothing can stand in for it. That is why its absence throws, while missing match
    // videos are made up for below.
    const auto fixture = DemoVideoGenerator::read(m_fixturesDir + "/video_player/hls");
    if (!fixture)
        throw std::runtime_error("the demo world cannot read its fixture video in " +
                                 m_fixturesDir + "/video_player/hls");
    m_fixtureVideo = *fixture;
    const DemoVideoGenerator generator(DemoVideoGenerator::defaultCacheDir());
    // The two cameras are made side by side: a first start waits for one of them only.
    std::string goalError;
    // Both threads use the same generator, whose `camera` is const, and write to different folders
    // under different locks. The error text is separate for each, so the threads do not write to
    // one string.
    auto making = std::async(std::launch::async, [&] {
        return generator.camera("goal", goalCameraName, m_options.matchMinutes, &goalError);
    });
    std::string error;
    auto wide = generator.camera("wide", wideCameraName, m_options.matchMinutes, &error);
    // Waits for the second thread; `goalError` may be read from here on.
    auto goal = making.get();
    // When both fail, the wide camera's error is the one reported.
    if (wide && !goal)
        error = goalError;
    // Both or neither: if one camera is missing, both play the fixture, so that the two recordings
    // of the derby stay equally long.
    if (wide && goal) {
        m_wide = std::move(*wide);
        m_goal = std::move(*goal);
    } else {
        // Still a world to walk through, only with the few seconds of the fixture.
        std::cerr << "zavro-demo-world: no match video (" << error
                  << "); the sessions play the short fixture instead\n";
        m_wide = m_fixtureVideo;
        m_goal = m_fixtureVideo;
    }
    // The table holds addresses of members of this world and not copies, so it is valid as long as
    // the world stays where it is. The season's sessions all point at the one wide recording.
    m_videos[DemoIds::firstCameraVideo] = &m_wide;
    m_videos[DemoIds::secondCameraVideo] = &m_goal;
    m_videos[DemoIds::downloadedVideo] = &m_fixtureVideo;
    for (const auto &planned : seasonSessions())
        m_videos[std::string("video_") + planned.id] = &m_wide;
}

void DemoWorld::holdRosterSlot(const std::string &userId, const std::string &slotId)
{
    // Searches the first team's roster; an id that is not in it changes nothing.
    for (const auto &slot : roster(DemoIds::firstTeam)) {
        if (slot["id"] != slotId)
            continue;
        // The copy gets the same fields as a claimed slot in `rosterReply`, but is approved
        // already. It is kept in the same list, so the user also sees it among their own slots.
        auto held = slot;
        held["entityId"] = DemoIds::firstTeam;
        held["orgId"] = DemoIds::org;
        held["entityName"] = "U17";
        held["orgName"] = "HSG Demo";
        held["approvalState"] = "approved";
        m_claimedSlots[userId].push_back(std::move(held));
    }
}

std::vector<std::string> DemoWorld::segmentsOf(const std::string &videoId) const
{
    // Stays empty for an unknown video; otherwise the names keep the order of the playlist.
    std::vector<std::string> names;
    if (const auto video = m_videos.find(videoId); video != m_videos.end())
        for (const auto &[name, length] : video->second->segments)
            names.push_back(name);
    return names;
}

std::optional<FakeReply> DemoWorld::videoFile(const DemoCameraVideo &video, const std::string &name)
{
    FakeReply reply;
    if (name == "playlist.m3u8") {
        // The finished recording's own playlist, as it was written.
        QFile file(QString::fromStdString((video.dir / name).string()));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        reply.headers = {{"content-type", "application/vnd.apple.mpegurl"}};
        reply.body = file.readAll();
        return reply;
    }
    // A file is opened when the playlist names it; any other name gives none, even if such a file
    // lies in the folder.
    const auto known = std::find_if(video.segments.begin(), video.segments.end(),
                                    [&](const auto &segment) { return segment.first == name; });
    if (known == video.segments.end())
        return std::nullopt;
    QFile file(QString::fromStdString((video.dir / name).string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    reply.headers = {{"content-type", "video/mp2t"}};
    reply.body = file.readAll();
    return reply;
}

std::optional<FakeReply> DemoWorld::liveReply(const std::string &path) const
{
    const std::string prefix = "/hls/live/";
    // Belongs to the box's responder; the storage serves its recordings under "/hls/" and the
    // video id.
    if (path.rfind(prefix, 0) != 0)
        return std::nullopt;
    const auto name = path.substr(prefix.size());
    // The recording grows by a segment every segment length since it started, until the
    // generated match runs out.
    const auto recorded = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now() - m_liveStart);
    // At the start 60 s have been recorded, which makes 60 / 4 = 15 segments, and a new one
    // follows every 4 s. `demoPlaylist` stops at the number of segments there are, 1350 for 90
    // minutes.
    const auto count = static_cast<std::size_t>(
        std::max<std::int64_t>(1, recorded / DemoVideoGenerator::segmentLength));
    if (name == "playlist.m3u8") {
        FakeReply reply;
        reply.headers = {{"content-type", "application/vnd.apple.mpegurl"}};
        // Marked as not ended, the playlist lacks its closing line, so a player comes back for
        // more. `videoFile` would return the finished playlist, hence this separate branch.
        reply.body = QByteArray::fromStdString(demoPlaylist(m_wide, count, false));
        return reply;
    }
    return videoFile(m_wide, name);
}

void DemoWorld::serveVideos()
{
    // The earlier responder is copied first and asked for everything that is not a file of a known
    // video.
    auto storage = m_storage.responder;
    m_storage.responder = [this,
                           storage](const RecordedRequest &request) -> std::optional<FakeReply> {
        const std::string prefix = "/hls/";
        const auto path = request.path();
        if (path.rfind(prefix, 0) == 0) {
            const auto rest = path.substr(prefix.size());
            const auto slash = rest.find('/');
            // For a known video the answer is final: a file it does not have gives none, without
            // asking the earlier responder.
            const auto video = m_videos.find(rest.substr(0, slash));
            if (video != m_videos.end() && slash != std::string::npos)
                return videoFile(*video->second, rest.substr(slash + 1));
        }
        return storage ? storage(request) : std::nullopt;
    };
}

void DemoWorld::serveLiveRecording()
{
    // The live recording streams from the box itself, as a real one does.
    auto box = m_box.peer().responder;
    m_box.peer().responder = [this,
                              box](const RecordedRequest &request) -> std::optional<FakeReply> {
        if (auto live = liveReply(request.path()))
            return live;
        if (auto restarted = restartReply(request))
            return restarted;
        return box ? box(request) : std::nullopt;
    };
}

void DemoWorld::disruptWideCamera(CameraDisruption disruption)
{
    // The loop takes references, so the box's own list changes and the next reading of its cameras
    // shows the disruption.
    for (auto &camera : m_box.recordingState().cameras) {
        if (camera.value("id", std::int64_t{0}) != 1)
            continue;
        camera["last_failure_class"] = "network_unreachable";
        // While restarting, the camera names its next try, 30 s from now. Once it has given up
        // there is no next try, so a time left over from an earlier disruption is removed.
        if (disruption == CameraDisruption::Restarting) {
            camera["runtime_state"] = "restarting";
            camera["restart_attempts"] = 2;
            camera["next_restart_at"] = QDateTime::currentDateTimeUtc()
                                            .addSecs(30)
                                            .toString(Qt::ISODateWithMs)
                                            .toStdString();
        } else {
            camera["runtime_state"] = "restart_failed";
            camera["restart_attempts"] = 5;
            camera.erase("next_restart_at");
        }
    }
    // Comes after the changes: the frame carries no state, and an App that reads the cameras on
    // hearing it has to find the new one.
    announceRecordingChange();
}

std::optional<FakeReply> DemoWorld::restartReply(const RecordedRequest &request)
{
    // Handles a single case, starting camera 1 after it gave up. In any other state the request
    // returns none and the box's own recording emulation answers it.
    if (request.method != "POST" || request.path() != "/api/cameras/1/recording/start")
        return std::nullopt;
    for (auto &camera : m_box.recordingState().cameras) {
        if (camera.value("id", std::int64_t{0}) != 1 ||
            camera.value("runtime_state", "") != "restart_failed")
            continue;
        const auto bearer = request.headers.find("authorization");
        if (bearer == request.headers.end())
            return jsonReply(401, {{"error", "unauthorized"}});
        // Entered in the box's list of calls by hand, because the responder that sits behind this
        // one does not get to see the request.
        m_box.recordingState().calls.push_back("start 1");
        // Undoes what `disruptWideCamera` set, including the failure class, and the recording goes
        // on under its old id.
        camera["runtime_state"] = "recording";
        camera["restart_attempts"] = 0;
        camera.erase("last_failure_class");
        camera.erase("next_restart_at");
        announceRecordingChange();
        return jsonReply(200, {{"ok", true}, {"recording_id", "rec-demo-live"}});
    }
    return std::nullopt;
}

void DemoWorld::announceRecordingChange()
{
    // The frame the box sends on its "sync" channel; the App then reads cameras and recordings.
    const ordered_json frame{{"event", "recording:status"}, {"channel", "sync"}, {"data", "{}"}};
    m_boxPush.broadcastText(QString::fromStdString(frame.dump()));
}

std::map<std::string, std::string> DemoWorld::settings() const
{
    // The App's settings by name. Cloud, short links and landing pages share one address, because
    // the sync server's responder answers for all three.
    std::map<std::string, std::string> settings{
        {"ZAVRO_API_BASE_URL", m_sync.baseUrl()},
        {"ZAVRO_IDENTITY_BASE_URL", m_identity.baseUrl()},
        {"ZAVRO_OBJECT_STORAGE_BASE_URL", m_storage.baseUrl()},
        {"ZAVRO_SHORT_LINK_BASE_URL", m_sync.baseUrl()},
        {"ZAVRO_LANDING_BASE_URL", m_sync.baseUrl()},
        {"ZAVRO_ERROR_REPORT_DSN", m_errorReports.dsn()},
        // The update check takes https only, and no fake here speaks TLS: it asks a closed
        // port on this machine and falls back to its cache, instead of the real release
        // host's name going to the system's resolver.
        {"ZAVRO_RELEASE_MANIFEST_URL", "https://127.0.0.1:1/desktop/release-manifest.json"},
        // The App finds the box as announced to it, and searches no real network.
        {"ZAVRO_LOOPBACK_BOX", "127.0.0.1:" + std::to_string(m_box.port())}};
    // Its events where its push server could listen: walk-throughs run side by side, each with
    // its own box, and a fixed port would join one App to another's box.
    if (m_boxPush.port())
        settings["ZAVRO_LOOPBACK_BOX_WEBSOCKET_PORT"] = std::to_string(m_boxPush.port());
    return settings;
}

bool DemoWorld::writeSettings(const QString &path, QString *error) const
{
    // `QSaveFile` writes beside the target and replaces it on commit, so a reader finds either the
    // old settings or the complete new ones.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    std::string text = "# The demo world's addresses, as the App's settings.\n";
    for (const auto &[name, value] : settings())
        text += name + "=" + value + "\n";
    file.write(QByteArray::fromStdString(text));
    // A failed write makes the commit fail as well, so this one test covers both.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool DemoWorld::writeDownloadedCopy(const std::filesystem::path &downloadDir,
                                    std::string *error) const
{
    const std::filesystem::path fixture = m_fixturesDir + "/video_player/hls";
    // The folder the App looks in for a downloaded video, below the video's id.
    const auto copy = downloadDir / DemoIds::downloadedVideo / "HlsHevc";
    std::error_code failed;
    std::filesystem::create_directories(copy, failed);
    // Does nothing once a step has failed, so `failed` keeps the first problem, be it the folder
    // or a file. Existing files are overwritten, which lets the copy be written again into the
    // same folder.
    const auto place = [&](const char *from, const char *to) {
        if (!failed)
            std::filesystem::copy_file(fixture / from, copy / to,
                                       std::filesystem::copy_options::overwrite_existing, failed);
    };
    // The playlist gets another name in the copy, while the segments keep theirs, since the
    // playlist refers to them by name.
    place("playlist.m3u8", "playlist-vod.m3u8");
    for (const char *segment : {"segment_0.ts", "segment_1.ts", "segment_2.ts"})
        place(segment, segment);
    if (failed)
        *error = copy.string() + ": " + failed.message();
    return !failed;
}

std::string DemoWorld::summary() const
{
    std::string text = "Zavro demo world on 127.0.0.1\n";
    text += "  identity server  " + m_identity.baseUrl() + "\n";
    text += "  cloud and sync   " + m_sync.baseUrl() + "\n";
    // Beside the API at its address ("http://" there): the App derives it from the API's.
    text += "  push server      ws" + m_sync.baseUrl().substr(4) + "/app/" + m_push.appKey + "\n";
    text += "  object storage   " + m_storage.baseUrl() + "\n";
    text += "  error reports    " + m_errorReports.dsn() + " (ZAVRO_ERROR_REPORT_DSN)\n";
    text += "  recorder box     " + m_box.baseUrl() + " (" + m_box.recorderId() +
            "), admin password " + boxAdminPassword + "\n";
    // The push server may have found no port to listen on; the world still runs, and the text says
    // what is missing then.
    text += m_boxPush.port()
                ? "  box WebSocket    ws://127.0.0.1:" + std::to_string(m_boxPush.port()) +
                      " (box events, intercom \"Trainerteam\" in the live session)\n"
                : std::string("  box WebSocket    could not listen: no box events, "
                              "no intercom\n");
    if (m_options.liveCameras)
        text +=
            m_camerasProblem.empty()
                ? "  camera streams   " + std::to_string(m_cameras.size()) +
                      " RTSP servers (live previews)\n"
                : "  camera streams   none, the RTSP server did not start: " + m_camerasProblem +
                      "\n";
    // The 3 are the sessions written outside the season's table: the derby, the live match and the
    // training. With the 17 of the table that makes 20.
    text += "Organisation HSG Demo: teams U17 and U19, " +
            std::to_string(seasonSessions().size() + 3) + " sessions, " + std::to_string(m_seeded) +
            " changes\n";
    // Whole minutes, rounded down: a world that fell back to the short fixture shows 0 here and a
    // matching small number of scenes.
    text += "  the derby: two cameras (" + std::string(wideCameraName) + ", " + goalCameraName +
            "), " + std::to_string(m_wide.length.count() / 60000) + " minutes, " +
            std::to_string(derbyScenesIn(m_wide.length, m_options)) + " tagged scenes\n";
    text += m_options.foreignBox
                ? "  the box is a community box of no club (foreign)\n"
                : "  the box is the club's own, paired with HSG Demo; a new device "
                  "trusts it after the box admin sign-in (password " +
                      std::string(boxAdminPassword) + ")\n";
    text +=
        "  trainer  " + trainerAccount.username + "  password " + trainerAccount.password + "\n";
    text += "  player   " + playerAccount.username + "  password " + playerAccount.password + "\n";
    text += std::string("  club pairing code ") + DemoIds::orgPairingCode + "\n";
    text += std::string("A session shared by TV Süd: share token ") + DemoIds::sharedSessionToken +
            ", scenes of session " + DemoIds::foreignSession + "\n";
    text += "Join the U19 roster: " + m_sync.baseUrl() + "/claim/" + DemoIds::claimToken +
            " or the invitation code " + DemoIds::inviteCode + "\n";
    if (m_boxEquipped)
        text += std::string("Box \"Halle Demo\": admin password ") + boxAdminPassword +
                ", two remote controls plugged in\n";
    return text;
}

std::vector<nlohmann::ordered_json> DemoWorld::changeLog() const
{
    // The club's part of the sync log, including what devices uploaded after the start.
    return m_sync.logOf(DemoIds::org);
}

void DemoWorld::setCloudReachable(bool reachable)
{
    // Read again at each request and each new push connection, so the change takes effect at once
    // and can be taken back.
    m_sync.offline = !reachable;
}

void DemoWorld::endSessions()
{
    // The flag refuses refreshing, and clearing the set makes the tokens already handed out
    // unknown; with one of the two alone an App could carry on. The next `exchange` lifts the
    // flag, and the old tokens stay unknown.
    m_sessionsEnded = true;
    m_issuedTokens.clear();
}

} // namespace zavro::test
