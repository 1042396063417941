#pragma once
// Fetching an update list from its server, and opening that server again for
// the files the list names.

#include "app/ProgramState.h"
#include "net/HttpStatus.h"

#include <QList>
#include <QString>

class HTTPClass;

namespace updates {

// Opens the site's server on `http` with the site's credentials; false when
// the server name is refused.
bool OpenListServer(HTTPClass& http, const ListSite& site);

// Empties the list, splits `location` into the list's site and asks the
// server for the list on `http`; `parse` reads the reply when it was
// answered. ReplyTaken, with no entries, when no connection opened or the
// reply is longer than a list may be.
template <typename Entry>
HttpStatus FetchList(HTTPClass& http, UpdateList<Entry>& list, const QString& location,
                     QList<Entry> (*parse)(const QString&));

} // namespace updates
