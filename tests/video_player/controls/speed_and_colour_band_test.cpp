/*
 * Checks the text of the playback speed menu and the colours of the band icon. All calls are plain
 * functions of their arguments, so the tests share no state.
 */
#include "video_player/controls/speed_and_colour_band.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(SpeedButton, MenuLabelsRoundHalvesAwayFromZeroAndKeysKeepTwoDecimals)
{
    std::vector<std::string> labels;
    std::vector<std::string> keys;
    // Walked backwards so that the lists run from the fastest speed to the slowest.
    for (auto it = playbackSpeeds.rbegin(); it != playbackSpeeds.rend(); ++it) {
        labels.push_back(formatPlaybackSpeed(*it));
        keys.push_back(playbackSpeedKeySuffix(*it));
    }
    const std::string x = "x\u2009";
    // 0.25 is an exact tie and must become 0.3, where rounding halves to even would print 0.2. The
    // keys keep 0.25 as it is.
    EXPECT_EQ(labels,
              (std::vector<std::string>{x + "8.0", x + "5.0", x + "3.0", x + "2.0", x + "1.5",
                                        x + "1.0", x + "0.8", x + "0.5", x + "0.3", x + "0.1"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"8.00", "5.00", "3.00", "2.00", "1.50", "1.00",
                                              "0.75", "0.50", "0.25", "0.10"}));
    EXPECT_EQ(formatPlaybackSpeed(1.25), x + "1.3") << "a speed off the menu";
    EXPECT_EQ(formatPlaybackSpeed(-2.0), x + "-2.0");
}

TEST(ColorBandIcon, DoublesTheOuterColoursIntoHardEdgedBands)
{
    const std::uint32_t red = 0xffff0000, green = 0xff00ff00;
    EXPECT_EQ(colorBandColors({red, green}), (std::vector<std::uint32_t>{red, red, green, green}));
    // Four entries take a quarter of the width each; red ends at 0.5 where green begins, so
    // nothing blends.
    EXPECT_EQ(colorBandStops(colorBandColors({red, green})),
              (std::vector<ColorBandStop>{
                  {red, 0, 0.25}, {red, 0.25, 0.5}, {green, 0.5, 0.75}, {green, 0.75, 1}}));
    EXPECT_EQ(colorBandColors({red}), std::vector<std::uint32_t>{red});
    EXPECT_TRUE(colorBandStops({red}).empty()) << "one colour: a plain glyph";
    EXPECT_TRUE(colorBandStops({}).empty());
}
