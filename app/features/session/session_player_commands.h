#pragma once

#include "core/result/failure.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class ZavroVideoPlayerController;
class ZavroVideoPlayerControllerImpl;

/// What the session page's bridges ask of the player beyond the common controller; the bridges
/// hold it without owning it and are handed another through their `setPlayer`. Main thread only.
class SessionPlayerCommands
{
public:
    virtual ~SessionPlayerCommands() = default;
    virtual ZavroVideoPlayerController &controller() = 0;
    /// Shows `failure` for the video `videoId`.
    virtual void setFailure(const std::string &videoId, const Failure &failure) = 0;
    /// Shows `failure` for the whole player.
    virtual void setSourceError(const Failure &failure) = 0;
    virtual QCoro::Task<> showLivestream() = 0;
    virtual void setLiveSourceAvailable(bool available) = 0;
    virtual bool isSeeking() const = 0;
    virtual Stream<bool> seekingStream() const = 0;
};

/// The commands of the libmpv controller, passed on as they come; the controller must outlive it.
class ControllerSessionPlayerCommands final : public SessionPlayerCommands
{
public:
    explicit ControllerSessionPlayerCommands(ZavroVideoPlayerControllerImpl &controller)
        : m_controller(controller)
    {}
    ZavroVideoPlayerController &controller() override;
    void setFailure(const std::string &videoId, const Failure &failure) override;
    void setSourceError(const Failure &failure) override;
    QCoro::Task<> showLivestream() override;
    void setLiveSourceAvailable(bool available) override;
    bool isSeeking() const override;
    Stream<bool> seekingStream() const override;

private:
    ZavroVideoPlayerControllerImpl &m_controller;
};

} // namespace zavro
