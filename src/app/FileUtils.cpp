/*
 * Thin functions over the platform layer, each adding one rule of its own: a window-close request
 * followed by one pass of event processing, the split of an update location into credentials,
 * server, path and file, modification times cut to whole seconds, and an Internet answer that the
 * settings can force.
 */
#include "app/FileUtils.h"

#include "app/ProgramState.h"
#include "platform/core/MessageLoop.h"
#include "platform/desktop/FileTimes.h"
#include "platform/desktop/NetworkState.h"
#include "platform/desktop/WindowFinder.h"

bool CloseWindowByTitle(const QString& title)
{
    const platform::WindowCloseRequest request = platform::RequestTopLevelWindowClose(title);
    // With no such window this returns at once and runs no events; any other outcome runs them,
    // but only Sent gives true.
    if (request == platform::WindowCloseRequest::NoWindow)
        return false;
    platform::DoEvents();
    return request == platform::WindowCloseRequest::Sent;
}

void SplitURL(const QString& location, QString& user, QString& password, QString& server, QString& path, QString& file)
{
    // Works on a copy with backslashes turned into slashes: "bob:pw@host/a/b/f.bin" gives user
    // "bob", password "pw", server "host", path "/a/b" and file "/f.bin".
    const QString text = QString(location).replace(QLatin1Char('\\'), QLatin1Char('/'));
    user.clear();
    password.clear();
    const qsizetype first = text.indexOf(QLatin1Char('/'));
    const qsizetype last = text.lastIndexOf(QLatin1Char('/'));
    if (first < 0) {
        server.clear();
        path.clear();
        file.clear();
        return;
    }
    server = text.left(first);
    path = text.mid(first, last - first);
    file = text.mid(last);

    const qsizetype at = server.indexOf(QLatin1Char('@'));
    const qsizetype colon = server.indexOf(QLatin1Char(':'));
    if (at >= 0 && colon >= 0 && colon < at) {
        user = server.left(colon);
        password = server.mid(colon + 1, at - colon - 1);
        server = server.mid(at + 1);
    }
}

bool SetFileModifiedTime(const QString& path, const QDateTime& localTime)
{
    // Only the date and the whole seconds count, always as local time.
    const QTime time = localTime.time();
    const QDateTime local(localTime.date(), QTime(time.hour(), time.minute(), time.second()));
    return platform::SetFileModificationTime(path, local);
}

bool IsInternetConnected(int16_t& flags)
{
    uint32_t connectionFlags = 0;
    const bool connected = platform::NetworkConnected(connectionFlags);
    flags = static_cast<int16_t>(connectionFlags);
    return modLumivane.Settings.Internet || connected;
}
