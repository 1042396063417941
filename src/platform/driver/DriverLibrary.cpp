/*
 * Holds one shared record of the chosen folder, the dlopen handle and the resolved function
 * addresses. Each driver call goes through Bind, which takes a cached address or resolves the name
 * with dlsym on the handle that Handle opens at first need; each failure is logged and thrown as
 * DriverUnavailable. SetDriverFolder unloads the library and clears the cache, so the next call
 * opens the new path and binds again.
 */
#include "platform/driver/DriverLibrary.h"

#include "platform/core/Logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

namespace platform {
namespace {

struct LoadedLibrary {
    QString folder;
    void* handle = nullptr;
    QHash<QByteArray, void*> functions;

    // Cached addresses belong to the handle, so they are dropped with it; the folder is kept.
    void Unload()
    {
        functions.clear();
        if (handle)
            dlclose(handle);
        handle = nullptr;
    }
};

LoadedLibrary& Library()
{
    static LoadedLibrary library;
    return library;
}

void* Handle()
{
    LoadedLibrary& library = Library();
    if (library.handle)
        return library.handle;
    const QString path = DriverLibraryPath();
    // A missing file is told apart from one dlopen refuses, so the fault says which.
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcDriver, "No driver library at %s", qUtf8Printable(path));
        throw DriverUnavailable(DriverFault::FileMissing, path);
    }
    // A path with "/" is opened as given, never searched for.
    library.handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) {
        const QString reason = QString::fromLocal8Bit(dlerror());
        qCWarning(lcDriver, "Cannot load the driver library: %s", qUtf8Printable(reason));
        throw DriverUnavailable(DriverFault::CannotLoad, reason);
    }
    return library.handle;
}

template <typename Function>
Function* Bind(const char* name)
{
    QHash<QByteArray, void*>& functions = Library().functions;
    void* function = functions.value(QByteArray(name));
    if (!function) {
        function = dlsym(Handle(), name);
        if (!function) {
            qCWarning(lcDriver, "The driver library %s has no function %s", qUtf8Printable(DriverLibraryPath()), name);
            throw DriverUnavailable(DriverFault::MissingFunction, QString::fromLatin1(name));
        }
        // Only found addresses are cached, so a missing function is looked up again and throws at
        // every call.
        functions.insert(QByteArray(name), function);
    }
    return reinterpret_cast<Function*>(function);
}

} // namespace

// what() carries the path, the loader's message or the function name, depending on the fault.
DriverUnavailable::DriverUnavailable(DriverFault fault, const QString& detail)
    : std::runtime_error(detail.toStdString())
    , fault_(fault)
{
}

void SetDriverFolder(const QString& folder)
{
    LoadedLibrary& library = Library();
    library.Unload();
    library.folder = folder;
}

QString DriverLibraryPath()
{
    const QString& folder = Library().folder;
    // With no folder set and the executable in /opt/app/bin, the path is
    // /opt/app/bin/Lumivane.dll.
    return (folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder) + QStringLiteral("/Lumivane.dll");
}

namespace driver {

// Each call binds by name at each use and returns the library's result unchanged.
int32_t getDllVersion(int32_t& major, int32_t& minor, int32_t& build)
{
    return Bind<LumivaneGetDllVersionFn>("getDllVersion")(&major, &minor, &build);
}

int32_t BulkOpen()
{
    return Bind<LumivaneBulkOpenFn>("BulkOpen")();
}

int32_t BulkClose()
{
    return Bind<LumivaneBulkCloseFn>("BulkClose")();
}

int32_t versionCmd(int16_t& major, int16_t& minor, int16_t& revision)
{
    return Bind<LumivaneVersionCmdFn>("versionCmd")(&major, &minor, &revision);
}

int32_t getBatteryLevel(float& volts)
{
    return Bind<LumivaneGetBatteryLevelFn>("getBatteryLevel")(&volts);
}

int32_t getFlashCmd(int32_t page, int32_t count, unsigned char* buffer)
{
    return Bind<LumivaneGetFlashCmdFn>("getFlashCmd")(page, count, buffer);
}

int32_t powerdownCmd()
{
    return Bind<LumivanePowerdownCmdFn>("powerdownCmd")();
}

int32_t killGPS()
{
    return Bind<LumivaneKillGpsFn>("killGPS")();
}

int32_t flashCmd(int32_t block, const unsigned char* data, int32_t length)
{
    return Bind<LumivaneFlashCmdFn>("flashCmd")(block, data, length);
}

int32_t burnPageCmd(int32_t block, int32_t page, const unsigned char* data, int32_t length)
{
    return Bind<LumivaneBurnPageCmdFn>("burnPageCmd")(block, page, data, length);
}

} // namespace driver
} // namespace platform
