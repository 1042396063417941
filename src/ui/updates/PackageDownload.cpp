#include "ui/updates/PackageDownload.h"

#include "app/FileUtils.h"
#include "net/FileDownload.h"
#include "package/FYXclass.h"
#include "ui/updates/Logging.h"

#include <QDateTime>
#include <QFile>

#include <filesystem>
#include <optional>
#include <system_error>

namespace updates {
namespace {

// The listed date as local time: "yyyy-MM-dd" (midnight), optionally with a
// time of day; nothing when it is not a date.
std::optional<QDateTime> ListedFileTime(const QString& date)
{
    const QString text = date.trimmed();
    for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime moment = QDateTime::fromString(text, format);
        if (moment.isValid())
            return moment;
    }
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return QDateTime(day, QTime(0, 0));
}

// True when the file opens as a package: an error page or other reply that
// is not one must not be kept as the downloaded firmware.
bool IsPackageFile(const QString& path)
{
    FYXclass package;
    const bool opened = package.OpenFile(path) == FYXclass::OpenResult::Opened;
    package.CloseFile();
    return opened;
}

// Gives the downloaded file its final name, replacing any older file of that
// name in one step.
bool ReplaceWith(const QString& downloaded, const QString& finalPath)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(downloaded).toStdString()),
                            std::filesystem::path(QFile::encodeName(finalPath).toStdString()), error);
    if (error)
        qCWarning(ui::lcUi, "Cannot rename %s to %s: %s", qUtf8Printable(downloaded), qUtf8Printable(finalPath),
                  error.message().c_str());
    return !error;
}

} // namespace

bool DownloadPackage(HTTPClass& http, const PackageDownload& download)
{
    if (!net::DownloadToFile(http, download.RequestPath, download.DownloadPath))
        return false;
    if (const std::optional<QDateTime> listed = ListedFileTime(download.ListedDate))
        SetFileModifiedTime(download.DownloadPath, *listed);
    if (!IsPackageFile(download.DownloadPath))
        qCWarning(ui::lcUi, "The download %s is no firmware package", qUtf8Printable(download.RequestPath));
    else if (ReplaceWith(download.DownloadPath, download.FinalPath))
        return true;
    QFile::remove(download.DownloadPath);
    return false;
}

} // namespace updates
