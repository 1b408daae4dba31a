#pragma once

#include "core/result/result.h"
#include "domain/features/box/recorder_trust.h"

#include <QCoro/QCoroTask>

#include <map>
#include <optional>
#include <string>

namespace zavro {

class GuestBoxRegistry;
class SecureStore;

/// How this device came to know that a box is the recorder it claims to be.
enum class RecorderVerification { Setup, Pairing, AdminSignIn };

/// What the device knew of a box when it verified it.
struct TrustedRecorder
{
    RecorderVerification verifiedBy = RecorderVerification::Setup;
    /// The numeric base URL the box answered at.
    std::string address;
    /// The network fingerprint at that moment.
    std::string networkFingerprint;

    bool operator==(const TrustedRecorder &) const = default;
};

/// The boxes this device has proof of, one secure-store entry per recorder id, plus an index entry
/// listing the ids. Only set-up, pairing and admin sign-in pin a box; a health answer never does,
/// and a borrowed guest box is refused. `load()` fills the memory that `confirmsRecorder` reads.
/// Main thread only; one per process.
class TrustedRecorderStore final : public RecorderTrust
{
public:
    TrustedRecorderStore(SecureStore &secureStore, const GuestBoxRegistry *guestBoxes = nullptr);

    /// Reads the index and its entries; an id whose entry is gone or does not decode is skipped.
    QCoro::Task<Result<void>> load();
    /// Refuses (Validation) an id outside the node-id pattern or of a borrowed guest box.
    QCoro::Task<Result<void>> pin(std::string recorderId, TrustedRecorder record);
    QCoro::Task<Result<void>> unpin(std::string recorderId);
    bool isPinned(const std::string &recorderId) const;
    std::optional<TrustedRecorder> pinned(const std::string &recorderId) const;

    bool confirmsRecorder(const std::string &recorderId) const override
    {
        return isPinned(recorderId);
    }
    std::optional<std::string> confirmedAddress(const std::string &recorderId) const override;

private:
    QCoro::Task<Result<void>> writeIndex(std::map<std::string, TrustedRecorder> next);

    SecureStore &m_secureStore;
    const GuestBoxRegistry *m_guestBoxes;
    std::map<std::string, TrustedRecorder> m_pinned;
};

} // namespace zavro
