/*
 * Base widget for a captioned control, holding caption, alignments, wrapping, font, colours and
 * the access-key switch. Each setter stores its value, emits PropertyChanged with the property's
 * name and repaints at once. InitCaption gives a new control its defaults, and ReadCaption and
 * WriteCaption load and save through a property bag. All three take the alignment and colour
 * defaults from Defaults().
 */
#include "controls/CaptionedControl.h"

#include "controls/CaptionText.h"

namespace controls {

CaptionedControl::CaptionedControl(QWidget* parent, uint32_t backColor, uint32_t foreColor)
    : QWidget(parent)
    , backColor_(backColor)
    , foreColor_(foreColor)
{
}

void CaptionedControl::SetCaption(const QString& caption)
{
    // No comparison is made with the old value, so notification and repaint happen even when it is
    // unchanged.
    caption_ = caption;
    Changed(QStringLiteral("Caption"));
}

void CaptionedControl::SetHorizontalAlignment(int32_t alignment)
{
    horizontalAlignment_ = alignment;
    Changed(QStringLiteral("HorizontalAlignment"));
}

void CaptionedControl::SetVerticalAlignment(int32_t alignment)
{
    verticalAlignment_ = alignment;
    Changed(QStringLiteral("VerticalAlignment"));
}

void CaptionedControl::SetWordWrap(bool wordWrap)
{
    wordWrap_ = wordWrap;
    Changed(QStringLiteral("WordWrap"));
}

void CaptionedControl::SetFont(const QFont& font)
{
    // The font is applied before Changed so that the repaint uses it.
    setFont(font);
    Changed(QStringLiteral("Font"));
}

void CaptionedControl::SetBackColor(uint32_t color)
{
    backColor_ = color;
    Changed(QStringLiteral("BackColor"));
}

void CaptionedControl::SetForeColor(uint32_t color)
{
    foreColor_ = color;
    Changed(QStringLiteral("ForeColor"));
}

void CaptionedControl::SetUseMnemonic(bool useMnemonic)
{
    useMnemonic_ = useMnemonic;
    Changed(QStringLiteral("UseMnemonic"));
}

QString CaptionedControl::CaptionAsRead() const
{
    return ReadableCaption(caption_, useMnemonic_);
}

void CaptionedControl::Changed(const QString& name)
{
    emit PropertyChanged(name);
    RepaintNow();
}

void CaptionedControl::InitCaption(const AmbientProperties& ambient)
{
    // The ambient properties are kept because WriteCaption passes their font as the font's
    // default.
    ambient_ = ambient;
    const CaptionDefaults defaults = Defaults();
    caption_ = ambient.DisplayName;
    horizontalAlignment_ = defaults.HorizontalAlignment;
    verticalAlignment_ = defaults.VerticalAlignment;
    // The font and the access-key switch are left as they are.
    wordWrap_ = false;
    backColor_ = defaults.BackColor;
    foreColor_ = defaults.ForeColor;
}

void CaptionedControl::ReadCaption(const PropertyBag& bag, const AmbientProperties& ambient)
{
    ambient_ = ambient;
    const CaptionDefaults defaults = Defaults();
    // A missing caption reads as the ambient display name, while WriteCaption passes an empty
    // string as its default.
    caption_ = bag.ReadProperty(QStringLiteral("Caption"), ambient.DisplayName).toString();
    horizontalAlignment_ =
        bag.ReadProperty(QStringLiteral("HorizontalAlignment"), defaults.HorizontalAlignment).toInt();
    verticalAlignment_ = bag.ReadProperty(QStringLiteral("VerticalAlignment"), defaults.VerticalAlignment).toInt();
    wordWrap_ = bag.ReadProperty(QStringLiteral("WordWrap"), false).toBool();
    setFont(bag.ReadProperty(QStringLiteral("Font"), ambient.Font).value<QFont>());
    backColor_ = bag.ReadProperty(QStringLiteral("BackColor"), defaults.BackColor).toUInt();
    foreColor_ = bag.ReadProperty(QStringLiteral("ForeColor"), defaults.ForeColor).toUInt();
    // The access-key switch is not read from the bag, and WriteCaption writes nothing for it, so
    // every load turns it off.
    useMnemonic_ = false;
}

void CaptionedControl::WriteCaption(PropertyBag& bag) const
{
    const CaptionDefaults defaults = Defaults();
    bag.WriteProperty(QStringLiteral("Caption"), caption_, QString());
    bag.WriteProperty(QStringLiteral("HorizontalAlignment"), horizontalAlignment_, defaults.HorizontalAlignment);
    bag.WriteProperty(QStringLiteral("VerticalAlignment"), verticalAlignment_, defaults.VerticalAlignment);
    bag.WriteProperty(QStringLiteral("WordWrap"), wordWrap_, false);
    // Before InitCaption or ReadCaption has run, ambient_ is default-constructed, and its font is
    // the default passed here.
    bag.WriteProperty(QStringLiteral("Font"), font(), ambient_.Font);
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, defaults.BackColor);
    bag.WriteProperty(QStringLiteral("ForeColor"), foreColor_, defaults.ForeColor);
}

} // namespace controls
