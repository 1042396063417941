// The progress panel below the LCD, the download bar driven by the HTTP
// client, and the fetches of the two update lists.

#include "ui/window/frmLumivane.h"

#include "app/FileUtils.h"
#include "app/Messages.h"
#include "app/ProgramState.h"
#include "controls/Fonts.h"
#include "controls/QXProgress.h"
#include "controls/UnicodeLabel.h"
#include "net/HTTPClass.h"
#include "package/Progress.h"
#include "platform/forms/Colors.h"
#include "ui/updates/UpdateLists.h"
#include "ui/window/ProgressBarDesign.h"

namespace ui {
namespace {

constexpr int kLabelLeft = 65;
constexpr int kCaptionTop = 200;
constexpr int kBarLeft = 85;
constexpr int kRowTop = 240;
constexpr int kBarTop = 265;
constexpr int kRowPitch = 75;
constexpr int kBarRightGap = 5;
constexpr int kLabelWidth = 405;
constexpr int kCaptionHeight = 32;
constexpr int kRowLabelHeight = 24;

// The texts lie on the panel's light grey: a background in its middle tone
// (see-through) keeps the smoothed edges of the dark glyphs clean.
const uint32_t kPanelGrey = static_cast<uint32_t>(platform::RgbColor(215, 218, 213));
const uint32_t kPanelText = static_cast<uint32_t>(platform::RgbColor(36, 40, 44));

controls::PropertyBag LabelDesign(const QFont& font)
{
    controls::PropertyBag design;
    design.WriteProperty(QStringLiteral("Caption"), QString());
    design.WriteProperty(QStringLiteral("VerticalAlignment"), 4);
    design.WriteProperty(QStringLiteral("Font"), font);
    design.WriteProperty(QStringLiteral("BackColor"), kPanelGrey);
    design.WriteProperty(QStringLiteral("ForeColor"), kPanelText);
    design.WriteProperty(QStringLiteral("Transparent"), true);
    return design;
}

controls::UnicodeLabel* NewLabel(QWidget* form, const QString& name, const QFont& font, int height)
{
    auto* label = new controls::UnicodeLabel(form);
    label->resize(kLabelWidth, height);
    label->ReadProperties(LabelDesign(font), controls::AmbientProperties{name, form->font()});
    return label;
}

// The update location's parts, as the program-wide state keeps them per list.
struct ListLocation {
    QString& User;
    QString& Password;
    QString& Server;
    QString& Path;
    QString& File;
};

// Empties `list`, splits `location` into `parts` and asks the server for the
// list, which `parse` reads when it was answered. The client's status (0, -1
// or -2); 0 and an empty list when no connection opened or the reply is
// longer than a list may be.
template <typename Entry>
int32_t FetchList(HTTPClass& http, QList<Entry>& list, const QString& location, ListLocation parts,
                  QList<Entry> (*parse)(const QString&))
{
    list.clear();
    SplitURL(location, parts.User, parts.Password, parts.Server, parts.Path, parts.File);
    if (!http.OpenHTTP(parts.Server, 80, parts.User, parts.Password))
        return 0;
    modLumivane.DownloadTotal = 0;
    http.SetTextLimit(updates::kMaxListBytes);
    const QString text = http.SendRequest(parts.Path + parts.File, QStringLiteral("GET"), QString(), true);
    if (http.Status() == 0)
        list = parse(text);
    return http.Status();
}

} // namespace

void frmLumivane::CreateProgressPanel()
{
    lblCaption = NewLabel(this, QStringLiteral("lblCaption"), controls::ArialFont(12), kCaptionHeight);
    QFont captionFont = lblCaption->Font();
    captionFont.setBold(true);
    lblCaption->SetFont(captionFont);
    for (size_t i = 0; i < Progress.size(); ++i) {
        lblProgress[i] = NewLabel(this, QStringLiteral("lblProgress"), controls::ArialFont(10), kRowLabelHeight);
        Progress[i] = new controls::QXProgress(this);
        Progress[i]->resize(kLabelWidth, 0);
        Progress[i]->ReadProperties(ProgressBarDesign());
    }
}

void frmLumivane::CreateHTTP()
{
    HTTP = std::make_unique<HTTPClass>();
    connect(HTTP.get(), &HTTPClass::Progress, this, &frmLumivane::HTTP_Progress);
}

void frmLumivane::LayoutProgressPanel()
{
    lblCaption->move(kLabelLeft, kCaptionTop);
    const int barWidth = picLumivane->ScaleWidth() - 2 * kBarLeft - kBarRightGap;
    for (size_t i = 0; i < Progress.size(); ++i) {
        const int offset = kRowPitch * static_cast<int>(i);
        lblProgress[i]->move(kLabelLeft, kRowTop + offset);
        Progress[i]->move(kBarLeft, kBarTop + offset);
        Progress[i]->resize(barWidth, Progress[i]->height());
    }
}

void frmLumivane::HideProgressPanel()
{
    lblCaption->hide();
    for (size_t i = 0; i < Progress.size(); ++i) {
        lblProgress[i]->hide();
        Progress[i]->hide();
    }
}

namespace {

void ShowUpdatePanel(controls::UnicodeLabel& caption, const std::array<controls::UnicodeLabel*, 3>& labels,
                     const std::array<controls::QXProgress*, 3>& bars, const QString& first, const QString& second)
{
    caption.SetCaption(GetMessage(14));
    caption.show();
    const QString rowTexts[] = {first, second, QString()};
    for (size_t i = 0; i < bars.size(); ++i) {
        const bool shown = i < 2;
        labels[i]->SetCaption(rowTexts[i]);
        labels[i]->setVisible(shown);
        bars[i]->SetValue(0);
        bars[i]->setVisible(shown);
    }
    platform::DoEvents();
}

} // namespace

void frmLumivane::ShowProgramUpdatePanel()
{
    ShowUpdatePanel(*lblCaption, lblProgress, Progress, GetMessage(15), GetMessage(16));
}

void frmLumivane::ShowFirmwareUpdatePanel()
{
    ShowUpdatePanel(*lblCaption, lblProgress, Progress, GetMessage(17), GetMessage(18));
}

void frmLumivane::HTTP_Progress(int32_t Bytes)
{
    UpdateProgress(*Progress[0], Bytes, modLumivane.DownloadTotal);
}

int32_t frmLumivane::FetchProgramList()
{
    ModLumivane& s = modLumivane;
    CreateHTTP();
    const int32_t status = FetchList(*HTTP, s.ProgramList, updates::ProgramListLocation(),
                                     {s.ProgramListUser, s.ProgramListPassword, s.ProgramListServer,
                                      s.ProgramListPath, s.ProgramListFile},
                                     updates::ParseProgramList);
    HTTP.reset();
    return status;
}

int32_t frmLumivane::FetchFirmwareList()
{
    ModLumivane& s = modLumivane;
    CreateHTTP();
    const int32_t status = FetchList(*HTTP, s.FirmwareList, updates::FirmwareListLocation(),
                                     {s.FirmwareListUser, s.FirmwareListPassword, s.FirmwareListServer,
                                      s.FirmwareListPath, s.FirmwareListFile},
                                     updates::ParseFirmwareList);
    HTTP.reset();
    return status;
}

} // namespace ui
