// Risk: a failing or vanishing unit mid-flash is retried wrongly, reported as success, or leaves the version page
// claiming a flash that did not finish.
#include "FlasherTestSupport.h"

#include "platform/core/FileNumbers.h"

namespace {

// The prompt, including its CRLF pairs, and the buttons are compared exactly with what the
// recording box received.
const QString kRetryQuestion10 =
    QStringLiteral("A problem occurred while flashing Block 10\r\n\r\nWould you like to Retry?");
const QStringList kRetryCancel = {QStringLiteral("Retry"), QStringLiteral("Cancel")};
// These are the values the recording box returns as the answer: 1 for Retry, 2 for Cancel, and 0
// for a question that was closed.
constexpr int32_t kRetry = 1;
constexpr int32_t kCancel = 2;
constexpr int32_t kClosed = 0;

} // namespace

TEST_F(FlasherTest, TwoFailedTriesAreRetriedWithoutAsking)
{
    const FyxMemberSpec member = Pattern(10, 5000);
    // The simulated unit fails its next two flash commands, which show up as "-> 3" in the log.
    ASSERT_EQ(unit.Ctl({QStringLiteral("fail"), QStringLiteral("flash"), QStringLiteral("2")}), 0);

    EXPECT_TRUE(Flash(WritePackage({member})));

    EXPECT_TRUE(asked.isEmpty());
    // Two failures and then a success make three tries in one round, so no question is asked.
    EXPECT_EQ(Calls(QStringLiteral("flashCmd")),
              (QStringList{"flashCmd block=10 len=5000 -> 3", "flashCmd block=10 len=5000 -> 3",
                           "flashCmd block=10 len=5000 -> 0"}));
    EXPECT_EQ(FlashAt(10, 5000), member.Data);
}

TEST_F(FlasherTest, ThirdFailureAsksAndRetryTriesThreeTimesMore)
{
    const FyxMemberSpec member = Pattern(10, 5000);
    // With five failures, the first round's three tries all fail and the question is asked; Retry
    // gives three more tries, two of which fail, for 3 + 3 = 6 commands.
    ASSERT_EQ(unit.Ctl({QStringLiteral("fail"), QStringLiteral("flash"), QStringLiteral("5")}), 0);
    AnswerWith(kRetry);

    EXPECT_TRUE(Flash(WritePackage({member})));

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].prompt, kRetryQuestion10);
    EXPECT_EQ(asked[0].buttons, kRetryCancel);
    EXPECT_EQ(Calls(QStringLiteral("flashCmd")).size(), 6);
    EXPECT_EQ(FlashAt(10, 5000), member.Data);
    // After a successful retry the version page is still written.
    EXPECT_EQ(Firmware(), QStringLiteral("2.5.300"));
}

TEST_F(FlasherTest, CancelOrClosingTheQuestionStopsBeforeTheVersionPage)
{
    for (const int32_t answer : {kCancel, kClosed}) {
        SCOPED_TRACE(answer);
        // The unit is plugged in afresh for each answer, so the second pass does not inherit the
        // first pass's firmware or failures.
        unit.InitPlugged({QStringLiteral("--firmware"), QStringLiteral("2.0.0")});
        asked.clear();
        // Three failures use up the first round, so the question comes at the first member's
        // block.
        ASSERT_EQ(unit.Ctl({QStringLiteral("fail"), QStringLiteral("flash"), QStringLiteral("3")}), 0);
        AnswerWith(answer);

        EXPECT_FALSE(Flash(WritePackage({Pattern(10, 5000), Pattern(20, 5000)})));

        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(Calls(QStringLiteral("flashCmd")).size(), 3) << "the next member is not written";
        EXPECT_TRUE(Calls(QStringLiteral("burnPageCmd")).isEmpty());
        EXPECT_EQ(Firmware(), QStringLiteral("2.0.0"));
        // After giving up, the link is left closed.
        EXPECT_FALSE(unit.Status().value(QStringLiteral("link_open")).toBool());
    }
}

TEST_F(FlasherTest, UnitPulledOutMidPieceAndCancelledKeepsWhatWasWritten)
{
    // The unit vanishes after the database's first chunk: the marker byte and
    // the rest of the chunk in blocks 51 to 53.
    const FyxMemberSpec database = Pattern(50, 300000, QStringLiteral("MAP.DB"));
    // The first write is the 1-byte marker at block 50 and the second is the 49152 bytes for
    // blocks 51 to 53; the third, at block 54, finds no unit.
    ASSERT_EQ(unit.Ctl({QStringLiteral("unplug-after-writes"), QStringLiteral("2")}), 0);
    AnswerWith(kCancel);

    EXPECT_FALSE(Flash(WritePackage({database})));

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].prompt,
              QStringLiteral("A problem occurred while flashing Block 54\r\n\r\nWould you like to Retry?"));
    // Block 50 keeps only the marker, the database's first byte, so the
    // unit sees the database as incomplete.
    EXPECT_EQ(FlashAt(50, usbMessageHandler::kFlashBlockSize),
              database.Data.left(1) + QByteArray(usbMessageHandler::kFlashBlockSize - 1, '\xFF'));
    // Blocks 51 to 53 hold the bytes from offset 16384 on, which follow block 50's share.
    EXPECT_EQ(FlashAt(51, 49152), database.Data.mid(16384, 49152));
    EXPECT_TRUE(Calls(QStringLiteral("burnPageCmd")).isEmpty());
    EXPECT_EQ(Firmware(), QStringLiteral("2.0.0"));
}

