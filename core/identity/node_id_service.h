#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace zavro {

class KeyValueStore;
class SecureStore;

/// This installation's identity as a node of the replicated documents: a stable node id and a
/// per-install secret, created on the first start and never changed. An immutable value, created
/// once by start-up and registered as a singleton.
class NodeIdService
{
public:
    static constexpr const char *nodeIdKey = "node_id";
    static constexpr const char *installSecretKey = "node_install_secret";

    NodeIdService(std::string nodeId, std::string installSecret);

    /// Reads (or on the first start creates) the node id in the key-value store and the install
    /// secret in the secure store. An install secret that an older version kept in the key-value
    /// store is moved into the secure store and its clear copy deleted. Any store failure is the
    /// result; the secret is never kept in, or taken from, clear storage once the secure store
    /// refuses it.
    static QCoro::Task<Result<NodeIdService>> init(std::shared_ptr<KeyValueStore> keyValueStore,
                                                   std::shared_ptr<SecureStore> secureStore);

    /// "device_" + 12 lowercase hexadecimal digits when created here; a stored id is used as it is.
    const std::string &nodeId() const { return m_nodeId; }
    /// 32 random bytes in base64url without "=" (43 characters) when created here.
    const std::string &installSecret() const { return m_installSecret; }

private:
    std::string m_nodeId;
    std::string m_installSecret;
};

} // namespace zavro
