// Risk: a settings file crashes the reader, or settings the program saves
// read back as other values than it had.
#include "FuzzInput.h"

#include "app/Languages.h"
#include "app/ProgramState.h"
#include "app/Settings.h"

#include <QStringList>

#include <optional>
#include <tuple>

namespace {

// What the settings file keeps: the settings and the two list locations, as
// the program holds them after a load.
struct KeptSettings {
    ProgramSettings Settings;
    QString ProgramListURL;
    bool ProgramListURLSet = false;
    QString FirmwareListURL;
    bool FirmwareListURLSet = false;

    auto Fields() const
    {
        const ProgramSettings& s = Settings;
        return std::tie(s.WindowTop, s.WindowLeft, s.LcdLevel, s.SoundLevel, s.AdminMode, s.Internet, s.LanguageIndex,
                        s.FileMajor, s.FileMinor, s.FileBuild, s.FirmwareFileName, ProgramListURL, ProgramListURLSet,
                        FirmwareListURL, FirmwareListURLSet);
    }
    bool operator==(const KeptSettings& other) const { return Fields() == other.Fields(); }

    QString Describe() const
    {
        const ProgramSettings& s = Settings;
        const QStringList lines{
            QStringLiteral("Top %1 Left %2 LcdLevel %3 SoundLevel %4")
                .arg(s.WindowTop)
                .arg(s.WindowLeft)
                .arg(s.LcdLevel)
                .arg(s.SoundLevel),
            QStringLiteral("AdminMode %1 Internet %2 Language %3")
                .arg(s.AdminMode)
                .arg(s.Internet)
                .arg(s.LanguageIndex),
            QStringLiteral("sURL %1 [%2]").arg(ProgramListURLSet).arg(ProgramListURL),
            QStringLiteral("fURL %1 [%2]").arg(FirmwareListURLSet).arg(FirmwareListURL),
            QStringLiteral("FileVersion %1.%2.%3 Filename [%4]")
                .arg(s.FileMajor)
                .arg(s.FileMinor)
                .arg(s.FileBuild)
                .arg(s.FirmwareFileName),
        };
        return lines.join(u'\n');
    }
};

KeptSettings Kept()
{
    const ModLumivane& m = modLumivane;
    return {m.Settings, m.ProgramList.URL, m.ProgramList.URLSet, m.FirmwareList.URL, m.FirmwareList.URLSet};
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
    LoadSettings(fuzz::WriteInput(QStringLiteral("Lumivane.ini"), data, size), kMetrics);
    const KeptSettings loaded = Kept();

    const QString saved = fuzz::ScratchPath(QStringLiteral("Saved.ini"));
    if (!SaveSettings(saved, std::nullopt))
        fuzz::Fail(QStringLiteral("the settings could not be saved"));
    FreshState();
    LoadSettings(saved, kMetrics);
    if (!(Kept() == loaded))
        fuzz::Fail(QStringLiteral("saved settings read back differently.\nloaded:\n%1\nread back:\n%2")
                       .arg(loaded.Describe(), Kept().Describe()));
    return 0;
}
