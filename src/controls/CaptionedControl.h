#pragma once
// The caption properties the drawn button and label share: the text, its
// alignments, wrapping, font, colours and access keys, each setter storing,
// reporting the property changed and repainting now, and the saved
// properties they keep under the same names.

#include "controls/PropertyBag.h"

#include <QWidget>

#include <cstdint>

namespace controls {

class CaptionedControl : public QWidget {
    Q_OBJECT
public:
    QString Caption() const { return caption_; }
    virtual void SetCaption(const QString& caption);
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
    // OLE colours.
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t color);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t color);
    // "&" marks an access key (underlined; "&&" draws one "&"); off, "&" is
    // drawn literally. Not saved: controls built from saved properties
    // start with it off.
    bool UseMnemonic() const { return useMnemonic_; }
    void SetUseMnemonic(bool useMnemonic);
    // The caption as a screen reader reads it (CaptionText.h).
    QString CaptionAsRead() const;

signals:
    // The property of that name changed, so the form's saved state follows.
    void PropertyChanged(const QString& name);

protected:
    // What a new control starts with and what the saved state leaves out.
    struct CaptionDefaults {
        int32_t HorizontalAlignment = 0;
        int32_t VerticalAlignment = 0;
        uint32_t BackColor = 0;
        uint32_t ForeColor = 0;
    };

    CaptionedControl(QWidget* parent, uint32_t backColor, uint32_t foreColor);

    // The defaults under the container's current ambient properties.
    virtual CaptionDefaults Defaults() const = 0;
    // Draws the control anew at once.
    virtual void RepaintNow() = 0;

    void Changed(const QString& name);
    // Take the ambient properties, then the caption from the control's
    // name on the form or from the bag; the access-key setting is the
    // control's own.
    void InitCaption(const AmbientProperties& ambient);
    void ReadCaption(const PropertyBag& bag, const AmbientProperties& ambient);
    void WriteCaption(PropertyBag& bag) const;

    QString caption_;
    int32_t horizontalAlignment_ = 0;
    int32_t verticalAlignment_ = 0;
    bool wordWrap_ = false;
    bool useMnemonic_ = false;
    uint32_t backColor_;
    uint32_t foreColor_;
    AmbientProperties ambient_;
};

} // namespace controls
