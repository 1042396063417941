// Risk: update lists and downloads come back wrong, with a wrong status or
// progress, a truncated download is taken for a whole one, a reply far
// longer than a list is read whole, or a failed request leaves no trace.
#include "net/HTTPClass.h"

#include "HttpTestServer.h"
#include "LogCapture.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The piece size by which the client reads and reports progress, as the event lists below show.
constexpr int kPiece = 262144;

// Fixture serving the root folder and recording every Progress value. Unlike the download fixture,
// it does not open a connection in SetUp, so tests can check opening itself.
class HTTPClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << server.Error().toStdString();
        QObject::connect(&http, &HTTPClass::Progress, [this](int bytes) { events << bytes; });
    }

    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Opens on the test server with an empty user and password. kHttpPort comes from the test
    // support header.
    bool Open() { return http.OpenHTTP(server.Server(), kHttpPort, QString(), QString()); }

    // Sends to the server's echo path, which answers with a JSON object describing the request it
    // got. The tests read method, query, body and headers from it.
    QJsonObject Echo(const QString& method)
    {
        return QJsonDocument::fromJson(http.SendRequest(QStringLiteral("/_echo"), method).toUtf8()).object();
    }

    QTemporaryDir root;
    HttpTestServer server{root.path()};
    HTTPClass http;
    QList<int> events;
};

} // namespace

// Every character other than an ASCII letter or digit becomes %XX of its low byte in upper-case
// hex. For example, U+00E9 gives %E9 and a space gives %20. Even -._~ are encoded, and an empty
// string stays empty.
TEST(HTTPClassEncoding, OnlyLettersAndDigitsPassUnencoded)
{
    const struct {
        QString text;
        QString encoded;
    } cases[] = {
        {QStringLiteral("a b"), QStringLiteral("a%20b")},
        {QStringLiteral("abcXYZ019"), QStringLiteral("abcXYZ019")},
        {QString(), QString()},
        {QStringLiteral("\u00e9"), QStringLiteral("%E9")},
        {QStringLiteral("\u0416"), QStringLiteral("%16")}, // the high byte is dropped
        {QString(QChar(0)), QStringLiteral("%00")},
        {QStringLiteral("-._~/&="), QStringLiteral("%2D%2E%5F%7E%2F%26%3D")},
    };
    HTTPClass http;
    for (const auto& c : cases)
        EXPECT_EQ(http.URLEncode(c.text), c.encoded) << c.text.toStdString();
}

TEST(HTTPClassFields, NamesIgnoreCaseAndManyFieldsKeepTheirValues)
{
    HTTPClass http;
    // Names match regardless of letter case, so "NAME" replaces the value set under "Name". A name
    // never set reads as an empty string.
    http.SetFields(QStringLiteral("Name"), QStringLiteral("1"));
    http.SetFields(QStringLiteral("NAME"), QStringLiteral("2"));
    EXPECT_EQ(http.Fields(QStringLiteral("name")), "2");
    EXPECT_EQ(http.Fields(QStringLiteral("unset")), "");

    // More names than a fixed table would hold.
    for (int i = 1; i < 21; ++i)
        http.SetFields(QStringLiteral("f%1").arg(i), QString::number(i));
    // Twenty more names are added and the first is still found, in any letter case.
    EXPECT_EQ(http.Fields(QStringLiteral("NaMe")), "2");
    for (int i = 1; i < 21; ++i)
        EXPECT_EQ(http.Fields(QStringLiteral("F%1").arg(i)), QString::number(i));
}

