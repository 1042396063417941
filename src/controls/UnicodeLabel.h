#pragma once
// A label that renders its caption into an off-screen image of its own size
// and paints that. Transparent, the pixels of exactly the background colour
// become see-through (the widget's mask), so only the text covers what lies
// behind the label. A screen reader reads it as text: its caption as read.

#include "controls/CaptionedControl.h"
#include "platform/forms/MouseInput.h"

#include <QImage>

#include <cstdint>

namespace controls {

// The run-time error of a property write given a value it does not take.
constexpr int32_t kInvalidPropertyValue = 380;

class UnicodeLabel : public CaptionedControl {
    Q_OBJECT
public:
    explicit UnicodeLabel(QWidget* parent = nullptr);

    // Every setter stores, reports the property changed (all but
    // Transparent) and repaints now. The caption raises Change after the
    // repaint, also when the text is the same.
    void SetCaption(const QString& caption) override;
    // 0 none, 1 a single-line frame; any other value changes nothing and
    // gives kInvalidPropertyValue. Returns 0 on success.
    int16_t BorderStyle() const { return borderStyle_; }
    [[nodiscard]] int32_t SetBorderStyle(int16_t style);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    void Refresh();

    // The caption drawn at the label's inner size: the background colour,
    // then the text. Null when the label has no area.
    QImage RenderCaption() const;

    void InitProperties(const AmbientProperties& ambient);
    void ReadProperties(const PropertyBag& bag, const AmbientProperties& ambient);
    void WriteProperties(PropertyBag& bag) const;

signals:
    void Change();
    void Click();
    void DblClick();
    void MouseDown(const platform::MouseArgs& args);
    void MouseMove(const platform::MouseArgs& args);
    void MouseUp(const platform::MouseArgs& args);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int BorderWidth() const { return borderStyle_ == 1 ? 1 : 0; }
    // Renders anew, follows the picture with the see-through area, paints.
    void Repaint();
    CaptionDefaults Defaults() const override;
    void RepaintNow() override;

    bool transparent_ = false;
    int16_t borderStyle_ = 0;
    platform::ClickSequence clicks_;
};

} // namespace controls
