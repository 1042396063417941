// Risk: on a slow link the window stops painting while a piece of a download
// is still on its way, or takes user input there.
#include "HttpTestServer.h"
#include "ScreenCapture.h"
#include "ScreenCover.h"
#include "WaitFor.h"
#include "WindowTestSupport.h"

#include "app/ProgramState.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

using testsupport::CaptureScreen;
using testsupport::ScreenCover;
using testsupport::WaitFor;

namespace {

constexpr qint64 kPiece = 262144;
const QRgb kCoverColour = qRgb(255, 0, 0);

// Counts the key presses that reach the window, and those among them that
// came while the download's reply was held back.
class KeyCounter : public QObject {
public:
    std::atomic<bool> held{true};
    std::atomic<int> whileHeld{0};
    std::atomic<int> total{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            ++total;
            if (held)
                ++whileHeld;
        }
        return false;
    }
};

// Real input through the X server (XTest), as a user's.
bool Xdotool(const QString& arguments)
{
    return std::system(qPrintable(QStringLiteral("xdotool ") + arguments)) == 0;
}

class SlowLinkOnScreen : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(site.isValid());
        server = std::make_unique<HttpTestServer>(site.path());
        ASSERT_TRUE(server->IsRunning()) << server->Error().toStdString();
        StartWindow();
        ASSERT_TRUE(testsupport::ShownOnScreen(*form));
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        // The window made the program folder current; it goes with the fixture.
        QDir::setCurrent(QDir::tempPath());
    }

    // Lists a package of two pieces that the server sends up to a little
    // into its second piece; the rest waits until the site holds "go".
    FirmwareListEntry ListHeldPackage()
    {
        EXPECT_TRUE(QDir(site.path()).mkdir(QStringLiteral("fw")));
        QFile package(site.filePath(QStringLiteral("fw/LV130_EN.fyx")));
        EXPECT_TRUE(package.open(QIODevice::WriteOnly));
        package.write(QByteArray(kPiece + 100000, 'p'));
        FirmwareListEntry entry;
        entry.BaseName = QStringLiteral("LV130_EN.fyx?gate=go&chunk=300000&"); // the server reads the query
        entry.Extension = QStringLiteral("fyx");
        entry.LocalName = u'$' + entry.BaseName + QStringLiteral(".fyx");
        entry.Size = static_cast<int32_t>(kPiece + 100000);
        modLumivane.FirmwareList.Entries = {entry};
        modLumivane.FirmwareList.Server = server->Server();
        modLumivane.FirmwareList.Path = QStringLiteral("/fw");
        return entry;
    }

    void OpenGate() { QFile(site.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly); }

    QTemporaryDir site;
    std::unique_ptr<HttpTestServer> server;
};

} // namespace

TEST_F(SlowLinkOnScreen, TheWindowRepaintsButTakesNoInputWhileAPieceIsStillArriving)
{
    const QString downloadPath = programDir.filePath(ListHeldPackage().LocalName);
    // Part of the LCD, inside the window's outline.
    const QRect area(testsupport::ScreenRectOf(*form).topLeft() + QPoint(160, 65), QSize(200, 80));
    const auto shown = [&] { return CaptureScreen().copy(area); };
    KeyCounter keys;
    qApp->installEventFilter(&keys);

    bool covered = false;
    bool repainted = false;
    bool keyPressed = false;
    std::thread user([&] {
        // Once the first piece is on disk the download waits for the next.
        if (WaitFor([&] { return QFileInfo(downloadPath).size() >= kPiece; })) {
            QThread::msleep(200);
            const QImage before = shown();
            {
                // A window laid over the program and taken away again.
                ScreenCover cover(area, kCoverColour);
                covered = WaitFor([&] { return shown().pixel(100, 40) == kCoverColour; }, 3000);
            }
            repainted = WaitFor([&] { return shown() == before; }, 5000);
            keyPressed = Xdotool(QStringLiteral("mousemove %1 %2 key F12").arg(area.center().x()).arg(area.center().y()));
            QThread::msleep(300);
        }
        keys.held = false;
        OpenGate();
    });
    const bool stored = access().DownloadFirmware(1);
    user.join();

    EXPECT_TRUE(covered);
    EXPECT_TRUE(repainted) << "the window kept the picture of the window laid over it";
    ASSERT_TRUE(keyPressed);
    EXPECT_EQ(keys.whileHeld, 0);
    // The held key is taken once the X server has anything more to say.
    Xdotool(QStringLiteral("mousemove_relative 1 1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return keys.total == 1; }, 3000));
    qApp->removeEventFilter(&keys);
    // What arrived is no package: nothing is kept.
    EXPECT_FALSE(stored);
    EXPECT_FALSE(QFile::exists(downloadPath));
}
