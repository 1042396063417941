#include "ui/updates/ListFetch.h"

#include "app/FileUtils.h"
#include "net/HTTPClass.h"
#include "ui/updates/UpdateLists.h"

namespace updates {

template <typename Entry>
HttpStatus FetchList(HTTPClass& http, UpdateList<Entry>& list, const QString& location,
                     QList<Entry> (*parse)(const QString&))
{
    list.Entries.clear();
    SplitURL(location, list.User, list.Password, list.Server, list.Path, list.File);
    if (!http.OpenHTTP(list.Server, kHttpPort, list.User, list.Password))
        return HttpStatus::ReplyTaken;
    http.SetTextLimit(kMaxListBytes);
    const QString text = http.SendRequest(list.Path + list.File, QStringLiteral("GET"), QString(), true);
    const HttpStatus status = http.Status();
    if (status == HttpStatus::ReplyTaken)
        list.Entries = parse(text);
    return status;
}

// The two lists the update run fetches.
template HttpStatus FetchList(HTTPClass&, UpdateList<ProgramListEntry>&, const QString&,
                              QList<ProgramListEntry> (*)(const QString&));
template HttpStatus FetchList(HTTPClass&, UpdateList<FirmwareListEntry>&, const QString&,
                              QList<FirmwareListEntry> (*)(const QString&));

} // namespace updates
