#pragma once
// Localised message texts by id (0 to 60) in the program language, with
// "%1" to "%9" filled from the arguments.

#include <QString>
#include <QStringList>

#include <concepts>
#include <limits>

// The catalogue's messages, named by what they say; each value is the id the
// catalogue files give the text (no file holds 54). The one list behind both
// the names and kNamedMessages. Kept as a table: one message a row, the
// comments in one column.
// clang-format off
#define LUMIVANE_MESSAGES(X)                                                                                 \
    X(LanguageName, 0)                /* the language's own name */                                          \
    X(Yes, 1)                                                                                                \
    X(No, 2)                                                                                                 \
    X(Retry, 3)                                                                                              \
    X(ProductName, 4)                 /* "Lumivane", the LCD's first row */                                  \
    X(AppTitle, 5)                    /* the caption of every message box */                                 \
    X(Ok, 6)                                                                                                 \
    X(Cancel, 7)                                                                                             \
    X(Volts, 8)                                                                                              \
    X(Connected, 9)                                                                                          \
    X(NotConnected, 10)                                                                                      \
    X(SerialNumber, 11)               /* "Serial #%1" */                                                     \
    X(Contrast, 12)                                                                                          \
    X(Volume, 13)                                                                                            \
    X(CheckingForUpdates, 14)                                                                                \
    X(DownloadingProgramFiles, 15)                                                                           \
    X(InstallingProgramFiles, 16)                                                                            \
    X(DownloadingFirmware, 17)                                                                               \
    X(InstallingFirmware, 18)                                                                                \
    X(FirmwareInstalledCaption, 19)   /* the progress panel's third row */                                   \
    X(ErrorExecutingStatement, 20)                                                                           \
    X(DriverLibraryMissing, 21)                                                                              \
    X(DriverFunctionNotSupported, 22) /* %1: the function */                                                 \
    X(UpgradeApplication, 23)                                                                                \
    X(ErrorReadingFile, 24)           /* %1: the file */                                                     \
    X(CrcErrorInFile, 25)             /* %1: the package member */                                           \
    X(UnableToOpenUsb, 26)            /* %1: the driver's code */                                            \
    X(ProblemFlashingBlock, 27)       /* %1: the block */                                                    \
    X(WouldYouLikeToRetry, 28)                                                                               \
    X(CannotReachDownloadSite, 29)                                                                           \
    X(CheckConnectionAndFirewall, 30)                                                                        \
    X(SeeHelpForDetails, 31)                                                                                 \
    X(UserUnauthorised, 32)                                                                                  \
    X(CouldNotCloseHelp, 33)                                                                                 \
    X(CloseHelpManually, 34)                                                                                 \
    X(ErrorUpdatingProgram, 35)                                                                              \
    X(UnitMustBeConnectedToFlash, 36)                                                                        \
    X(TurnOnUnitToFlash, 37)          /* "Please turn on the unit and try again." */                         \
    X(BatteryTooLowToFlash, 38)                                                                              \
    X(FirmwareInstalledSuccessfully, 39)                                                                     \
    X(PressOkToContinue, 40)                                                                                 \
    X(ErrorUpdatingFirmware, 41)                                                                             \
    X(UnitNeverConnected, 42)         /* "...connected at least once before checking for updates." */        \
    X(TurnOnUnitToCheck, 43)          /* "Please turn on the unit and try again." */                         \
    X(NoNewUpdates, 44)                                                                                      \
    X(ErrorDownloadingFirmware, 45)                                                                          \
    X(LastDownloadMatchesUnit, 46)                                                                           \
    X(NewerVersionMayBeOnline, 47)                                                                           \
    X(ConnectToInternet, 48)                                                                                 \
    X(FlashThisVersionNow, 49)        /* "If you would like to flash this version now," */                   \
    X(TurnOnUnitThenPressOk, 50)                                                                             \
    X(PressCancelToFlashLater, 51)                                                                           \
    X(FirmwareLanguageMismatch, 52)                                                                          \
    X(ThenPressOk, 53)                                                                                       \
    X(NewerProgramAvailable, 55)                                                                             \
    X(AskDownloadAndInstall, 56)                                                                             \
    X(ProgramInstalled, 57)                                                                                  \
    X(PressOkToRunNewVersion, 58)                                                                            \
    X(NewerFirmwareAvailable, 59)                                                                            \
    X(AskDownload, 60)
// clang-format on

enum class Msg : int {
#define LUMIVANE_MESSAGE_NAME(name, id) name = id,
    LUMIVANE_MESSAGES(LUMIVANE_MESSAGE_NAME)
#undef LUMIVANE_MESSAGE_NAME
};

// Every named message, in catalogue order.
inline constexpr Msg kNamedMessages[] = {
#define LUMIVANE_MESSAGE_VALUE(name, id) Msg::name,
    LUMIVANE_MESSAGES(LUMIVANE_MESSAGE_VALUE)
#undef LUMIVANE_MESSAGE_VALUE
};

#undef LUMIVANE_MESSAGES

namespace messages {

inline QString ToText(const QString& value)
{
    return value;
}
inline QString ToText(const char* value)
{
    return QString::fromUtf8(value);
}
inline QString ToText(QChar value)
{
    return QString(value);
}
template <std::integral T>
QString ToText(T value)
{
    return QString::number(value);
}
template <std::floating_point T>
QString ToText(T value)
{
    return QString::number(static_cast<double>(value), 'g', std::numeric_limits<T>::digits10 + 1);
}

// The catalogue text of `id` in language `languageIndex`, without fall-back;
// "" when there is none.
QString CatalogueText(int languageIndex, Msg id);

QString FormatMessage(Msg id, const QStringList& arguments);

} // namespace messages

template <typename... Args>
QString GetMessage(Msg id, const Args&... args)
{
    return messages::FormatMessage(id, QStringList{messages::ToText(args)...});
}

// The caption of every message box (Msg::AppTitle).
QString AppTitle();

// The line end between the lines and paragraphs of the program's messages.
inline const QString kLineEnd = QStringLiteral("\r\n");
