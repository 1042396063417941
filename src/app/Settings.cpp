/*
 * Reads and writes the settings group of an INI file. LoadSettings starts a StoredSettings record
 * from defaults (LCD level 5, sound level 9, window centred), applies each entry of the group
 * through ApplySetting, then fills in the built-in list locations the file lacked. SaveSettings
 * writes a record back. KeepSettings and KeptSettings copy the record to and from the program-wide
 * state, which lets that state be saved by passing KeptSettings() to SaveSettings.
 */
#include "app/Settings.h"

#include "app/Languages.h"
#include "app/NumberText.h"
#include "platform/core/AnsiCodec.h"
#include "platform/core/TextRules.h"
#include "settings/IniFile.h"

namespace {

const QString kGroup = QStringLiteral("[LUMIVANE]");

// Stored with every character code raised by one, so the locations do not
// stand in the executable as plain text.
QString Unobscure(const char* stored)
{
    QString text;
    for (const char* p = stored; *p; ++p)
        text += platform::AnsiChar(static_cast<unsigned char>(*p) - 1);
    return text;
}

int32_t CentredPosition(double screen, double window)
{
    // The difference is rounded before halving, and the integer division truncates toward zero: a
    // screen of 15360 and a window of 9600 give 2880, and a window 101 wider than the screen gives
    // -50.
    return RoundToInt32(screen - window) / 2;
}

bool IsTrue(const QString& value)
{
    // Case does not matter; any other text, "1" included, is false.
    return platform::LocaleUpper(value) == QLatin1String("TRUE");
}

void ApplySetting(StoredSettings& stored, const QString& key, const QString& value)
{
    ProgramSettings& s = stored.Settings;
    // Keys arrive upper-cased; unknown ones are ignored, and a repeated key's last value wins.
    if (key == QLatin1String("TOP"))
        s.WindowTop = NumberFromText(value);
    else if (key == QLatin1String("LEFT"))
        s.WindowLeft = NumberFromText(value);
    else if (key == QLatin1String("LCDLEVEL"))
        s.LcdLevel = NumberFromText(value);
    else if (key == QLatin1String("SOUNDLEVEL"))
        s.SoundLevel = NumberFromText(value);
    else if (key == QLatin1String("ADMINMODE"))
        s.AdminMode = IsTrue(value);
    else if (key == QLatin1String("INTERNET"))
        s.Internet = IsTrue(value);
    else if (key == QLatin1String("LANGUAGE"))
        s.LanguageIndex = FindLanguage(value);
    else if (key == QLatin1String("SURL")) {
        stored.ProgramListURL = value;
        // Any value marks the location as the file's own, an empty one included.
        stored.ProgramListURLSet = true;
    } else if (key == QLatin1String("FURL")) {
        stored.FirmwareListURL = value;
        stored.FirmwareListURLSet = true;
    } else if (key == QLatin1String("LVVERSION"))
        stored.FwVersion = ParseVersion(value);
    else if (key == QLatin1String("FILEVERSION"))
        s.FileVersion = ParseVersion(value);
    else if (key == QLatin1String("FILENAME"))
        s.FirmwareFileName = value;
}

} // namespace

QString DefaultProgramURL()
{
    // updates.lumivane.invalid/lumivane/program??.txt
    return Unobscure("vqebuft/mvnjwbof/jowbmje0mvnjwbof0qsphsbn@@/uyu");
}

QString DefaultFirmwareURL()
{
    // updates.lumivane.invalid/lumivane/firmware??.txt
    return Unobscure("vqebuft/mvnjwbof/jowbmje0mvnjwbof0gjsnxbsf@@/uyu");
}

StoredSettings LoadSettings(const QString& path, const WindowMetrics& metrics)
{
    StoredSettings stored;
    ProgramSettings& s = stored.Settings;
    s.LcdLevel = 5;
    s.SoundLevel = 9;
    s.WindowTop = CentredPosition(metrics.ScreenHeight, metrics.WindowHeight);
    s.WindowLeft = CentredPosition(metrics.ScreenWidth, metrics.WindowWidth);

    INIfile file;
    file.LoadFile(path);
    const INIlines& lines = file.Lines();
    for (int i = 1; i <= lines.Count(); ++i) {
        const INIline& item = lines.Item(i);
        if (item.Group() != kGroup)
            continue;
        const QString key = platform::LocaleUpper(item.Section());
        // An entry named like the group itself carries no setting.
        if (key != kGroup)
            ApplySetting(stored, key, item.Value());
    }

    // The defaults are filled in after the loop, so they apply only where no key set the location.
    if (!stored.ProgramListURLSet)
        stored.ProgramListURL = DefaultProgramURL();
    if (!stored.FirmwareListURLSet)
        stored.FirmwareListURL = DefaultFirmwareURL();
    return stored;
}

void KeepSettings(const StoredSettings& stored)
{
    modLumivane.Settings = stored.Settings;
    modLumivane.ProgramList.URL = stored.ProgramListURL;
    modLumivane.ProgramList.URLSet = stored.ProgramListURLSet;
    modLumivane.FirmwareList.URL = stored.FirmwareListURL;
    modLumivane.FirmwareList.URLSet = stored.FirmwareListURLSet;
}

StoredSettings KeptSettings()
{
    StoredSettings stored;
    stored.Settings = modLumivane.Settings;
    stored.ProgramListURL = modLumivane.ProgramList.URL;
    stored.ProgramListURLSet = modLumivane.ProgramList.URLSet;
    stored.FirmwareListURL = modLumivane.FirmwareList.URL;
    stored.FirmwareListURLSet = modLumivane.FirmwareList.URLSet;
    return stored;
}

bool SaveSettings(const QString& path, const StoredSettings& stored)
{
    const ProgramSettings& s = stored.Settings;

    INIfile file;
    INIlines& lines = file.Lines();
    const auto add = [&](const char* key, const QString& value) { lines.Add(kGroup, QString::fromLatin1(key), value); };
    lines.Add(kGroup);
    // Keys are written in mixed case; LoadSettings upper-cases them, so they still match when
    // read.
    add("Top", QString::number(s.WindowTop));
    add("Left", QString::number(s.WindowLeft));
    add("LcdLevel", QString::number(s.LcdLevel));
    add("SoundLevel", QString::number(s.SoundLevel));
    // False flags are left out of the file, and a missing flag reads back as false.
    if (s.AdminMode)
        add("AdminMode", QStringLiteral("True"));
    if (s.Internet)
        add("Internet", QStringLiteral("True"));
    // The code comes from the program-wide language list; an out-of-range index gives an empty
    // code, because QList::value returns a default entry.
    add("Language", modLumivane.Languages.value(s.LanguageIndex).Code);
    if (stored.ProgramListURLSet)
        add("sURL", stored.ProgramListURL);
    if (stored.FirmwareListURLSet)
        add("fURL", stored.FirmwareListURL);
    add("FileVersion", s.FileVersion.Text());
    add("Filename", s.FirmwareFileName);
    return file.SaveFile(path);
}
