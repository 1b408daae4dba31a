/*
 * Checks the default theme from a club name down to the finished crest image. The crest tests
 * compare initials, font size, escaping and the encoded SVG, partly through the generator and
 * partly through the provider that uses it. The theme test feeds in a mix of usable and malformed
 * parties and checks which survive, what they are called, which colour they get and how the result
 * is serialised.
 */
#include "sport_engine/ui/theme/initials_crest_generator.h"
#include "sport_engine/ui/theme/system_default_theme_provider.h"

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// Returns the SVG text inside a crest URL. The prefix check does not stop the test, so a wrong
// prefix is reported and decoding goes on; a URL shorter than the prefix makes substr throw
// instead.
std::string decodedCrest(const std::string &url)
{
    const std::string prefix = "data:image/svg+xml;base64,";
    EXPECT_EQ(url.substr(0, prefix.size()), prefix);
    const auto bytes = QByteArray::fromBase64(QByteArray::fromStdString(url.substr(prefix.size())));
    return bytes.toStdString();
}

} // namespace

TEST(InitialsCrest, DrawsTheWorkedOutCrestOfAClubName)
{
    const std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 256 256\" width=\"256\" "
        "height=\"256\">\n"
        "  <rect width=\"256\" height=\"256\" rx=\"32\" fill=\"#2563EB\"/>\n"
        "  <text x=\"128\" y=\"128\" font-family=\"Inter, system-ui, sans-serif\" "
        "font-size=\"90\" font-weight=\"700\" fill=\"#FFFFFF\" text-anchor=\"middle\" "
        "dominant-baseline=\"central\">SN\xC3\x96</text>\n"
        "</svg>";
    // Spelled out instead of computed here, so an encoding mistake cannot appear on both sides of
    // the comparison.
    const std::string base64 =
        "PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz4KPHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5v"
        "cmcvMjAwMC9zdmciIHZpZXdCb3g9IjAgMCAyNTYgMjU2IiB3aWR0aD0iMjU2IiBoZWlnaHQ9IjI1NiI+CiAgPHJl"
        "Y3Qgd2lkdGg9IjI1NiIgaGVpZ2h0PSIyNTYiIHJ4PSIzMiIgZmlsbD0iIzI1NjNFQiIvPgogIDx0ZXh0IHg9IjEy"
        "OCIgeT0iMTI4IiBmb250LWZhbWlseT0iSW50ZXIsIHN5c3RlbS11aSwgc2Fucy1zZXJpZiIgZm9udC1zaXplPSI5"
        "MCIgZm9udC13ZWlnaHQ9IjcwMCIgZmlsbD0iI0ZGRkZGRiIgdGV4dC1hbmNob3I9Im1pZGRsZSIgZG9taW5hbnQt"
        "YmFzZWxpbmU9ImNlbnRyYWwiPlNOw5Y8L3RleHQ+Cjwvc3ZnPg==";
    const auto theme = SystemDefaultThemeProvider().resolve(
        Json::parse(R"([{"id": "home", "name": "SV Nordstadt \u00d6lbach S\u00fcd"}])"));
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(theme.parties.size(), 1u);
    EXPECT_EQ(theme.parties[0].abbreviation, "SN\xC3\x96");
    EXPECT_EQ(InitialsCrestGenerator::renderSvg("SN\xC3\x96", "#2563EB", "#FFFFFF"), svg);
    EXPECT_EQ(theme.parties[0].crestAssetUrl, "data:image/svg+xml;base64," + base64);
}

