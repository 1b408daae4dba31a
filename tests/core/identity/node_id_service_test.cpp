#include "core/identity/node_id_service.h"

#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/in_memory_secure_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

using namespace zavro;
using zavro::test::runTask;

namespace {

bool matches(const char *pattern, const std::string &text)
{
    return QRegularExpression(QString::fromLatin1(pattern))
        .match(QString::fromStdString(text))
        .hasMatch();
}

class NodeIdServiceTest : public testing::Test
{
protected:
    Result<NodeIdService> init() { return runTask(NodeIdService::init(m_keyValues, m_secrets)); }

    std::shared_ptr<InMemoryKeyValueStore> m_keyValues = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<InMemorySecureStore> m_secrets = std::make_shared<InMemorySecureStore>();
};

// A secret of the form an older version created, 43 base64url characters.
const std::string legacySecret = "S2V5LWZyb20tYW4tb2xkZXItdmVyc2lvbi0xMjM0NTY";

} // namespace

TEST_F(NodeIdServiceTest, TheFirstStartCreatesBothValuesAndTheNextStartKeepsThem)
{
    const auto first = init();
    ASSERT_TRUE(first.ok()) << first.failure().toString();
    EXPECT_TRUE(matches("^device_[0-9a-f]{12}$", first->nodeId())) << first->nodeId();
    EXPECT_TRUE(matches("^[A-Za-z0-9_-]{43}$", first->installSecret())) << first->installSecret();
    EXPECT_EQ(m_keyValues->values(),
              (std::map<std::string, std::string>{{"node_id", first->nodeId()}}));
    EXPECT_EQ(m_secrets->values(), (std::map<std::string, std::string>{
                                       {"node_install_secret", first->installSecret()}}));

    const auto second = init();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->nodeId(), first->nodeId());
    EXPECT_EQ(second->installSecret(), first->installSecret());
}

TEST_F(NodeIdServiceTest, EveryInstallationGetsItsOwnValues)
{
    const auto first = init();
    m_keyValues = std::make_shared<InMemoryKeyValueStore>();
    m_secrets = std::make_shared<InMemorySecureStore>();
    const auto second = init();
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first->nodeId(), second->nodeId());
    EXPECT_NE(first->installSecret(), second->installSecret());
}

TEST_F(NodeIdServiceTest, AStoredNodeIdIsUsedAsStored)
{
    m_keyValues = std::make_shared<InMemoryKeyValueStore>(
        std::map<std::string, std::string>{{"node_id", "Node 7"}});
    const auto service = init();
    ASSERT_TRUE(service.ok());
    EXPECT_EQ(service->nodeId(), "Node 7");
}

TEST_F(NodeIdServiceTest, AClearLegacySecretMovesIntoTheSecureStoreAndTheClearCopyGoes)
{
    m_keyValues = std::make_shared<InMemoryKeyValueStore>(std::map<std::string, std::string>{
        {"node_id", "device_0123456789ab"}, {"node_install_secret", legacySecret}});
    const auto service = init();
    ASSERT_TRUE(service.ok()) << service.failure().toString();
    EXPECT_EQ(service->installSecret(), legacySecret);
    EXPECT_EQ(m_secrets->values().at("node_install_secret"), legacySecret);
    EXPECT_FALSE(m_keyValues->getString("node_install_secret").has_value());
}

TEST_F(NodeIdServiceTest, AStoreThatForgetsAtExitLeavesTheClearLegacySecretInPlace)
{
    m_keyValues = std::make_shared<InMemoryKeyValueStore>(std::map<std::string, std::string>{
        {"node_id", "device_0123456789ab"}, {"node_install_secret", legacySecret}});
    m_secrets = InMemorySecureStore::forThisRunOnly();
    const auto service = init();
    ASSERT_TRUE(service.ok()) << service.failure().toString();
    EXPECT_EQ(service->installSecret(), legacySecret);
    EXPECT_TRUE(m_secrets->values().empty());
    EXPECT_EQ(m_keyValues->getString("node_install_secret"), legacySecret);
}

TEST_F(NodeIdServiceTest, AClearCopyLeftBesideTheSecureSecretIsDeleted)
{
    runTask(m_secrets->write("node_install_secret", "secure-secret")).value();
    m_keyValues = std::make_shared<InMemoryKeyValueStore>(std::map<std::string, std::string>{
        {"node_id", "device_0123456789ab"}, {"node_install_secret", legacySecret}});
    const auto service = init();
    ASSERT_TRUE(service.ok());
    EXPECT_EQ(service->installSecret(), "secure-secret");
    EXPECT_FALSE(m_keyValues->getString("node_install_secret").has_value());
}

TEST_F(NodeIdServiceTest, AStoreThatFailsFailsInitAndNoSecretIsKeptInClear)
{
    struct Case
    {
        const char *name;
        bool legacyInClear;
        bool secureReadFails;
        bool secureWriteFails;
        bool keyValueWriteFails;
    };
    const Case cases[] = {
        {"secure store cannot be written, new secret", false, false, true, false},
        {"secure store cannot be written, legacy secret", true, false, true, false},
        {"secure store cannot be read", true, true, false, false},
        {"clear copy cannot be deleted", true, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> clear{{"node_id", "device_0123456789ab"}};
        if (c.legacyInClear)
            clear["node_install_secret"] = legacySecret;
        m_keyValues = std::make_shared<InMemoryKeyValueStore>(clear);
        m_secrets = std::make_shared<InMemorySecureStore>();
        if (c.secureReadFails)
            m_secrets->failReadsWith(Failure::notAvailable("secure store"));
        if (c.secureWriteFails)
            m_secrets->failWritesWith(Failure::notAvailable("secure store"));
        if (c.keyValueWriteFails)
            m_keyValues->failWritesWith(Failure::notAvailable("key-value store"));

        const auto service = init();
        ASSERT_FALSE(service.ok());
        EXPECT_EQ(service.failure().kind(), FailureKind::NotAvailable);
        // Nothing new lands in clear storage; a legacy secret stays only where it already was.
        EXPECT_EQ(m_keyValues->values(), clear);
    }
}

TEST_F(NodeIdServiceTest, ANodeIdThatCannotBeStoredFailsInit)
{
    m_keyValues->failWritesWith(Failure::notAvailable("key-value store"));
    const auto service = init();
    ASSERT_FALSE(service.ok());
    EXPECT_TRUE(m_secrets->values().empty());
}
