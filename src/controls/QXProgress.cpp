#include "controls/QXProgress.h"

#include "app/Messages.h"
#include "controls/Rounding.h"
#include "platform/forms/Accessible.h"
#include "platform/forms/Colors.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/PlainMessage.h"

#include <algorithm>
#include <cmath>

namespace controls {
namespace {

constexpr int kSunkenBorder = 2; // the picture box's border, each side
const int32_t kWhite = platform::RgbColor(255, 255, 255);

} // namespace

QXProgress::QXProgress(QWidget* parent)
    : QWidget(parent)
    , progImg_(new platform::PictureBox(this))
    , canvas_(new platform::PictureBox(this))
    , progress_(new platform::PictureBox(this))
{
    progImg_->hide();
    progImg_->resize(0, 0);
    progImg_->SetAutoSize(true);
    canvas_->hide();
    canvas_->resize(0, 0);
    // Clicks belong to the container.
    progress_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The fill moves at every step of a long operation; the screen takes it
    // at its own pace.
    progress_->PaceToScreen();
    UpdateControl();
    platform::ReadAsProgressBar(*this, {.Value = [this] { return ShownValue(); },
                                        .Minimum = [this] { return min_; },
                                        .Maximum = [this] { return std::max(min_, max_); }});
}

void QXProgress::SetProgressPicture(const QImage& picture)
{
    progressPicture_ = picture;
    Changed(QStringLiteral("ProgressPicture"));
}

void QXProgress::SetMin(int32_t min)
{
    if (!ValidateValue(min, Bound::Min))
        return;
    min_ = min;
    emit PropertyChanged(QStringLiteral("Min"));
    value_ = std::max(value_, min_);
    Changed(QStringLiteral("Value"));
}

void QXProgress::SetMax(int32_t max)
{
    if (!ValidateValue(max, Bound::Max))
        return;
    max_ = max;
    emit PropertyChanged(QStringLiteral("Max"));
    value_ = std::min(value_, max_);
    Changed(QStringLiteral("Value"));
}

void QXProgress::SetValue(int32_t value)
{
    ValidateValue(value, Bound::Value);
    value_ = value;
    emit PropertyChanged(QStringLiteral("Value"));
    // The value moves only the fill's edge: the canvas stands, and an edge
    // that stays where it was leaves the bar as drawn. A bar not built yet,
    // or not laid out at its size, is built whole.
    if (!drawnFill_ || size() != laidOut_)
        UpdateControl();
    else if (FillWidth() != *drawnFill_)
        DrawProgress();
}

void QXProgress::SetErrorsOn(bool errorsOn)
{
    errorsOn_ = errorsOn;
    emit PropertyChanged(QStringLiteral("ErrorsOn"));
}

void QXProgress::SetBackColour(int32_t colour)
{
    backColour_ = colour;
    Changed(QStringLiteral("BackColour"));
}

void QXProgress::SetLeadMarker(bool leadMarker)
{
    leadMarker_ = leadMarker;
    Changed(QStringLiteral("LeadMarker"));
}

int32_t QXProgress::HeadWidth() const
{
    return RoundHalfEven(headWidth_);
}

void QXProgress::SetHeadWidth(int32_t width)
{
    if (errorsOn_ && width < 0) {
        // Fixed text: keep "Then".
        Refuse(QStringLiteral("Header Width Minimum Value Must Be Higher Then -1."));
        return;
    }
    headWidth_ = static_cast<float>(width);
    Changed(QStringLiteral("HeadWidth"));
}

int32_t QXProgress::ImageRepStep() const
{
    return RoundHalfEven(imageRepStep_);
}

void QXProgress::SetImageRepStep(int32_t step)
{
    if (errorsOn_ && step < 1) {
        // Fixed text: keep "Then".
        Refuse(QStringLiteral("ImageRepStep Value Must Be Higher Then 0."));
        return;
    }
    imageRepStep_ = static_cast<float>(step);
    Changed(QStringLiteral("ImageRepStep"));
}

void QXProgress::SetAppearance(bool appearance)
{
    appearance_ = appearance;
    Changed(QStringLiteral("Appearance"));
}

void QXProgress::SetBackPicture(const QImage& picture)
{
    backPicture_ = picture;
    Changed(QStringLiteral("BackPicture"));
}

void QXProgress::InitProperties()
{
    progressPicture_ = QImage();
    min_ = 0;
    max_ = 100;
    value_ = 0;
    errorsOn_ = true;
    backColour_ = kWhite;
    leadMarker_ = false;
    headWidth_ = 0;
    imageRepStep_ = 1;
    appearance_ = true;
    backPicture_ = QImage();
}

void QXProgress::ReadProperties(const PropertyBag& bag)
{
    progressPicture_ = bag.ReadProperty(QStringLiteral("ProgressPicture")).value<QImage>();
    backPicture_ = bag.ReadProperty(QStringLiteral("BackPicture")).value<QImage>();
    min_ = bag.ReadProperty(QStringLiteral("Min"), 0).toInt();
    max_ = bag.ReadProperty(QStringLiteral("Max"), 100).toInt();
    value_ = bag.ReadProperty(QStringLiteral("Value"), min_).toInt();
    errorsOn_ = bag.ReadProperty(QStringLiteral("ErrorsOn"), true).toBool();
    backColour_ = bag.ReadProperty(QStringLiteral("BackColour"), 0).toInt();
    leadMarker_ = bag.ReadProperty(QStringLiteral("LeadMarker"), false).toBool();
    headWidth_ = bag.ReadProperty(QStringLiteral("HeadWidth"), 0.0f).toFloat();
    imageRepStep_ = bag.ReadProperty(QStringLiteral("ImageRepStep"), 1.0f).toFloat();
    appearance_ = bag.ReadProperty(QStringLiteral("Appearance"), true).toBool();
    UpdateControl();
}

void QXProgress::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("ProgressPicture"), progressPicture_, QImage());
    bag.WriteProperty(QStringLiteral("Min"), min_, 0);
    bag.WriteProperty(QStringLiteral("Max"), max_, 100);
    bag.WriteProperty(QStringLiteral("Value"), value_, min_);
    bag.WriteProperty(QStringLiteral("ErrorsOn"), errorsOn_, true);
    bag.WriteProperty(QStringLiteral("BackColour"), backColour_, 0);
    bag.WriteProperty(QStringLiteral("LeadMarker"), leadMarker_, false);
    bag.WriteProperty(QStringLiteral("HeadWidth"), headWidth_, 0.0f);
    bag.WriteProperty(QStringLiteral("ImageRepStep"), imageRepStep_, 1.0f);
    bag.WriteProperty(QStringLiteral("Appearance"), appearance_, true);
    bag.WriteProperty(QStringLiteral("BackPicture"), backPicture_, QImage());
}

