/*
 * Turns the shared text flags into Qt alignment flags for drawing, and reduces a caption to what a
 * screen reader should read. CaptionFlags builds the flags from control properties. DrawCaption
 * and ReadableCaption both first turn CR LF and lone CR into one newline.
 */
#include "controls/CaptionText.h"

#include <QPainter>

namespace controls {
namespace {

int QtTextFlags(uint32_t flags)
{
    using namespace text_flags;
    int qt = 0;
    // Right wins when both horizontal bits are set, so alignment 3 draws right-aligned.
    if (flags & kRight)
        qt |= Qt::AlignRight;
    else if (flags & kCenter)
        qt |= Qt::AlignHCenter;
    else
        qt |= Qt::AlignLeft;

    if (flags & kSingleLine) {
        qt |= Qt::TextSingleLine;
        if (flags & kBottom)
            qt |= Qt::AlignBottom;
        else if (flags & kVCenter)
            qt |= Qt::AlignVCenter;
        else
            qt |= Qt::AlignTop;
    } else {
        // Wrapped text ignores kVCenter and kBottom.
        qt |= Qt::AlignTop;
        if (flags & kWordBreak)
            qt |= Qt::TextWordWrap;
    }
    if (!(flags & kNoPrefix))
        qt |= Qt::TextShowMnemonic;
    return qt;
}

// Callers break lines with CR LF; a lone CR breaks a line too.
QString WithPlainLineBreaks(QString caption)
{
    // CR LF is replaced first so that it becomes one break, not two.
    caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    caption.replace(u'\r', u'\n');
    return caption;
}

} // namespace

uint32_t CaptionFlags(int32_t verticalAlignment, int32_t horizontalAlignment, bool wordWrap, bool useMnemonic)
{
    uint32_t flags = static_cast<uint32_t>(verticalAlignment) | static_cast<uint32_t>(horizontalAlignment);
    flags |= wordWrap ? text_flags::kWordBreak : text_flags::kSingleLine;
    if (!useMnemonic)
        flags |= text_flags::kNoPrefix;
    return flags;
}

void DrawCaption(QPainter& painter, const QRect& rect, const QString& caption, uint32_t flags)
{
    // The save and restore keep the clip from reaching the caller's later drawing.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, QtTextFlags(flags), WithPlainLineBreaks(caption));
    painter.restore();
}

QString ReadableCaption(const QString& caption, bool useMnemonic)
{
    const QString lines = WithPlainLineBreaks(caption);
    if (!useMnemonic)
        return lines;
    // As the text is drawn: the character after an "&" stands as it is, and
    // an "&" at the end is not drawn.
    QString read;
    read.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // "A&&B&" reads as "A&B": the first "&" is skipped and the second kept, and the trailing
        // one has nothing after it.
        if (lines[i] == u'&')
            ++i;
        if (i < lines.size())
            read.append(lines[i]);
    }
    return read;
}

} // namespace controls
