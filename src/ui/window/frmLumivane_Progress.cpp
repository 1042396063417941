// The progress panel below the LCD, and the download bar driven by the HTTP
// client.

#include "ui/window/frmLumivane.h"

#include "app/Messages.h"
#include "controls/Fonts.h"
#include "controls/QXProgress.h"
#include "controls/UnicodeLabel.h"
#include "net/HTTPClass.h"
#include "package/Progress.h"
#include "platform/forms/Colors.h"
#include "resources/ResourcePaths.h"

#include <QImage>

namespace ui {
namespace {

// Panel layout in the picture's units: labels share the left edge 65 and the caption sits at 200.
// Each row's label is 75 below the one before it, starting at 240, and its bar is 25 lower (265 −
// 240) and 20 further right.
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

// Every panel label reads this same design: an empty caption that SetCaption fills later, the
// given font, and dark text over the panel grey with transparency on.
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

// The bars as designed: the progress pictures, ImageRepStep 4, BackColour
// &H400000 and Value 50, the rest at the bar's defaults.
controls::PropertyBag ProgressBarDesign()
{
    // The two bar pictures are loaded from their resource paths each time a design is built.
    controls::PropertyBag design;
    design.WriteProperty(QStringLiteral("ProgressPicture"), QImage(QString::fromLatin1(resources::kProgressPicture)));
    design.WriteProperty(QStringLiteral("BackPicture"), QImage(QString::fromLatin1(resources::kProgressBackPicture)));
    design.WriteProperty(QStringLiteral("ImageRepStep"), 4.0f);
    design.WriteProperty(QStringLiteral("BackColour"), platform::RgbColor(0, 0, 64));
    design.WriteProperty(QStringLiteral("Value"), 50);
    return design;
}

// The width is fixed at kLabelWidth; only the height differs between the caption and the row
// labels. The ambient properties pass the control name and the form's font.
controls::UnicodeLabel* NewLabel(QWidget* form, const QString& name, const QFont& font, int height)
{
    auto* label = new controls::UnicodeLabel(form);
    label->resize(kLabelWidth, height);
    label->ReadProperties(LabelDesign(font), controls::AmbientProperties{name, form->font()});
    return label;
}

} // namespace

void frmLumivane::CreateProgressPanel()
{
    lblCaption = NewLabel(this, QStringLiteral("lblCaption"), controls::ArialFont(12), kCaptionHeight);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    // The font is taken into a local copy, made bold and set back, so the caption is Arial 12 bold
    // while the row labels stay Arial 10.
    QFont captionFont = lblCaption->Font();
    captionFont.setBold(true);
    lblCaption->SetFont(captionFont);
    // Each Progress slot gets one label and one bar, named as control-array members by slot index.
    // A bar starts zero pixels high, and LayoutProgressPanel later changes only its width.
    for (size_t i = 0; i < Progress.size(); ++i) {
        const int index = static_cast<int>(i);
        lblProgress[i] = NewLabel(this, QStringLiteral("lblProgress"), controls::ArialFont(10), kRowLabelHeight);
        lblProgress[i]->setObjectName(platform::ControlArrayName(QStringLiteral("lblProgress"), index));
        Progress[i] = new controls::QXProgress(this);
        Progress[i]->setObjectName(platform::ControlArrayName(QStringLiteral("Progress"), index));
        Progress[i]->resize(kLabelWidth, 0);
        Progress[i]->ReadProperties(ProgressBarDesign());
    }
}

// Every progress signal from the client goes to HTTP_Progress, which draws it against
// DownloadTotal.
void frmLumivane::CreateHTTP()
{
    HTTP = std::make_unique<HTTPClass>();
    connect(HTTP.get(), &HTTPClass::Progress, this, &frmLumivane::HTTP_Progress);
}

void frmLumivane::LayoutProgressPanel()
{
    lblCaption->move(kLabelLeft, kCaptionTop);
    // The bars fill the picture's width less 85 on each side and 5 more: a ScaleWidth of 600 gives
    // 600 − 170 − 5 = 425.
    const int barWidth = picLumivane->ScaleWidth() - 2 * kBarLeft - kBarRightGap;
    for (size_t i = 0; i < Progress.size(); ++i) {
        // Row i moves down by 75·i, so the second row (i = 1) has its label at 315 and its bar at
        // 340.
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

void frmLumivane::ShowUpdatePanel(const QString& downloadText, const QString& installText)
{
    lblCaption->SetCaption(GetMessage(Msg::CheckingForUpdates));
    lblCaption->show();
    // There are three texts, one per row, so this relies on Progress having at most three slots.
    // The note row stays hidden and every bar restarts at 0.
    const std::array<QString, 3> rowTexts{downloadText, installText, QString()};
    for (size_t row = 0; row < Progress.size(); ++row) {
        const bool shown = row != kNoteRow;
        lblProgress[row]->SetCaption(rowTexts[row]);
        lblProgress[row]->setVisible(shown);
        Progress[row]->SetValue(0);
        Progress[row]->setVisible(shown);
    }
    // Lets the new captions and zeroed bars paint before the caller goes on.
    platform::DoEvents();
}

void frmLumivane::ShowProgramUpdatePanel()
{
    ShowUpdatePanel(GetMessage(Msg::DownloadingProgramFiles), GetMessage(Msg::InstallingProgramFiles));
}

void frmLumivane::ShowFirmwareUpdatePanel()
{
    ShowUpdatePanel(GetMessage(Msg::DownloadingFirmware), GetMessage(Msg::InstallingFirmware));
}

void frmLumivane::HTTP_Progress(int32_t Bytes)
{
    UpdateProgress(*Progress[kDownloadRow], Bytes, DownloadTotal);
}

} // namespace ui