TEST_F(HTTPClassTest, FieldsGoToTheQueryOfAGetAndTheBodyOfAPost)
{
    ASSERT_TRUE(Open());
    QJsonObject echo = Echo(QStringLiteral("GET"));
    // With no fields set, a GET carries an empty query, and a POST carries an empty body and no
    // form content type.
    EXPECT_EQ(echo["query"].toString(), "");
    echo = Echo(QStringLiteral("POST"));
    EXPECT_EQ(echo["body"].toString(), "");
    EXPECT_FALSE(QJsonDocument(echo).toJson().contains("x-www-form-urlencoded"));

    http.SetFields(QStringLiteral("Name"), QStringLiteral("Anna"));
    http.SetFields(QStringLiteral("x"), QStringLiteral("1"));
    http.SetFields(QStringLiteral("y"), QStringLiteral("a b"));
    // "NAME" replaces the value but keeps the first spelling "Name". Fields go out in the order
    // first set: Name, x, y. Å (U+00C5) encodes as %C5 and the space in "a b" as %20.
    http.SetFields(QStringLiteral("NAME"), QStringLiteral("\u00c5sa"));
    echo = Echo(QStringLiteral("GET"));
    EXPECT_EQ(echo["method"].toString(), "GET");
    EXPECT_EQ(echo["query"].toString(), "Name=%C5sa&x=1&y=a%20b");

    // A lower-case method is sent upper-case. For POST the fields leave the query and become the
    // body, with the form content type.
    echo = Echo(QStringLiteral("post"));
    EXPECT_EQ(echo["method"].toString(), "POST");
    EXPECT_EQ(echo["query"].toString(), "");
    EXPECT_EQ(echo["body"].toString(), "Name=%C5sa&x=1&y=a%20b");
    EXPECT_TRUE(QJsonDocument(echo)
                    .toJson(QJsonDocument::Compact)
                    .contains(R"(["Content-Type","application/x-www-form-urlencoded"])"));

    // A "?" already in the path gets a second one, as it always did.
    const QString reply = http.SendRequest(QStringLiteral("/_echo?a=1"));
    EXPECT_EQ(QJsonDocument::fromJson(reply.toUtf8()).object()["query"].toString(), "a=1?Name=%C5sa&x=1&y=a%20b");
}

TEST_F(HTTPClassTest, ErrorPageTitlesSetTheStatusInAnyLetterCase)
{
    // Status comes from the page title, with tags matched in any letter case. A title starting 401
    // or 403 gives Unauthorised and one starting 404 gives Failed. A leading space, a 500 title or
    // a plain page gives ReplyTaken. A page holding both a 401 and a 404 title ends Failed.
    const struct {
        const char* page;
        HttpStatus status;
    } cases[] = {
        {"<html><title>Update list</title>$a.exe</html>", HttpStatus::ReplyTaken},
        {"<HTML><TITLE>401 Unauthorized</TITLE></HTML>", HttpStatus::Unauthorised},
        {"<html><Title>403 Forbidden</tItle></html>", HttpStatus::Unauthorised},
        {"<html><title>404 Not Found</title></html>", HttpStatus::Failed},
        {"<title>401</title><title>404</title>", HttpStatus::Failed},
        {"<html><TITLE> 404 Not Found</TITLE></html>", HttpStatus::ReplyTaken},
        {"<html><title>500 Internal Server Error</title></html>", HttpStatus::ReplyTaken},
    };
    ASSERT_TRUE(Open());
    for (const auto& c : cases) {
        WriteFile("page.html", c.page);
        const QString reply = http.SendRequest(QStringLiteral("/page.html"), QStringLiteral("GET"), QString(), true);
        EXPECT_EQ(http.Status(), c.status) << c.page;
        // The reply text is handed back only when the status is ReplyTaken; otherwise it is empty.
        EXPECT_EQ(reply, c.status == HttpStatus::ReplyTaken ? QString::fromLatin1(c.page) : QString()) << c.page;
    }
    // The server's own error pages.
    EXPECT_EQ(http.SendRequest(QStringLiteral("/missing.txt")), "");
    // The server's own 404 page gives Failed, and its 403 page gives Unauthorised, just as the
    // titled pages above did.
    EXPECT_EQ(http.Status(), HttpStatus::Failed);
    EXPECT_EQ(http.SendRequest(QStringLiteral("/_status/403")), "");
    EXPECT_EQ(http.Status(), HttpStatus::Unauthorised);
    // The next request starts afresh.
    WriteFile("list.txt", "$a.exe");
    EXPECT_EQ(http.SendRequest(QStringLiteral("/list.txt")), "$a.exe");
    // A failed status does not carry over: a good reply resets it to ReplyTaken.
    EXPECT_EQ(http.Status(), HttpStatus::ReplyTaken);
}

