#pragma once

#include "app/features/recorder_storage/recorder_storage_kinds.h"
#include "core/async/task_set.h"
#include "core/state/cubit.h"
#include "data/services/remote/recorder/recorder_storage_api.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

class AppNoticeCenter;
class NamedRowsModel;
class ServiceLocator;
class ZavroBoxBloc;

struct RecorderStorageInitial
{
    bool operator==(const RecorderStorageInitial &) const = default;
};
struct RecorderStorageLoading
{
    bool operator==(const RecorderStorageLoading &) const = default;
};
struct RecorderStorageLoaded
{
    RecorderStorageSummary summary;
    bool operator==(const RecorderStorageLoaded &) const = default;
};
/// The cloud keeps no storage for the box.
struct RecorderStorageUnknown
{
    bool operator==(const RecorderStorageUnknown &) const = default;
};
struct RecorderStorageError
{
    bool operator==(const RecorderStorageError &) const = default;
};
struct RecorderStoragePairing
{
    bool operator==(const RecorderStoragePairing &) const = default;
};
struct RecorderStoragePairFailed
{
    bool operator==(const RecorderStoragePairFailed &) const = default;
};
using RecorderStorageState =
    std::variant<RecorderStorageInitial, RecorderStorageLoading, RecorderStorageLoaded,
                 RecorderStorageUnknown, RecorderStorageError, RecorderStoragePairing,
                 RecorderStoragePairFailed>;

/// What the storage card shows of a summary; every number text uses the point in both
/// languages.
struct RecorderStorageFigures
{
    /// Used over booked hours, 0 without booked hours; not limited.
    double ratio = 0.0;
    /// The ratio limited to 0..1.
    double barFill = 0.0;
    std::int64_t percent = 0;
    bool overQuota = false;
    /// "error", "amber" or "primary".
    std::string accent;
    std::string usedText;
    std::string bookedText;
    std::string freeText;
    std::string percentText;
    bool operator==(const RecorderStorageFigures &) const = default;

    static RecorderStorageFigures of(const RecorderStorageSummary &summary);
};

/// One decimal, a decimal tie rounded away from zero: 3.25 reads "3.3", where printf's binary
/// rounding gives "3.2".
std::string storageHoursOneDecimal(double hours);
/// The shortest text that reads back as the same double, ".0" added to whole numbers.
std::string storageHoursShortest(double hours);
/// The first user-perceived character in upper case, "?" for an empty name.
QString storageSourceInitial(const QString &name);

