#pragma once

#include "domain/features/voice/active_voice_session.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the voice views tell apart, so that they compare against `VoiceKinds.Locked`
/// rather than against a name; each mirrors its domain enum value for value.
namespace voice_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(VoiceKinds)

/// Push to talk, as `PttState`.
enum class Ptt { Disabled, Idle, Holding, Locked };
Q_ENUM_NS(Ptt)

/// The microphone permission, as `MicPermission`.
enum class MicAccess { Granted, Denied, PermanentlyDenied };
Q_ENUM_NS(MicAccess)
} // namespace voice_kinds

} // namespace zavro
