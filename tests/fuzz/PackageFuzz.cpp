// Risk: a damaged or hostile package crashes the reader or its CRC check, or
// drives the progress bar outside its range.
#include "CheckedBar.h"
#include "FuzzInput.h"

#include "app/NumberText.h"
#include "package/FYXclass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A name that carries a language code, as downloaded packages do.
    FYXclass package;
    if (package.OpenFile(fuzz::WriteInput(QStringLiteral("LV_1_0_0_EN.fyx"), data, size))
        != FYXclass::OpenResult::Opened)
        return 0;

    // The running count and total as the flasher keeps them: checking takes a
    // tenth of the bar, so the total is the data and a tenth more.
    int64_t length = 0;
    for (int16_t index = 1; index <= package.FileCount(); ++index)
        length += package.FileLen(index);
    int64_t done = 0;
    int64_t total = RoundToInt64(static_cast<double>(length) * 1.1);
    fuzz::CheckedBar bar;
    // Every member, and the numbers just outside the table.
    for (int16_t index = 0; index <= package.FileCount() + 1; ++index)
        package.CheckCRC(index, bar, done, total);
    if (package.CloseFile() != FYXclass::CloseResult::Closed)
        fuzz::Fail(QStringLiteral("an opened package was not open"));
    return 0;
}