/// A box's cloud storage and the redemption of storage codes for it. Answers that arrive after
/// close change nothing. Main thread only; owned by the box page's storage panel.
class RecorderStorageCubit : public Cubit<RecorderStorageState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the storage panel")
    Q_PROPERTY(zavro::RecorderStorageCubit::Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(QString usedText READ usedText NOTIFY stateChanged)
    Q_PROPERTY(QString bookedText READ bookedText NOTIFY stateChanged)
    Q_PROPERTY(QString freeText READ freeText NOTIFY stateChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY stateChanged)
    Q_PROPERTY(double barFill READ barFill NOTIFY stateChanged)
    Q_PROPERTY(bool overQuota READ overQuota NOTIFY stateChanged)
    Q_PROPERTY(
        zavro::recorder_storage_kinds::StorageAccent accent READ accentKind NOTIFY stateChanged)
    Q_PROPERTY(QString graceEndsAt READ graceEndsAt NOTIFY stateChanged)
    /// Roles initial, name, hoursText, in the cloud's order.
    Q_PROPERTY(zavro::NamedRowsModel *sources READ sourceRows CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
    Q_PROPERTY(bool submitting READ submitting NOTIFY dialogChanged)
    Q_PROPERTY(zavro::recorder_storage_kinds::PairFailure pairFailure READ pairFailureKind NOTIFY
                   dialogChanged)
public:
    /// What the card shows: a spinner, no figures, the figures, or the failure (also a failed
    /// redemption).
    enum Phase { Loading, Unknown, Loaded, Error };
    Q_ENUM(Phase)
    RecorderStorageCubit(std::shared_ptr<RecorderStorageApi> api, std::string recorderId,
                         std::optional<std::string> recorderName, QObject *parent = nullptr);
    ~RecorderStorageCubit() override;

    QCoro::Task<> refresh();
    /// A raised failure of the redemption ends as `unexpected`, never as a pairing that stays.
    QCoro::Task<RecorderPairingOutcome> pair(std::string code);
    /// The next redemption sends this name.
    void setRecorderName(std::optional<std::string> name) { m_recorderName = std::move(name); }
    const std::string &recorderId() const { return m_recorderId; }

    Q_INVOKABLE void reload();
    /// The dialog's "Redeem": only a code that passes `canSubmit`.
    Q_INVOKABLE void redeem(const QString &code);
    Q_INVOKABLE void resetDialog();
    /// The dialog closed on a success: the notice says so.
    Q_INVOKABLE void announceRedeemed();
    void setNotices(std::shared_ptr<AppNoticeCenter> notices) { m_notices = std::move(notices); }
    /// The code field's filter for typing and pasting: digits only, at most six.
    Q_INVOKABLE static QString filterCode(const QString &text);
    Q_INVOKABLE bool canSubmit(const QString &code) const;

    Phase phase() const;
    QString usedText() const;
    QString bookedText() const;
    QString freeText() const;
    QString percentText() const;
    double barFill() const;
    bool overQuota() const;
    /// "primary", "amber" or "error".
    QString accent() const;
    StorageAccent accentKind() const;
    QString graceEndsAt() const;
    /// One map per source, its "id" its place in the cloud's order.
    QVariantList sources() const;
    NamedRowsModel *sourceRows() const { return m_sources.get(); }
    bool submitting() const { return m_submitting; }
    /// "", or the last refusal: "code_not_found", "code_expired", "code_already_used",
    /// "unexpected", "rate_limited", "network".
    QString pairFailure() const;
    PairFailure pairFailureKind() const;

    void close() override;

Q_SIGNALS:
    void dialogChanged();
    /// A redemption succeeded: the dialog closes and says so.
    void redeemed();

private:
    std::optional<RecorderStorageFigures> figures() const;
    QCoro::Task<> runRedeem(std::string code);

    std::shared_ptr<RecorderStorageApi> m_api;
    std::string m_recorderId;
    std::optional<std::string> m_recorderName;
    std::shared_ptr<AppNoticeCenter> m_notices;
    bool m_submitting = false;
    std::optional<RecorderPairingFailureReason> m_pairFailure;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<NamedRowsModel> m_sources;
};

/// What the storage panel is built from.
struct RecorderStorageHostServices
{
    /// The cloud that keeps the box's storage.
    std::string cloudBaseUrl;
    std::shared_ptr<AppNoticeCenter> notices;
    /// The App's box state, whose connected box the panel is for.
    ZavroBoxBloc *box = nullptr;
};

/// The storage panel's container: for the connected box, a cubit over the cloud API that
/// refreshes at once; a new one when another box is connected, the name replaced when only the
/// name changes. Built by the box page for each shown panel.
class RecorderStorageHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the box page for its storage panel")
    Q_PROPERTY(zavro::RecorderStorageCubit *cubit READ cubit NOTIFY cubitChanged)
public:
    explicit RecorderStorageHost(RecorderStorageHostServices services, QObject *parent = nullptr);
    ~RecorderStorageHost() override;
    /// The App's cloud, notices and box state.
    static RecorderStorageHostServices servicesFrom(ServiceLocator &locator, ZavroBoxBloc *box);
    RecorderStorageCubit *cubit() const { return m_cubit.get(); }

Q_SIGNALS:
    void cubitChanged();

private:
    void follow();
    void onBox();

    std::string m_cloudBaseUrl;
    std::shared_ptr<AppNoticeCenter> m_notices;
    QPointer<ZavroBoxBloc> m_box;
    std::unique_ptr<RecorderStorageCubit> m_cubit;
    std::shared_ptr<RecorderStorageCubit> m_retired;
};

} // namespace zavro
