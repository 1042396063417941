// Risk: a download that did not finish is left on disk, a failed write passes unnoticed or loses the system's
// reason, an earlier file mixes with the new bytes, or the file is closed under its writeback thread.
#include "platform/core/StreamedFile.h"

#include "platform/core/FileWrites.h"

#include "FileSizeLimit.h"
#include "ThreadsAtExit.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using platform::StreamedFile;

namespace {

class StreamedFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Clears injected write failures so a failing test does not refuse writes in the next one.
    void TearDown() override { platform::FailFileWritesAfter(std::nullopt); }

    QByteArray Read() const
    {
        QFile file(path);
        // "<missing>" tells an absent file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Whether a descriptor of this process is open on the file.
    bool DescriptorOpen() const
    {
        // The canonical path is needed because /proc/self/fd links name the resolved path;
        // startsWith also matches a link whose target gained a suffix after the file was removed
        // while open.
        const QString file = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/$package.fyx");
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        // QDir::System makes the listing include links whose targets are not plain files, which
        // AllEntries alone skips.
        for (const QString& descriptor :
             descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(descriptors.filePath(descriptor)).startsWith(file))
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    // Initialised from `dir`, which is declared first and so is already valid here.
    QString path = dir.filePath(QStringLiteral("$package.fyx"));
};

} // namespace

TEST_F(StreamedFileTest, ACommittedFileHoldsExactlyThePiecesInPlaceOfAnEarlierOne)
{
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    // The earlier content is longer than the new nine bytes, so any leftover tail would show in
    // the final read.
    earlier.write("an earlier, longer download");
    earlier.close();

    StreamedFile file(path);
    ASSERT_TRUE(file.Create());
    // Create empties the file before anything is written, not at Commit.
    EXPECT_EQ(Read(), ""); // the earlier bytes are gone at once
    EXPECT_EQ(file.write("first "), 6);
    EXPECT_EQ(file.write(QByteArray(3, '\0')), 3);
    EXPECT_TRUE(file.Commit());
    EXPECT_FALSE(file.isOpen());
    // The explicit length keeps the three zero bytes, which a plain string literal would cut off.
    EXPECT_EQ(Read(), QByteArray("first \0\0\0", 9));
}

TEST_F(StreamedFileTest, AFileNotCommittedIsRemoved)
{
    {
        StreamedFile file(path);
        ASSERT_TRUE(file.Create());
        file.write("partial");
        // Discard removes the file at once, before the object is destroyed.
        file.Discard();
        EXPECT_FALSE(QFile::exists(path));
    }
    {
        StreamedFile file(path);
        ASSERT_TRUE(file.Create());
        file.write("partial");
    }
    // Leaving scope without Commit removes the file as well.
    EXPECT_FALSE(QFile::exists(path));
    // Nothing to commit when nothing was created.
    StreamedFile never(path);
    // Commit reports false when Create was never called.
    EXPECT_FALSE(never.Commit());
}

TEST_F(StreamedFileTest, NoWayOfEndingTheFileClosesItsDescriptorUnderTheWritebackThread)
{
    // The descriptor closed under the thread would leave it starting the
    // writeback of whatever file the system gives that number next.
    const auto writebackRuns = [] { return ThreadNamedRuns("writeback"); };
    // Each case is a list of ending steps; the last two close the object through its QIODevice
    // base before or without Commit.
    const struct {
        const char* name;
        std::vector<std::function<void(StreamedFile&)>> steps;
    } cases[] = {
        {"committed", {[](StreamedFile& file) { EXPECT_TRUE(file.Commit()); }}},
        {"discarded", {[](StreamedFile& file) { file.Discard(); }}},
        {"closed as a device, then committed",
         {[](StreamedFile& file) { static_cast<QIODevice&>(file).close(); },
          [](StreamedFile& file) { file.Commit(); }}},
        {"closed as a device, then left", {[](StreamedFile& file) { static_cast<QIODevice&>(file).close(); }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            StreamedFile file(path);
            ASSERT_TRUE(file.Create());
            ASSERT_EQ(file.write("piece"), 5);
            // One written piece has started the writeback thread and opened the descriptor, so the
            // checks after each step mean something.
            ASSERT_TRUE(writebackRuns());
            ASSERT_TRUE(DescriptorOpen());
            for (const auto& step : c.steps) {
                step(file);
                // A thread that has been ended may linger in the list for a moment.
                if (!DescriptorOpen()) {
                    EXPECT_TRUE(testsupport::WaitFor([&] { return !writebackRuns(); }))
                        << "the descriptor was closed while the writeback thread runs";
                }
            }
        }
        EXPECT_FALSE(DescriptorOpen());
        EXPECT_TRUE(testsupport::WaitFor([&] { return !writebackRuns(); }));
        // Removes a committed file so the next case starts with nothing on disk.
        QFile::remove(path);
    }
}

TEST_F(StreamedFileTest, AFolderInTheWayIsNotRemovedAndTheFileIsNotMade)
{
    // A folder with a file inside sits at the path, so Create must fail and destroying the object
    // must leave the folder's content in place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("$package.fyx")));
    QFile inside(path + QStringLiteral("/kept"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();

    auto file = std::make_unique<StreamedFile>(path);
    EXPECT_FALSE(file->Create());
    file.reset();
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("/kept")));
}

TEST_F(StreamedFileTest, InjectedFailuresRefuseEveryWriteAfterTheGivenCount)
{
    // Two writes pass, then every later write returns -1 until the count is cleared.
    platform::FailFileWritesAfter(2);
    StreamedFile file(path);
    ASSERT_TRUE(file.Create());
    EXPECT_EQ(file.write("one"), 3);
    EXPECT_EQ(file.write("two"), 3);
    EXPECT_EQ(file.write("three"), -1);
    EXPECT_EQ(file.write("four"), -1);
    file.Discard();
    EXPECT_FALSE(QFile::exists(path));

    // With the count cleared, a new object on the same path creates, writes and commits normally.
    platform::FailFileWritesAfter(std::nullopt);
    StreamedFile again(path);
    ASSERT_TRUE(again.Create());
    EXPECT_EQ(again.write("ok"), 2);
    EXPECT_TRUE(again.Commit());
    EXPECT_EQ(Read(), "ok");
}

TEST_F(StreamedFileTest, AFailedWriteKeepsTheSystemsReason)
{
    // 256 KiB pieces, as downloads arrive; the limit cuts the second short.
    const QByteArray piece(262144, 'p');
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    } cases[] = {
        {"a disk that fills up part-way", [] {}, "File too large"},
        {"a full disk", [] { platform::FailFileWritesAfter(1, ENOSPC); }, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is 1000 bytes above one piece, so the first write fits and the second is cut
        // short, giving "File too large" in the first case; in the second, the injected ENOSPC
        // fails the second write before the limit matters.
        const testsupport::FileSizeLimit limit(piece.size() + 1000);
        c.arrange();
        StreamedFile file(path);
        ASSERT_TRUE(file.Create());
        EXPECT_EQ(file.write(piece), piece.size());
        EXPECT_EQ(file.write(piece), -1);
        // The failure is flagged and errorString holds the system's text, not a generic message.
        EXPECT_TRUE(file.WriteFailed());
        EXPECT_EQ(file.errorString(), QLatin1String(c.reason));
        file.Discard();
        // Cleared inside the loop so the injection of the second case does not carry into later
        // tests.
        platform::FailFileWritesAfter(std::nullopt);
    }
}
