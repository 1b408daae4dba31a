#include "sport_engine/projector/sport_engine_projector.h"
#include "sport_engine/reducer/reducer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

Json readGolden(const std::string &name)
{
    std::ifstream in(std::string(ZAVRO_FIXTURES_DIR "/sport_engine/golden/") + name + ".json");
    EXPECT_TRUE(in.good()) << name;
    return in.good() ? Json::parse(in) : Json::object();
}

} // namespace

// Each fixture holds a small match and the result and manifest widgets worked out from the
// capability rules; they are compared as text, so a value of the wrong kind (a real for an
// integer) or a key out of order fails too.
TEST(GoldenProjection, ReplaysSmallMatchesOfEverySportToTheirWorkedOutResults)
{
    for (const char *name : {"football", "tennis", "baseball", "boxing", "handball", "overtime"}) {
        SCOPED_TRACE(name);
        const Json golden = readGolden(name);
        const Reducer reducer;
        const ReducerResult result =
            reducer.run(golden.at("parties"), golden.at("actions"), golden.at("definition"));
        EXPECT_EQ(result.toJson().dump(2), golden.value("result", Json()).dump(2));

        const SportEngineProjector projector;
        const auto output = projector.project(golden.at("definition"), golden.at("parties"),
                                              golden.at("actions"), 1);
        ASSERT_TRUE(output.ok()) << output.failure().message().value_or("");
        EXPECT_EQ(output.value().manifest["widgets"].dump(2),
                  golden.value("widgets", Json()).dump(2));
        EXPECT_EQ(output.value().manifest["operator_controls"].dump(),
                  golden.value("operator_controls", Json::array()).dump());
    }
}
