#pragma once
// What the package suites share: a progress bar that records what it shows,
// and a temporary folder to build packages in.

#include "FyxBuilder.h"
#include "app/UserInterface.h"
#include "platform/core/FileNumbers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

class RecordingBar : public ProgressBar {
public:
    void SetValue(int32_t percent) override
    {
        values.push_back(percent);
        if (watchedCount)
            countsSeen.push_back(*watchedCount);
    }
    std::vector<int32_t> values;
    // The caller's running count at each update, when watched.
    const int64_t* watchedCount = nullptr;
    std::vector<int64_t> countsSeen;
};

class PackageFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { platform::FailFileOperationsAfter(std::nullopt); }

    // Writes `package` under `name` in the folder and returns its path.
    QString Write(const QString& name, const FyxPackageSpec& package,
                  std::optional<qsizetype> truncateTo = std::nullopt)
    {
        const QString path = dir.filePath(name);
        const QString error = WriteFyx(path, package, truncateTo);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path;
    }

    QString WriteBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static FyxMemberSpec Member(int32_t block, QByteArray data, const QString& name = QStringLiteral("M.BIN"))
    {
        FyxMemberSpec member;
        member.Name = name;
        member.Block = block;
        member.Data = std::move(data);
        return member;
    }

    static FyxPackageSpec Package(QList<FyxMemberSpec> members)
    {
        FyxPackageSpec package;
        package.Major = 2;
        package.Minor = 5;
        package.Revision = 300;
        package.Date = QStringLiteral("2024-03-01");
        package.Time = QStringLiteral("10:20:30");
        package.Members = std::move(members);
        return package;
    }

    QTemporaryDir dir;
};