TEST_F(FlasherTest, UnitPutBackBeforeRetryCompletesTheFlash)
{
    const QList<FyxMemberSpec> members = {Pattern(10, 300000), Pattern(50, 70000, QStringLiteral("MAP.DB"))};
    ASSERT_EQ(unit.Ctl({QStringLiteral("unplug-after-writes"), QStringLiteral("3")}), 0);
    // The answer plugs the unit back in before returning Retry, so the retried write reaches it.
    answers.push_back([this] {
        EXPECT_EQ(unit.Ctl({QStringLiteral("plug")}), 0);
        return kRetry;
    });

    EXPECT_TRUE(Flash(WritePackage(members)));

    EXPECT_EQ(asked.size(), 1);
    for (const FyxMemberSpec& member : members)
        EXPECT_EQ(FlashAt(member.Block, member.Data.size()), member.Data) << member.Name.toStdString();
    EXPECT_EQ(Firmware(), QStringLiteral("2.5.300"));
}

TEST_F(FlasherTest, LinkThatDoesNotOpenIsReported)
{
    // With the unit unplugged, opening the link fails with rc 0, and BulkClose is not called for a
    // link that never opened.
    ASSERT_EQ(unit.Ctl({QStringLiteral("unplug")}), 0);

    EXPECT_FALSE(Flash(WritePackage({Pattern(10, 5000)})));

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Unable to open USB: rc = 0"));
    EXPECT_TRUE(Calls(QStringLiteral("BulkClose")).isEmpty());
}

TEST_F(FlasherTest, VersionPageLinkFailureIsShownButTheFlashStands)
{
    // The last poll runs after the last piece, right before the version page.
    onPoll = [this] {
        // One member with one piece gives two polls, one after its check and one after its piece,
        // so the open failure lands on the version page alone; Flash still returns true, but the
        // firmware stays 2.0.0.
        if (polls == 2) {
            ASSERT_EQ(unit.Ctl({QStringLiteral("fail"), QStringLiteral("open"), QStringLiteral("1")}), 0);
        }
    };

    EXPECT_TRUE(Flash(WritePackage({Pattern(10, 5000)})));

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Unable to open USB: rc = 0"));
    EXPECT_EQ(Firmware(), QStringLiteral("2.0.0"));
}

TEST_F(FlasherTest, PackageUnreadableAfterTheCheckWritesNothing)
{
    // After the check's poll: the seek to the member works, its read fails.
    onPoll = [] { platform::FailFileOperationsAfter(1); };
    const QString path = WritePackage({Pattern(10, 5000)});

    EXPECT_FALSE(Flash(path));

    ASSERT_EQ(asked.size(), 1);
    // The prompt names the package's path.
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Error Reading File: '%1'").arg(path));
    EXPECT_TRUE(Calls(QStringLiteral("flashCmd")).isEmpty());
    EXPECT_FALSE(unit.Status().value(QStringLiteral("link_open")).toBool());
}

TEST_F(FlasherTest, MemberAtTheEdgeOfTheBlockNumbersIsRefusedAtItsFirstBlock)
{
    // The unit refuses these blocks; nothing may step past the one it refused.
    for (const int32_t block : {2147483647, 2147483600, -3}) {
        SCOPED_TRACE(block);
        unit.ClearLog();
        asked.clear();
        AnswerWith(kRetry);
        AnswerWith(kCancel);

        EXPECT_FALSE(Flash(WritePackage({Pattern(block, 300000)})));

        const QString question =
            QStringLiteral("A problem occurred while flashing Block %1\r\n\r\nWould you like to Retry?").arg(block);
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0].prompt, question);
        EXPECT_EQ(asked[1].prompt, question);
        const QStringList writes = Calls(QStringLiteral("flashCmd"));
        EXPECT_EQ(writes.size(), 6);
        EXPECT_EQ(writes.filter(QStringLiteral("block=%1 ").arg(block)), writes);
        EXPECT_TRUE(Calls(QStringLiteral("burnPageCmd")).isEmpty());
    }
}
