/*
 * Checks that view keys, the dotted texts that identify views, keep their agreed spelling and stay
 * distinct. Keys built from an id are compared by sample. Constants are walked through a registry
 * that groups them by class and prefix, with sets catching repeats. A few constants are also
 * compared literally, because the walk checks form and uniqueness but not wording.
 */
#include "app/shared/keys/view_keys.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <set>
#include <string>

using namespace zavro;

TEST(ViewKeys, FactoriesAppendTheIdAsTheSpecifiedTexts)
{
    struct Case
    {
        std::string key;
        const char *expected;
    };
    // Ids go in unchanged: -1 keeps its sign and playbackV2 its capital. An id may also sit in the
    // middle, as in tile.7.not_shared_badge, and a missing background is written as none.
    const Case cases[] = {
        {BoxViewKeys::camerasCameraTile(7), "box.cameras.tile.7"},
        {BoxViewKeys::camerasCameraNotSharedBadge(7), "box.cameras.tile.7.not_shared_badge"},
        {SessionViewKeys::liveTaggingQuickDurationChip(10),
         "session.live_tagging.quick_duration_chip.10"},
        {TacticsViewKeys::backgroundOption(std::nullopt), "tactics.background_option.none"},
        {TacticsViewKeys::backgroundOption("grass"), "tactics.background_option.grass"},
        {BoxViewKeys::disruptionRetryButton(3), "box.disruption_banner.retry_button.3"},
        {BoxViewKeys::disruptionBanner(-1), "box.disruption_banner.-1"},
        {SceneContainerViewKeys::inboxEventChip(0), "scene_container.inbox_event_chip.0"},
        {BoxInputViewKeys::binding("b1", "double"), "box_input.binding.b1.double"},
        {SportEngineViewKeys::operatorControlField("goal", "minute"),
         "sport_engine.operator_control.field.goal.minute"},
        // No escaping: a dotted id adds segments.
        {SharedViewKeys::entitySelectorItem("a.b"), "shared.entity_selector.item.a.b"},
        {SettingsViewKeys::featureToggle("playbackV2"), "settings.features.toggle.playbackV2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.key, c.expected);
}

TEST(ViewKeys, DistinctIdsGiveDistinctKeysAndEqualIdsEqualOnes)
{
    EXPECT_NE(SessionViewKeys::sceneCard("scene_a"), SessionViewKeys::sceneCard("scene_b"));
    EXPECT_EQ(SessionViewKeys::sceneCard("scene_a"), SessionViewKeys::sceneCard("scene_a"));
    // 1 is a leading part of 11, so a key cut short or padded wrongly would show up here.
    EXPECT_NE(BoxViewKeys::camerasCameraTile(1), BoxViewKeys::camerasCameraTile(11));
    EXPECT_NE(SessionViewKeys::liveTaggingDurationButton(5),
              SessionViewKeys::liveTaggingDurationButton(50));
}

TEST(ViewKeys, EveryConstantIsUniqueWellFormedAndUnderItsClassPrefix)
{
    // A key needs at least two segments joined by dots, each made of lowercase words or digits
    // joined by single underscores. box_input.detail matches; a capital, a double underscore or a
    // trailing dot does not.
    const QRegularExpression form(
        QStringLiteral("^[a-z0-9]+(_[a-z0-9]+)*(\\.[a-z0-9]+(_[a-z0-9]+)*)+$"));
    // The sets hold views, not copies, so the key texts must stay alive during the whole walk.
    std::set<std::string_view> seen;
    std::set<std::string_view> prefixes;
    // Counts each listed constant, so the expected total below has to change whenever one is added
    // or removed.
    std::size_t total = 0;
    for (const auto &keyClass : viewKeyRegistry()) {
        SCOPED_TRACE(std::string(keyClass.name));
        // insert reports false in second when the value was already present, which makes the
        // insertion itself the test for repeats.
        EXPECT_TRUE(prefixes.insert(keyClass.prefix).second);
        for (const auto key : keyClass.constants) {
            ++total;
            EXPECT_TRUE(seen.insert(key).second) << key;
            // The added dot matters: without it, box would also accept box_input.detail.
            EXPECT_TRUE(key.starts_with(std::string(keyClass.prefix) + ".")) << key;
            // A string_view need not end in a null character, so the length is passed along with
            // the pointer.
            EXPECT_TRUE(form.match(QString::fromUtf8(key.data(), qsizetype(key.size()))).hasMatch())
                << key;
        }
    }
    // The registry's classes hold every listed key, none twice.
    EXPECT_EQ(total, 398u);
    EXPECT_EQ(prefixes.size(), 23u);
}

TEST(ViewKeys, ConstantsReadAsTheirListedTexts)
{
    EXPECT_EQ(SharedViewKeys::debugUnlockDetector, "shared.debug_unlock.detector");
    EXPECT_EQ(SceneContainerViewKeys::recordingIndicator, "scene_container.recording.indicator");
    EXPECT_EQ(BoxInputViewKeys::detail, "box_input.detail");
    EXPECT_EQ(EntityViewKeys::filterSheet, "entity.filter_sheet");
}
