/*
 * Sends HTTP requests to one server through libcurl's multi interface, one request at a time per
 * connection. Send builds the URL from the parsed address and the escaped object, sets up the easy
 * handle it keeps between requests, then alternates curl_multi_perform and curl_multi_poll,
 * keeping its own stall time-out and calling the wait handler between polls. libcurl's callbacks
 * fill a Transfer, which regroups body bytes into kHttpPieceSize pieces for the caller and records
 * when the connection stands and the final status. After the loop the outcome follows from the
 * stop flag, the stall, libcurl's result and the status code.
 */
#include "platform/http/HttpConnection.h"

#include "platform/core/AnsiCodec.h"
#include "platform/core/Logging.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace platform {
namespace {

bool ValidHostName(QByteArrayView host)
{
    // 253 and 63 are the DNS limits for a whole name and for one label; "a..b" fails on its empty
    // middle label and "x-.y" on the trailing hyphen.
    if (host.isEmpty() || host.size() > 253)
        return false;
    // Splitting keeps empty parts, so a leading, trailing or doubled dot yields an empty label and
    // is refused.
    for (QByteArrayView label : QByteArray(host.data(), host.size()).split('.')) {
        if (label.isEmpty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            if (!ok)
                return false;
        }
    }
    return true;
}

// Keeps the characters a request line may carry as they are (so a query the
// caller encoded stays encoded) and percent-encodes the rest.
QByteArray EscapeObject(const QByteArray& object)
{
    static const QByteArray kKept = "-._~!$&'()*+,;=:@/?%";
    // A missing leading slash is added, so "index.html" becomes "/index.html".
    QByteArray out = object.startsWith('/') ? QByteArray() : QByteArray("/");
    for (char c : object) {
        // Unsigned, so a byte above 127 is written as two hex digits and not as a negative number.
        const auto b = static_cast<unsigned char>(c);
        const bool plain =
            (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || kKept.contains(c);
        if (plain)
            out += c;
        else
            out += '%' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

using Clock = std::chrono::steady_clock;

int32_t MillisecondsSince(Clock::time_point then)
{
    // Steady clock, so a change of the wall clock is not counted as idle time.
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then).count());
}

void InitialiseCurlOnce()
{
    // A function-local static, so curl_global_init runs once per process even when connections are
    // opened on several threads, and is not retried after it fails.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

// The state of one running request, reached from libcurl's callbacks.
struct Transfer {
    CURL* easy = nullptr;
    const HttpPieceHandler* onPiece = nullptr;
    std::vector<char> piece = std::vector<char>(kHttpPieceSize); // one buffer for every piece
    // How many bytes wait in `piece`; it is always below kHttpPieceSize once OnBody returns,
    // because a full piece is handed over and reset at once.
    qsizetype filled = 0;
    bool connected = false;
    bool headersDone = false;
    long statusCode = 0;
    // -1 until the final header block ends, and still -1 when libcurl knows no length for the
    // reply.
    qint64 announcedLength = -1;
    bool stopped = false; // the receiver turned a piece down
    // Every callback and every hand-over moves this forward; Send measures the stall from it.
    Clock::time_point lastActivity = Clock::now();

    bool HandOver(QByteArrayView bytes)
    {
        // `stopped` is what Send's loop and its outcome check after each call to
        // curl_multi_perform.
        stopped = !(*onPiece)(bytes, announcedLength);
        // Time spent by the receiver is not the server's stall.
        lastActivity = Clock::now();
        return !stopped;
    }
};

// Called once the connection stands, just before the request goes out.
int OnConnected(void* user, char*, char*, int, int)
{
    auto* t = static_cast<Transfer*>(user);
    t->connected = true;
    t->lastActivity = Clock::now();
    // Setting `connected` moves Send from libcurl's connect time-out to its own stall time-out.
    return CURL_PREREQFUNC_OK;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    t->lastActivity = Clock::now();
    const QByteArrayView line(data, static_cast<qsizetype>(length));
    // libcurl passes each header line on its own, and a blank line ends a block; both line ends
    // are accepted.
    if (line == "\r\n" || line == "\n") {
        long code = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 200) { // an interim 1xx block is not the reply yet
            t->headersDone = true;
            t->statusCode = code;
            // Example: after "100 Continue" the first blank line finds code 100 and is skipped;
            // the blank line of the next block records 200 and the announced length.
            curl_off_t announced = -1;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            t->announcedLength = announced;
        }
    }
    // Returning the full length lets the transfer go on; headers are only read, never refused.
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    t->lastActivity = Clock::now();
    const size_t length = size * count;
    const char* next = data;
    size_t left = length;
    // Any count but `length` makes libcurl end the transfer.
    constexpr size_t kStop = 0;
    while (left > 0) {
        // Example: with 100000 bytes buffered, a 200000-byte call copies 162144 bytes to complete
        // the piece, hands it over, then buffers the remaining 37856; a call with nothing buffered
        // and at least one full piece takes the direct path.
        if (t->filled == 0 && left >= size_t(kHttpPieceSize)) {
            // A whole piece straight from libcurl's buffer, without a copy.
            if (!t->HandOver(QByteArrayView(next, kHttpPieceSize)))
                return kStop;
            next += kHttpPieceSize;
            left -= kHttpPieceSize;
            continue;
        }
        const size_t n = std::min(left, size_t(kHttpPieceSize - t->filled));
        std::memcpy(t->piece.data() + t->filled, next, n);
        t->filled += qsizetype(n);
        next += n;
        left -= n;
        if (t->filled == kHttpPieceSize) {
            t->filled = 0;
            if (!t->HandOver(QByteArrayView(t->piece.data(), kHttpPieceSize)))
                return kStop;
        }
    }
    return length;
}

// Owns the header list for one Send and frees it when Send returns, after the transfer is done
// with it.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

bool HasHeader(const QList<QByteArray>& headers, QByteArrayView name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const QByteArray& h) {
        // Matches the name followed directly by a colon, with any case: "content-type: text/plain"
        // matches "Content-Type", but "Content-Type : x" does not.
        return h.size() > name.size() && h.at(name.size()) == ':'
               && QByteArrayView(h).first(name.size()).compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

std::optional<HttpServerAddress> ParseHttpServer(const QString& server)
{
    if (server.isEmpty())
        return std::nullopt;
    // toLatin1 changes any character outside Latin-1, so the round trip refuses such names instead
    // of sending an altered host.
    const QByteArray text = server.toLatin1();
    if (QString::fromLatin1(text) != server)
        return std::nullopt;
    HttpServerAddress address;
    // Example: "example.org:8080" gives host "example.org" and port 8080; "example.org:" fails on
    // its empty port and ":80" on its empty host.
    const qsizetype colon = text.indexOf(':');
    address.Host = colon < 0 ? text : text.left(colon);
    if (colon >= 0) {
        const QByteArray port = text.mid(colon + 1);
        // At most five digits, so toInt cannot overflow; "99999" passes here and is refused by the
        // range check below.
        const bool digits = !port.isEmpty() && port.size() <= 5
                            && std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        address.Port = digits ? port.toInt() : 0;
        if (address.Port < 1 || address.Port > 65535)
            return std::nullopt;
    }
    if (!ValidHostName(address.Host))
        return std::nullopt;
    return address;
}

struct HttpConnection::Handles {
    CURLM* multi = nullptr; // keeps the connection open between requests
    CURL* easy = nullptr;
    // True for the whole of Send, so a Send started from inside its own handlers is refused.
    bool sending = false;
    char reason[CURL_ERROR_SIZE] = {}; // libcurl's words for a failed transfer
    ~Handles()
    {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }
};

std::unique_ptr<HttpConnection> HttpConnection::Open(const HttpSession& session, const QString& server,
                                                     const QString& userName, const QString& password)
{
    std::optional<HttpServerAddress> address = ParseHttpServer(server);
    if (!address)
        return nullptr;
    return std::unique_ptr<HttpConnection>(
        new HttpConnection(session, std::move(*address), ToAnsi(userName), ToAnsi(password)));
}

HttpConnection::HttpConnection(const HttpSession& session, HttpServerAddress address, QByteArray userName,
                               QByteArray password)
    : session_(session)
    , address_(std::move(address))
    , userName_(std::move(userName))
    , password_(std::move(password))
    , handles_(std::make_unique<Handles>())
{
    // Every connection calls this; only the first call has any effect.
    InitialiseCurlOnce();
}

HttpConnection::~HttpConnection() = default;

HttpOutcome HttpConnection::Send(const HttpRequest& request, const HttpPieceHandler& onPiece,
                                 const HttpWaitHandler& whileWaiting)
{
    // Made on the first Send and kept for later ones; when making one fails, the pointer stays
    // null and the next Send tries again.
    if (!handles_->multi)
        handles_->multi = curl_multi_init();
    if (!handles_->easy)
        handles_->easy = curl_easy_init();
    CURLM* multi = handles_->multi;
    CURL* easy = handles_->easy;
    if (!multi || !easy || handles_->sending) {
        qCWarning(lcHttp, "%s %s not sent: %s", request.Method.constData(), request.Object.constData(),
                  handles_->sending ? "another request is running on the connection" : "no libcurl");
        return HttpOutcome::NotSent;
    }
    handles_->sending = true;
    // Clears `sending` on every return below, whatever the outcome.
    const std::unique_ptr<bool, void (*)(bool*)> sendingEnds(&handles_->sending, [](bool* b) { *b = false; });
    // Drops the previous request's options (method, body, credentials, headers) before this one
    // sets its own.
    curl_easy_reset(easy);

    Transfer transfer;
    transfer.easy = easy;
    transfer.onPiece = &onPiece;
    // The buffer lives in Handles and not on this stack frame, so the pointer libcurl keeps stays
    // valid after Send returns.
    char* reason = handles_->reason;
    reason[0] = '\0';

    const QByteArray url =
        "http://" + address_.Host + ':' + QByteArray::number(address_.Port) + EscapeObject(request.Object);
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, session_.Agent.constData());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, reason);
    // Asking for body chunks of one piece lets OnBody often hand a whole piece over without
    // copying it.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(kHttpPieceSize));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(session_.Timeouts.ConnectMs));
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // Credentials go out only when a user name was given; an empty password is still sent with it.
    if (!userName_.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(easy, CURLOPT_USERNAME, userName_.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password_.constData());
    }

    HeaderList headers;
    for (const QByteArray& h : request.Headers)
        headers.Add(h);
    if (request.Reload) {
        headers.Add("Cache-Control: no-cache");
        headers.Add("Pragma: no-cache");
    }
    headers.Add("Expect:"); // send a body at once instead of waiting for "100 Continue"

    const QByteArray method = request.Method.isEmpty() ? QByteArray("GET") : request.Method;
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        // A body is sent for POST and for any other method that has one; "PUT" with a body sends
        // it under the verb PUT, while "DELETE" without a body sends none.
        if (method == "POST" || !request.Body.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.Body.constData());
            if (!HasHeader(request.Headers, "Content-Type"))
                headers.Add("Content-Type:"); // libcurl would add a form type of its own
        }
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    // Set last, once the list holds every line, including the ones added for the body.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);