TEST_F(HTTPClassTest, ReplyTextIsDecodedFromTheAnsiCodePage)
{
    WriteFile("list.txt", "\x80 caf\xe9 \x8a\r\n");
    ASSERT_TRUE(Open());
    // Each reply byte becomes one character through the ANSI code page, and CR LF is kept as it
    // is.
    EXPECT_EQ(http.SendRequest(QStringLiteral("/list.txt")), QStringLiteral("\u20ac caf\u00e9 \u0160\r\n"));
}

TEST_F(HTTPClassTest, ProgressFollowsEveryPieceThenRepeatsTheTotal)
{
    const struct {
        int size;
        QList<int> events;
    } cases[] = {
        {0, {0}},
        {10, {10, 10}},
        {kPiece, {kPiece, kPiece}},
        {kPiece + 1, {kPiece, kPiece + 1, kPiece + 1}},
        {3 * kPiece, {kPiece, 2 * kPiece, 3 * kPiece, 3 * kPiece}},
    };
    ASSERT_TRUE(Open());
    for (const auto& c : cases) {
        const QByteArray content(c.size, 'z');
        WriteFile("f.txt", content);
        events.clear();
        // The text length equals the byte count because every 'z' is one character.
        EXPECT_EQ(http.SendRequest(QStringLiteral("/f.txt")).size(), c.size);
        EXPECT_EQ(events, c.events) << "text " << c.size;
        events.clear();
        EXPECT_TRUE(http.SendRequestBinary(QStringLiteral("/f.txt")) == content);
        EXPECT_EQ(events, c.events) << "binary " << c.size;
        events.clear();
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        // The device form writes into the buffer and returns the number of bytes it wrote. All
        // three forms must report identical events.
        EXPECT_EQ(http.SendRequestToDevice(sink, QStringLiteral("/f.txt")), c.size);
        EXPECT_TRUE(sink.data() == content);
        EXPECT_EQ(events, c.events) << "device " << c.size;
    }
}

TEST_F(HTTPClassTest, TextRequestYieldsToTheMessageLoopWhileTheReplyArrives)
{
    // The server holds the second piece back until the file "go" exists; the
    // window's timers create it, so they must run during the download.
    WriteFile("f.txt", QByteArray(2 * kPiece, 'z'));
    ASSERT_TRUE(Open());
    // The long second timeout keeps the gated wait below from being taken for a stalled reply.
    http.SetTimeouts({30000, 5000});
    // Each Progress event queues the writing of "go". Queued calls run only when the message loop
    // runs, so the second piece can arrive only if SendRequest lets the loop run.
    QObject::connect(&http, &HTTPClass::Progress, [this](int) {
        QMetaObject::invokeMethod(
            &http, [this] { WriteFile("go", ""); }, Qt::QueuedConnection);
    });
    // gate=go and chunk=262144 make the server send one piece, then hold the rest until the file
    // "go" exists.
    EXPECT_EQ(http.SendRequest(QStringLiteral("/f.txt?gate=go&chunk=262144")).size(), 2 * kPiece);
    EXPECT_EQ(events, (QList<int>{kPiece, 2 * kPiece, 2 * kPiece}));
}

TEST_F(HTTPClassTest, BinaryRepliesHoldExactlyTheBytesSent)
{
    ASSERT_TRUE(Open());
    // An empty reply, a single NUL and bytes above 0x7F. Sizes are compared too, so a reply cut at
    // a zero byte or padded would fail.
    for (const QByteArray& content : {QByteArray(), QByteArray("\0", 1), QByteArray("0123\x80\xff\0789", 10)}) {
        WriteFile("f.bin", content);
        const QByteArray reply =
            http.SendRequestBinary(QStringLiteral("/f.bin"), QStringLiteral("GET"), QString(), true);
        EXPECT_EQ(reply.size(), content.size());
        EXPECT_TRUE(reply == content);
        EXPECT_EQ(http.Status(), HttpStatus::ReplyTaken);
    }
    // An error page is not the file asked for: no bytes, whatever its title.
    for (const QString& file : {QStringLiteral("/missing"), QStringLiteral("/_status/500")}) {
        // Unlike text requests, binary requests treat any error page as Failed, including 500.
        EXPECT_TRUE(http.SendRequestBinary(file).isEmpty()) << file.toStdString();
        EXPECT_EQ(http.Status(), HttpStatus::Failed);
    }
}

