// Risk: the loader confuses a missing library file with one it cannot load or
// one that lacks a function, loads from the wrong folder, or fails without a
// trace of why.
#include "LogCapture.h"
#include "SimUnit.h"

#include "platform/driver/DriverLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace drv = platform::driver;

namespace {

// Checks that the driver library is looked for in the executable's folder or in a folder set by
// SetDriverFolder, and that a missing file, an unloadable file and an absent function each throw
// DriverUnavailable with a fault of their own. Each failure is expected to log exactly one warning
// under the driver's log category. Each test creates a SimUnit first and then sets the folder
// before any driver call. FaultOfBulkOpen turns the thrown fault into a value that the tests can
// compare.
platform::DriverFault FaultOfBulkOpen()
{
    try {
        drv::BulkOpen();
    } catch (const platform::DriverUnavailable& error) {
        return error.Fault();
    }
    // Reaching here means nothing was thrown, so the test is marked failed. A value-initialised
    // fault is returned only because the function must return something.
    ADD_FAILURE() << "BulkOpen did not throw";
    return {};
}

TEST(DriverLibrary, LoadsFromTheExecutablesFolderUnlessTold)
{
    SimUnit unit;
    // An empty folder falls back to the executable's own folder.
    platform::SetDriverFolder({});
    EXPECT_EQ(platform::DriverLibraryPath(), QCoreApplication::applicationDirPath() + "/Lumivane.dll");
    platform::SetDriverFolder(SimUnit::ProgramFolder());
    EXPECT_EQ(platform::DriverLibraryPath(), SimUnit::ProgramFolder() + "/Lumivane.dll");
    int32_t major = 0, minor = 0, build = 0;
    drv::getDllVersion(major, minor, build);
    // The three parts are packed as major*10000 + minor*100 + build. For example, 1, 4, 2 gives
    // 10402.
    EXPECT_EQ(major * 10000 + minor * 100 + build, 10402);
}

TEST(DriverLibrary, MissingFileAndUnloadableFileAreToldApart)
{
    SimUnit unit;
    QTemporaryDir folder;
    testsupport::LogCapture log;
    // The temporary folder starts empty, so this first open finds no file at all.
    platform::SetDriverFolder(folder.path());
    EXPECT_EQ(FaultOfBulkOpen(), platform::DriverFault::FileMissing);

    QFile corrupt(folder.filePath("Lumivane.dll"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // The literal is split so that the hex escape stops after 7F, because a following E would
    // otherwise be read as part of the escape. The bytes are not a loadable library, so the file
    // exists but loading it fails.
    corrupt.write("\x7F"
                  "ELF but not really a library");
    corrupt.close();
    EXPECT_EQ(FaultOfBulkOpen(), platform::DriverFault::CannotLoad);

    const QStringList warnings = log.Warnings("lumivane.platform.driver");
    // There is one warning per failure, in order: the missing file first, then the unloadable one.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0], "No driver library at " + corrupt.fileName());
    EXPECT_TRUE(warnings[1].startsWith("Cannot load the driver library: ")) << warnings[1].toStdString();
}

TEST(DriverLibrary, EachFunctionIsBoundOnItsOwnFirstCall)
{
    SimUnit unit;
    unit.InitPlugged();
    testsupport::LogCapture log;
    // This folder's library lacks one function, so opening works but that function fails on its
    // first call.
    platform::SetDriverFolder(SimUnit::WithoutKillGpsFolder());
    ASSERT_EQ(drv::BulkOpen(), 0) << "the library loads and serves what it has";
    try {
        drv::killGPS();
        ADD_FAILURE() << "killGPS did not throw";
    } catch (const platform::DriverUnavailable& error) {
        EXPECT_EQ(error.Fault(), platform::DriverFault::MissingFunction);
    }
    // Functions are bound one by one, so a missing function spoils only its own calls.
    EXPECT_EQ(drv::BulkClose(), 0) << "still usable after a missing function";
    EXPECT_EQ(log.Warnings("lumivane.platform.driver"),
              QStringList({"The driver library " + platform::DriverLibraryPath() + " has no function killGPS"}));
    // The simulated unit records each call it served, and the failed function never reached it.
    EXPECT_EQ(unit.Log(), QStringList({"BulkOpen -> 0", "BulkClose -> 0"}));
}

} // namespace