TEST(InitialsCrest, TakesUpToThreeInitialsWholeAndEscapesWhatItWrites)
{
    struct Case
    {
        const char *name;
        const char *initials;
        const char *fontSize;
    };
    // The size follows the number of UTF-16 units in the initials: 141 for one, 115 for two, 90
    // for three. Some literals are split because a hex escape swallows every hex digit after it;
    // unsplit, the "be" of "ber" would join \xBC. Invalid bytes come out as the replacement
    // character EF BF BD.
    const Case cases[] = {
        {"", "?", "141"},
        {" \t\n ", "?", "141"},
        {"hansa", "H", "141"},
        {"  fc   barcelona ", "FB", "115"},
        {"a b c d e", "ABC", "90"},
        {"\xC3\xBC"
         "ber alles",
         "\xC3\x9C"
         "A",
         "115"},
        // A letter outside the BMP is two UTF-16 units, taken whole: never a lone surrogate.
        {"\xF0\x9D\x94\xB8lpha", "\xF0\x9D\x94\xB8", "115"},
        {"<b> & 'c'", "<&'", "90"},
        {"\xFF\xFE broken",
         "\xEF\xBF\xBD"
         "B",
         "115"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto initials = InitialsCrestGenerator::extractInitials(c.name);
        EXPECT_EQ(initials, c.initials);
        const auto svg = decodedCrest(InitialsCrestGenerator::dataUrl(c.name, "#000", "#FFF"));
        EXPECT_NE(svg.find("font-size=\"" + std::string(c.fontSize) + "\""), std::string::npos);
        // Initials are measured before escaping: the three characters <&' keep size 90 although
        // they are written as &lt;&amp;&#039;.
        EXPECT_NE(svg.find(">" + InitialsCrestGenerator::escapeXml(initials) + "</text>"),
                  std::string::npos);
        EXPECT_NO_THROW(static_cast<void>(Json(svg).dump())); // valid UTF-8 throughout
    }
    EXPECT_EQ(InitialsCrestGenerator::escapeXml("a&<>\"'"), "a&amp;&lt;&gt;&quot;&#039;");
    // Colours are escaped as well; a raw quote in one would end the fill attribute early.
    EXPECT_NE(
        InitialsCrestGenerator::renderSvg("?", "\"><x", "#FFF").find("fill=\"&quot;&gt;&lt;x\""),
        std::string::npos);
}

TEST(SystemDefaultTheme, BrandsEachPartyWithItsNameAndPalettePosition)
{
    // Ten entries go in. The one without an id and the bare string are dropped, which leaves
    // eight. Party b takes its German name although English comes first, and c, having neither,
    // takes its first entry. A name that is a number, directly or under a language, ends up empty.
    const auto theme = SystemDefaultThemeProvider().resolve(Json::parse(R"([
        {"name": "No id"},
        {"id": "b", "name": {"en": "Blues", "de": "Blaue"}},
        {"id": "c", "name": {"fr": "Rouges", "it": "Rossi"}},
        {"id": "d"},
        {"id": "e", "name": {"en": 5}}, {"id": "f", "name": 7}, {"id": "g", "name": "G"},
        {"id": "h", "name": "H"}, {"id": "i", "name": "Ninth"}, "not a party"])"));
    ASSERT_EQ(theme.parties.size(), 8u);
    const auto &blues = theme.parties[0];
    EXPECT_EQ(blues.partyId, "b");
    EXPECT_EQ(blues.displayName, "Blaue");
    EXPECT_EQ(blues.primaryColor, "#DC2626"); // the party without id still used position 0
    EXPECT_EQ(theme.parties[1].displayName, "Rouges");
    EXPECT_EQ(theme.parties[2].displayName, "");
    EXPECT_EQ(theme.parties[2].abbreviation, "?");
    EXPECT_NE(decodedCrest(theme.parties[2].crestAssetUrl).find("font-size=\"141\""),
              std::string::npos);
    EXPECT_EQ(theme.parties[3].displayName, "");
    EXPECT_EQ(theme.parties[4].displayName, "");
    EXPECT_EQ(theme.parties[7].partyId, "i");
    // Party i sits at index 8 of the input, and 8 modulo the eight palette colours is 0.
    EXPECT_EQ(theme.parties[7].primaryColor, "#2563EB"); // the ninth position wraps around

    const auto json = theme.toJson();
    std::vector<std::string> keys;
    for (const auto &[key, value] : json.items())
        keys.push_back(key);
    // The vectors compare in order, and ordered_json keeps insertion order, so moving a field in
    // the output fails here.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"schemaVersion", "name", "primaryColor", "secondaryColor",
                                        "accentColor", "fontFamily", "tournamentName",
                                        "tournamentLogoAssetUrl", "parties", "sponsors"}));
    EXPECT_EQ(json["name"].dump(), R"({"de":"Zavro-Standard","en":"Zavro Default"})");
    // The crest URL is taken from the result itself, so this line checks where it stands, not what
    // it holds.
    EXPECT_EQ(
        json["parties"][0].dump(),
        R"({"partyId":"b","displayName":"Blaue","abbreviation":"B","crestAssetUrl":")" +
            blues.crestAssetUrl +
            R"(","primaryColor":"#DC2626","secondaryColor":"#FFFFFF","kitJerseyColor":"#DC2626"})");
}
