/*
 * Runs the mirror gateway against a real PlaybackHandleRegistry, not a fake. Each test activates
 * account 1, registers one track and works with the handle id that this registration returned. One
 * test maps URLs back to a handle, the other shows how the primary hold and a mirror lease keep a
 * handle resolvable.
 */
#include "app/shared/presentation/handle_registry_mirror_gateway.h"

#include "data/services/media_server/playback_handle_registry.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

VideoTrack track(std::string id)
{
    VideoTrack t;
    t.trackId = std::move(id);
    return t;
}

} // namespace

TEST(HandleRegistryMirrorGateway, NamesTheHandleOfALoopbackPlaybackUrlOnly)
{
    PlaybackHandleRegistry registry;
    registry.activateAccount(1, "u1");
    const auto registration = registry.registerTracks(1, "u1", {track("cam-1")});
    const auto handle = registration.handleId;
    HandleRegistryMirrorGateway gateway(registry);
    const auto local =
        registration.uriFor("http://127.0.0.1:9000", PlaybackManifestPurpose::Archive, "cam-1");
    EXPECT_EQ(gateway.identityForUrl(local), handle);
    // Each entry breaks the accepted form in its own way: a host that is not loopback, a track
    // that was not registered, another path version, a missing handle, and text that is no URL.
    const std::string others[] = {
        "http://cdn.example/playback/v1/" + handle + "/cam-1/archive/manifest.m3u8",
        "http://127.0.0.1:9000/playback/v1/" + handle + "/cam-9/archive/manifest.m3u8",
        "http://127.0.0.1:9000/playback/v2/" + handle + "/cam-1/archive/manifest.m3u8",
        "http://127.0.0.1:9000/playback/v1/",
        "not a url",
    };
    for (const auto &url : others) {
        SCOPED_TRACE(url);
        EXPECT_EQ(gateway.identityForUrl(url), std::nullopt);
    }
}

TEST(HandleRegistryMirrorGateway, AMirrorLeaseKeepsTheHandleUntilReleased)
{
    PlaybackHandleRegistry registry;
    registry.activateAccount(1, "u1");
    const auto registration = registry.registerTracks(1, "u1", {track("cam-1")});
    HandleRegistryMirrorGateway gateway(registry);
    const auto lease = gateway.acquireMirror(registration.handleId);
    ASSERT_TRUE(lease);
    // With the primary hold gone, the lease alone keeps the handle resolvable, so the order of
    // these steps matters.
    registry.releasePrimary(registration.handleId);
    EXPECT_TRUE(registry.resolve(registration.handleId, "cam-1"));
    gateway.release(*lease);
    gateway.release(*lease); // a second release is ignored
    EXPECT_FALSE(registry.resolve(registration.handleId, "cam-1"));
    EXPECT_FALSE(gateway.acquireMirror(registration.handleId));
}
