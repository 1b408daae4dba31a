#include "tests/fakes/demo_world/demo_video.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <vector>

using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// One demo world program, started on the test's video cache; what it printed so far.
struct WorldProgram
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray out;
    QByteArray err;

    void read()
    {
        out += process->readAllStandardOutput();
        err += process->readAllStandardError();
    }
    /// It has made or found its videos and serves, or it has ended.
    bool settled() const
    {
        return out.contains("Serving until interrupted.") ||
               process->state() == QProcess::NotRunning;
    }
    void stop()
    {
        if (process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(15000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

} // namespace

// Parallel test batches, or `make demo` beside the tests, start worlds at once on a cache that
// holds no video yet: each world is a process of its own, and every one plays the match, not the
// few seconds of the fixture.
TEST(DemoVideoCacheTest, TwoWorldsStartedAtOnceOnAnEmptyCacheBothServeTheMatchVideo)
{
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZAVRO_DEMO_VIDEO_DIR"), cache.path());
    std::vector<WorldProgram> worlds(2);
    for (auto &world : worlds) {
        world.process->setProcessEnvironment(environment);
        world.process->start(QStringLiteral(ZAVRO_DEMO_WORLD_PROGRAM),
                             {QStringLiteral("--match-minutes"), QStringLiteral("1")});
    }
    for (auto &world : worlds)
        ASSERT_TRUE(world.process->waitForStarted(10000))
            << world.process->errorString().toStdString();
    const bool settled = QTest::qWaitFor(
        [&] {
            bool all = true;
            for (auto &world : worlds) {
                world.read();
                all = all && world.settled();
            }
            return all;
        },
        int(std::chrono::milliseconds(5min).count()));
    for (auto &world : worlds) {
        world.stop();
        world.read();
    }
    ASSERT_TRUE(settled) << "a world was still making its videos after five minutes";
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        SCOPED_TRACE("world " + std::to_string(i + 1));
        const auto &world = worlds[i];
        if (world.err.contains("ffmpeg is not installed"))
            GTEST_SKIP() << "no ffmpeg here: " << world.err.toStdString();
        EXPECT_TRUE(world.out.contains("Serving until interrupted."))
            << world.out.toStdString() << world.err.toStdString();
        EXPECT_FALSE(world.err.contains("no match video")) << world.err.toStdString();
    }
    // Both cameras' minute whole in the cache, and no scratch folder left behind.
    const std::filesystem::path made = cache.filePath(QStringLiteral("1min")).toStdString();
    for (const char *camera : {"wide", "goal"}) {
        SCOPED_TRACE(camera);
        const auto video = DemoVideoGenerator::read(made / camera);
        ASSERT_TRUE(video.has_value());
        EXPECT_GE(video->length, 55s);
        EXPECT_FALSE(std::filesystem::exists(made / (std::string(camera) + ".partial")));
    }
}
