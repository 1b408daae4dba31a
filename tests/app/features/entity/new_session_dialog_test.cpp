/*
 * These tests pin down what the new session dialog proposes, accepts and returns. proposedStartAt
 * is checked on its own; the other tests build a NewSessionDialogModel from session types, a
 * download flag, templates, texts and a fixed "now", call its setters as the fields would, and
 * read canSave() and result(). Since "now" is passed in, no outcome depends on the real clock. The
 * types must be set before the names matter: an analysis takes its name from two teams, a game
 * from the title.
 */
#include "app/features/entity/view/widgets/new_session_dialog.h"

#include "app/shared/l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

// The texts load on the first call and stay for the rest of the run, so the returned reference
// cannot dangle however long a model lives.
const AppLocalizations &dialogEnglish()
{
    static const auto texts = loadAppLocalizations("en").value();
    return *texts;
}

EntitySceneContainerConfig config(const char *name, bool canFilter)
{
    EntitySceneContainerConfig c;
    c.displayName = name;
    c.canFilter = canFilter;
    return c;
}

std::vector<std::pair<std::string, EntitySceneContainerConfig>> gameTrainingAnalysis()
{
    return {{"game", config("Games", true)},
            {"training", config("Trainings", true)},
            {"analysis", config("Analyses", true)}};
}

// Each option carries a German and an English name, so a label such as "Template t1" also shows
// that the dialog's language chose it.
SportTemplateOption option(std::string id, bool isDefault)
{
    SportTemplateOption o;
    o.id = id;
    o.slug = "handball";
    o.names = {{"de", "Vorlage " + id}, {"en", "Template " + id}};
    o.isDefault = isDefault;
    return o;
}

QDateTime localAt(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

} // namespace

