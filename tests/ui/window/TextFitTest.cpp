// Risk: a catalogue text is cut where it is shown, in some language: an LCD
// row past its 18 characters or drawn with another script's glyphs, a prompt
// past its label, a caption past its button, panel row, list or title bar.
#include "WindowTestSupport.h"

#include "app/Messages.h"
#include "app/ProgramState.h"
#include "controls/UnicodeButton.h"
#include "controls/UnicodeLabel.h"
#include "controls/frmVNXCustomMessage.h"
#include "platform/core/AnsiCodec.h"
#include "ui/dialogs/frmLumivaneDialog.h"
#include "ui/dialogs/frmLumivaneLanguage.h"
#include "ui/updates/FirmwareUpdateRules.h"
#include "ui/updates/ProgramUpdate.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QLocale>
#include <QMap>

#include <algorithm>
#include <functional>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kParagraph = kLineEnd + kLineEnd;

// The widest values the texts are filled with. The unit's serial number is
// any signed 32-bit number; its language code has two letters.
const QString kLongestSerial = QStringLiteral("-2147483648");
// A firmware version as wide as row 1 has room for after "Lumivane v".
const QString kWidestFirmware = QStringLiteral("1.23.456");
const QString kWidestVolts = QStringLiteral("10.0");
const QString kLongestDriverLabel = QStringLiteral("vaneDriverGetBatteryLevel");
// The last of the unit's 512 flash blocks.
constexpr int kHighestBlock = 511;
// The flasher names the package by its path and a member by its name.
const QString kPackagePath = QStringLiteral("/home/user/Lumivane/LV130X_DE.fyx");
const QString kMemberName = QStringLiteral("DATABASE.BIN");

// Messages the program never shows: the LCD's sliders write "Contrast" and
// "Volume" in English, and nothing reports an error executing a statement.
const QList<Msg> kNeverShown = {Msg::Contrast, Msg::Volume, Msg::ErrorExecutingStatement};

// Cuts in texts that may not change: the English texts and the Russian LCD
// words. Row 3 leaves room for serial numbers of seven characters (eight in
// Russian); the message box shows seven lines, and the English offline notes
// and program question need eight to ten.
const QStringList kFixedTextCuts = {
    QStringLiteral("EN message box 48+29+30+31"),
    QStringLiteral("EN message box 46+47+29+30+31"),
    QStringLiteral("EN message box 46+47+29+32+31"),
    QStringLiteral("EN message box 55+56"),
    QStringLiteral("EN LCD row 3 (11)"),
    QStringLiteral("RU LCD row 3 (11)"),
};

FirmwareListEntry WidestFirmwareEntry()
{
    FirmwareListEntry entry;
    entry.BaseName = QStringLiteral("LV130X_DE");
    entry.Extension = QStringLiteral("fyx");
    entry.VersionNumber = {1, 23, 456};
    entry.Notes = QStringLiteral("Better satellite reception.\r\n");
    return entry;
}

// Every file of the program folder marked for update.
QList<ProgramListEntry> WholeProgramList()
{
    QList<ProgramListEntry> list;
    for (const auto& [name, version] : {std::pair{"Lumivane.exe", "1.12.123"}, std::pair{"Lumivane.dll", "1.12.123"},
                                        std::pair{"Lumivane.chm", "2024-12-31"}})
        list.append({QString::fromLatin1(name), QString(), 0, QString::fromLatin1(version), true});
    return list;
}

// A prompt of the program's message box as its caller composes it, and the
// messages that caption its buttons (none: the box's own Ok).
struct BoxText {
    const char* Shows;
    std::function<QString()> Prompt;
    QList<Msg> Buttons;
};

