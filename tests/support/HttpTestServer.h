#pragma once
// Starts http_server.py on a free loopback port for one test and stops it
// when the object goes away (or the test process ends).

#include <QProcess>
#include <QString>

class HttpTestServer {
public:
    // Serves the files of `root`; with `auth` ("user:password") every request
    // needs those Basic credentials. Extra arguments go to the script as given.
    explicit HttpTestServer(const QString& root, const QString& auth = QString(),
                            const QStringList& extraArguments = QStringList());
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool IsRunning() const { return port_ != 0; }
    int Port() const { return port_; }
    // "127.0.0.1:port", the server part of a location.
    QString Server() const;
    // Why the server did not start, when it did not.
    QString Error() const { return error_; }

private:
    QProcess process_;
    int port_ = 0;
    QString error_;
};

// A loopback port held bound but not listening, so connections to it are
// refused and no other process can take it meanwhile.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    QString Server() const;

private:
    int socket_ = -1;
    int port_ = 0;
};
