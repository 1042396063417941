#pragma once
// Storing a listed firmware package in the program folder, without a window:
// the update run calls it with its HTTP client, the download benchmark too.

#include <QString>

class HTTPClass;

namespace updates {

struct PackageDownload {
    QString RequestPath;  // the package on the server
    QString DownloadPath; // its "$" name in the program folder
    QString FinalPath;    // its listed name in the program folder
    QString ListedDate;   // the list's date, stamped on the file
};

// Fetches the package on the client's open connection. Its bytes go into the
// "$" file as they arrive; only a whole reply that opens as a package is
// kept: flushed to disk, dated, then renamed to the final name in one step
// (replacing an older file of that name). Otherwise false, and no file is
// left under either name.
bool DownloadPackage(HTTPClass& http, const PackageDownload& download);

} // namespace updates
