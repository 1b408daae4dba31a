#include "core/identity/node_id_service.h"

#include "core/platform/key_value_store.h"
#include "core/platform/secure_store.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QRandomGenerator>
#include <QUuid>

#include <array>

namespace zavro {

namespace {

std::string generateNodeId()
{
    auto hex = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
    std::erase(hex, '-');
    // The first 12 hexadecimal digits of a version-4 UUID are all random; the version digit
    // follows.
    return "device_" + hex.substr(0, 12);
}

std::string generateInstallSecret()
{
    std::array<quint32, 8> words{}; // 32 bytes
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const auto bytes =
        QByteArray(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words)));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

Failure withContext(const Failure &failure, const char *context)
{
    return failure.withSupportData({{"context", context}});
}

} // namespace

NodeIdService::NodeIdService(std::string nodeId, std::string installSecret)
    : m_nodeId(std::move(nodeId)), m_installSecret(std::move(installSecret))
{}

QCoro::Task<Result<NodeIdService>> NodeIdService::init(std::shared_ptr<KeyValueStore> keyValueStore,
                                                       std::shared_ptr<SecureStore> secureStore)
{
    auto nodeId = keyValueStore->getString(nodeIdKey);
    if (!nodeId) {
        nodeId = generateNodeId();
        const auto written = co_await keyValueStore->setString(nodeIdKey, *nodeId);
        if (!written)
            co_return withContext(written.failure(), "writing the node id");
    }

    auto stored = co_await secureStore->read(installSecretKey);
    if (!stored)
        co_return withContext(stored.failure(), "reading the install secret");
    auto secret = std::move(stored).value();
    const auto clearCopy = keyValueStore->getString(installSecretKey);

    if (!secret && clearCopy && !secureStore->keepsSecretsAcrossRuns()) {
        // The store would forget it at exit: the clear copy stays the lasting one until a
        // keychain is reachable again.
        co_return NodeIdService(std::move(*nodeId), std::string(*clearCopy));
    }
    if (!secret) {
        // An older version kept the secret in clear; it moves, so the cloud's record of this
        // device stays valid. Only once the secure store holds it may the clear copy go.
        secret = clearCopy ? *clearCopy : generateInstallSecret();
        const auto written = co_await secureStore->write(installSecretKey, *secret);
        if (!written)
            co_return withContext(written.failure(),
                                  "writing the install secret to the secure store");
    }
    // Also a copy left behind when an earlier start stopped between the move and the deletion.
    if (clearCopy && secureStore->keepsSecretsAcrossRuns()) {
        const auto removed = co_await keyValueStore->remove(installSecretKey);
        if (!removed)
            co_return withContext(removed.failure(),
                                  "deleting the clear copy of the install secret");
    }
    co_return NodeIdService(std::move(*nodeId), std::move(*secret));
}

} // namespace zavro
