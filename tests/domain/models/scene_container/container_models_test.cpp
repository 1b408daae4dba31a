/*
 * Tests the small value types around a scene container: its capability flags, its scenes with
 * their video source, and the icon kind of its header. Capabilities come from two presets and are
 * varied by copying, which leaves the source untouched. Video sources go to JSON and back through
 * a "kind" field that selects the alternative, and text that names no known kind or icon comes
 * back as a failure.
 */
#include "domain/models/scene_container/container_capabilities.h"
#include "domain/models/scene_container/container_header.h"
#include "domain/models/scene_container/container_scene.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

TEST(ContainerCapabilities, TheTwoSetsDifferAsDefinedAndCopiesChangeOnlyWhatIsGiven)
{
    const auto session = ContainerCapabilities::forSession();
    const auto readOnly = ContainerCapabilities::readOnly();
    EXPECT_TRUE(session.isEditable());
    EXPECT_FALSE(readOnly.isEditable());
    EXPECT_FALSE(session.hasMultipleVideoSources);
    EXPECT_TRUE(readOnly.hasMultipleVideoSources);
    EXPECT_TRUE(readOnly.allowsTagFilter);
    // Read-only starts with just multiple video sources and the tag filter on. Switching on the
    // twelve flags listed here makes all fourteen true, and the session preset gets there by
    // adding multiple video sources alone. Together this proves that the session preset has every
    // other flag set.
    EXPECT_EQ(session.copyWith({.hasMultipleVideoSources = true}),
              readOnly.copyWith({.canCreateScene = true,
                                 .canEditScene = true,
                                 .canTagLive = true,
                                 .canDeleteScene = true,
                                 .hasGameClock = true,
                                 .showsRecordingControls = true,
                                 .showsLiveBadge = true,
                                 .allowsFavoritesFilter = true,
                                 .allowsSessionActionToggle = true,
                                 .canShareSession = true,
                                 .canDownload = true,
                                 .showsStats = true}));

    const auto favourites = readOnly.copyWith({.allowsFavoritesFilter = true});
    EXPECT_NE(favourites, readOnly);
    // An explicit false must be told apart from a flag that was not given. If it were taken as
    // "keep the old value", the favourites flag would stay on and the copies would differ.
    EXPECT_EQ(favourites.copyWith({.allowsFavoritesFilter = false}), readOnly);
    EXPECT_EQ(
        readOnly.toString(),
        "ContainerCapabilities(canCreateScene: false, canEditScene: false, canTagLive: false, "
        "canDeleteScene: "
        "false, hasGameClock: false, hasMultipleVideoSources: true, showsRecordingControls: false, "
        "showsLiveBadge: false, allowsTagFilter: true, allowsFavoritesFilter: false, "
        "allowsSessionActionToggle: false, canShareSession: false, canDownload: false, showsStats: "
        "false)");
}

TEST(ContainerScene, EqualityIgnoresTagOrderButNotNotes)
{
    ContainerScene a;
    a.id = "scene_1";
    a.videoSource = InSessionVideoSource{"session_1", "cam1"};
    a.tags = {"t1", "t2"};
    ContainerScene b = a;
    // Same ids in another order, so the scenes must still be equal. A new field that should matter
    // for equality needs a check like the one for notes below.
    b.tags = {"t2", "t1"};
    EXPECT_EQ(a, b);
    b.notes = "look at the left back";
    EXPECT_NE(a, b);
}

TEST(ContainerSceneVideoSource, ReadsBothKindsAndRefusesAnyOther)
{
    const ContainerSceneVideoSource inSession = InSessionVideoSource{"s1", "v1"};
    const ContainerSceneVideoSource external = ExternalHlsVideoSource{"https://x/y.m3u8"};
    EXPECT_EQ(containerSceneVideoSourceToJson(inSession)["kind"], "in_session");
    // Comparing whole values after the round trip checks both the chosen alternative and its
    // contents.
    EXPECT_EQ(containerSceneVideoSourceFromJson(containerSceneVideoSourceToJson(inSession)).value(),
              inSession);
    EXPECT_EQ(containerSceneVideoSourceFromJson(containerSceneVideoSourceToJson(external)).value(),
              external);

    // A valid-looking URL does not help: the kind decides, and an unknown one fails with a message
    // that names it.
    const auto unknown =
        containerSceneVideoSourceFromJson(Json{{"kind", "cloud"}, {"hls_url", "x"}});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(*unknown.failure().message(),
              "No subclass of ContainerSceneVideoSource for kind cloud");
    // Without a kind there is no guess from the fields that are present.
    EXPECT_FALSE(containerSceneVideoSourceFromJson(Json{{"hls_url", "x"}}));
}

TEST(ContainerHeaderIconKind, ReadsOnlyTheExactNames)
{
    EXPECT_EQ(containerHeaderIconKindFromName("session").value(), ContainerHeaderIconKind::Session);
    EXPECT_EQ(containerHeaderIconKindFromName("opponent").value(),
              ContainerHeaderIconKind::Opponent);
    // Names are case-sensitive, and a mismatch is reported as a decoding failure.
    EXPECT_EQ(containerHeaderIconKindFromName("Session").failure().kind(), FailureKind::Decoding);
    EXPECT_EQ(containerHeaderIconKindText(ContainerHeaderIconKind::Inbox),
              "ContainerHeaderIconKind.inbox");
}
