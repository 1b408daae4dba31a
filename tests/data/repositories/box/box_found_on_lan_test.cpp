/*
 * Looks for a fake box in the ways a real one is found on a local network: through DNS-SD services
 * and through raw mDNS questions. Both lead to candidate URLs, which a health probe then confirms,
 * with the TXT record standing in when the probe fails. The services are scripted and the mDNS
 * responder sits on loopback, so these tests need no real network. The last test uses the
 * platform's own DNS-SD daemon and is skipped where none answers.
 */
#include "core/async/timer_source.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recorder_mdns_search.h"
#include "data/services/dns_sd/dns_sd_recorder_scanner.h"
#include "data/services/dns_sd/platform_dns_sd_discovery.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_dns_sd.h"
#include "tests/fakes/fake_mdns_responder.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

RecorderDnsSdDiscoveryFactory scripted(std::vector<DnsSdService> services)
{
    return ScriptedDnsSd::factory(std::move(services));
}

DnsSdService service(std::string name, std::vector<std::string> addresses, int port)
{
    return ScriptedDnsSd::service(std::move(name), std::move(addresses), port);
}

/// Discovery with only the sources under test: no host name, no gateways.
RecorderDiscoveryOptions loopbackOnly()
{
    RecorderDiscoveryOptions options;
    // With these sources left in place, a real box on the network could answer and be found
    // instead of the fake one.
    options.lanHostName.clear();
    options.gatewayUrls.clear();
    return options;
}

// Steps that get no answer wait out their window, so short ones keep those tests quick.
MdnsSearchWindows shortWindows()
{
    return {300ms, 300ms, 300ms, 300ms};
}

// Each record names the next: the service type points to the instance, the instance to a host and
// port, the host to an address. Without the last record the chain ends at the name localhost.
void announceBox(FakeMdnsResponder &responder, quint16 port, bool withAddress = true)
{
    responder.add(FakeMdnsResponder::ptr("_zavro._tcp.local", "Box._zavro._tcp.local"));
    responder.add(FakeMdnsResponder::srv("Box._zavro._tcp.local", "localhost", port));
    if (withAddress)
        responder.add(FakeMdnsResponder::a("localhost", "127.0.0.1"));
}

} // namespace

TEST(DnsSdRecorderScanner, KeepsOneEndpointPerIpv4AddressAndPort)
{
    // Five services leave two endpoints. The first has no IPv4 address, the second has port 0, the
    // third keeps only its IPv4 address, and the fourth repeats that address and port under
    // another name.
    const std::vector<DnsSdService> services = {
        service("v6-only", {"fe80::1"}, 8080),
        service("port-zero", {"192.168.8.20"}, 0),
        service("box", {"192.168.8.21", "fe80::2"}, 8080),
        service("box-again", {"192.168.8.21"}, 8080),
        service("other", {"192.168.8.22"}, 80),
    };
    DnsSdRecorderScanner scanner(scripted(services), qtTimerSource(), 200ms);
    const auto endpoints = runTask(scanner.browse());
    ASSERT_TRUE(endpoints.ok());
    EXPECT_EQ(endpoints.value(),
              (std::vector<BonjourService>{{"192.168.8.21", 8080}, {"192.168.8.22", 80}}));
    // Port 80 is the default for http and is left out. An IPv6 address needs brackets, or its
    // colons could not be told from the one before the port.
    EXPECT_EQ(candidateUrl("192.168.8.22", 80), "http://192.168.8.22");
    EXPECT_EQ(candidateUrl("fe80::2", 8080), "http://[fe80::2]:8080");
}

TEST(BoxFoundOnLan, ThroughAnInjectedDnsSdService)
{
    FakeBox box;
    auto options = loopbackOnly();
    options.serviceScanner = std::make_shared<DnsSdRecorderScanner>(
        scripted({service("Box", {"127.0.0.1"}, box.port())}), qtTimerSource(), 200ms);
    const auto discovery = RecorderDiscovery::create(std::move(options));
    const auto result = runTask(discovery->discover(), 15s);
    ASSERT_TRUE(result.health.has_value());
    EXPECT_EQ(result.health->recorderId, box.recorderId());
    EXPECT_EQ(result.health->recorderBaseUrl, box.baseUrl());
    // One service must lead to one probe, however the discovery combines its sources.
    EXPECT_EQ(box.peer().requestCount("/api/health"), 1);
}

TEST(BoxFoundOnLan, ThroughRawMdnsFromPointerToServiceToAddressToProbe)
{
    FakeBox box;
    FakeMdnsResponder responder;
    announceBox(responder, box.port());
    auto options = loopbackOnly();
    const auto port = responder.port();
    // Sends the questions straight to the responder's loopback port and not to the multicast
    // group. The port is captured by value, so the factory holds no reference to the responder.
    options.mdnsTransports = [port] {
        return std::make_unique<UdpMdnsTransport>(QHostAddress::LocalHost, port);
    };
    options.mdnsWindows = shortWindows();
    const auto discovery = RecorderDiscovery::create(std::move(options));
    const auto result = runTask(discovery->discover(), 15s);
    ASSERT_TRUE(result.health.has_value());
    EXPECT_EQ(result.health->recorderId, box.recorderId());
    EXPECT_EQ(result.health->recorderBaseUrl, "http://127.0.0.1:" + std::to_string(box.port()));
    std::vector<std::uint16_t> asked;
    for (const auto &q : responder.questions())
        asked.push_back(q.type);
    // These are the DNS types PTR, SRV and A. One question of each, in this order, shows that each
    // answer led to the next question and none was repeated.
    EXPECT_EQ(asked, (std::vector<std::uint16_t>{12, 33, 1}));
}