TEST(NewSessionDialog, ProposesTheNearestQuarterHourAndNeverAStartInThePast)
{
    // The halfway point lies between minutes 7 and 8 of a quarter: 14:52 is 7 minutes after 14:45
    // and goes back, 14:53 is 7 minutes before 15:00 and goes forward.
    const struct
    {
        QDateTime now;
        ProposedStart expected;
    } cases[] = {
        {localAt(2025, 3, 5, 14, 52), {QDate(2025, 3, 5), 14, 45}},
        {localAt(2025, 3, 5, 14, 53), {QDate(2025, 3, 5), 15, 0}},
        {localAt(2025, 3, 5, 14, 7), {QDate(2025, 3, 5), 14, 0}},
        {localAt(2025, 3, 5, 14, 8), {QDate(2025, 3, 5), 14, 15}},
        {localAt(2025, 3, 5, 14, 22), {QDate(2025, 3, 5), 14, 15}},
        // The rounding passes midnight: tomorrow at 00:00, across a month's end too.
        {localAt(2025, 3, 5, 23, 53), {QDate(2025, 3, 6), 0, 0}},
        {localAt(2025, 12, 31, 23, 59), {QDate(2026, 1, 1), 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString());
        EXPECT_EQ(proposedStartAt(c.now), c.expected);
    }
}

TEST(NewSessionDialog, OffersTheFilterableTypesInOrderAndSelectsTheFirst)
{
    // As the team's map gives them: sorted by key.
    const std::vector<std::pair<std::string, EntitySceneContainerConfig>> configs = {
        {"analysis", config("Analyses", true)},
        {"collection", config("Collections", false)},
        {"game", config("Games", true)},
        {"training", config("Trainings", true)}};
    // newSessionTypes drops the collection, which cannot be filtered, and moves the analysis
    // behind game and training. The labels are singular, "Game" where the config says "Games", so
    // they do not come from displayName.
    NewSessionDialogModel dialog(newSessionTypes(configs), false, {}, dialogEnglish(),
                                 localAt(2025, 3, 5, 10, 0));
    ASSERT_EQ(dialog.types()->rows().size(), 3);
    EXPECT_EQ(dialog.types()->rows()[0].toMap().value("key").toString(), "game");
    EXPECT_EQ(dialog.types()->rows()[0].toMap().value("label").toString(), "Game");
    EXPECT_EQ(dialog.types()->rows()[1].toMap().value("label").toString(), "Training");
    EXPECT_EQ(dialog.types()->rows()[2].toMap().value("label").toString(), "Analysis");
    EXPECT_EQ(dialog.selectedType(), "game");
    EXPECT_EQ(dialog.dateText(), "05.03.2025");
}

TEST(NewSessionDialog, TheDefaultTemplateIsSelectedAndASingleOneWithoutAsking)
{
    // The default stands second here, so picking simply the first template would fail the test.
    NewSessionDialogModel two(gameTrainingAnalysis(), false,
                              {option("t1", false), option("t2", true)}, dialogEnglish(),
                              localAt(2025, 3, 5, 10, 0));
    EXPECT_TRUE(two.showTemplatePicker());
    EXPECT_EQ(two.selectedTemplateId(), "t2");
    EXPECT_EQ(two.templates()->rows()[0].toMap().value("label").toString(), "Template t1");
    // Tapping the selected chip keeps it; an unknown one changes nothing.
    two.setSelectedTemplateId("t2");
    two.setSelectedTemplateId("nope");
    EXPECT_EQ(two.selectedTemplateId(), "t2");

    // With a single template there is no picker, yet its id must still reach the result although
    // it is not marked as default.
    NewSessionDialogModel one(gameTrainingAnalysis(), false, {option("t1", false)}, dialogEnglish(),
                              localAt(2025, 3, 5, 10, 0));
    EXPECT_FALSE(one.showTemplatePicker());
    one.setName("Derby");
    ASSERT_TRUE(one.result());
    EXPECT_EQ(one.result()->sportModeId, std::optional<std::string>("t1"));

    // Without templates the result carries no id at all, which differs from an empty string.
    NewSessionDialogModel none(gameTrainingAnalysis(), false, {}, dialogEnglish(),
                               localAt(2025, 3, 5, 10, 0));
    none.setName("Derby");
    EXPECT_EQ(none.result()->sportModeId, std::nullopt);
}

TEST(NewSessionDialog, AnAnalysisIsNamedAfterBothTeamsAndOtherTypesKeepOnlyTheirTitle)
{
    NewSessionDialogModel dialog(gameTrainingAnalysis(), true, {}, dialogEnglish(),
                                 localAt(2025, 3, 5, 14, 52));
    dialog.setName("   ");
    EXPECT_FALSE(dialog.canSave()) << "a blank title cannot be saved";
    dialog.setSelectedType("analysis");
    // One team is not enough for an analysis; saving opens only once the opponent is there too.
    dialog.setAnalyzedTeam("  Lions ");
    EXPECT_FALSE(dialog.canSave());
    dialog.setOpponent("Tigers");
    ASSERT_TRUE(dialog.canSave());
    auto result = dialog.result();
    ASSERT_TRUE(result);
    // Both names are trimmed and joined by an en dash. The title still holds only blanks and plays
    // no part.
    EXPECT_EQ(result->name, "Lions – Tigers");
    EXPECT_EQ(result->analyzedTeamName, std::optional<std::string>("Lions"));
    EXPECT_EQ(result->opponentName, std::optional<std::string>("Tigers"));
    EXPECT_EQ(result->type, "analysis");
    EXPECT_TRUE(result->enableDownload);
    EXPECT_EQ(result->startTime, localAt(2025, 3, 5, 14, 45));

    // Back to a game: what was typed stays in the fields but the result takes the title only.
    dialog.setSelectedType("game");
    // The title is still the three blanks from the start, so the switch back to a game closes
    // saving again even with both teams filled in.
    EXPECT_FALSE(dialog.canSave());
    dialog.setName(" Cup final ");
    result = dialog.result();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Cup final");
    EXPECT_EQ(result->analyzedTeamName, std::nullopt);
    EXPECT_EQ(result->opponentName, std::nullopt);
    // Trimming happens for the result only; the field keeps its blanks as typed.
    EXPECT_EQ(dialog.analyzedTeam(), "  Lions ");
}

TEST(NewSessionDialog, DateHourAndMinuteTakeOnlyValidChoices)
{
    NewSessionDialogModel dialog(gameTrainingAnalysis(), false, {}, dialogEnglish(),
                                 localAt(2025, 3, 5, 14, 52));
    // Hour 24 is outside the day and minute 20 is not on a quarter, so both calls leave the
    // proposed 14:45 as it was.
    dialog.setHour(24);
    dialog.setMinute(20);
    EXPECT_EQ(dialog.hour(), 14);
    EXPECT_EQ(dialog.minute(), 45);
    dialog.setHour(9);
    dialog.setMinute(30);
    dialog.pickDate("2026-07-01");
    dialog.pickDate("not a date");
    EXPECT_EQ(dialog.dateText(), "01.07.2026");
    dialog.pickDate("2031-05-05");
    // A real date beyond the range is moved to its last day, unlike unreadable text, which leaves
    // the earlier date standing.
    EXPECT_EQ(dialog.date(), QDate(2030, 1, 1)) << "the picker's range holds";
    dialog.setName("Training");
    EXPECT_EQ(dialog.result()->startTime,
              QDateTime(QDate(2030, 1, 1), QTime(9, 30), Qt::LocalTime));
}
