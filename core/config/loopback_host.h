#pragma once

class QString;

namespace zavro {

/// A host on this machine: "localhost" (in any case), "::1", or an address in 127.0.0.0/8 written
/// as four decimal octets. Anything else that merely starts with "127." ("127.999.0.1") is a name,
/// which a resolver elsewhere would answer. The only hosts plain http and ws may reach.
bool isLoopbackHost(const QString &host);

} // namespace zavro