void QXProgress::resizeEvent(QResizeEvent*)
{
    // Taking the bar's height resizes the control once more; that is no
    // new size to lay out.
    if (size() != laidOut_)
        UpdateControl();
}

void QXProgress::UpdateControl()
{
    progImg_->SetPicture(progressPicture_);
    progress_->SetBackColor(backColour_);
    progress_->move(0, 0);
    progress_->SetBorder(appearance_);
    const int barHeight = progImg_->height() + (appearance_ ? 2 * kSunkenBorder : 0);
    progress_->SetPicture(backPicture_);
    progress_->resize(width(), barHeight);
    laidOut_ = QSize(width(), barHeight);
    resize(laidOut_);
    canvas_->resize(progress_->width() + DrawnHeadWidth(), progImg_->height());
    BuildCanvas();
    update();
}

void QXProgress::BuildCanvas()
{
    drawnFill_.reset();
    if (imageRepStep_ == 0)
        return;
    canvas_->SetPicture(QImage());
    canvas_->Cls();
    const QImage& picture = progImg_->Image();
    const int stripHeight = progress_->ScaleHeight();
    const int canvasWidth = canvas_->ScaleWidth();
    // A step below one pixel (from saved properties) would never get across
    // the canvas: it draws one-pixel strips one pixel apart.
    const double step = std::max(static_cast<double>(imageRepStep_), 1.0);
    const int stripWidth = std::max(RoundHalfEven(imageRepStep_), 1);
    for (int64_t i = 0; i * step <= canvasWidth; ++i)
        canvas_->BitBlt(RoundHalfEven(i * step), 0, stripWidth, stripHeight, picture, 1, 0);
    const int head = DrawnHeadWidth();
    canvas_->BitBlt(canvasWidth - head, 0, head, stripHeight, picture, picture.width() - head, 0);
    canvas_->Refresh();
    DrawProgress();
}

void QXProgress::DrawProgress()
{
    progress_->SetPicture(backPicture_);
    const int fill = FillWidth();
    const int innerHeight = progress_->ScaleHeight();
    progress_->BitBlt(0, 0, fill, innerHeight, *canvas_, 0, 0);
    if (leadMarker_) {
        const int head = DrawnHeadWidth();
        progress_->BitBlt(fill, 0, head, innerHeight, *canvas_, canvas_->ScaleWidth() - head, 0);
    }
    // The drawing is painted at a pass of the message loop, which the callers
    // run after every step; the steps of one frame make one paint.
    drawnFill_ = fill;
    emit Change();
}

int QXProgress::FillWidth() const
{
    const int64_t range = static_cast<int64_t>(max_) - min_;
    // Saved properties may hold no range or a value outside it: the bar
    // then shows no fill, or stops at its ends.
    const double percent = range > 0 ? std::clamp((static_cast<double>(value_) - min_) / range * 100, 0.0, 100.0) : 0.0;
    return static_cast<int>(std::floor(progress_->ScaleWidth() / 100.0 * percent));
}

int32_t QXProgress::ShownValue() const
{
    return max_ > min_ ? std::clamp(value_, min_, max_) : min_;
}

int QXProgress::DrawnHeadWidth() const
{
    return std::clamp(HeadWidth(), 0, progImg_->ScaleWidth());
}

bool QXProgress::ValidateValue(int32_t& value, Bound property)
{
    if (property == Bound::Min) {
        if (value < max_)
            return true;
        // Fixed text: keep "Then".
        Refuse(QStringLiteral("The Minimum Value Must Be Less Then The Maximum Value."));
        return false;
    }
    if (property == Bound::Max) {
        if (value > min_)
            return true;
        // Fixed text: keep "Then".
        Refuse(QStringLiteral("The Maximum Value Must Be More Then The Minimum Value."));
        return false;
    }
    if (value > max_) {
        value = max_;
        // Fixed text: keep "Then" and "Boundry".
        Refuse(QStringLiteral("Value Is Higher Then Maximum Boundry."));
    }
    if (value < min_) {
        value = min_;
        // Fixed text: keep "Then" and "Boundry".
        Refuse(QStringLiteral("Value Is Lower Then Minimum Boundry."));
    }
    return true;
}

void QXProgress::Refuse(const QString& message) const
{
    if (errorsOn_)
        platform::ShowPlainMessageBox(message, platform::MessageIcon::Exclamation, AppTitle());
}

void QXProgress::Changed(const QString& name)
{
    emit PropertyChanged(name);
    UpdateControl();
}

} // namespace controls
