#include "tests/fakes/demo_world/demo_world.h"

#include "app/app/app.h"
#include "app/bootstrap/app_init.h"
#include "app/di/host_services_registration.h"
#include "app/di/init_environment.h"
#include "app/shared/channels/method_channel.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "data/services/media_server/media_server_impl.h"
#include "domain/features/box/box_discovery_status.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "tests/e2e/scratch_profile.h"
#include "tests/support/run_task.h"
#include "tests/support/service_replacements.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The calls through which the App's code asks the locator, or one of its local wrappers, for a
/// service; the type between the angle brackets is the service.
struct LookupCall
{
    std::string_view name;
    // The lookup itself takes no argument; a wrapper takes the locator or an anchor.
    bool emptyArguments;
};
constexpr LookupCall lookupCalls[] = {
    {"get<", true},
    {"getIfRegistered<", true},
    {"getAsync<", true},
    {"waitUntilReady<", true},
    {"optionalService<", false},
    {"lookUp<", false},
    {"upkeepService<", false},
    {"find<", false},
};

/// What the App asks for without registering it here, each for its reason. The check runs
/// without the host's window, single-instance server and log file; the rest are lookups that
/// still fall back when nothing is registered. Any other unregistered lookup fails the check.
const std::map<std::string, std::string> &notRegisteredHere()
{
    static const std::map<std::string, std::string> services = {
        {"DesktopDiagnostics", "registered only over the host's log file"},
        {"DiagnosticsLogUnavailable", "registered by the start-up only when the log cannot open"},
        {"DatabaseCopyTarget", "the about page falls back to the platform's save dialog"},
    };
    return services;
}

/// "zavro::(anonymous namespace)::BoxLinkAnchor" as the App's code names it: "BoxLinkAnchor".
std::string shortName(std::string name)
{
    for (const std::string prefix : {"zavro::", "(anonymous namespace)::"}) {
        if (name.starts_with(prefix))
            name = name.substr(prefix.size());
    }
    return name;
}

bool identifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':';
}

/// Each service type the file asks for, with the file and line; template parameters of the file
/// (`typename T`) are not services.
void collectLookups(const std::filesystem::path &file, const std::filesystem::path &root,
                    std::map<std::string, std::string> &found)
{
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    for (const auto &call : lookupCalls) {
        for (auto at = text.find(call.name); at != std::string::npos;
             at = text.find(call.name, at + 1)) {
            if (at > 0 && identifierChar(text[at - 1]))
                continue;
            const auto begin = at + call.name.size();
            auto end = begin;
            while (end < text.size() && identifierChar(text[end]))
                ++end;
            if (end == begin || end >= text.size() || text[end] != '>' ||
                !std::isupper(static_cast<unsigned char>(text[begin])))
                continue;
            const std::string_view rest(text.data() + end + 1,
                                        std::min<std::size_t>(2, text.size() - end - 1));
            if (call.emptyArguments ? rest != "()" : !rest.starts_with("("))
                continue;
            auto type = text.substr(begin, end - begin);
            if (type.starts_with("zavro::"))
                type = type.substr(7);
            if (text.find("typename " + type + ">") != std::string::npos ||
                text.find("typename " + type + ",") != std::string::npos)
                continue;
            const auto line = std::count(text.begin(), text.begin() + at, '\n') + 1;
            found.emplace(type, std::filesystem::relative(file, root).string() + ":" +
                                    std::to_string(line));
        }
    }
}

/// Every service the App's pages, use cases, coordinators and start-up ask the locator for.
std::map<std::string, std::string> requestedServices(const std::filesystem::path &root)
{
    std::map<std::string, std::string> found;
    for (const auto *layer : {"app", "host"}) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root / layer)) {
            const auto extension = entry.path().extension();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
                collectLookups(entry.path(), root, found);
        }
    }
    return found;
}

