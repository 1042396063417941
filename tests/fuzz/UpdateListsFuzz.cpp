// Risk: an update list from the network crashes the parsers, or an entry they
// accept names a file that is not a plain file name in the program folder.
#include "FuzzInput.h"

#include "platform/core/AnsiCodec.h"
#include "ui/updates/UpdateLists.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A longer reply is no list; the program never parses it.
    if (size > static_cast<size_t>(updates::kMaxListBytes))
        return 0;
    // The reply's bytes as the HTTP client hands them on: code page text.
    const QString text =
        platform::FromAnsi(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    // Entries become files in the program folder and lines of the update script.
    for (const ProgramListEntry& entry : updates::ParseProgramList(text)) {
        if (!updates::IsSafeFileName(entry.FileName) || !updates::IsSafeFileName(entry.LocalName))
            fuzz::Fail(QStringLiteral("program list entry named [%1]").arg(entry.LocalName));
    }
    for (const FirmwareListEntry& entry : updates::ParseFirmwareList(text)) {
        if (!updates::IsSafeFileName(entry.LocalName))
            fuzz::Fail(QStringLiteral("firmware list entry named [%1]").arg(entry.LocalName));
    }
    return 0;
}
