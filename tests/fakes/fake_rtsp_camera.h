#pragma once

#include <QProcess>

#include <string>

namespace zavro::test {

/// A camera's RTSP server on 127.0.0.1 at a port of its own (the `zavro_fake_rtsp_camera`
/// program: GStreamer's RTSP server library, a moving test picture under "/cam1"). It runs in a
/// process of its own, so that GStreamer's plugins never load into the test, from construction
/// until destruction.
class FakeRtspCamera
{
public:
    FakeRtspCamera();
    ~FakeRtspCamera();
    FakeRtspCamera(const FakeRtspCamera &) = delete;
    FakeRtspCamera &operator=(const FakeRtspCamera &) = delete;

    /// False when the server could not start here (GStreamer or its elements missing); the
    /// reason is in `problem()`.
    bool running() const { return m_port > 0; }
    const std::string &problem() const { return m_problem; }
    /// "rtsp://127.0.0.1:<port>/<path>"; any path but "cam1" answers "not found".
    std::string url(const std::string &path = "cam1") const;

private:
    QProcess m_process;
    int m_port = 0;
    std::string m_problem;
};

} // namespace zavro::test
