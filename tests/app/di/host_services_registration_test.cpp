/*
 * Registers the host services over two channel registries, one for calls to the host and one for
 * calls from it, and checks them from both ends. The test plays the host: it answers on the first
 * registry and calls in on the second. The diagnostics depend on a process-wide log writer, which
 * has to be set before the registration and cleared after each test.
 */
#include "app/di/host_services_registration.h"

#include "app/shared/channels/method_channel.h"
#include "app/shared/presentation/presentation_service.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "app/shared/side_bars/device_cutout_service.h"
#include "core/log/persistent_log_writer.h"
#include "tests/app/di/registered_app_test.h"

#include <gmock/gmock.h>

#include <QVariantMap>

using namespace zavro;
using namespace zavro::test;

namespace {

QCoro::Task<std::optional<Result<std::unique_ptr<PersistentLogWriter>>>>
startedWriter(std::string directory)
{
    // Timers are switched off, so no periodic work of the writer runs during the test.
    PersistentLogWriter::Options options;
    options.timers = false;
    // The directory is a by-value parameter, so the coroutine owns the string while it is
    // suspended and can move it on.
    co_return co_await PersistentLogWriter::start(std::move(directory), {}, std::move(options));
}

class HostServicesRegistrationTest : public RegisteredAppTest
{
protected:
    // The instance is a plain pointer to the writer this fixture owns. Cleared here, before the
    // members are destroyed, it cannot dangle into the next test.
    void TearDown() override { PersistentLogWriter::setInstance(nullptr); }

    // The writer and the channels outlive the locator, whose services hold them.
    std::unique_ptr<PersistentLogWriter> m_writer;
    MethodChannelRegistry m_toHost;
    MethodChannelRegistry m_fromHost;
    ServiceLocator m_locator;
};

} // namespace

TEST_F(HostServicesRegistrationTest, TheStartedAppSpeaksToItsHostOverTheEnginesChannels)
{
    QVariantList displays{
        QVariantMap{{"id", "tv"}, {"name", "TV"}, {"width", 3840}, {"height", 2160}}};
    std::vector<std::string> hostCalls;
    // The handler must be in place before the registration, because the presentation service asks
    // for the displays without being told to later.
    m_toHost.channel(NativePresentationService::channelName)
        .setHandler([&](const MethodCall &call) {
            hostCalls.push_back(call.method);
            return call.method == "listDisplays" ? MethodReply::success(displays)
                                                 : MethodReply::success();
        });
    initialise(m_locator);
    registerHostServices(m_locator, m_toHost, m_fromHost);

    // No handler for the cut-outs on this host: no cut-out.
    auto cutouts = m_locator.get<DeviceCutoutService>();
    EXPECT_EQ(cutouts->side(), CutoutSide::None);

    // The presentation service listed the host's displays and answers the host's calls.
    auto presentation = m_locator.get<PresentationService>();
    ASSERT_EQ(presentation->displays().size(), 1u);
    EXPECT_EQ(presentation->displays()[0].id, "tv");
    EXPECT_EQ(presentation->state(), ExternalDisplayState::Available);
    // The handler holds this list by reference, so the host's answer to listDisplays and the
    // announced change agree on an empty list.
    displays.clear();
    EXPECT_EQ(m_fromHost.channel(NativePresentationService::channelName)
                  .invokeMethod("displaysChanged", displays),
              MethodReply::success());
    EXPECT_TRUE(presentation->displays().empty());
    EXPECT_EQ(presentation->state(), ExternalDisplayState::None);

    // Without a running log writer there is nothing for the diagnostics to show.
    EXPECT_FALSE(m_locator.isRegistered<DesktopDiagnostics>());

    // A second call is a wiring fault that names what it would register twice, and what is
    // there stays.
    try {
        // The message names DeviceCutoutService, so the attempt stops at that service. The
        // pointers compared afterwards show that the first registrations were not replaced.
        registerHostServices(m_locator, m_toHost, m_fromHost);
        ADD_FAILURE() << "the host services were registered twice";
    } catch (const ServiceLocatorError &e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("DeviceCutoutService is already registered"));
    }
    EXPECT_EQ(m_locator.get<PresentationService>(), presentation);
    EXPECT_EQ(m_locator.get<DeviceCutoutService>(), cutouts);
}

TEST_F(HostServicesRegistrationTest, TheDiagnosticsComeWithARunningLogWriterOverTheSupportFolder)
{
    initialise(m_locator);
    // The outer optional is dereferenced first; the result inside it is then checked before the
    // writer is taken out.
    auto started = *runTask(startedWriter(m_dir.path().toStdString()));
    ASSERT_TRUE(started.ok()) << started.failure().toString();
    m_writer = std::move(started).value();
    // Must precede registerHostServices(), which registers the diagnostics only if a writer is set
    // at that moment.
    PersistentLogWriter::setInstance(m_writer.get());

    registerHostServices(m_locator, m_toHost, m_fromHost);
    auto diagnostics = m_locator.get<DesktopDiagnostics>();
    // The writer got the support folder itself, and the logs lie in a subfolder of it.
    EXPECT_EQ(diagnostics->directory(), m_dir.path().toStdString() + "/logs");
    EXPECT_TRUE(runTask(diagnostics->status()).ok());
}
