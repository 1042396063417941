// Risk: requests reach the server malformed, replies arrive regrouped or whole
// at the end, or a dead, stalled or cut-short server is reported as success.
#include "platform/http/HttpConnection.h"

#include "HttpTestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::HttpConnection;
using platform::HttpOutcome;
using platform::HttpRequest;
using platform::kHttpPieceSize;

namespace {

// announced starts at -2, which differs from every real length and from the -1 expected for a
// reply without an announced length. So it shows whether any piece reached the receiver.
struct Reply {
    HttpOutcome outcome = HttpOutcome::NotSent;
    QList<qsizetype> pieceSizes;
    QByteArray bytes;
    qint64 announced = -2;
};

// Members are built in declaration order, so root exists before server is constructed with its
// path. SetUp aborts the test with the server's error text if the server did not start.
class HttpConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.IsRunning()) << server.Error().toStdString(); }

    // An ASSERT inside this void helper returns only from the helper, so a failed open skips the
    // write but lets the test go on.
    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    std::unique_ptr<HttpConnection> Open(const QString& serverName, const QString& user = QString(),
                                         const QString& password = QString())
    {
        return HttpConnection::Open(session, serverName, user, password);
    }

    // The receiver accepts every piece by returning true, so only the server or the connection can
    // end the transfer early. announced keeps the value passed with the last piece.
    static Reply Fetch(HttpConnection& connection, const HttpRequest& request)
    {
        Reply reply;
        reply.outcome = connection.Send(request, [&](QByteArrayView piece, qint64 announced) {
            reply.pieceSizes << piece.size();
            reply.bytes += piece;
            reply.announced = announced;
            return true;
        });
        return reply;
    }

    static HttpRequest Get(const QByteArray& object)
    {
        HttpRequest request;
        request.Object = object;
        return request;
    }

    // The request as the server saw it.
    static QJsonObject Echo(HttpConnection& connection, HttpRequest request)
    {
        // The request is taken by value, so pointing it at the echo path leaves the caller's copy
        // untouched. A reply that is not JSON yields an empty object, and Header then reports
        // every header absent.
        request.Object = "/_echo";
        const Reply reply = Fetch(connection, request);
        EXPECT_EQ(reply.outcome, HttpOutcome::Complete);
        return QJsonDocument::fromJson(reply.bytes).object();
    }

    static QString Header(const QJsonObject& echo, const QString& name)
    {
        // Each echoed header is a name and value pair. Names match case-insensitively, the first
        // match wins, and "<absent>" lets a missing header be compared like any value.
        for (const QJsonValue& h : echo["headers"].toArray()) {
            if (h[0].toString().compare(name, Qt::CaseInsensitive) == 0)
                return h[1].toString();
        }
        return QStringLiteral("<absent>");
    }

    static QByteArray Pattern(qsizetype size)
    {
        // Byte i holds i % 251, so index 250 holds 250, index 251 is 0 again and index 252 is 1. A
        // shifted or dropped run of bytes therefore fails the content comparison.
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i % 251);
        return bytes;
    }

    QTemporaryDir root;
    HttpTestServer server{root.path()};
    platform::HttpSession session;
};

} // namespace

TEST(HttpServerName, HostAndOptionalPortAreChecked)
{
    const struct {
        const char* server;
        bool valid;
        int port;
    } cases[] = {
        {"updates.example.invalid", true, 80},
        {"127.0.0.1:8080", true, 8080},
        {"a-b.c:65535", true, 65535},
        {"", false, 0},
        {"host:", false, 0},
        {"host:0", false, 0},
        {"host:65536", false, 0},
        {"host:80:81", false, 0},
        {"host:8o", false, 0},
        {"user@host", false, 0},
        {"ho st", false, 0},
        {"-host", false, 0},
        {"host-.x", false, 0},
        {"a..b", false, 0},
        {"host/path", false, 0},
        {"h\xc3\xa9te", false, 0},
    };
    // A name without a port gets 80. The table rejects an empty name; an empty, zero,
    // out-of-range, repeated or non-numeric port; user info, spaces and paths; labels that start
    // or end with a hyphen; empty labels; and non-ASCII letters. The port is checked only when
    // parsing succeeded and success was expected.
    for (const auto& c : cases) {
        const auto address = platform::ParseHttpServer(QString::fromUtf8(c.server));
        EXPECT_EQ(address.has_value(), c.valid) << c.server;
        if (address && c.valid) {
            EXPECT_EQ(address->Port, c.port) << c.server;
        }
    }
}