TEST_F(HTTPClassTest, ReplyCutShortKeepsTextButGivesNoBytes)
{
    // The file holds kPiece + 50000 bytes. The cut and stall options stop the reply after 270000
    // bytes, which is one whole piece and part of a second.
    WriteFile("f.bin", QByteArray(kPiece + 50000, 'q'));
    ASSERT_TRUE(Open());
    http.SetTimeouts({30000, 300});
    for (const QString& file : {QStringLiteral("/f.bin?cut=270000"), QStringLiteral("/f.bin?stall=270000")}) {
        events.clear();
        // A text request keeps whatever arrived and still reports ReplyTaken.
        EXPECT_EQ(http.SendRequest(file).size(), 270000) << file.toStdString();
        EXPECT_EQ(http.Status(), HttpStatus::ReplyTaken);
        EXPECT_EQ(events, (QList<int>{kPiece, 270000, 270000}));

        events.clear();
        // The same truncated reply gives no bytes and Failed in binary form, although the same
        // progress was reported.
        EXPECT_TRUE(http.SendRequestBinary(file).isEmpty()) << file.toStdString();
        EXPECT_EQ(http.Status(), HttpStatus::Failed);
        EXPECT_EQ(events, (QList<int>{kPiece, 270000, 270000}));

        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        // The device form reports 0 bytes for the truncated reply.
        EXPECT_EQ(http.SendRequestToDevice(sink, file), 0) << file.toStdString();
        EXPECT_EQ(http.Status(), HttpStatus::Failed);
    }
}

TEST_F(HTTPClassTest, ADeviceThatRefusesAWriteEndsTheTransferThere)
{
    // Writes fail from the second piece on: nothing more is read, and the
    // request is not taken for a failed send.
    class FailingDevice : public QBuffer {
    protected:
        qint64 writeData(const char* data, qint64 length) override
        {
            // The first call (the first piece) is stored and every later call fails.
            return ++writes > 1 ? -1 : QBuffer::writeData(data, length);
        }
        int writes = 0;
    };
    WriteFile("f.bin", QByteArray(4 * kPiece, 'd'));
    ASSERT_TRUE(Open());
    FailingDevice sink;
    sink.open(QIODevice::WriteOnly);
    // It returns 0 although one piece was written. The status stays ReplyTaken, and only the first
    // piece's event and the repeated total follow.
    EXPECT_EQ(http.SendRequestToDevice(sink, QStringLiteral("/f.bin")), 0);
    EXPECT_EQ(http.Status(), HttpStatus::ReplyTaken);
    EXPECT_EQ(events, (QList<int>{kPiece, kPiece}));
}

TEST_F(HTTPClassTest, ATextReplyBeyondTheLimitIsNotReadAndComesBackEmpty)
{
    // A list-like reply that goes on far past its bound: a client without a
    // bound would read all of it.
    const QByteArray huge = "@" + QByteArray(6 * kPiece, 'x');
    WriteFile("huge.txt", huge);
    WriteFile("small.txt", "$a.exe,1.0.0,1\r\n");
    WriteFile("exact.txt", QByteArray(kPiece, 'e'));
    ASSERT_TRUE(Open());
    // Replies of up to kPiece bytes pass. exact.txt is exactly kPiece long and comes back whole.
    http.SetTextLimit(kPiece);
    // With the length announced the first piece is already refused; without
    // it, reading stops at the piece that passes the bound.
    for (const QString& file : {QStringLiteral("/huge.txt"), QStringLiteral("/huge.txt?length=none")}) {
        events.clear();
        EXPECT_EQ(http.SendRequest(file), "") << file.toStdString();
        EXPECT_EQ(http.Status(), HttpStatus::ReplyTaken);
        ASSERT_FALSE(events.isEmpty());
        // No event beyond kPiece shows that reading stopped within the first piece or at the piece
        // that passed the bound.
        EXPECT_LE(*std::max_element(events.begin(), events.end()), kPiece) << file.toStdString();
    }
    EXPECT_EQ(http.SendRequest(QStringLiteral("/exact.txt")).size(), kPiece);
    EXPECT_EQ(http.SendRequest(QStringLiteral("/small.txt")), "$a.exe,1.0.0,1\r\n");
    // Without a limit, text replies are read whole.
    http.SetTextLimit(-1);
    EXPECT_EQ(http.SendRequest(QStringLiteral("/huge.txt")).size(), huge.size());
}