TEST(BoxFoundOnLan, ThroughTheTxtRecordWhenTheHealthProbeFails)
{
    FakeBox box;
    FakeReply unavailable;
    // The box is there but its health probe fails, so the id, mode and setup flag can only come
    // from the TXT record. The address still comes from the service and address records.
    unavailable.status = 503;
    box.answerHealth(unavailable);
    FakeMdnsResponder responder;
    announceBox(responder, box.port());
    responder.add(
        FakeMdnsResponder::txt("Box._zavro._tcp.local", {"recorderId=box-txt", "needs_setup=false",
                                                         "mode=pro", "=ignored"}));
    const auto port = responder.port();
    MdnsRecorderSearch search(
        [port] { return std::make_unique<UdpMdnsTransport>(QHostAddress::LocalHost, port); },
        qtTimerSource(), shortWindows());
    // Serves only as the health probe here. The search is driven directly, so no other source can
    // supply the result.
    const auto discovery = RecorderDiscovery::create(loopbackOnly());
    auto check = [discovery](std::string url, std::string label,
                             std::optional<std::chrono::milliseconds> timeout) {
        return discovery->fetchHealth(std::move(url), std::move(label), timeout);
    };
    const auto found =
        runTask(search.discover(
                    check, [](const RecorderHealth &) { return true; }, [](const auto &) {}),
                15s);
    ASSERT_TRUE(found.has_value());
    // The entry without a key was passed over and did not spoil the ones before it.
    EXPECT_EQ(found->recorderId, "box-txt");
    EXPECT_EQ(found->recorderBaseUrl, "http://127.0.0.1:" + std::to_string(box.port()));
    EXPECT_EQ(found->mode, RecorderMode::Pro);
    EXPECT_FALSE(found->needsSetup);
}

TEST(BoxFoundOnLan, AServiceTargetWithoutAddressIsProbedByName)
{
    FakeMdnsResponder responder;
    // No address is announced, so the host name is all the search has to build a URL from.
    announceBox(responder, 8080, false);
    const auto port = responder.port();
    MdnsRecorderSearch search(
        [port] { return std::make_unique<UdpMdnsTransport>(QHostAddress::LocalHost, port); },
        qtTimerSource(), shortWindows());
    auto probed = std::make_shared<std::vector<std::string>>();
    auto check = [probed](std::string url, std::string, std::optional<std::chrono::milliseconds>)
        -> QCoro::Task<std::optional<RecorderHealth>> {
        // Notes the URL and reports no health, which lets the search run to its end and shows
        // everything it tried.
        probed->push_back(url);
        co_return std::nullopt;
    };
    const auto found =
        runTask(search.discover(
                    check, [](const RecorderHealth &) { return true; }, [](const auto &) {}),
                15s);
    EXPECT_FALSE(found.has_value());
    // Comparing the whole list also shows that the name was probed just once.
    EXPECT_EQ(*probed, std::vector<std::string>{"http://localhost:8080"});
}

TEST(BoxFoundOnLan, AMalformedAnswerIsDroppedAndTheSearchGoesOn)
{
    FakeBox box;
    FakeMdnsResponder responder;
    announceBox(responder, box.port());
    // A pointer loop ahead of every real answer.
    responder.answerFirstWith(
        QByteArray::fromHex("000084000000000100000000c00c000c0001000000780000"));
    // The genuine records are announced as well, so a search that stopped at the first bad packet
    // would end without a box.
    const auto port = responder.port();
    MdnsRecorderSearch search(
        [port] { return std::make_unique<UdpMdnsTransport>(QHostAddress::LocalHost, port); },
        qtTimerSource(), shortWindows());
    const auto discovery = RecorderDiscovery::create(loopbackOnly());
    auto check = [discovery](std::string url, std::string label,
                             std::optional<std::chrono::milliseconds> timeout) {
        return discovery->fetchHealth(std::move(url), std::move(label), timeout);
    };
    const auto found =
        runTask(search.discover(
                    check, [](const RecorderHealth &) { return true; }, [](const auto &) {}),
                15s);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->recorderId, box.recorderId());
}

TEST(PlatformDnsSd, RegistersAndBrowsesAServiceWhenTheDaemonAnswers)
{
    // Kept in a local until the test ends, so the announcement is still held while the scanner
    // browses. The service type is one of the test's own, which keeps real boxes out of the
    // results.
    auto announced = PlatformDnsSdDiscovery::announce("_zavrotest._tcp", "zavro-test", 45873);
    // A machine without a working daemon is no fault of the code under test, so the test is
    // skipped and not failed.
    if (!announced)
        GTEST_SKIP() << "no DNS-SD daemon answers here: "
                     << announced.failure().message().value_or("registration failed");
    // The factory ignores the type the scanner asks for and browses for the test's own type.
    DnsSdRecorderScanner scanner(
        [](const std::string &) {
            return std::make_unique<PlatformDnsSdDiscovery>("_zavrotest._tcp");
        },
        qtTimerSource(), 3s);
    const auto endpoints = runTask(scanner.browse(), 10s);
    ASSERT_TRUE(endpoints.ok());
    // The address depends on the machine, so the service is recognised by its port alone, and
    // other endpoints may be present.
    const bool seen = std::any_of(endpoints.value().begin(), endpoints.value().end(),
                                  [](const BonjourService &s) { return s.port == 45873; });
    EXPECT_TRUE(seen);
}
