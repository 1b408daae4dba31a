#pragma once

#include "domain/features/voice/recorder_voice_transport.h"

#include "core/state/cubit.h"
#include "core/state/loadable_state.h"

#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")

namespace zavro {

class NamedRowsModel;

/// The voice channels of one session and who in them is speaking, in the box's order.
struct VoiceChannelsView
{
    std::vector<VoiceChannelInfo> channels;
    std::set<std::string> speakingPeers;
    bool operator==(const VoiceChannelsView &) const = default;
};

using VoiceChannelsState = LoadableState<VoiceChannelsView>;

/// The channel list of one session while the user is in none: loaded as soon as a box connection
/// exists (again at every ready signal), kept current from the session's voice events. Owned by
/// the channel sheet. Main thread only.
class VoiceChannelsCubit : public Cubit<VoiceChannelsState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the channel sheet")
    Q_PROPERTY(zavro::VoiceChannelsCubit::Status status READ status NOTIFY stateChanged)
    /// The `channels` rows keyed by channel id.
    Q_PROPERTY(zavro::NamedRowsModel *channels READ channelRows CONSTANT)
public:
    enum class Status { Loading, Loaded, Failed };
    Q_ENUM(Status)

    VoiceChannelsCubit(std::string sessionId, std::shared_ptr<RecorderVoiceTransport> transport,
                       QObject *parent = nullptr);
    ~VoiceChannelsCubit() override;

    /// Asks the box for the channel; a success reloads the list. The box's result either way.
    QCoro::Task<Result<VoiceChannelInfo>> createChannel(std::string name);
    Q_INVOKABLE void create(const QString &name);

    Status status() const;
    /// Maps of "id" (the channel id), "name", "memberCount", "members" (maps of "peerId",
    /// "name", "initials", "colorIndex", "speaking") and "speakingName" (the first speaking
    /// member's, or empty).
    QVariantList channels() const;
    NamedRowsModel *channelRows() const { return m_channelRows.get(); }

private:
    QCoro::Task<> load();
    void onEvent(const VoiceEvent &event);
    void subscribeEvents();

    std::string m_sessionId;
    std::shared_ptr<RecorderVoiceTransport> m_transport;
    ZavroLogger m_log{"VoiceChannelsCubit"};
    std::unique_ptr<NamedRowsModel> m_channelRows;
    Subscription m_events;
};

} // namespace zavro
