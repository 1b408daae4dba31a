#pragma once

namespace zavro {

class MethodChannelRegistry;
class ServiceLocator;

/// Registers the one `ActiveVoiceSession` (also under its own type) unless a test put one
/// there; its channels use the host channels of `toHost`.
void registerVoice(ServiceLocator &locator, MethodChannelRegistry &toHost);

} // namespace zavro
