/*
 * Checks the functions that prepare texts and data for the event cards: action labels, the share
 * payload, scene tile lines and the name field's content. Each is called directly with small
 * hand-built models, and its result is compared with an exact value. Nothing is shared between the
 * tests and no event loop is needed. The localizations are loaded only for the action labels; the
 * tile test passes its fallback title in.
 */
#include "app/features/scene_container/view/menu/event_card_texts.h"

#include "app/shared/format/session_action_labels.h"
#include "app/shared/l10n/app_localizations.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/models/scene_container/container_scene.h"
#include "domain/models/session/media.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace zavro {
namespace {

// Builds an action with a fixed id; without metadata it stands for an event that carries no
// minutes.
SessionAction action(std::string type, std::map<std::string, JsonValue> metadata = {})
{
    SessionAction a;
    a.uuid = "a1";
    a.eventType = std::move(type);
    a.metadata = std::move(metadata);
    return a;
}

TEST(SessionActionCardLabel, NamesPeriodsWithTheirNumberAndAdditionalTimeWithWholeMinutes)
{
    // These two own the localizations. The table keeps raw pointers to them, so they must outlive
    // it.
    auto german = std::move(loadAppLocalizations("de")).value();
    auto english = std::move(loadAppLocalizations("en")).value();
    struct Case
    {
        const char *name;
        SessionAction action;
        int period;
        const AppLocalizations *l10n;
        std::string label;
    };
    // The period number goes into the label as it is, so 0 gives "Beginn 0. Halbzeit" instead of a
    // fallback. Minutes are cut, not rounded: 3.9 gives +3. Missing or non-numeric minutes give
    // +0, and the period passed along does not appear in that label.
    const Case cases[] = {
        {"second period start in German", action("PERIOD_START"), 2, german.get(),
         "Beginn 2. Halbzeit"},
        {"no period start before it", action("PERIOD_START"), 0, german.get(),
         "Beginn 0. Halbzeit"},
        {"period end in German", action("PERIOD_END"), 1, german.get(), "Ende 1. Halbzeit"},
        {"period start in English", action("PERIOD_START"), 2, english.get(), "Start of 2nd Half"},
        {"period end in English", action("PERIOD_END"), 1, english.get(), "End of 1st Half"},
        {"additional minutes cut to a whole number",
         action("ADDITIONAL_TIME", {{"minutes", nlohmann::ordered_json(3.9)}}), 2, english.get(),
         "Additional Time: +3"},
        {"no minutes read 0", action("ADDITIONAL_TIME"), 2, german.get(), "Nachspielzeit: +0"},
        {"minutes that are no number read 0",
         action("ADDITIONAL_TIME", {{"minutes", nlohmann::ordered_json("drei")}}), 2, english.get(),
         "Additional Time: +0"},
        {"anything else is the sport's label", action("YELLOW_CARD"), 0, english.get(),
         "Yellow Card"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built from the row's own localization, so both arguments of the call below speak the
        // same language.
        const SessionActionLabels labels(*c.l10n);
        EXPECT_EQ(sessionActionCardLabel(c.action, c.period, *c.l10n, labels), c.label);
    }
}

TEST(SceneSharePayload, TakesWholeMillisecondsOfTheSelectedVideo)
{
    // A fixed point in time, so the offsets below do not depend on the clock of the machine.
    const auto start = system_clock::time_point{} + hours{24 * 365 * 50};
    Media media;
    media.uuid = "v1";
    media.startTime = start;
    media.duration = 60s;
    media.thumbnailUrl = "https://cdn.example/thumb.jpg";
    Scene scene;
    scene.uuid = "sc1";
    // Lies 1234 ms into the video, which the payload gives as 1.234 seconds, relative to the
    // video's start.
    scene.startTime = start + 1234ms;
    scene.duration = 2500ms;
    scene.name = "Konter";
    ServerAuthSession account;
    account.name = "Trainerin";
    account.orgId = "org1";

    const auto payload = sceneSharePayload(scene, "s1", media, &account);
    // Ends the test before the checks below dereference an empty result.
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->sessionId, "s1");
    EXPECT_EQ(payload->videoId, "v1");
    EXPECT_DOUBLE_EQ(payload->startSeconds, 1.234);
    EXPECT_DOUBLE_EQ(payload->durationSeconds, 2.5);
    EXPECT_EQ(payload->organisationId, "org1");
    EXPECT_EQ(payload->sharerName, "Trainerin");
    EXPECT_EQ(payload->title, "Konter");
    EXPECT_EQ(payload->thumbnailUrl, media.thumbnailUrl);
    EXPECT_EQ(payload->entityId, std::nullopt);

    // A video that runs at half speed on the session's clock.
    auto slow = media;
    // With a scale of 2.0, 2468 ms on the session's clock are 1234 ms in the video, so the
    // expected start is the same as before.
    slow.timelineScale = 2.0;
    scene.startTime = start + 2468ms;
    EXPECT_DOUBLE_EQ(sceneSharePayload(scene, "s1", slow, &account)->startSeconds, 1.234);

    // One second past the end of the 60-second video.
    scene.startTime = start + 61s;
    EXPECT_EQ(sceneSharePayload(scene, "s1", media, &account), std::nullopt)
        << "a scene outside the video";
    // The other side of the range: one second before the video starts.
    scene.startTime = start - 1s;
    EXPECT_EQ(sceneSharePayload(scene, "s1", media, &account), std::nullopt);
    // Moves the scene back inside the video, so the missing video is the only reason left for an
    // empty result.
    scene.startTime = start + 1s;
    EXPECT_EQ(sceneSharePayload(scene, "s1", std::nullopt, &account), std::nullopt)
        << "no selected video";
    // Being signed out does not prevent sharing; the payload is still made, just without an
    // organisation.
    EXPECT_EQ(sceneSharePayload(scene, "s1", media, nullptr)->organisationId, std::nullopt)
        << "signed out";
}

TEST(ContainerSceneTile, TitlesBlankScenesAndJoinsCreatorAndLength)
{
    struct Case
    {
        std::string title;
        std::optional<std::string> creator;
        double seconds;
        const char *shownTitle;
        const char *subtitle;
    };
    // A title of spaces counts as blank and gets the fallback. The creator is trimmed, so "  Ben "
    // becomes "Ben", and a blank one is dropped. A length of zero is dropped as well, and the dot
    // stands only between two parts that are both there.
    const Case cases[] = {
        {"Ecke", "Anna", 12.0, "Ecke", "Anna · 12s"},
        {"   ", std::nullopt, 7.5, "Szenen", "7.5s"},
        {"", "  ", 0.0, "Szenen", ""},
        {"Konter", "  Ben ", 0.0, "Konter", "Ben"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title + "|" + c.subtitle);
        ContainerScene scene;
        scene.title = c.title;
        scene.creatorName = c.creator;
        scene.durationSeconds = c.seconds;
        EXPECT_EQ(containerSceneTileTitle(scene, "Szenen"), c.shownTitle);
        EXPECT_EQ(containerSceneTileSubtitle(scene), c.subtitle);
    }
}

TEST(NameFieldTextAfterUpdate, KeepsTheUsersOwnChangeWhileTyping)
{
    struct Case
    {
        const char *name;
        NameFieldUpdate update;
        const char *text;
    };
    // The values are the old scene id and name, the new id and name, the field's text and whether
    // it has focus. The user's text survives a rename only if the field has focus and differs from
    // the old name: "Meins" stays, while an untouched "Alt" becomes "Fern". A change of scene
    // replaces even typed text.
    const Case cases[] = {
        {"another scene brings its name", {"s1", "Alt", "s2", "Neu", "getippt", true}, "Neu"},
        {"same name: the field stays", {"s1", "Alt", "s1", "Alt", "getippt", true}, "getippt"},
        {"remote rename while the user types", {"s1", "Alt", "s1", "Fern", "Meins", true}, "Meins"},
        {"remote rename while the field is not focused",
         {"s1", "Alt", "s1", "Fern", "Meins", false},
         "Fern"},
        {"remote rename while focused but not typed",
         {"s1", "Alt", "s1", "Fern", "Alt", true},
         "Fern"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameFieldTextAfterUpdate(c.update), c.text);
    }
}

} // namespace
} // namespace zavro
