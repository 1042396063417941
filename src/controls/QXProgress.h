#pragma once
// A progress bar drawn from pictures: the back picture shows the empty bar;
// the fill repeats a narrow strip of the progress picture (starting at its
// second column) every ImageRepStep pixels, optionally ending in a head
// cut from the picture's right edge. The control keeps Min < Max and
// Min <= Value <= Max, says what it refuses in fixed English message boxes
// while ErrorsOn, and raises Change after every redraw. The control always
// takes the bar's height.
//
// Setting Value redraws only when the fill's edge moves; every other accepted
// property rebuilds the whole bar. The screen shows the new bar at a pass of
// the message loop, at most once a frame of the screen: the next pass when
// the bar was last painted a frame ago or more, otherwise the first pass
// after that frame; and in any case before a pause, a modal box or a wait for
// events (platform/core/PacedPaint.h).
//
// A new bar draws nothing until InitProperties (new) or ReadProperties
// (saved) has run.
//
// A screen reader reads it as a progress bar: the value it shows within
// Min..Max.

#include "app/UserInterface.h"
#include "controls/PropertyBag.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace platform {
class PictureBox;
}

namespace controls {

class QXProgress : public QWidget, public ProgressBar {
    Q_OBJECT
public:
    explicit QXProgress(QWidget* parent = nullptr);

    // Accepted writes store, report the property changed and redraw; refused
    // ones change nothing.
    QImage ProgressPicture() const { return progressPicture_; }
    void SetProgressPicture(const QImage& picture);
    int32_t Min() const { return min_; }
    void SetMin(int32_t min);
    int32_t Max() const { return max_; }
    void SetMax(int32_t max);
    int32_t Value() const { return value_; }
    // Clamped into Min..Max. Also the percentage the rest of the program sets.
    void SetValue(int32_t value) override;
    bool ErrorsOn() const { return errorsOn_; }
    void SetErrorsOn(bool errorsOn);
    // A colour with red in the low byte.
    int32_t BackColour() const { return backColour_; }
    void SetBackColour(int32_t colour);
    bool LeadMarker() const { return leadMarker_; }
    void SetLeadMarker(bool leadMarker);
    // Pixels, kept as floats (saved properties may hold fractions); read
    // back rounded, halves to even.
    int32_t HeadWidth() const;
    void SetHeadWidth(int32_t width);
    int32_t ImageRepStep() const;
    void SetImageRepStep(int32_t step);
    // A sunken border around the bar.
    bool Appearance() const { return appearance_; }
    void SetAppearance(bool appearance);
    QImage BackPicture() const { return backPicture_; }
    void SetBackPicture(const QImage& picture);

    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // The visible bar and what it shows (for the window's own drawing and
    // for tests).
    const platform::PictureBox& Bar() const { return *progress_; }

signals:
    void Change();
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateControl();
    void BuildCanvas();
    void DrawProgress();
    // The fill's width in pixels for the current value.
    int FillWidth() const;
    // The value the fill stands for: saved properties may put Value outside
    // Min..Max, where the fill stops at an end, or leave no range, where it
    // shows none.
    int32_t ShownValue() const;
    // The head as drawn: none when negative, at most the whole progress
    // picture (saved properties may ask for more).
    int DrawnHeadWidth() const;
    enum class Bound { Min, Max, Value };
    // Min and Max must stay apart; Value is brought into Min..Max.
    bool ValidateValue(int32_t& value, Bound property);
    void Refuse(const QString& message) const;
    void Changed(const QString& name);

    float headWidth_ = 0;
    float imageRepStep_ = 0;
    bool leadMarker_ = false;
    QImage backPicture_;
    QImage progressPicture_;
    int32_t min_ = 0;
    int32_t max_ = 0;
    int32_t value_ = 0;
    bool errorsOn_ = false;
    int32_t backColour_ = 0;
    bool appearance_ = false;

    platform::PictureBox* progImg_;
    platform::PictureBox* canvas_;
    platform::PictureBox* progress_;
    QSize laidOut_;
    // The fill the bar shows; none until the canvas is built.
    std::optional<int> drawnFill_;
};

} // namespace controls
