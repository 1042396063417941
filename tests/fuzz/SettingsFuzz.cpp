// Risk: a settings file crashes the reader, or settings the program saves
// read back as other values than it had.
#include "FuzzInput.h"

#include "app/Languages.h"
#include "app/ProgramState.h"
#include "app/Settings.h"

#include <QStringList>

#include <tuple>

namespace {

// What a save writes and a load reads back: the settings and the two list
// locations (the unit's firmware version is read but never written).
auto Kept(const StoredSettings& stored)
{
    const ProgramSettings& s = stored.Settings;
    return std::tie(s.WindowTop, s.WindowLeft, s.LcdLevel, s.SoundLevel, s.AdminMode, s.Internet, s.LanguageIndex,
                    s.FileVersion, s.FirmwareFileName, stored.ProgramListURL, stored.ProgramListURLSet,
                    stored.FirmwareListURL, stored.FirmwareListURLSet);
}

QString Describe(const StoredSettings& stored)
{
    const ProgramSettings& s = stored.Settings;
    const QStringList lines{
        QStringLiteral("Top %1 Left %2 LcdLevel %3 SoundLevel %4")
            .arg(s.WindowTop)
            .arg(s.WindowLeft)
            .arg(s.LcdLevel)
            .arg(s.SoundLevel),
        QStringLiteral("AdminMode %1 Internet %2 Language %3").arg(s.AdminMode).arg(s.Internet).arg(s.LanguageIndex),
        QStringLiteral("sURL %1 [%2]").arg(stored.ProgramListURLSet).arg(stored.ProgramListURL),
        QStringLiteral("fURL %1 [%2]").arg(stored.FirmwareListURLSet).arg(stored.FirmwareListURL),
        QStringLiteral("FileVersion %1 Filename [%2]").arg(s.FileVersion.Text(), s.FirmwareFileName),
    };
    return lines.join(u'\n');
}

// The state before start-up with the language table built, as the program
// loads its settings.
void FreshState()
{
    static const QList<LanguageEntry> languages = [] {
        InitLanguages();
        return modLumivane.Languages;
    }();
    ResetProgramState();
    modLumivane.Languages = languages;
}

// The main window and the screen in twips.
constexpr WindowMetrics kMetrics{8055, 6525, 15360, 11520};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FreshState();
    const StoredSettings loaded = LoadSettings(fuzz::WriteInput(QStringLiteral("Lumivane.ini"), data, size), kMetrics);
    KeepSettings(loaded);

    const QString saved = fuzz::ScratchPath(QStringLiteral("Saved.ini"));
    if (!SaveSettings(saved, KeptSettings()))
        fuzz::Fail(QStringLiteral("the settings could not be saved"));
    const StoredSettings readBack = LoadSettings(saved, kMetrics);
    if (Kept(readBack) != Kept(loaded))
        fuzz::Fail(QStringLiteral("saved settings read back differently.\nloaded:\n%1\nread back:\n%2")
                       .arg(Describe(loaded), Describe(readBack)));
    return 0;
}
