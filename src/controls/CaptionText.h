#pragma once
// Captions drawn the way the controls lay them out: alignment, wrapping and
// access keys as one set of text flags (the values of the platform's
// text-drawing call), shared by the button and the label.

#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

namespace controls {

namespace text_flags {
constexpr uint32_t kCenter = 0x1;  // horizontal alignment 1
constexpr uint32_t kRight = 0x2;   // horizontal alignment 2
constexpr uint32_t kVCenter = 0x4; // vertical alignment 4
constexpr uint32_t kBottom = 0x8;  // vertical alignment 8
constexpr uint32_t kWordBreak = 0x10;
constexpr uint32_t kSingleLine = 0x20;
constexpr uint32_t kNoPrefix = 0x800; // "&" drawn literally
} // namespace text_flags

// The alignments are OR-ed in as they stand, whatever their values.
uint32_t CaptionFlags(int32_t verticalAlignment, int32_t horizontalAlignment, bool wordWrap, bool useMnemonic);

// Draws the caption inside the rectangle (clipped to it) in the painter's pen
// colour and font. Vertical alignment applies to single lines only; without
// kNoPrefix, "&" underlines the next character and "&&" draws one "&".
void DrawCaption(QPainter& painter, const QRect& rect, const QString& caption, uint32_t flags);

// The caption as a screen reader reads it: broken into lines as drawn, and
// with access keys drawn as such, without their "&" ("&&" reads as "&").
QString ReadableCaption(const QString& caption, bool useMnemonic);

} // namespace controls
