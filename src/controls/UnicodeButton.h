#pragma once
// A push button drawn by the program, so that its caption shows in any
// script: a soft raised edge (sunken while pressed), a face in its own
// colour inside a one-pixel frame of button face, the caption with the
// caption text flags, grey when disabled, and a dotted focus rectangle.
// Every release moves the mouse cursor 3 pixels down-right, the next one
// back up-left.
//
// With the focus, Space held draws it pressed as the mouse does, and its
// release clicks it. To a screen reader it is a push button named by its
// caption as read, pressed by its action as by a click.

#include "controls/CaptionedControl.h"
#include "platform/forms/MouseInput.h"

#include <functional>

namespace controls {

class UnicodeButton : public CaptionedControl {
    Q_OBJECT
public:
    explicit UnicodeButton(QWidget* parent = nullptr);

    // Every setter stores, reports the property changed and repaints now;
    // the back and fore colours are the face and the caption while enabled.
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);

    bool Pressed() const { return pressed_; }
    bool HasFocus() const { return hasFocus_; }

    // What a click does, without the mouse: Click, unless disabled.
    void PerformClick();
    // Whether Enter presses this button now, which the box it stands in
    // decides; a screen reader reads that button as the default.
    void SetPressedByEnter(std::function<bool()> pressedByEnter);

    // One of these runs once, before the first paint: a new button takes
    // its name on the form as caption; a saved one reads the bag.
    void InitProperties(const AmbientProperties& ambient);
    void ReadProperties(const PropertyBag& bag, const AmbientProperties& ambient);
    void WriteProperties(PropertyBag& bag) const;

signals:
    void Click();
    void MouseDown(const platform::MouseArgs& args);
    void MouseUp(const platform::MouseArgs& args);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShiftCursor();
    CaptionDefaults Defaults() const override;
    void RepaintNow() override;

    bool pressed_ = false;
    // Pressed by Space, not the mouse.
    bool spacePressed_ = false;
    bool hasFocus_ = false;
    bool cursorShifted_ = false;
    std::function<bool()> pressedByEnter_;
};

} // namespace controls
