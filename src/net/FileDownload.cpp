#include "net/FileDownload.h"

#include "net/HTTPClass.h"
#include "platform/core/StreamedFile.h"

namespace net {

bool DownloadToFile(HTTPClass& http, const QString& file, const QString& path)
{
    platform::StreamedFile download(path);
    if (!download.Create())
        return false;
    // A reply without bytes is no download; anything but a whole one is
    // discarded with the file when `download` goes.
    return http.SendRequestToDevice(download, file, QStringLiteral("GET"), QString(), true) > 0 && download.Commit();
}

} // namespace net