TEST_F(HTTPClassTest, ServerThatRefusesOrNeverAnswersIsAFailedSend)
{
    // One server refuses the connection; the other is asked for a reply delayed well past the
    // short timeout set below.
    RefusingPort closed;
    HttpTestServer silent(root.path(), QString());
    WriteFile("f.bin", "data");
    http.SetTimeouts({30000, 300});
    // Each entry joins the server and the path with '|', and they are split again inside the loop.
    for (const QString& target : {closed.Server() + "|/f.bin", silent.Server() + "|/f.bin?delay_ms=5000"}) {
        const QStringList parts = target.split('|');
        ASSERT_TRUE(http.OpenHTTP(parts[0], kHttpPort, QString(), QString()));
        events.clear();
        testsupport::LogCapture log;
        EXPECT_EQ(http.SendRequest(parts[1]), "");
        EXPECT_EQ(http.Status(), HttpStatus::Failed);
        EXPECT_TRUE(http.SendRequestBinary(parts[1]).isEmpty());
        EXPECT_EQ(http.Status(), HttpStatus::Failed);
        // No Progress events, since no reply was received in either case.
        EXPECT_TRUE(events.isEmpty()) << target.toStdString();
        // Each failed send is told twice: the client's status, and libcurl's reason.
        const QString told = "GET " + parts[1] + " on " + parts[0] + ": no reply (status -1)";
        EXPECT_EQ(log.Warnings("lumivane.net"), QStringList({told, told}));
        // The same two failures are also logged once each under the platform HTTP category.
        EXPECT_EQ(log.Warnings("lumivane.platform.http").size(), 2);
    }
}

TEST_F(HTTPClassTest, OpenHTTPRefusesOnlyInvalidServerNames)
{
    const struct {
        QString server;
        bool opens;
    } cases[] = {
        {QStringLiteral("updates.example.invalid"), true}, // resolving is the request's business
        {QStringLiteral("127.0.0.1:8080"), true},
        {QString(), false},
        {QStringLiteral("user@host"), false},
        {QStringLiteral("host:port"), false},
        {QStringLiteral("host name"), false},
    };
    // Only the form of the name is checked. An empty name, a user part, a non-numeric port or a
    // space is refused, while a name that cannot resolve still opens.
    for (const auto& c : cases)
        EXPECT_EQ(http.OpenHTTP(c.server, kHttpPort, QString(), QString()), c.opens) << c.server.toStdString();

    // A request without an open connection sends nothing and reports nothing.
    EXPECT_EQ(http.SendRequest(QStringLiteral("/f")), "");
    EXPECT_TRUE(http.SendRequestBinary(QStringLiteral("/f")).isEmpty());
    EXPECT_EQ(http.Status(), HttpStatus::ReplyTaken);
    EXPECT_TRUE(events.isEmpty());

    // A name that does not resolve fails at the send.
    ASSERT_TRUE(http.OpenHTTP(QStringLiteral("updates.example.invalid"), kHttpPort, QString(), QString()));
    EXPECT_EQ(http.SendRequest(QStringLiteral("/f")), "");
    EXPECT_EQ(http.Status(), HttpStatus::Failed);
}

TEST_F(HTTPClassTest, CredentialsUnlockAGuardedServer)
{
    // The second argument sets the user and password this server demands.
    HttpTestServer guarded(root.path(), QStringLiteral("admin:s3cret"));
    WriteFile("list.txt", "$a.exe");
    const struct {
        QString user;
        QString password;
        QString reply;
        HttpStatus status;
    } cases[] = {
        {QStringLiteral("admin"), QStringLiteral("s3cret"), QStringLiteral("$a.exe"), HttpStatus::ReplyTaken},
        {QStringLiteral("admin"), QStringLiteral("wrong"), QString(), HttpStatus::Unauthorised},
        {QString(), QString(), QString(), HttpStatus::Unauthorised},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(http.OpenHTTP(guarded.Server(), kHttpPort, c.user, c.password));
        EXPECT_EQ(http.SendRequest(QStringLiteral("/list.txt")), c.reply) << c.password.toStdString();
        // A wrong or missing password gives Unauthorised and an empty reply, even though the open
        // succeeded.
        EXPECT_EQ(http.Status(), c.status);
    }
}
