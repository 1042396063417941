#pragma once
// HTTP requests to one server: GET or POST with URL-encoded fields, the reply
// whole as text or bytes or streamed into a device, a Progress event after
// every piece, and a status read from the failure of the send and the page's
// title. While a request waits for the network the windows go on painting,
// but input and timers wait for the next yield.

#include "net/HttpStatus.h"
#include "platform/http/HttpConnection.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QIODevice;

// The port every caller names when it opens a server; see OpenHTTP.
inline constexpr int32_t kHttpPort = 80;

class HTTPClass : public QObject {
    Q_OBJECT
public:
    explicit HTTPClass(QObject* parent = nullptr);
    ~HTTPClass() override; // closes the connection

    // The outcome of the last request.
    HttpStatus Status() const { return status_; }

    // Request fields, looked up without regard to case; a field keeps the
    // spelling of its first setting. Reading an unset field gives "" and adds
    // nothing. The program's own requests carry none; the client sends them
    // for any caller that sets them.
    QString Fields(const QString& name);
    void SetFields(const QString& name, const QString& value);

    // Checks the server name ("host" or "host:port"; port 80 when none is
    // written) and readies the connection; no network I/O happens until a
    // request. False for an empty or invalid name. `port` belongs to the
    // interface every caller uses (they pass kHttpPort) but is not consulted:
    // the server name carries any other port.
    bool OpenHTTP(const QString& server, int32_t port = kHttpPort, const QString& userName = QString(),
                  const QString& password = QString());
    void CloseHTTP();

    // One request for `file` (a path beginning with "/"); the reply decoded
    // from the ANSI code page. Yields to the message loop after every Progress.
    // `referer` belongs to the interface (callers pass "") but is not sent.
    QString SendRequest(QString file, const QString& method = QStringLiteral("GET"), const QString& referer = QString(),
                        bool reload = false);
    // The same request, the reply as bytes. Empty when nothing was received,
    // and when the reply stopped before its end, so no truncated download is
    // ever taken for a whole one. The program's downloads stream into files
    // instead (SendRequestToDevice); this suits a reply small enough to hold.
    QByteArray SendRequestBinary(QString file, const QString& method = QStringLiteral("GET"),
                                 const QString& referer = QString(), bool reload = false);
    // The same request, the reply written into `sink` piece by piece as it
    // arrives, so a reply of any size needs no more memory than a piece. The
    // bytes written when the whole reply arrived and `sink` took every piece;
    // 0 otherwise: nothing received, the reply cut short or an error page
    // (Status Failed), or a piece that `sink` did not take (Status ReplyTaken;
    // nothing more is read).
    qint64 SendRequestToDevice(QIODevice& sink, QString file, const QString& method = QStringLiteral("GET"),
                               const QString& referer = QString(), bool reload = false);

    // A text reply longer than `bytes` is not read past that point and comes
    // back as an empty reply ("" with Status ReplyTaken). Negative (the
    // default): no limit.
    void SetTextLimit(qint64 bytes) { textLimit_ = bytes; }

    // Every UTF-16 unit's low byte: "0"-"9", "a"-"z", "A"-"Z" as they are,
    // all others as "%XX".
    QString URLEncode(const QString& text) const;

    // How long to wait for a connection and for a stalled reply (tests shorten them).
    void SetTimeouts(const platform::HttpTimeouts& timeouts);

signals:
    // The amount received so far: characters for text, bytes for binary.
    void Progress(int Bytes);

private:
    enum class ReplyKind { Text, Binary };

    qsizetype FindField(const QString& name, bool add);
    QString BuildQuery() const;
    // Sends the request; `onPiece` gets every piece with the announced length.
    platform::HttpOutcome Send(QString file, const QString& method, bool reload,
                               const platform::HttpPieceHandler& onPiece);
    // A request whose reply is bytes: `take` gets every piece, Progress
    // follows the running total. The total when the whole reply arrived and
    // `take` took every piece, else -1; sets Status.
    qint64 ReceiveBytes(QString file, const QString& method, bool reload, const platform::HttpPieceHandler& take);
    void RaiseProgress(qint64 amount);
    // Tells why a request did not give its reply, with the status it set.
    void WarnFailed(const QString& method, const QString& file, const char* why) const;

    platform::HttpSession session_;
    QString server_; // as given to OpenHTTP, for the warnings
    // Shared with a running request, so a handler that reopens or closes the
    // object while the request yields cannot pull the connection from under it.
    std::shared_ptr<platform::HttpConnection> connection_;
    HttpStatus status_ = HttpStatus::ReplyTaken;
    qint64 textLimit_ = -1;
    std::array<bool, 256> safeChars_{};
    QList<std::array<QString, 2>> fieldTable_; // per column: name, value; grows as fields are set
};
