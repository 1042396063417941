// Risk: a damaged package (cut short, lying positions or lengths, failing reads) is taken as sound, so the flasher
// would write whatever lies at the bad place.
#include "PackageTestSupport.h"

#include "package/FYXclass.h"

#include <functional>

namespace {

class DamagedPackage : public PackageFolder {
protected:
    // 27 + 2 x 46 bytes of header and table, then 5000 + 200 bytes of data.
    static FyxPackageSpec TwoMembers()
    {
        return Package({Member(10, PatternBytes(5000, 1), "A.BIN"), Member(20, PatternBytes(200, 2), "B.BIN")});
    }
    // A 27-byte header, then one 46-byte table entry per member; kSize is the whole file.
    static constexpr qsizetype kTableEnd = 27 + 2 * 46;
    static constexpr qsizetype kSize = kTableEnd + 5200;
};

TEST_F(DamagedPackage, RefusedBeforeAnythingIsCheckedOrRead)
{
    const struct {
        const char* what;
        std::function<void(FyxPackageSpec&)> damage;
        std::optional<qsizetype> truncateTo;
    } cases[] = {
        {"empty file", {}, 0},
        {"header cut short", {}, 20},
        {"table cut short", {}, kTableEnd - 1},
        {"last member's data cut short", {}, kSize - 1},
        {"Pos 0", [](FyxPackageSpec& p) { p.Members[1].Pos = 0; }, {}},
        {"negative Pos", [](FyxPackageSpec& p) { p.Members[0].Pos = -5; }, {}},
        {"negative Len", [](FyxPackageSpec& p) { p.Members[0].Len = -1; }, {}},
        {"Len past the end", [](FyxPackageSpec& p) { p.Members[1].Len = 201; }, {}},
        {"empty member past the end",
         [](FyxPackageSpec& p) {
             // Positions count from 1, so kSize + 1 is just past the last byte. kSize + 2 lies
             // beyond the file even for an empty member.
             p.Members[1].Pos = kSize + 2;
             p.Members[1].Len = 0;
         },
         {}},
        {"Pos + Len beyond 32 bits",
         [](FyxPackageSpec& p) {
             // The sum of these two values does not fit in 32 bits, so the end check must not wrap
             // around to a small value.
             p.Members[0].Pos = INT32_MAX;
             p.Members[0].Len = INT32_MAX;
         },
         {}},
    };
    for (const auto& c : cases) {
        FyxPackageSpec package = TwoMembers();
        if (c.damage)
            c.damage(package);
        FYXclass fyx;
        EXPECT_EQ(fyx.OpenFile(Write("fw_en.fyx", package, c.truncateTo)), FYXclass::OpenResult::NotAPackage) << c.what;
        // Every refusal leaves the object closed: handle 0, ID "**" and no members.
        EXPECT_EQ(fyx.Handle(), 0) << c.what;
        EXPECT_EQ(fyx.FyxID(), "**") << c.what;
        EXPECT_EQ(fyx.FileCount(), 0) << c.what;
        // -1 means file number 1 is not open, so the refused open released its handle.
        EXPECT_EQ(platform::NumberedFilePosition(1), -1) << c.what << ": file number left open";
    }
}

TEST_F(DamagedPackage, DataEndingExactlyAtTheEndIsAccepted)
{
    FyxPackageSpec package = TwoMembers();
    package.Members[1].Pos = kSize + 1;
    package.Members[1].Len = 0;
    FYXclass fyx;
    EXPECT_EQ(fyx.OpenFile(Write("fw_en.fyx", package)), FYXclass::OpenResult::Opened);
}

TEST_F(DamagedPackage, FailingReadsWhileOpeningRefuseThePackage)
{
    const QString path = Write("fw_en.fyx", TwoMembers());
    // Opening takes one open, the header read and two reads per entry.
    const struct {
        int operations;
        FYXclass::OpenResult code;
    } cases[] = {
        {0, FYXclass::OpenResult::NoFile},      {1, FYXclass::OpenResult::NotAPackage},
        {2, FYXclass::OpenResult::NotAPackage}, {5, FYXclass::OpenResult::NotAPackage},
        {6, FYXclass::OpenResult::Opened},
    };
    for (const auto& c : cases) {
        platform::FailFileOperationsAfter(c.operations);
        FYXclass fyx;
        EXPECT_EQ(fyx.OpenFile(path), c.code) << c.operations;
        EXPECT_EQ(fyx.Handle() != 0, c.code == FYXclass::OpenResult::Opened) << c.operations;
    }
}

TEST_F(DamagedPackage, FailingReadsWhileCheckingFailTheCheck)
{
    const QString path = Write("fw_en.fyx", TwoMembers());
    // After the seek and `operations` - 1 chunk reads.
    for (int operations : {0, 1, 2}) {
        FYXclass fyx;
        ASSERT_EQ(fyx.OpenFile(path), FYXclass::OpenResult::Opened);
        platform::FailFileOperationsAfter(operations);
        RecordingBar bar;
        int64_t done = 0;
        int64_t total = 5720;
        EXPECT_FALSE(fyx.CheckCRC(1, bar, done, total)) << operations;
        EXPECT_EQ(done, operations == 2 ? 4096 : 0) << operations;
        EXPECT_EQ(bar.values.size(), operations == 2 ? 1u : 0u) << operations;
        platform::FailFileOperationsAfter(std::nullopt);
    }
}

} // namespace
