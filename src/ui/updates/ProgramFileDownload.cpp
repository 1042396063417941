/*
 * Downloads one file of the program update from the server into the program folder under the
 * entry's local name. If the file is a program, it then adds execute permission for owner, group
 * and others. If it is a dated file, it then stamps the listed date as the file's modification
 * time.
 */
#include "ui/updates/ProgramFileDownload.h"

#include "app/FileUtils.h"
#include "app/ProgramState.h"
#include "net/FileDownload.h"
#include "ui/updates/Logging.h"
#include "ui/updates/ProgramUpdate.h"

#include <QFile>

namespace updates {

bool DownloadProgramFile(HTTPClass& http, const QString& serverPath, const QString& folder,
                         const ProgramListEntry& entry)
{
    const QString local = PathInFolder(folder, entry.LocalName);
    // The server file is serverPath, "/" and the listed name; the local copy takes the entry's "$"
    // name in the folder.
    if (!net::DownloadToFile(http, serverPath + u'/' + entry.FileName, local))
        return false;
    // A new program must be runnable once the script gives it its name.
    if (KindOfProgramFile(entry.FileName) == ProgramFileKind::Program) {
        QFile file(local);
        if (!file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)) {
            qCWarning(ui::lcUi, "Cannot make %s executable: %s", qUtf8Printable(local),
                      qUtf8Printable(file.errorString()));
            return false;
        }
    }
    // DownloadedFileTime gives nothing for .EXE and .DLL names, so only dated files are stamped
    // here.
    if (const std::optional<QDateTime> stamp = DownloadedFileTime(entry))
        SetFileModifiedTime(local, *stamp);
    return true;
}

} // namespace updates
