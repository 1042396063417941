/*
 * Wraps one platform HTTP connection for form-style requests. Named fields set through SetFields
 * are URL-encoded into a query, which Send puts after the path or, for POST, into the body.
 * OpenHTTP must succeed before any request; without a connection the request methods return
 * nothing. SendRequest collects a text reply, decoded from the ANSI code page, under an optional
 * length bound, and clears recognised 401, 403 and 404 pages. The binary and device variants share
 * ReceiveBytes, which hands each piece to a consumer and counts only a complete reply. Each
 * request resets status_ and emits Progress with the amount received so far.
 */
#include "net/HTTPClass.h"

#include "net/Logging.h"
#include "platform/core/AnsiCodec.h"
#include "platform/core/MessageLoop.h"

#include <QIODevice>

#include <algorithm>
#include <limits>

namespace {

// A download's announced length is reserved up front only up to this size,
// so a bogus length cannot make the program ask for absurd memory.
constexpr qint64 kMaxReservedReply = qint64(1) << 30;

} // namespace

HTTPClass::HTTPClass(QObject* parent) : QObject(parent)
{
    // Only ASCII digits and letters pass unencoded; every other byte value, space included, is
    // percent-encoded.
    for (int b = 0; b < 256; ++b)
        safeChars_[b] = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

HTTPClass::~HTTPClass() = default;

QString HTTPClass::Fields(const QString& name)
{
    // Names match without regard to case, so "Name" finds a field set as "name"; an unknown name
    // gives an empty string.
    const qsizetype column = FindField(name, false);
    return column < 0 ? QString() : fieldTable_[column][1];
}

void HTTPClass::SetFields(const QString& name, const QString& value)
{
    // An unknown name is appended, so fields keep the order of their first setting and the casing
    // first given.
    fieldTable_[FindField(name, true)][1] = value;
}

qsizetype HTTPClass::FindField(const QString& name, bool add)
{
    for (qsizetype column = 0; column < fieldTable_.size(); ++column) {
        if (fieldTable_[column][0].compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    if (!add)
        return -1;
    fieldTable_.append({name, QString()});
    return fieldTable_.size() - 1;
}

QString HTTPClass::URLEncode(const QString& text) const
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString encoded;
    encoded.reserve(text.size() * 3);
    for (QChar ch : text) {
        // Only the low byte of each character is used: 'é' (0xE9) gives "%E9", and a space gives
        // "%20".
        const auto b = static_cast<unsigned char>(ch.unicode() & 0xFF);
        if (safeChars_[b]) {
            encoded += QLatin1Char(static_cast<char>(b));
        } else {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(kHex[b >> 4]);
            encoded += QLatin1Char(kHex[b & 0xF]);
        }
    }
    return encoded;
}

QString HTTPClass::BuildQuery() const
{
    QStringList pairs;
    // Fields "q" = "a b" and "n" = "1" give "q=a%20b&n=1"; with no fields the query is empty.
    for (const auto& [name, value] : fieldTable_)
        pairs << URLEncode(name) + QLatin1Char('=') + URLEncode(value);
    return pairs.join(QLatin1Char('&'));
}

bool HTTPClass::OpenHTTP(const QString& server, int32_t /*port*/, const QString& userName, const QString& password)
{
    // Any earlier connection is dropped first, so a failed open leaves no connection at all. The
    // port argument is not used.
    CloseHTTP();
    server_ = server;
    connection_ = platform::HttpConnection::Open(session_, server, userName, password);
    if (!connection_)
        qCWarning(net::lcNet, "Not a server name: \"%s\"", qUtf8Printable(server));
    return connection_ != nullptr;
}

void HTTPClass::SetTimeouts(const platform::HttpTimeouts& timeouts)
{
    // The timeouts are kept in the session so later connections get them too, and are applied at
    // once to an open connection.
    session_.Timeouts = timeouts;
    if (connection_)
        connection_->SetTimeouts(timeouts);
}

void HTTPClass::CloseHTTP()
{
    connection_.reset();
}

void HTTPClass::WarnFailed(const QString& method, const QString& file, const char* why) const
{
    qCWarning(net::lcNet, "%s %s on %s: %s (status %d)", qUtf8Printable(method.toUpper()), qUtf8Printable(file),
              qUtf8Printable(server_), why, static_cast<int>(status_));
}

void HTTPClass::RaiseProgress(qint64 amount)
{
    // Clamped so that an amount past 2^31 - 1 reports the largest int rather than wrapping.
    emit Progress(static_cast<int>(std::min<qint64>(amount, std::numeric_limits<int>::max())));
}

platform::HttpOutcome HTTPClass::Send(QString file, const QString& method, bool reload,
                                      const platform::HttpPieceHandler& onPiece)
{
    platform::HttpRequest request;
    request.Method = platform::ToAnsi(method.toUpper());
    request.Reload = reload;
    const QString query = BuildQuery();
    if (!query.isEmpty()) {
        // The method is compared after upper-casing, so "post" also sends the fields in the body.
        if (request.Method == "POST") {
            request.Headers << "Content-Type: application/x-www-form-urlencoded";
            request.Body = query.toLatin1();
        } else {
            // A GET to "/a.php" with field q=1 requests "/a.php?q=1". `file` is a copy, so the
            // caller's path is unchanged.
            file += QLatin1Char('?') + query;
        }
    }
    request.Object = platform::ToAnsi(file);
    // A local copy of the shared pointer keeps the connection alive for the whole send, even if
    // events handled during it close or reopen the connection.
    const std::shared_ptr<platform::HttpConnection> connection = connection_;
    return connection->Send(request, onPiece, platform::DoPaintEvents);
}

QString HTTPClass::SendRequest(QString file, const QString& method, const QString& /*referer*/, bool reload)
{
    // Starts as ReplyTaken; the outcome below and any error page may change it. Without a
    // connection it stays so and the reply is empty.
    status_ = HttpStatus::ReplyTaken;
    QString text;
    bool beyondLimit = false;
    if (connection_) {
        qint64 received = 0;
        const platform::HttpOutcome outcome =
            Send(file, method, reload, [&](QByteArrayView piece, qint64 announcedLength) {
                received += piece.size();
                // With textLimit_ at 1000, an announced length of 1500 refuses the first piece,
                // and pieces of 600 and 600 bytes refuse the second. A negative limit means no
                // bound.
                beyondLimit = textLimit_ >= 0 && (announcedLength > textLimit_ || received > textLimit_);
                if (beyondLimit)
                    return false;
                // Each piece is decoded on its own, and the progress counts characters of text so
                // far.
                text += platform::FromAnsi(QByteArray::fromRawData(piece.data(), piece.size()));
                RaiseProgress(text.size());
                platform::DoEvents();
                return true;
            });
        if (outcome == platform::HttpOutcome::NotSent) {
            platform::DoEvents();
            status_ = HttpStatus::Failed;
            WarnFailed(method, file, "no reply");
        } else {
            // A reply cut short is kept as far as it came.
            RaiseProgress(text.size());
            platform::DoEvents();
        }
    }
    if (beyondLimit) {
        WarnFailed(method, file, "the reply is longer than the bound, so it counts as none");
        return QString();
    }

    // Error pages are recognised by their title text, case-insensitively. A page matching both 404
    // and 401/403 ends as Failed with the 404 warning.
    const bool denied = text.contains(QLatin1String("<TITLE>401"), Qt::CaseInsensitive)
                        || text.contains(QLatin1String("<TITLE>403"), Qt::CaseInsensitive);
    const bool missing = text.contains(QLatin1String("<TITLE>404"), Qt::CaseInsensitive);
    if (denied)
        status_ = HttpStatus::Unauthorised;
    if (missing)
        status_ = HttpStatus::Failed;
    if (denied || missing) {
        WarnFailed(method, file, missing ? "a 404 page" : "a 401 or 403 page");
        text.clear();
    }
    return text;
}

qint64 HTTPClass::ReceiveBytes(QString file, const QString& method, bool reload, const platform::HttpPieceHandler& take)
{
    // Without a connection the result is -1, while status stays ReplyTaken.
    status_ = HttpStatus::ReplyTaken;
    if (!connection_)
        return -1;
    qint64 total = 0;
    const platform::HttpOutcome outcome = Send(file, method, reload, [&](QByteArrayView piece, qint64 announcedLength) {
        // A consumer returning false stops the transfer, and that piece is not counted.
        if (!take(piece, announcedLength))
            return false;
        total += piece.size();
        RaiseProgress(total);
        return true;
    });
    if (outcome == platform::HttpOutcome::NotSent) {
        status_ = HttpStatus::Failed;
        WarnFailed(method, file, "no reply");
        return -1;
    }
    RaiseProgress(total);
    // Bytes stored under a final name must be the file itself: a reply cut
    // short or an error page (a missing file's 404) counts as no reply.
    if (outcome == platform::HttpOutcome::CutShort || outcome == platform::HttpOutcome::ErrorPage) {
        status_ = HttpStatus::Failed;
        WarnFailed(method, file,
                   outcome == platform::HttpOutcome::CutShort ? "the reply was cut short" : "an error page");
    }
    // Only a Complete outcome returns its byte count; every other outcome gives -1.
    return outcome == platform::HttpOutcome::Complete ? total : -1;
}

QByteArray HTTPClass::SendRequestBinary(QString file, const QString& method, const QString& /*referer*/, bool reload)
{
    QByteArray bytes;
    const qint64 total =
        ReceiveBytes(std::move(file), method, reload, [&](QByteArrayView piece, qint64 announcedLength) {
            // Reserves once, at the first piece, only when the announced length is positive and at
            // most 1 GiB.
            if (bytes.isEmpty() && announcedLength > 0 && announcedLength <= kMaxReservedReply)
                bytes.reserve(announcedLength);
            bytes.append(piece);
            return true;
        });
    // Any failure yields an empty array, discarding the bytes already received.
    return total < 0 ? QByteArray() : bytes;
}

qint64 HTTPClass::SendRequestToDevice(QIODevice& sink, QString file, const QString& method, const QString& /*referer*/,
                                      bool reload)
{
    const qint64 total = ReceiveBytes(std::move(file), method, reload, [&](QByteArrayView piece, qint64) {
        // A short write refuses the piece and so stops the transfer.
        return sink.write(piece.data(), piece.size()) == piece.size();
    });
    // Failure maps to 0, never -1, so callers treat 0 as nothing received.
    return std::max<qint64>(total, 0);
}