TEST_F(HttpConnectionTest, PiecesAreFullSizeExceptTheLastAndCarryTheAnnouncedLength)
{
    const struct {
        qsizetype size;
        QList<qsizetype> pieces;
    } cases[] = {
        {0, {}},
        {1, {1}},
        {kHttpPieceSize, {kHttpPieceSize}},
        {kHttpPieceSize + 1, {kHttpPieceSize, 1}},
        {2 * kHttpPieceSize + 5, {kHttpPieceSize, kHttpPieceSize, 5}},
    };
    auto connection = Open(server.Server());
    ASSERT_TRUE(connection);
    // Pieces are full size except the last, e.g. 2 * kHttpPieceSize + 5 bytes arrive as two full
    // pieces and one of 5. An empty file yields no piece, so announced is checked only for
    // non-empty sizes, where it must equal the file size.
    for (const auto& c : cases) {
        const QByteArray content = Pattern(c.size);
        // The same file name is overwritten for each size, so every fetch reads the current case's
        // content.
        WriteFile("f.bin", content);
        // A slow trickle in odd-sized writes must still arrive in whole pieces.
        for (const QByteArray& object : {QByteArray("/f.bin"), QByteArray("/f.bin?pace_ms=1&chunk=100000")}) {
            const Reply reply = Fetch(*connection, Get(object));
            EXPECT_EQ(reply.outcome, HttpOutcome::Complete) << c.size;
            EXPECT_EQ(reply.pieceSizes, c.pieces) << c.size << " " << object.constData();
            EXPECT_TRUE(reply.bytes == content) << c.size;
            if (c.size > 0) {
                EXPECT_EQ(reply.announced, c.size);
            }
        }
    }
}

TEST_F(HttpConnectionTest, PiecesAreHandedOverWhileTheTransferRuns)
{
    // The server holds the rest of the reply back until the first piece has
    // been handed over, so a client that buffered the whole reply would stall.
    WriteFile("f.bin", Pattern(3 * kHttpPieceSize));
    session.Timeouts.StallMs = 5000;
    auto connection = Open(server.Server());
    QList<qsizetype> sizes;
    const HttpOutcome outcome = connection->Send(Get("/f.bin?gate=go&chunk=262144"), [&](QByteArrayView piece, qint64) {
        // Creating "go" on the first piece opens the server's gate for the rest. If the client
        // waited for the whole reply before handing over a piece, the gate would stay shut.
        if (sizes.isEmpty())
            WriteFile("go", "");
        sizes << piece.size();
        return true;
    });
    EXPECT_EQ(outcome, HttpOutcome::Complete);
    EXPECT_EQ(sizes, (QList<qsizetype>{kHttpPieceSize, kHttpPieceSize, kHttpPieceSize}));
}

TEST_F(HttpConnectionTest, TheWaitHandlerRunsWhileAPieceIsStillArriving)
{
    // The server sends part of the first piece, then holds the rest back
    // until the wait handler has run a few times and opens the gate.
    WriteFile("f.bin", Pattern(kHttpPieceSize + 10));
    session.Timeouts.StallMs = 5000;
    auto connection = Open(server.Server());
    int passes = 0;
    int passesBeforeFirstPiece = -1;
    const HttpOutcome outcome = connection->Send(
        Get("/f.bin?gate=go&chunk=1000"),
        [&](QByteArrayView, qint64) {
            if (passesBeforeFirstPiece < 0)
                passesBeforeFirstPiece = passes;
            return true;
        },
        [&] {
            // The gate opens on the third pass, and passesBeforeFirstPiece records the count when
            // the first piece arrives. A value of at least 3 shows the wait handler kept running
            // while that piece was incomplete.
            if (++passes == 3)
                WriteFile("go", "");
        });
    EXPECT_EQ(outcome, HttpOutcome::Complete);
    EXPECT_GE(passesBeforeFirstPiece, 3);
}

