#include "net/FileDownload.h"

#include "net/HTTPClass.h"
#include "net/Logging.h"
#include "platform/core/StreamedFile.h"

namespace net {

bool DownloadToFile(HTTPClass& http, const QString& file, const QString& path)
{
    platform::StreamedFile download(path);
    if (!download.Create()) {
        qCWarning(lcNet, "Cannot make %s for a download: %s", qUtf8Printable(path),
                  qUtf8Printable(download.errorString()));
        return false;
    }
    // A reply without bytes is no download; anything but a whole one is
    // discarded with the file when `download` goes.
    const qint64 received = http.SendRequestToDevice(download, file, QStringLiteral("GET"), QString(), true);
    if (received > 0 && download.Commit())
        return true;
    // A request that failed has been told by the client.
    if (download.WriteFailed())
        qCWarning(lcNet, "Cannot write the download into %s: %s", qUtf8Printable(path),
                  qUtf8Printable(download.errorString()));
    else if (received > 0)
        qCWarning(lcNet, "Cannot flush the download %s to disk", qUtf8Printable(path));
    else if (http.Status() == HttpStatus::ReplyTaken)
        qCWarning(lcNet, "The reply to %s is empty, so nothing was downloaded", qUtf8Printable(file));
    return false;
}

} // namespace net
