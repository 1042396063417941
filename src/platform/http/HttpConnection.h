#pragma once
// A small session/connection/request layer over libcurl, shaped like the
// platform's Internet API the client was written against: a session carries
// the agent and the time-outs, a connection names one server and its
// credentials, and each request streams its reply in fixed-size pieces.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Replies are handed over in pieces of this many bytes; only the last piece
// of a reply may be shorter.
inline constexpr qsizetype kHttpPieceSize = 262144;

struct HttpTimeouts {
    int32_t ConnectMs = 30000; // to open the TCP connection
    int32_t StallMs = 60000;   // without a byte moving, once connected
};

struct HttpSession {
    QByteArray Agent = "HTTP Client";
    HttpTimeouts Timeouts;
};

struct HttpServerAddress {
    QByteArray Host;
    int Port = 80;
};

// "host" or "host:port"; nothing when the text is not a valid host name
// (letters, digits and hyphens in dot-separated labels) or the port is not
// 1 to 65535.
std::optional<HttpServerAddress> ParseHttpServer(const QString& server);

struct HttpRequest {
    QByteArray Method = "GET";
    QByteArray Object;         // path on the server, with any query
    QList<QByteArray> Headers; // "Name: value" lines without line ends
    QByteArray Body;           // sent for every method but GET and HEAD
    bool Reload = false;       // ask caches for a fresh copy
};

enum class HttpOutcome {
    Complete,  // the whole reply arrived
    NotSent,   // no reply came: unreachable, refused, or silent until the stall
    CutShort,  // the reply began but stopped before its end
    ErrorPage, // the whole reply arrived, but its status is an error (4xx, 5xx)
    Stopped,   // the receiver turned a piece down, and the transfer ended there
};

// Receives each piece of the reply body while the transfer runs, with the
// length the server announced (-1 when it announced none); false stops the
// transfer (nothing more is read).
using HttpPieceHandler = std::function<bool(QByteArrayView piece, qint64 announcedLength)>;

// Runs about every kHttpWaitPassMs while a request waits for the network,
// so the caller's window can go on painting between pieces.
using HttpWaitHandler = std::function<void()>;
inline constexpr int kHttpWaitPassMs = 20;

class HttpConnection {
public:
    // No network I/O happens here; nothing comes back when the server name is
    // not valid.
    static std::unique_ptr<HttpConnection> Open(const HttpSession& session, const QString& server,
                                                const QString& userName, const QString& password);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void SetTimeouts(const HttpTimeouts& timeouts) { session_.Timeouts = timeouts; }

    // Sends one request and blocks until its reply ended, handing the body to
    // `onPiece` as it arrives and calling `whileWaiting` (when given) in
    // between. Both may yield to the message loop; a request on this
    // connection from inside them is refused as not sent.
    HttpOutcome Send(const HttpRequest& request, const HttpPieceHandler& onPiece,
                     const HttpWaitHandler& whileWaiting = {});

private:
    struct Handles;
    HttpConnection(const HttpSession& session, HttpServerAddress address, QByteArray userName, QByteArray password);

    HttpSession session_;
    HttpServerAddress address_;
    QByteArray userName_;
    QByteArray password_;
    std::unique_ptr<Handles> handles_;
};

} // namespace platform
