/*
 * Runs the Python HTTP server script as a child process and learns its port from the first line
 * the script prints. RefusingPort holds a bound but unlisted loopback socket for tests that need a
 * refused connection. The server lives while its standard input stays open, which is how the
 * destructor stops it.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

HttpTestServer::HttpTestServer(const QString& root, const QString& auth, const QStringList& extraArguments)
{
    QStringList arguments{QStringLiteral(LUMIVANE_HTTP_SERVER_SCRIPT), QStringLiteral("--root"), root,
                          QStringLiteral("--watch-stdin")};
    if (!auth.isEmpty())
        arguments << QStringLiteral("--auth") << auth;
    arguments << extraArguments;
    // Only stderr is forwarded; stdout stays readable here for the port line.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(LUMIVANE_PYTHON3), arguments);
    if (!process_.waitForStarted(10000)) {
        error_ = process_.errorString();
        return;
    }
    // Waits until a whole line is in, giving up once 10 s pass with no new output.
    while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {}
    bool ok = false;
    port_ = QString::fromLatin1(process_.readLine()).trimmed().toInt(&ok);
    // A missing line, a non-number or a value of zero or less leaves port_ at 0, so IsRunning() is
    // false and Error() says why.
    if (!ok || port_ <= 0) {
        port_ = 0;
        error_ = QStringLiteral("the server printed no port");
    }
}

HttpTestServer::~HttpTestServer()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.closeWriteChannel(); // the server stops when its input ends
    // A server that has not ended within 3 s is killed.
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString HttpTestServer::Server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

RefusingPort::RefusingPort()
{
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0, so bind picks a free port and getsockname reads it back; listen is never
    // called, so connections are refused. If any call fails, port_ stays 0.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0
        && ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (socket_ >= 0)
        ::close(socket_);
}

QString RefusingPort::Server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}
