#include "platform/core/FileNumbers.h"

#include "platform/core/FailureCountdown.h"

#include <QFile>

#include <map>
#include <memory>

namespace platform {
namespace {

constexpr int16_t kFirstNumber = 1;
constexpr int16_t kLastNumber = 255;

std::map<int16_t, std::unique_ptr<QFile>>& OpenFiles()
{
    static std::map<int16_t, std::unique_ptr<QFile>> files;
    return files;
}

// Counts against the test seam for failing operations.
FailureCountdown& Operations()
{
    static FailureCountdown countdown;
    return countdown;
}

QFile* Find(int16_t number)
{
    const auto found = OpenFiles().find(number);
    return found == OpenFiles().end() ? nullptr : found->second.get();
}

} // namespace

int16_t OpenNumberedFile(const QString& path)
{
    int16_t number = kFirstNumber;
    while (number <= kLastNumber && Find(number))
        ++number;
    if (number > kLastNumber || !Operations().NextSucceeds())
        return 0;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return 0;
    OpenFiles().emplace(number, std::move(file));
    return number;
}

bool CloseNumberedFile(int16_t number)
{
    return OpenFiles().erase(number) > 0;
}

bool SeekNumberedFile(int16_t number, int64_t offset)
{
    QFile* file = Find(number);
    if (!file || offset < 0 || !Operations().NextSucceeds())
        return false;
    return file->seek(offset);
}

std::optional<QByteArray> ReadNumberedFile(int16_t number, int64_t count)
{
    QFile* file = Find(number);
    if (!file || count < 0 || !Operations().NextSucceeds())
        return std::nullopt;
    QByteArray bytes = file->read(count);
    if (bytes.size() != count)
        return std::nullopt;
    return bytes;
}

int64_t NumberedFileSize(int16_t number)
{
    const QFile* file = Find(number);
    return file ? file->size() : -1;
}

int64_t NumberedFilePosition(int16_t number)
{
    const QFile* file = Find(number);
    return file ? file->pos() : -1;
}

void FailFileOperationsAfter(std::optional<int> operations)
{
    Operations().FailAfter(operations);
}

} // namespace platform