TEST_F(HttpConnectionTest, AReceiverThatTurnsAPieceDownStopsTheTransfer)
{
    WriteFile("f.bin", Pattern(3 * kHttpPieceSize));
    auto connection = Open(server.Server());
    for (const QByteArray& object : {QByteArray("/f.bin"), QByteArray("/f.bin?pace_ms=1&chunk=100000")}) {
        int pieces = 0;
        // ++pieces < 2 is true for the first piece and false for the second, so the receiver
        // declines the second piece. The outcome must be Stopped with exactly two pieces seen,
        // whether the reply is served at once or paced.
        const HttpOutcome outcome = connection->Send(Get(object), [&](QByteArrayView, qint64) { return ++pieces < 2; });
        EXPECT_EQ(outcome, HttpOutcome::Stopped) << object.constData();
        EXPECT_EQ(pieces, 2) << object.constData();
    }
    // The last piece of a reply can be turned down too.
    WriteFile("small.bin", "abc");
    EXPECT_EQ(connection->Send(Get("/small.bin"), [](QByteArrayView, qint64) { return false; }), HttpOutcome::Stopped);
    // The connection serves the next request as usual.
    EXPECT_EQ(Fetch(*connection, Get("/f.bin")).bytes.size(), 3 * kHttpPieceSize);
}

TEST_F(HttpConnectionTest, RequestCarriesAgentCredentialsCacheHeadersAndBody)
{
    // The expected Authorization value encodes the password with the letter as the single byte
    // 0xE4, not as two UTF-8 bytes.
    auto connection = Open(server.Server(), QStringLiteral("user"), QStringLiteral("p\u00e4ss"));
    HttpRequest plain;
    QJsonObject echo = Echo(*connection, plain);
    EXPECT_EQ(echo["method"].toString(), "GET");
    EXPECT_EQ(Header(echo, "User-Agent"), "HTTP Client");
    EXPECT_EQ(Header(echo, "Host"), server.Server());
    // Credentials go out in the ANSI code page.
    EXPECT_EQ(Header(echo, "Authorization"), "Basic " + QByteArray("user:p\xe4ss").toBase64());
    EXPECT_EQ(Header(echo, "Cache-Control"), "<absent>");
    EXPECT_EQ(Header(echo, "Pragma"), "<absent>");

    HttpRequest reload;
    reload.Reload = true;
    echo = Echo(*connection, reload);
    EXPECT_EQ(Header(echo, "Cache-Control"), "no-cache");
    EXPECT_EQ(Header(echo, "Pragma"), "no-cache");

    HttpRequest post;
    post.Method = "POST";
    post.Headers << "Content-Type: application/x-www-form-urlencoded";
    post.Body = QByteArray(5000, 'x'); // large enough that libcurl would ask for "100 Continue"
    echo = Echo(*connection, post);
    EXPECT_EQ(echo["method"].toString(), "POST");
    EXPECT_EQ(echo["body"].toString().size(), 5000);
    EXPECT_EQ(Header(echo, "Content-Type"), "application/x-www-form-urlencoded");

    HttpRequest emptyPost;
    emptyPost.Method = "POST";
    echo = Echo(*connection, emptyPost);
    EXPECT_EQ(echo["method"].toString(), "POST");
    EXPECT_EQ(Header(echo, "Content-Type"), "<absent>");
    // A POST without a body still announces Content-Length 0 and sends no Content-Type.
    EXPECT_EQ(Header(echo, "Content-Length"), "0");

    // A second connection opened without credentials sends no Authorization header, so credentials
    // stay with the connection they were opened on.
    const auto anonymous = Open(server.Server());
    EXPECT_EQ(Header(Echo(*anonymous, plain), "Authorization"), "<absent>");
}

