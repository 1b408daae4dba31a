#include "tests/fakes/fake_rtsp_camera.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>

namespace zavro::test {

FakeRtspCamera::FakeRtspCamera()
{
    auto environment = QProcessEnvironment::systemEnvironment();
    // GStreamer keeps allocations of its own until exit; the server's leaks are not the test's.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(ZAVRO_FAKE_RTSP_CAMERA), {});
    QElapsedTimer waited;
    waited.start();
    QByteArray output;
    // The server prints its port within a second; a bounded wait covers a loaded machine.
    while (waited.elapsed() < 20'000 && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        output += m_process.readAllStandardOutput();
        if (output.contains('\n'))
            break;
    }
    const auto line = output.trimmed();
    if (line.startsWith("port "))
        m_port = line.mid(5).toInt();
    else
        m_problem = line.isEmpty() ? "the RTSP server did not start" : line.toStdString();
}

FakeRtspCamera::~FakeRtspCamera()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5'000)) {
        m_process.kill();
        m_process.waitForFinished(5'000);
    }
}

std::string FakeRtspCamera::url(const std::string &path) const
{
    return "rtsp://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

} // namespace zavro::test
