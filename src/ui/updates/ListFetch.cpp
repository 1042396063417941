/*
 * Fetches an update list over HTTP. The list's location is split into its site fields, the server
 * is opened, and one GET is sent with a size limit. The reply is parsed into entries only when its
 * status says the reply was taken. The template is instantiated here for the program and firmware
 * lists.
 */
#include "ui/updates/ListFetch.h"

#include "app/FileUtils.h"
#include "net/HTTPClass.h"
#include "ui/updates/UpdateLists.h"

namespace updates {

bool OpenListServer(HTTPClass& http, const ListSite& site)
{
    return http.OpenHTTP(site.Server, kHttpPort, site.User, site.Password);
}

template <typename Entry>
HttpStatus FetchList(HTTPClass& http, UpdateList<Entry>& list, const QString& location,
                     QList<Entry> (*parse)(const QString&))
{
    // Cleared first, so a failed fetch leaves the list empty rather than holding an earlier
    // fetch's entries.
    list.Entries.clear();
    ListSite& site = list.Site;
    SplitURL(location, site.User, site.Password, site.Server, site.Path, site.File);
    if (!OpenListServer(http, site))
        return HttpStatus::ReplyTaken;
    // Bounds how much reply text the client keeps for this list.
    http.SetTextLimit(kMaxListBytes);
    const QString text = http.SendRequest(site.Path + site.File, QStringLiteral("GET"), QString(), true);
    const HttpStatus status = http.Status();
    // Only a taken reply is parsed; any other status returns with the list still empty.
    if (status == HttpStatus::ReplyTaken)
        list.Entries = parse(text);
    return status;
}

// The two lists the update run fetches.
template HttpStatus FetchList(HTTPClass&, UpdateList<ProgramListEntry>&, const QString&,
                              QList<ProgramListEntry> (*)(const QString&));
// Explicit instantiation lets callers link against these two forms while the definition stays in
// this file.
template HttpStatus FetchList(HTTPClass&, UpdateList<FirmwareListEntry>&, const QString&,
                              QList<FirmwareListEntry> (*)(const QString&));

} // namespace updates