TEST_F(HttpConnectionTest, ObjectKeepsItsQueryAndEscapesWhatARequestLineCannotCarry)
{
    auto connection = Open(server.Server());
    HttpRequest request;
    request.Object = "/_echo?x=a%20b&y=1";
    Reply reply = Fetch(*connection, request);
    QJsonObject echo = QJsonDocument::fromJson(reply.bytes).object();
    // The query comes back verbatim, so the client neither decodes nor re-escapes an existing %20.
    EXPECT_EQ(echo["query"].toString(), "x=a%20b&y=1");

    WriteFile("a b\xe9.txt", "spaced");
    // The file name holds a space and a non-ASCII byte, so the file is reached only if the client
    // escapes both in the request line.
    reply = Fetch(*connection, Get("/a b\xe9.txt"));
    EXPECT_EQ(reply.bytes, "spaced");
}

TEST_F(HttpConnectionTest, FailuresAreToldApartFromCompleteReplies)
{
    WriteFile("f.bin", Pattern(2 * kHttpPieceSize));
    // With a 300 ms stall limit, a reply cut after 1000 bytes is CutShort and keeps those bytes. A
    // reply stopping after 270000 bytes hands over one full piece, then the remaining 270000 -
    // kHttpPieceSize bytes as a short final piece, and only then reports CutShort.
    session.Timeouts.StallMs = 300;
    auto connection = Open(server.Server());

    Reply cut = Fetch(*connection, Get("/f.bin?cut=1000"));
    EXPECT_EQ(cut.outcome, HttpOutcome::CutShort);
    EXPECT_EQ(cut.bytes.size(), 1000);

    Reply stalled = Fetch(*connection, Get("/f.bin?stall=270000"));
    EXPECT_EQ(stalled.outcome, HttpOutcome::CutShort);
    EXPECT_EQ(stalled.pieceSizes, (QList<qsizetype>{kHttpPieceSize, 270000 - kHttpPieceSize}));

    // Without an announced length the end of the connection is the end of the reply.
    Reply unannounced = Fetch(*connection, Get("/f.bin?length=none"));
    EXPECT_EQ(unannounced.outcome, HttpOutcome::Complete);
    EXPECT_EQ(unannounced.bytes.size(), 2 * kHttpPieceSize);
    EXPECT_EQ(unannounced.announced, -1);

    Reply silent = Fetch(*connection, Get("/f.bin?delay_ms=5000"));
    // A server silent past the stall limit before any byte is reported as NotSent, with no piece
    // delivered.
    EXPECT_EQ(silent.outcome, HttpOutcome::NotSent);
    EXPECT_TRUE(silent.pieceSizes.isEmpty());

    // The connection is still good after all that.
    EXPECT_EQ(Fetch(*connection, Get("/f.bin")).outcome, HttpOutcome::Complete);

    RefusingPort closed;
    auto refused = Open(closed.Server());
    // Open succeeds against a refusing port, so the refusal surfaces only at Send, as NotSent.
    ASSERT_TRUE(refused);
    EXPECT_EQ(Fetch(*refused, Get("/f.bin")).outcome, HttpOutcome::NotSent);
}

TEST_F(HttpConnectionTest, ErrorPagesArriveWholeAndAreMarked)
{
    auto connection = Open(server.Server());
    const Reply reply = Fetch(*connection, Get("/missing"));
    // A 404 page is delivered in full but marked ErrorPage rather than Complete.
    EXPECT_EQ(reply.outcome, HttpOutcome::ErrorPage);
    EXPECT_TRUE(reply.bytes.contains("<title>404 Not Found</title>"));

    QTemporaryDir otherRoot;
    // The guarded server requires credentials: a wrong password gets a 401 page marked ErrorPage,
    // and the right one gets the JSON echo.
    HttpTestServer guarded(otherRoot.path(), QStringLiteral("user:secret"));
    auto wrong = Open(guarded.Server(), QStringLiteral("user"), QStringLiteral("wrong"));
    const Reply denied = Fetch(*wrong, Get("/_echo"));
    EXPECT_EQ(denied.outcome, HttpOutcome::ErrorPage);
    EXPECT_TRUE(denied.bytes.contains("<title>401 Unauthorized</title>"));
    auto right = Open(guarded.Server(), QStringLiteral("user"), QStringLiteral("secret"));
    EXPECT_TRUE(Fetch(*right, Get("/_echo")).bytes.startsWith("{"));
}
