#pragma once
// A push button drawn by the program, so that its caption shows in any
// script: a soft raised edge (sunken while pressed), a face in its own
// colour inside a one-pixel frame of button face, the caption with the
// caption text flags, grey when disabled, and a dotted focus rectangle.
// Every release moves the mouse cursor 3 pixels down-right, the next one
// back up-left.

#include "controls/PropertyBag.h"
#include "platform/forms/MouseInput.h"

#include <QWidget>

#include <cstdint>

namespace controls {

class UnicodeButton : public QWidget {
    Q_OBJECT
public:
    explicit UnicodeButton(QWidget* parent = nullptr);

    // Every setter stores, reports the property changed and repaints now.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // 0 left, 1 centre, 2 right; not range-checked.
    int32_t HorizontalAlignment() const { return horizontalAlignment_; }
    void SetHorizontalAlignment(int32_t alignment);
    // 0 top, 4 centre, 8 bottom (single lines only); not range-checked.
    int32_t VerticalAlignment() const { return verticalAlignment_; }
    void SetVerticalAlignment(int32_t alignment);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    QFont Font() const { return font(); }
    void SetFont(const QFont& font);
    // OLE colours: the face and the caption while enabled.
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t color);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t color);
    // "&" marks an access key (underlined; "&&" draws one "&"); off, "&" is
    // drawn literally. Not saved: controls built from saved properties
    // start with it off.
    bool UseMnemonic() const { return useMnemonic_; }
    void SetUseMnemonic(bool useMnemonic);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);

    bool Pressed() const { return pressed_; }
    bool HasFocus() const { return hasFocus_; }

    // One of these runs once, before the first paint: a new button takes
    // its name on the form as caption; a saved one reads the bag.
    void InitProperties(const AmbientProperties& ambient);
    void ReadProperties(const PropertyBag& bag, const AmbientProperties& ambient);
    void WriteProperties(PropertyBag& bag) const;

signals:
    void Click();
    void MouseDown(const platform::MouseArgs& args);
    void MouseUp(const platform::MouseArgs& args);
    // The property of that name changed, so the form's saved state follows.
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Changed(const QString& name);
    void ShiftCursor();

    QString caption_;
    int32_t horizontalAlignment_ = 0;
    int32_t verticalAlignment_ = 0;
    bool wordWrap_ = false;
    bool useMnemonic_ = false;
    uint32_t backColor_ = 0;
    uint32_t foreColor_ = 0;
    bool pressed_ = false;
    bool hasFocus_ = false;
    bool cursorShifted_ = false;
    AmbientProperties ambient_;
};

} // namespace controls