    curl_multi_add_handle(multi, easy);
    transfer.lastActivity = Clock::now();
    Clock::time_point lastPass = Clock::now();
    // With a wait handler each poll lasts at most kHttpWaitPassMs, so the handler runs about on
    // time; without one, at most 100 ms.
    const int32_t longestWait = whileWaiting ? kHttpWaitPassMs : 100;
    bool stalled = false;
    int running = 1;
    while (true) {
        curl_multi_perform(multi, &running);
        // A refused piece ends the loop at once, since OnBody's zero return has already told
        // libcurl to stop.
        if (!running || transfer.stopped)
            break;
        // Until the connection stands, libcurl's connect time-out rules.
        const int32_t idle = MillisecondsSince(transfer.lastActivity);
        // Example: with the default StallMs of 60000, a connected transfer that moves no byte for
        // 60000 ms ends as stalled.
        if (transfer.connected && idle >= session_.Timeouts.StallMs) {
            stalled = true;
            break;
        }
        // A poll never outlasts the time left before the stall: 59990 ms idle against 60000 allows
        // at most 10 ms, and std::max keeps each poll at least 1 ms long.
        const int32_t wait = transfer.connected ? std::min(longestWait, session_.Timeouts.StallMs - idle) : longestWait;
        curl_multi_poll(multi, nullptr, 0, std::max(1, wait), nullptr);
        if (whileWaiting && MillisecondsSince(lastPass) >= kHttpWaitPassMs) {
            const Clock::time_point passStart = Clock::now();
            whileWaiting();
            lastPass = Clock::now();
            // Time spent by the caller is not the server's stall.
            transfer.lastActivity += lastPass - passStart;
        }
    }

    CURLcode result = CURLE_OK;
    int queued = 0;
    // Reads every queued message, so none is left for the next Send; only this handle's DONE
    // message sets the result.
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi, easy);

    // The last, shorter piece goes out after the transfer ended, failed transfers included, so a
    // cut-short reply still delivers what arrived; refusing it gives Stopped.
    if (transfer.filled > 0 && !transfer.stopped)
        transfer.HandOver(QByteArrayView(transfer.piece.data(), transfer.filled));

    if (transfer.stopped)
        return HttpOutcome::Stopped;
    if (!stalled && result == CURLE_OK)
        return transfer.statusCode >= 400 ? HttpOutcome::ErrorPage : HttpOutcome::Complete;
    qCWarning(lcHttp, "%s %s %s: %s", method.constData(), url.constData(),
              transfer.headersDone ? "cut short" : "not sent",
              stalled     ? "no byte within the stall time-out"
              : reason[0] ? reason
                          : "transfer failed");
    // Once the final headers were seen the reply counts as cut short; a stall or a failure before
    // them counts as not sent.
    return transfer.headersDone ? HttpOutcome::CutShort : HttpOutcome::NotSent;
}

} // namespace platform
