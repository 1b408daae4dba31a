#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The kinds the recorder storage views tell apart, compared in QML as
/// `RecorderStorageKinds.<Kind>`.
namespace recorder_storage_kinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(RecorderStorageKinds)

/// The colour of the storage bar: over the quota, nearly full, or neither.
enum class StorageAccent { AccentPrimary, AccentAmber, AccentError };
Q_ENUM_NS(StorageAccent)

/// The last refusal of a pairing code; none before the first or after a new attempt starts.
enum class PairFailure {
    NoPairFailure,
    CodeNotFound,
    CodeExpired,
    CodeAlreadyUsed,
    UnexpectedDeviceError,
    RateLimited,
    PairNetworkFailure,
};
Q_ENUM_NS(PairFailure)
} // namespace recorder_storage_kinds

using recorder_storage_kinds::PairFailure;
using recorder_storage_kinds::StorageAccent;

} // namespace zavro
