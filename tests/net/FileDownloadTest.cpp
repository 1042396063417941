// Risk: a download that fails part-way, or that the disk refuses, is left on disk as if it were the file,
// or fails without a trace of why.
#include "net/FileDownload.h"

#include "net/HTTPClass.h"
#include "platform/core/FileWrites.h"

#include "HttpTestServer.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Step by which the client reports progress: each Progress value below is a running byte total
// that grows by this much per piece, and the final total is reported once more.
constexpr int kPiece = 262144;

// Fixture with two temporary folders: one is served over HTTP by the test server, and the other
// holds only the download target. Every Progress value is recorded in order in events.
class FileDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << server.Error().toStdString();
        ASSERT_TRUE(http.OpenHTTP(server.Server()));
        http.SetTimeouts({30000, 300});
        QObject::connect(&http, &HTTPClass::Progress, [this](int bytes) { events << bytes; });
    }
    // Write failure injection is process-wide. It is cleared after every test because an ASSERT
    // inside the case loop below can end the test before the loop's own reset runs.
    void TearDown() override { platform::FailFileWritesAfter(std::nullopt); }

    // Puts a file in the served folder, where a request for "/name" finds it.
    void Publish(const QString& name, const QByteArray& bytes)
    {
        QFile f(site.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir site;
    QTemporaryDir folder;
    HttpTestServer server{site.path()};
    HTTPClass http;
    QList<int> events;
    // The target sits alone in its own folder, so a test can list that folder and prove that no
    // partial or temporary file was left beside it.
    const QString target = folder.filePath(QStringLiteral("$file.bin"));
};

} // namespace

TEST_F(FileDownloadTest, AWholeReplyIsWrittenInPlaceOfAnEarlierFile)
{
    // Three whole pieces plus 7 bytes, so the last piece is short. Each byte is i * 7 % 253, so a
    // piece that is misplaced or repeated would not compare equal.
    QByteArray content(3 * kPiece + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 % 253);
    Publish("file.bin", content);
    // An earlier file of 4 pieces, longer than the download, stands at the target. The result must
    // hold only the new bytes, with no leftover tail from the old file.
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write(QByteArray(4 * kPiece, 'o'));
    earlier.close();

    EXPECT_TRUE(net::DownloadToFile(http, QStringLiteral("/file.bin"), target));
    QFile stored(target);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll() == content);
    // One event per piece read, the last at 3 * kPiece + 7, then that total again.
    EXPECT_EQ(events, (QList<int>{kPiece, 2 * kPiece, 3 * kPiece, 3 * kPiece + 7, 3 * kPiece + 7}));
}

TEST_F(FileDownloadTest, AFailedDownloadLeavesNoFile)
{
    Publish("file.bin", QByteArray(3 * kPiece, 'f'));
    Publish("empty.bin", "");
    // Each case gives a request path, a step run just before the download, and text that the
    // single warning must contain.
    const struct {
        const char* name;
        QString file;
        std::function<void()> arrange;
        const char* warning; // the one warning it leaves under lumivane.net
    } cases[] = {
        {"cut short", QStringLiteral("/file.bin?cut=300000"), [] {}, "cut short"},
        {"stalled", QStringLiteral("/file.bin?stall=300000"), [] {}, "cut short"},
        {"missing (404 page)", QStringLiteral("/missing.bin"), [] {}, "an error page"},
        {"empty", QStringLiteral("/empty.bin"), [] {}, "is empty"},
        {"first write refused", QStringLiteral("/file.bin"), [] { platform::FailFileWritesAfter(0); },
         "Cannot write the download"},
        {"a later write refused", QStringLiteral("/file.bin"), [] { platform::FailFileWritesAfter(2); },
         "Cannot write the download"},
        {"a full disk", QStringLiteral("/file.bin"), [] { platform::FailFileWritesAfter(1, ENOSPC); },
         ": No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so the one-warning check applies to this case alone.
        testsupport::LogCapture log;
        // An earlier download is written before every case, so a failed download must remove it,
        // not merely leave it untouched.
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier download");
        earlier.close();
        // Runs after the earlier file is written, so injected failures hit only the download's
        // writes. FailFileWritesAfter(0) refuses the first write and (2) lets two writes through.
        // With ENOSPC the system's error text is expected in the warning.
        c.arrange();
        EXPECT_FALSE(net::DownloadToFile(http, c.file, target));
        EXPECT_FALSE(QFile::exists(target));
        // Nothing at all may remain in the folder: neither the target nor any partial file beside
        // it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        const QStringList warnings = log.Warnings("lumivane.net");
        // Exactly one warning, so each failure is reported once. On a wrong count the message
        // prints every warning.
        ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
        EXPECT_TRUE(warnings[0].contains(QLatin1String(c.warning))) << warnings[0].toStdString();
        // Cleared before the next case, whose earlier file must be written normally.
        platform::FailFileWritesAfter(std::nullopt);
    }
}

TEST_F(FileDownloadTest, NothingIsRequestedWhenTheFileCannotBeMade)
{
    Publish("file.bin", "data");
    // A directory under the target's name makes the file impossible to create.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("$file.bin")));
    EXPECT_FALSE(net::DownloadToFile(http, QStringLiteral("/file.bin"), target));
    EXPECT_TRUE(QFileInfo(target).isDir());
    // No Progress events means no reply was read, so the request was never made. The directory is
    // left in place.
    EXPECT_TRUE(events.isEmpty());
}