const QList<BoxText>& MessageBoxTexts()
{
    using enum Msg;
    static const QList<BoxText> texts = {
        {"21", [] { return GetMessage(DriverLibraryMissing); }, {}},
        {"22+23",
         [] {
             return GetMessage(DriverFunctionNotSupported, kLongestDriverLabel) + kParagraph
                    + GetMessage(UpgradeApplication);
         },
         {}},
        {"24", [] { return GetMessage(ErrorReadingFile, kPackagePath); }, {}},
        {"25", [] { return GetMessage(CrcErrorInFile, kMemberName); }, {}},
        {"26", [] { return GetMessage(UnableToOpenUsb, QStringLiteral("0")); }, {}},
        {"27+28",
         [] { return GetMessage(ProblemFlashingBlock, kHighestBlock) + kParagraph + GetMessage(WouldYouLikeToRetry); },
         {Retry, Cancel}},
        {"52", [] { return GetMessage(FirmwareLanguageMismatch); }, {}},
        {"33+34", [] { return GetMessage(CouldNotCloseHelp) + kParagraph + GetMessage(CloseHelpManually); }, {}},
        {"35", [] { return GetMessage(ErrorUpdatingProgram); }, {}},
        {"36+37",
         [] { return GetMessage(UnitMustBeConnectedToFlash) + kParagraph + GetMessage(TurnOnUnitToFlash); },
         {}},
        {"38", [] { return GetMessage(BatteryTooLowToFlash); }, {}},
        {"39+40",
         [] { return GetMessage(FirmwareInstalledSuccessfully) + kParagraph + GetMessage(PressOkToContinue); },
         {Ok}},
        {"41", [] { return GetMessage(ErrorUpdatingFirmware); }, {}},
        {"42+43", [] { return GetMessage(UnitNeverConnected) + kLineEnd + GetMessage(TurnOnUnitToCheck); }, {}},
        {"44", [] { return GetMessage(NoNewUpdates); }, {}},
        {"45", [] { return GetMessage(ErrorDownloadingFirmware); }, {}},
        {"48", [] { return GetMessage(ConnectToInternet); }, {}},
        {"48+29+30+31", [] { return GetMessage(ConnectToInternet) + updates::OfflineNote(HttpStatus::Failed); }, {}},
        {"48+29+32+31",
         [] { return GetMessage(ConnectToInternet) + updates::OfflineNote(HttpStatus::Unauthorised); },
         {}},
        {"46+47",
         [] { return GetMessage(LastDownloadMatchesUnit) + kLineEnd + GetMessage(NewerVersionMayBeOnline); },
         {}},
        {"46+47+29+30+31",
         [] {
             return GetMessage(LastDownloadMatchesUnit) + kLineEnd + GetMessage(NewerVersionMayBeOnline)
                    + updates::OfflineNote(HttpStatus::Failed);
         },
         {}},
        {"46+47+29+32+31",
         [] {
             return GetMessage(LastDownloadMatchesUnit) + kLineEnd + GetMessage(NewerVersionMayBeOnline)
                    + updates::OfflineNote(HttpStatus::Unauthorised);
         },
         {}},
        {"55+56", [] { return updates::ProgramUpdateQuestion(WholeProgramList()); }, {Yes, No}},
        {"57+58", [] { return GetMessage(ProgramInstalled) + kParagraph + GetMessage(PressOkToRunNewVersion); }, {}},
        {"59+60", [] { return updates::FirmwareDownloadQuestion(WidestFirmwareEntry()); }, {Yes, No}},
    };
    return texts;
}

// The text flags the drawn controls use: wrapped lines from the top, or one
// line at its vertical alignment.
int LayoutFlags(const controls::CaptionedControl& control)
{
    int flags = control.HorizontalAlignment() == 2   ? Qt::AlignRight
                : control.HorizontalAlignment() == 1 ? Qt::AlignHCenter
                                                     : Qt::AlignLeft;
    if (control.WordWrap())
        return flags | Qt::AlignTop | Qt::TextWordWrap;
    return flags | Qt::TextSingleLine
           | (control.VerticalAlignment() == 8   ? Qt::AlignBottom
              : control.VerticalAlignment() == 4 ? Qt::AlignVCenter
                                                 : Qt::AlignTop);
}