QCoro::Task<std::string> resolveOrWhy(ServiceLocator &locator, std::string name)
{
    try {
        const auto instance = co_await ServiceReplacements::resolve(locator, name);
        co_return instance ? std::string() : std::string("no instance");
    } catch (const std::exception &failure) {
        co_return std::string(failure.what());
    }
}

/// The App as the host program starts it against the demo world: its real registration over a
/// scratch profile, the host's services, and the App itself; nothing replaced.
class RegistrationCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const auto settings = m_world.settings();
        auto config =
            AppConfig::fromEnvironment([&](const char *name) -> std::optional<std::string> {
                const auto found = settings.find(name);
                return found == settings.end() ? std::nullopt : std::optional(found->second);
            });
        ASSERT_TRUE(config.ok()) << config.failure().toString();
        m_locator.registerSingleton(std::make_shared<AppConfig>(config.value()));
        const auto port = freeLoopbackPort();
        ASSERT_NE(port, 0);
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
        auto environment = scratchProfile(m_dir.filePath(QStringLiteral("profile")).toStdString(),
                                          m_keyValues, m_secrets);
        const auto started = runTask(initDependencies(m_locator, std::move(environment)), 20s);
        ASSERT_TRUE(started.ok()) << started.failure().message().value_or("");
        auto provided = registerHostServices(m_locator, m_channels, m_appChannels);
        m_app = App::run(m_engine, m_locator,
                         AppHostHooks{&m_channels, {}, {}, m_timers, {}, std::move(provided)});
        ASSERT_NE(m_app, nullptr);
    }

    void TearDown() override
    {
        if (m_app)
            m_app->dispose();
    }

    /// The community box of no club: it connects without an account, so the discovery round
    /// below ends connected before anyone signs in.
    DemoWorld m_world{ZAVRO_FIXTURES_DIR, {.foreignBox = true}};
    QTemporaryDir m_dir;
    std::shared_ptr<InMemoryKeyValueStore> m_keyValues = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<InMemorySecureStore> m_secrets = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<TimerSource> m_timers = qtTimerSource();
    MethodChannelRegistry m_channels;
    MethodChannelRegistry m_appChannels;
    // The App's services hold the channels: the locator goes first.
    ServiceLocator m_locator;
    QQmlEngine m_engine;
    App *m_app = nullptr;
};

TEST_F(RegistrationCheckTest, EveryServiceTheAppAsksForIsRegisteredRealAndResolves)
{
    const std::filesystem::path root = std::filesystem::path(ZAVRO_FIXTURES_DIR) / ".." / "..";
    const auto requested = requestedServices(root);
    // The scan reads the App's code: an empty list means it read nothing.
    ASSERT_GT(requested.size(), 100u);

    std::map<std::string, ServiceReplacements::Entry> registered;
    for (const auto &entry : ServiceReplacements::entries(m_locator)) {
        registered.emplace(shortName(entry.name), entry);
    }

    std::vector<std::string> faults;
    for (const auto &[service, where] : requested) {
        if (notRegisteredHere().contains(service))
            continue;
        const auto found = registered.find(service);
        if (found == registered.end()) {
            faults.push_back(service + " (asked for at " + where + ") is not registered");
            continue;
        }
        if (found->second.replaced) {
            faults.push_back(service + " is a test's replacement");
            continue;
        }
        const auto why = runTask(resolveOrWhy(m_locator, found->second.name), 10s);
        if (!why.empty())
            faults.push_back(service + " (asked for at " + where + ") does not resolve: " + why);
    }
    // The box link resolved above started the discovery: it finds the demo box before the App
    // goes, so that no round is cut off while it waits for the box.
    std::optional<BoxDiscoveryStatus> status;
    auto watching = m_locator.get<WatchBoxDiscoveryStatusUseCase>()->call().listen(
        [&](const BoxDiscoveryStatus &now) { status = now; });
    EXPECT_TRUE(runUntil(
        [&] { return status && std::holds_alternative<BoxDiscoveryConnected>(*status); }, 20s));
    watching.cancel();

    std::string report;
    for (const auto &fault : faults)
        report += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << report;
}

} // namespace
