/*
 * Checks how labels for events, parties and organisations are chosen among several sources. The
 * caller's overrides, the session definition, the theme manifest and the built-in texts of the
 * loaded language are tried in turn, and a source that is absent, empty or misshapen leaves the
 * answer to another. Further tests read a party id from action metadata and pick organisation
 * words by language. The JSON inputs are built in place, so each test shows the data that its
 * expected label comes from.
 */
#include "app/shared/format/org_term.h"
#include "app/shared/format/session_action_labels.h"
#include "app/shared/l10n/app_localizations.h"
#include "domain/models/scene/session_event.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using json = nlohmann::ordered_json;

namespace {

std::unique_ptr<AppLocalizations> labelsCatalogue(const char *language)
{
    auto l10n = loadAppLocalizations(language);
    EXPECT_TRUE(l10n.ok()) << language;
    return std::move(l10n).value();
}

} // namespace

TEST(SessionActionLabels, DescribesWithBuiltInTextsAndDefaultRolesInBothLanguages)
{
    struct Case
    {
        const char *language;
        const char *type;
        std::optional<std::string> party;
        const char *expected;
    };
    // p1 and p2 stand for the first two slots, whose default roles are home and away. When no
    // party name is found, the separator is left out as well. A type without a built-in text is
    // split at underscores, empty pieces are dropped and each word gets a capital: yellow__card
    // becomes Yellow Card, and a lone underscore leaves an empty text.
    const Case cases[] = {
        {"en", "GOAL", "p1", "Goal · Home"},
        {"de", "GOAL", "p1", "Tor · Heim"},
        {"de", "GOAL", "p2", "Tor · Gast"},
        {"en", "GOAL", "p3", "Goal"},          // slot 2 has no role, no theme name
        {"en", "GOAL", "p0", "Goal"},          // no slot, not a role
        {"en", "GOAL", "p01", "Goal"},         // a leading zero is no slot
        {"en", "GOAL", "away", "Goal · Away"}, // a role by name
        {"en", "GOAL", "", "Goal"},
        {"en", "GOAL", std::nullopt, "Goal"},
        {"de", "SUSPENSION_2MIN", std::nullopt, "2-Min"},
        {"de", "KICKOFF", std::nullopt, "Anstoß"},
        {"de", "HALF_END", std::nullopt, "Halbzeit"},
        {"en", "YELLOW_CARD", std::nullopt, "Yellow Card"},
        {"en", "yellow__card", std::nullopt, "Yellow Card"},
        {"en", "goal", std::nullopt, "Goal"}, // humanised, not the case-sensitive table
        {"en", "_", std::nullopt, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.type);
        const auto l10n = labelsCatalogue(c.language);
        EXPECT_EQ(SessionActionLabels(*l10n).describe(c.type, c.party), c.expected);
    }
}

TEST(SessionActionLabels, ThemeNamesWinUnlessTheyOnlyNameTheRole)
{
    const auto en = labelsCatalogue("en");
    // json::array is spelled out because nlohmann turns a bare brace list of pairs that start with
    // a string into an object.
    const auto manifest = [](const char *name) {
        return json{
            {"theme", {{"parties", json::array({{{"partyId", "p1"}, {"displayName", name}}})}}}};
    };
    const auto heim = manifest("Heim");
    const auto nord = manifest("FC Nord");
    const auto homeWord = manifest("HOME");
    // Heim is merely the German word for the home role, so the catalogue's own word replaces it,
    // and an English reader sees Home. HOME shows that case does not matter. FC Nord says more
    // than the role and is kept.
    EXPECT_EQ(SessionActionLabels(*en, nullptr, &heim).party("p1"), "Home");
    EXPECT_EQ(SessionActionLabels(*en, nullptr, &homeWord).party("p1"), "Home");
    EXPECT_EQ(SessionActionLabels(*en, nullptr, &nord).party("p1"), "FC Nord");
    // By position when no entry names the id.
    const json positional{
        {"theme", {{"parties", json::array({{{"displayName", "A"}}, {{"displayName", "B"}}})}}}};
    // Ids count from one while the array counts from zero: p2 takes index 1, which holds B.
    EXPECT_EQ(SessionActionLabels(*en, nullptr, &positional).party("p2"), "B");
    // A role other than home and away whose name is only its placeholder stays the name.
    const json roles{
        {"vocabulary", {{"parties", {{"roles", json::array({"attack", "defence"})}}}}}};
    const json attack{
        {"theme", {{"parties", json::array({{{"partyId", "p1"}, {"displayName", "Attack"}}})}}}};
    EXPECT_EQ(SessionActionLabels(*en, &roles, &attack).party("p1"), "Attack");
    // Without a theme name the role attack has no built-in word, so the result is empty instead of
    // the raw role name.
    EXPECT_EQ(SessionActionLabels(*en, &roles).party("p1"), std::nullopt);
    // The caller's party labels win over everything.
    EXPECT_EQ(SessionActionLabels(*en, nullptr, &nord, {{"p1", "Gastgeber"}}).party("p1"),
              "Gastgeber");
    // An empty override counts as not given, and the theme name answers again.
    EXPECT_EQ(SessionActionLabels(*en, nullptr, &nord, {{"p1", ""}}).party("p1"), "FC Nord");
}

