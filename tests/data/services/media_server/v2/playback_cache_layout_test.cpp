/*
 * Fixes the paths under which cached segments and manifests are stored, so that a change to the
 * directory scheme is noticed. It checks the parts of a path, the encoding of track ids and the
 * ids that are refused.
 */
#include "data/services/media_server/v2/playback_cache_layout.h"

#include "data/services/media_server/playback_handle_registry.h"

#include "domain/models/playback/segment_key.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zavro;

namespace {

RegisteredPlaybackTrack registered(std::string trackId, std::string owner = "local-community",
                                   std::int64_t epoch = 0)
{
    RegisteredPlaybackTrack track;
    track.ownerUserId = std::move(owner);
    track.accountEpoch = epoch;
    track.track.trackId = std::move(trackId);
    return track;
}

} // namespace

TEST(PlaybackCacheLayout, NamesTheTreeTheDownloadsScan)
{
    const PlaybackCacheLayout layout("/cache/media_downloads");
    const auto track = registered("a b/c");
    // SHA-256 of "local-community".
    const std::string owner = PlaybackCacheLayout::ownerDigest("local-community");
    ASSERT_EQ(owner.size(), 64u);
    // Below "v2" come the owner digest, the account epoch and the encoded track id. The encoded
    // slash keeps "a b/c" a single directory.
    const std::filesystem::path directory = "/cache/media_downloads/v2/" + owner + "/0/a%20b%2Fc";
    EXPECT_EQ(layout.trackDirectory(track).value(), directory);
    // The discontinuity sequence, 2, names a directory and the media sequence, 17, the file in it.
    EXPECT_EQ(layout.segmentFile(track, SegmentKey{"a b/c", 2, 17}).value(),
              directory / "2" / "17.ts");
    EXPECT_EQ(layout.canonicalManifestFile(track).value(),
              directory / "canonical-manifest-v1.json");
    EXPECT_EQ(layout.trackDirectoryFor(7, "user_1", "t").value(),
              std::filesystem::path("/cache/media_downloads/v2") /
                  PlaybackCacheLayout::ownerDigest("user_1") / "7" / "t");
}

TEST(PlaybackCacheLayout, EncodesTrackIdsAsAUriComponent)
{
    EXPECT_EQ(encodeTrackId("AZaz09-_.!~*'()"), "AZaz09-_.!~*'()");
    EXPECT_EQ(encodeTrackId("a b/c"), "a%20b%2Fc");
    // Encoding works on bytes: the first letter takes two in UTF-8 and so becomes two escapes.
    EXPECT_EQ(encodeTrackId("ä%\\"), "%C3%A4%25%5C");
    // The length is given because the string would otherwise end at the zero byte.
    EXPECT_EQ(encodeTrackId(std::string("x\0y", 3)), "x%00y");
}

TEST(PlaybackCacheLayout, RefusesTrackIdsThatNameNoDirectoryOfTheirOwn)
{
    const PlaybackCacheLayout layout("/cache");
    // An empty name and the dot names would lead to the parent or to a directory already in use.
    // The 70 spaces are few, but each becomes "%20", 210 characters in all, so the encoded length
    // is what counts.
    for (const std::string &trackId :
         std::vector<std::string>{"", ".", "..", std::string(201, 'a'), std::string(70, ' ')}) {
        SCOPED_TRACE(trackId);
        const auto directory = layout.trackDirectoryFor(0, "local-community", trackId);
        ASSERT_FALSE(directory.ok());
        EXPECT_EQ(directory.failure().message(), "Unsafe track id");
    }
    // Three dots have no special meaning in a path and are accepted.
    EXPECT_TRUE(layout.trackDirectoryFor(0, "local-community", "...").ok());
}