QString Needs(QSize needed, QSize room)
{
    return QStringLiteral("needs %1 x %2 in %3 x %4")
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// Empty when `needed` pixels fit the width `room`.
QString WidthCut(int needed, int room)
{
    return needed <= room ? QString() : QStringLiteral("needs %1 in %2").arg(needed).arg(room);
}

// Where the control lays its caption out within `area`, its caption area.
QRect LaidOut(const controls::CaptionedControl& control, const QRect& area)
{
    QString text = control.Caption();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QFontMetrics(control.font()).boundingRect(area, LayoutFlags(control), text);
}

// Empty when the caption fits; otherwise what it needs.
QString CutOf(const controls::CaptionedControl& control, const QRect& area)
{
    const QRect needed = LaidOut(control, area);
    return area.contains(needed) ? QString() : Needs(needed.size(), area.size());
}

QRect CaptionArea(const controls::UnicodeLabel& label)
{
    const int border = label.BorderStyle() == 1 ? 1 : 0;
    return label.rect().adjusted(border, border, -border, -border);
}

QString CutOf(const controls::UnicodeLabel& label)
{
    return CutOf(label, CaptionArea(label));
}

// The button draws its caption inside its two-pixel edge and one-pixel border.
QString CutOf(const controls::UnicodeButton& button)
{
    return CutOf(button, button.rect().adjusted(3, 3, -3, -3));
}

// A window title as openbox draws it by default (sans, 8 points, bold), in a
// title bar that also holds the window icon, three buttons and padding, some
// 20 pixels each.
QString TitleCutOf(const QWidget& window)
{
    constexpr int kTitleBarPlaces = 5;
    constexpr int kPlaceWidth = 20;
    const QFontMetrics titleFont(QFont(QStringLiteral("Sans"), 8, QFont::Bold));
    return WidthCut(titleFont.horizontalAdvance(window.windowTitle()), window.width() - kTitleBarPlaces * kPlaceWidth);
}

// The characters of an LCD row that its font draws as something else: it
// has printable ASCII and, for the Russian words, Cyrillic letters.
QString ForeignGlyphs(const QString& row)
{
    QString foreign;
    for (QChar ch : row) {
        const unsigned char code = platform::AnsiCode(ch);
        if (!((code >= 32 && code <= 126) || (code >= 130 && code <= 136)))
            foreign += ch;
    }
    return foreign;
}

// The main window, its message boxes and dialogs in every language: each
// check draws the texts in their place, notes what it drew, and notes each
// cut under "<language code> <place>".
class TextFit : public WindowTest {
protected:
    QString Code(int language) const { return modLumivane.Languages.value(language).Code; }

    void Drawn(const QString& text) { shown_[modLumivane.Settings.LanguageIndex].append(text); }
    void Check(const QString& where, const QString& how)
    {
        if (!how.isEmpty())
            cuts_.insert(Code(modLumivane.Settings.LanguageIndex) + u' ' + where, how);
    }

    void CheckMessageBoxes()
    {
        for (const BoxText& text : MessageBoxTexts()) {
            QStringList captions;
            for (const Msg id : text.Buttons)
                captions.append(GetMessage(id));
            controls::frmVNXCustomMessage box;
            box.SetControls(text.Prompt(), AppTitle(),
                            captions.isEmpty() ? QStringList{GetMessage(Msg::Ok)} : captions);
            const QString where = QStringLiteral("message box ") + QLatin1String(text.Shows);
            const auto& prompt = testsupport::Child<controls::UnicodeLabel>(box, QStringLiteral("lblPrompt"));
            Drawn(prompt.Caption());
            Check(where, CutOf(prompt));
            for (const controls::UnicodeButton* button :
                 testsupport::Elements<controls::UnicodeButton>(box, QStringLiteral("cmdChoice"), 1)) {
                Drawn(button->Caption());
                Check(where + QStringLiteral(" button ") + button->Caption(), CutOf(*button));
            }
            Drawn(box.windowTitle());
            Check(where + QStringLiteral(" title"), TitleCutOf(box));
            box.Unload();
        }
    }

    void CheckConfirmation()
    {
        for (bool connected : {false, true}) {
            ui::frmLumivaneDialog dialog([] {});
            dialog.setWindowTitle(AppTitle());
            dialog.lblDialog().SetCaption(updates::FlashConfirmationPrompt(connected));
            const QString where = QStringLiteral("confirmation 49+%1+51").arg(connected ? 53 : 50);
            Drawn(dialog.lblDialog().Caption());
            Check(where, CutOf(dialog.lblDialog()));
            Drawn(dialog.windowTitle());
            Check(where + QStringLiteral(" title"), TitleCutOf(dialog));
        }
    }

    void CheckPanelLabel(const QString& where, const controls::UnicodeLabel& label)
    {
        Drawn(label.Caption());
        Check(where, CutOf(label));
    }

    // The panel's caption and rows with the texts the update runs give them.
    void CheckProgressPanel()
    {
        const struct {
            const char* label;
            Msg message;
            const char* where;
        } texts[] = {
            {"lblCaption", Msg::CheckingForUpdates, "panel caption (14)"},
            {"lblProgress_0", Msg::DownloadingProgramFiles, "panel row 1 (15)"},
            {"lblProgress_1", Msg::InstallingProgramFiles, "panel row 2 (16)"},
            {"lblProgress_0", Msg::DownloadingFirmware, "panel row 1 (17)"},
            {"lblProgress_1", Msg::InstallingFirmware, "panel row 2 (18)"},
            {"lblProgress_2", Msg::FirmwareInstalledCaption, "panel row 3 (19)"},
        };
        for (const auto& text : texts) {
            auto& label = Control<controls::UnicodeLabel>(QLatin1String(text.label));
            label.SetCaption(GetMessage(text.message));
            CheckPanelLabel(QLatin1String(text.where), label);
        }
    }

    void CheckLcdRow(const QString& where, int row, const QString& whole)
    {
        Drawn(whole);
        if (Row(row) != whole)
            Check(where, QStringLiteral("shows \"%1\" of \"%2\"").arg(Row(row), whole));
        if (const QString foreign = ForeignGlyphs(whole); !foreign.isEmpty())
            Check(where + QStringLiteral(" glyphs"), QStringLiteral("the LCD has no \"%1\"").arg(foreign));
    }

    // The unit speaks the program's language, so row 3 ends in its code.
    void CheckLcd()
    {
        const QString code = Code(modLumivane.Settings.LanguageIndex);
        ASSERT_EQ(unit.Ctl({"init", "--serial", kLongestSerial, "--language", code, "--firmware", kWidestFirmware,
                            "--battery", kWidestVolts}),
                  0);
        Poll();
        CheckLcdRow(QStringLiteral("LCD not connected row 1 (4)"), 1, GetMessage(Msg::ProductName));
        CheckLcdRow(QStringLiteral("LCD not connected row 2 (10)"), 2, GetMessage(Msg::NotConnected));
        ASSERT_EQ(unit.Ctl({"plug"}), 0);
        Poll();
        CheckLcdRow(QStringLiteral("LCD row 1 (4)"), 1,
                    GetMessage(Msg::ProductName) + QStringLiteral(" v") + kWidestFirmware);
        CheckLcdRow(QStringLiteral("LCD row 2 (9)"), 2, GetMessage(Msg::Connected));
        CheckLcdRow(QStringLiteral("LCD row 3 (11)"), 3, GetMessage(Msg::SerialNumber, kLongestSerial) + u'-' + code);
        CheckLcdRow(QStringLiteral("LCD row 4 (8)"), 4,
                    QLocale().toString(kWidestVolts.toDouble(), 'f', 1) + u' ' + GetMessage(Msg::Volts));
    }

    // Each language's own name, all in one list.
    void CheckChooser()
    {
        ui::frmLumivaneLanguage chooser;
        chooser.Load();
        const auto& list = testsupport::Child<QListWidget>(chooser, QStringLiteral("lstLanguage"));
        ASSERT_EQ(list.count(), modLumivane.LanguageCount());
        for (int language = 0; language < list.count(); ++language) {
            modLumivane.Settings.LanguageIndex = language;
            Drawn(list.item(language)->text());
            Check(QStringLiteral("language chooser (0)"),
                  WidthCut(list.sizeHintForIndex(list.model()->index(language, 0)).width(), list.viewport()->width()));
        }
        chooser.Unload();
    }

    // Messages of the current language that no check drew.
    QList<int> NotDrawn()
    {
        const QStringList& drawn = shown_[modLumivane.Settings.LanguageIndex];
        QList<int> missing;
        for (const Msg id : kNamedMessages) {
            if (kNeverShown.contains(id))
                continue;
            for (const QString& part : GetMessage(id).split(QStringLiteral("%1"))) {
                auto holds = [&](const QString& text) { return text.contains(part); };
                if (std::none_of(drawn.begin(), drawn.end(), holds)) {
                    missing.append(static_cast<int>(id));
                    break;
                }
            }
        }
        return missing;
    }

    QMap<QString, QString> cuts_;

private:
    QMap<int, QStringList> shown_;
};

TEST_F(TextFit, EveryCatalogueTextFitsWhereItIsShownInEveryLanguage)
{
    ASSERT_EQ(unit.Ctl({"init"}), 0);
    StartAndComplete();
    ASSERT_EQ(modLumivane.LanguageCount(), 6);
    for (int language = 0; language < modLumivane.LanguageCount(); ++language) {
        modLumivane.Settings.LanguageIndex = language;
        CheckMessageBoxes();
        CheckConfirmation();
        CheckProgressPanel();
        CheckLcd();
        if (HasFatalFailure())
            return;
    }
    CheckChooser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (int language = 0; language < modLumivane.LanguageCount(); ++language) {
        modLumivane.Settings.LanguageIndex = language;
        EXPECT_EQ(NotDrawn(), QList<int>()) << Code(language).toStdString();
    }
    QStringList fixedCuts;
    QStringList cuts;
    for (auto cut = cuts_.cbegin(); cut != cuts_.cend(); ++cut)
        (kFixedTextCuts.contains(cut.key()) ? fixedCuts : cuts).append(cut.key() + QStringLiteral(": ") + cut.value());
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join(u'\n').toStdString();
    // The list of cuts nobody may mend stays true.
    EXPECT_EQ(fixedCuts.size(), kFixedTextCuts.size()) << fixedCuts.join(u'\n').toStdString();
}

// The measure sees a cut where the message box drops lines or a button
// drops letters, and agrees with what the label draws.
TEST(TextFitMeasure, SeesWhatTheMessageBoxCuts)
{
    QStringList lines;
    for (int line = 1; line <= 7; ++line)
        lines.append(QStringLiteral("Line %1: gjpqy").arg(line));
    controls::frmVNXCustomMessage box;
    box.SetControls(lines.join(kLineEnd), QStringLiteral("Title"), {QStringLiteral("Ok")});
    const auto& prompt = testsupport::Child<controls::UnicodeLabel>(box, QStringLiteral("lblPrompt"));
    EXPECT_TRUE(CutOf(prompt).isEmpty()) << "seven lines fit: " << CutOf(prompt).toStdString();

    // Everything the label draws lies inside the measured text, whose last
    // line ends where the ink of the descenders does.
    const QRect measured = LaidOut(prompt, CaptionArea(prompt));
    const QImage drawn = prompt.RenderCaption();
    const QRgb background = drawn.pixel(0, 0);
    int inkBottom = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) == background)
                continue;
            EXPECT_TRUE(measured.contains(x, y)) << x << "," << y;
            inkBottom = y;
        }
    }
    EXPECT_LE(measured.bottom() - inkBottom, 4);

    box.Unload();

    lines.append(QStringLiteral("The eighth line"));
    controls::frmVNXCustomMessage tooLong;
    tooLong.SetControls(lines.join(kLineEnd), QStringLiteral("Title"), {QStringLiteral("Wiederholen Sie")});
    EXPECT_FALSE(CutOf(testsupport::Child<controls::UnicodeLabel>(tooLong, QStringLiteral("lblPrompt"))).isEmpty());
    EXPECT_FALSE(CutOf(testsupport::Child<controls::UnicodeButton>(tooLong, QStringLiteral("cmdChoice_1"))).isEmpty());
    tooLong.Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
