#pragma once
// A picture box with a persistent image in pixel units. Drawing goes into the
// image and stays until it is cleared; it asks for a paint that the next pass
// of the message loop (or a sleep) performs, so drawing repeated between
// passes paints once; a box paced to its screen asks at most once a frame
// (platform/core/PacedPaint.h). Refresh paints at once. The image always has
// the box's inner size; the background colour fills it, with the background
// picture (when one is set) drawn at its top left corner.

#include "platform/core/PacedPaint.h"
#include "platform/forms/MouseInput.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Colours in the platform's layout (see Colors.h); system colours are
    // translated when drawn. Setting the background colour erases the image.
    int32_t BackColor() const { return backColor_; }
    void SetBackColor(int32_t color);
    int32_t ForeColor() const { return foreColor_; }
    void SetForeColor(int32_t color);

    // The background picture; a null image removes it. Setting it erases the
    // image to the background colour and the new picture.
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);

    // With AutoSize the box takes its picture's size (plus the border).
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    // A sunken border two pixels wide around the image.
    bool Border() const { return border_; }
    void SetBorder(bool border);

    // The persistent image and its size (the box's inner size).
    const QImage& Image() const;
    int ScaleWidth() const { return Image().width(); }
    int ScaleHeight() const { return Image().height(); }

    // Erases the image to the background colour and the background picture.
    void Cls();

    // Pixels outside the image are ignored; reading one gives -1.
    void SetPixel(int x, int y, int32_t color);
    int32_t GetPixel(int x, int y) const;

    // Copies a width x height block from the source image at (sourceX,
    // sourceY) to (x, y) of this image, unchanged; parts outside either image
    // are left out.
    void BitBlt(int x, int y, int width, int height, const QImage& source, int sourceX, int sourceY);
    void BitBlt(int x, int y, int width, int height, const PictureBox& source, int sourceX, int sourceY);

    // Shows the image on the screen now, also when no pass of the message
    // loop follows.
    void Refresh();

    // For a drawing that changes faster than the screen shows it (a progress
    // bar's fill): from now on its paints keep to the screen's frames.
    void PaceToScreen();

    MousePointer Pointer() const { return pointer_; }
    void SetMousePointer(MousePointer pointer);
    void SetMouseIcon(const QCursor& icon);

signals:
    void MouseDown(const platform::MouseArgs& args);
    void MouseMove(const platform::MouseArgs& args);
    void MouseUp(const platform::MouseArgs& args);
    // A press and release over the box; the second release of a double click
    // gives none.
    void Click();
    // The second press of a double click, in place of its MouseDown.
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int BorderWidth() const;
    QSize InnerSize() const;
    QImage BlankImage(QSize size) const;
    void FitToPicture();
    // update(), through the pace when the box has one.
    void AskForPaint();
    // The image follows the box's size at once, also while the box is hidden
    // (a hidden widget gets its resize event only when shown).
    void SyncImageSize() const;

    mutable QImage image_;
    QImage picture_;
    int32_t backColor_;
    int32_t foreColor_;
    bool autoSize_ = false;
    bool border_ = false;
    ClickSequence clicks_;
    MousePointer pointer_ = MousePointer::Default;
    std::optional<QCursor> mouseIcon_;
    std::unique_ptr<PacedPaint> pace_;
};

} // namespace platform
