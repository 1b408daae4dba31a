#include "data/services/media_server/cloud_segment_routes.h"
#include "data/services/media_server/vod_playlist_cache.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

struct FakeSteadyClock
{
    std::shared_ptr<std::chrono::steady_clock::time_point> now =
        std::make_shared<std::chrono::steady_clock::time_point>();

    VodPlaylistCache::SteadyClock clock() const
    {
        return [now = now] { return *now; };
    }
};

std::string urlNumber(std::size_t index)
{
    return "https://cloud.example/m/" + std::to_string(index) + "/stream.m3u8";
}

} // namespace

TEST(VodPlaylistCache, AnswersAPlaylistOnlyUntilItsLifetimeEnds)
{
    FakeSteadyClock time;
    VodPlaylistCache cache(time.clock(), 10s);
    cache.store(urlNumber(1), "#EXTM3U\n", std::map<std::string, std::string>{{"a.ts", "u"}},
                "server");

    *time.now += 9s;
    const auto fresh = cache.find(urlNumber(1));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->body, "#EXTM3U\n");
    EXPECT_EQ(fresh->source, "server");
    ASSERT_TRUE(fresh->routes);
    EXPECT_EQ(fresh->routes->at("a.ts"), "u");

    *time.now += 1s;
    EXPECT_FALSE(cache.find(urlNumber(1)));
    // An expired entry is gone, not merely hidden: going back in time finds nothing.
    *time.now -= 5s;
    EXPECT_FALSE(cache.find(urlNumber(1)));
}

TEST(VodPlaylistCache, KeepsTheNewestPlaylistsWithinItsCapacity)
{
    FakeSteadyClock time;
    VodPlaylistCache cache(time.clock(), 10s);
    for (std::size_t i = 0; i <= VodPlaylistCache::capacity; ++i)
        cache.store(urlNumber(i), "body " + std::to_string(i), std::nullopt, "server");

    EXPECT_FALSE(cache.find(urlNumber(0)));
    for (std::size_t i = 1; i <= VodPlaylistCache::capacity; ++i) {
        const auto kept = cache.find(urlNumber(i));
        ASSERT_TRUE(kept) << i;
        EXPECT_EQ(kept->body, "body " + std::to_string(i));
    }
    // Storing a URL again replaces its entry and makes it the newest.
    cache.store(urlNumber(1), "again", std::nullopt, "recorder");
    cache.store(urlNumber(99), "newest", std::nullopt, "server");
    EXPECT_FALSE(cache.find(urlNumber(2)));
    ASSERT_TRUE(cache.find(urlNumber(1)));
    EXPECT_EQ(cache.find(urlNumber(1))->body, "again");
}

TEST(CloudSegmentRoutes, ANewPlaylistOfADirectoryReplacesItsRoutesAndNoneForgetsThem)
{
    CloudSegmentRoutes routes;
    routes.remember("m1/hd", CloudSegmentRoutes::Found{"server", {{"a.ts", "https://s/a"}}});
    ASSERT_TRUE(routes.find("m1/hd", "a.ts"));
    EXPECT_EQ(*routes.find("m1/hd", "a.ts"),
              std::make_pair(std::string("server"), std::string("https://s/a")));
    EXPECT_FALSE(routes.find("m1/hd", "b.ts"));
    EXPECT_FALSE(routes.find("m1/sd", "a.ts"));

    routes.remember("m1/hd", CloudSegmentRoutes::Found{"server", {{"b.ts", "https://s/b"}}});
    EXPECT_FALSE(routes.find("m1/hd", "a.ts"));
    EXPECT_TRUE(routes.find("m1/hd", "b.ts"));

    routes.remember("m1/hd", std::nullopt);
    EXPECT_FALSE(routes.find("m1/hd", "b.ts"));

    // A request outside a media directory leaves nothing behind.
    routes.remember("", CloudSegmentRoutes::Found{"server", {{"c.ts", "https://s/c"}}});
    EXPECT_FALSE(routes.find("", "c.ts"));
}

TEST(CloudSegmentRoutes, KeepsOnlyTheNewestDirectories)
{
    CloudSegmentRoutes routes;
    const auto dir = [](std::size_t i) { return "m" + std::to_string(i) + "/hd"; };
    for (std::size_t i = 0; i <= CloudSegmentRoutes::maxDirectories; ++i)
        routes.remember(dir(i), CloudSegmentRoutes::Found{"server", {{"a.ts", "u"}}});
    EXPECT_FALSE(routes.find(dir(0), "a.ts"));
    for (std::size_t i = 1; i <= CloudSegmentRoutes::maxDirectories; ++i)
        EXPECT_TRUE(routes.find(dir(i), "a.ts")) << i;
}