TEST(SessionActionLabels, DefinitionLabelsAreLocalisedAndMalformedOnesFallThrough)
{
    const auto en = labelsCatalogue("en");
    const auto de = labelsCatalogue("de");
    // GOAL has no English label and lists French first, so getting Treffer shows that German is
    // tried before the first entry. SHOT has neither language and takes its first. The empty label
    // of CARD leads on to the control that emits CARD, while the number under SAVE is ignored and
    // the type itself supplies the word. The plain string among the events must not stop the
    // search.
    const json definition{
        {"vocabulary",
         {{"events", json::array({{{"type", "GOAL"}, {"label", {{"fr", "But"}, {"de", "Treffer"}}}},
                                  {{"type", "SHOT"}, {"label", {{"fr", "Tir"}}}},
                                  {{"type", "CARD"}, {"label", ""}},
                                  {{"type", "SAVE"}, {"label", 7}},
                                  "not a map"})}}},
        {"ui",
         {{"operator_controls",
           json::array(
               {{{"emits", "CARD"}, {"label", "Karte zeigen"}},
                {{"emits", "TIMEOUT"}, {"label", {{"en", "Time-out"}, {"de", "Auszeit"}}}}})}}}};
    EXPECT_EQ(SessionActionLabels(*en, &definition).eventType("GOAL"), "Treffer");
    EXPECT_EQ(SessionActionLabels(*en, &definition).eventType("SHOT"), "Tir");
    EXPECT_EQ(SessionActionLabels(*en, &definition).eventType("CARD"), "Karte zeigen");
    EXPECT_EQ(SessionActionLabels(*en, &definition).eventType("SAVE"), "Save");
    EXPECT_EQ(SessionActionLabels(*de, &definition).eventType("TIMEOUT"), "Auszeit");
    EXPECT_EQ(SessionActionLabels(*en, &definition).eventType("TIMEOUT"), "Time-out");

    // Both keys exist but hold the wrong kind of value. The result has to equal the one without a
    // definition, which needs a type check before each step down.
    const json wrongShapes{{"vocabulary", "none"}, {"ui", json::array()}};
    EXPECT_EQ(SessionActionLabels(*de, &wrongShapes).describe("GOAL", "p1"), "Tor · Heim");
    const json notAMap = json::array();
    EXPECT_EQ(SessionActionLabels(*de, &notAMap, &notAMap).describe("GOAL", "p2"), "Tor · Gast");
}

TEST(SessionActionLabels, PartyIdComesFromNonEmptyMetadataText)
{
    // One action is overwritten step by step: no entry, empty text, a number, then usable text.
    // The number 2 is not converted to a string.
    SessionAction action;
    EXPECT_EQ(sessionActionPartyId(action), std::nullopt);
    action.metadata["party_id"] = JsonValue(json(""));
    EXPECT_EQ(sessionActionPartyId(action), std::nullopt);
    action.metadata["party_id"] = JsonValue(json(2));
    EXPECT_EQ(sessionActionPartyId(action), std::nullopt);
    action.metadata["party_id"] = JsonValue(json("p2"));
    EXPECT_EQ(sessionActionPartyId(action), "p2");
}

TEST(OrgTerm, ResolvesTheLanguageThenGermanThenTheFirstThenTheGenericWords)
{
    const auto club = OrgTermDefaults::forSlug("club");
    EXPECT_EQ(OrgTerm::resolve(club, "en").team, "Team");
    EXPECT_EQ(OrgTerm::resolve(club, "de").teams, "Mannschaften");
    // Club has no French words, so the German ones answer before the generic words are considered.
    EXPECT_EQ(OrgTerm::resolve(club, "fr").organization, "Verein");
    EXPECT_EQ(OrgTerm::resolve(OrgTermDefaults::forSlug("school"), "en").teams, "Classes");
    EXPECT_EQ(OrgTerm::resolve(OrgTermDefaults::forSlug("personal"), "de").organizations,
              "Persönlich");

    // The six words fill the members in order, so A is the organization. With neither French nor
    // German present, the first language listed is used.
    OrganizationType onlyEnglish{"x", {{"en", {"A", "B", "C", "D", "E", "F"}}}};
    EXPECT_EQ(OrgTerm::resolve(onlyEnglish, "fr").organization, "A");
    // An unknown slug brings no words of its own. The generic ones exist in English and German,
    // and French ends at the German Mitglied.
    const auto none = OrgTermDefaults::forSlug("unknown");
    EXPECT_EQ(OrgTerm::resolve(none, "en").organizations, "Organizations");
    EXPECT_EQ(OrgTerm::resolve(none, "de").organizations, "Organisationen");
    EXPECT_EQ(OrgTerm::resolve(none, "fr").member, "Mitglied");

    // The temporary catalogue lives until the end of the full statement, long enough for the
    // lookup and the comparison.
    EXPECT_EQ(OrgTerm::of(*labelsCatalogue("en")).organization, "Club");
    EXPECT_EQ(OrgTerm::of(*labelsCatalogue("de")).team, "Mannschaft");
}
