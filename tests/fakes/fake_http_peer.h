#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace zavro::test {

/// One scripted answer of a fake peer.
struct FakeReply
{
    int status = 200;
    /// The reason phrase of the status line.
    std::string reason = "Scripted";
    std::vector<std::pair<std::string, std::string>> headers;
    QByteArray body;
    /// Sent gzip-compressed with "content-encoding: gzip".
    bool gzip = false;
    /// The body goes out in chunked transfer encoding, without a declared length.
    bool chunked = false;
    /// The request gets no answer until `releaseHeld()`.
    bool hold = false;
    /// Real-time delay before the head.
    std::chrono::milliseconds delay{0};
    /// The head and this many body bytes go out at once; the rest waits for `releaseBodies()`.
    std::optional<qsizetype> firstBodyBytes;
    /// The body goes out one byte per this real-time interval after the head: an answer that
    /// never stalls and never ends.
    std::optional<std::chrono::milliseconds> trickle;
};

/// What reached a fake peer.
struct RecordedRequest
{
    std::string method;
    std::string target;
    /// Names lower-cased; a name sent twice keeps its last value.
    std::map<std::string, std::string> headers;
    /// The header names, lower-cased, in the order they arrived.
    std::vector<std::string> headerOrder;
    /// The body exactly as it arrived (read by its content-length).
    QByteArray body;

    /// The target without its query.
    std::string path() const { return target.substr(0, target.find('?')); }
};

/// An HTTP/1.1 peer on 127.0.0.1 at a free port that stands in for the recorder box, the cloud API,
/// the short-link service, the release feed or the object storage: answers scripted per path (a
/// sequence is used up in order, its last answer repeats), with statuses, delays, gzip, redirects
/// and bodies held back, and records every request it got. Unscripted paths answer 404.
class FakeHttpPeer : public QObject
{
    Q_OBJECT
public:
    FakeHttpPeer();
    ~FakeHttpPeer() override;

    quint16 port() const;
    /// "http://127.0.0.1:<port>".
    std::string baseUrl() const;
    void script(const std::string &path, FakeReply reply)
    {
        scriptSequence(path, {std::move(reply)});
    }
    void scriptSequence(const std::string &path, std::vector<FakeReply> replies);
    /// Answers every held request with its scripted reply.
    void releaseHeld();
    /// Sends the rest of every body held back.
    void releaseBodies();

    /// A JSON answer: `body` as it is, with "content-type: application/json".
    void scriptJson(const std::string &path, int status, const std::string &body);
    /// When set, a request that asks to upgrade its connection to a WebSocket is neither answered
    /// nor recorded: its socket, with the request still unread, goes to this, which takes it over
    /// (a push server beside the API at the same address).
    std::function<void(QTcpSocket *socket)> webSocketUpgrade;
    /// Answers computed from the request; consulted before the scripts, none falls back to them.
    std::function<std::optional<FakeReply>(const RecordedRequest &request)> responder;

    int requestCount(const std::string &path) const;
    /// Requests whose client closed the connection while their answer or the rest of their body
    /// was held back: an aborted transfer.
    int abandonedRequests() const { return m_abandoned; }
    int totalRequests() const { return static_cast<int>(m_requests.size()); }
    const std::vector<RecordedRequest> &requests() const { return m_requests; }
    /// Drops what was recorded so far: a long run that reads none of it (a benchmark's match of
    /// thousands of calls) keeps the fake's memory flat.
    void forgetRequests()
    {
        m_requests.clear();
        m_requests.shrink_to_fit();
    }

private:
    struct Pending
    {
        QPointer<QTcpSocket> socket;
        FakeReply reply;
    };
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const FakeReply &reply);

    std::unique_ptr<QTcpServer> m_server;
    std::map<std::string, std::deque<FakeReply>> m_scripts;
    std::map<QTcpSocket *, QByteArray> m_buffers;
    std::vector<Pending> m_held;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> m_heldBodies;
    std::vector<RecordedRequest> m_requests;
    int m_abandoned = 0;
};

/// The bytes of a gzip stream of `data` (stored deflate blocks: enough for a client to decode).
QByteArray gzipStored(const QByteArray &data);

} // namespace zavro::test
