/*
 * Reads screen pixels through Xlib or the xwd tool and compares them with what Qt renders for a
 * widget. PixelsOf reads a window with XGetImage and DecodeXwd reads xwd's dump; both turn raw
 * pixels into RGB through the visual's colour masks using Channel. ShownOnScreen retries until the
 * window's area, captured both ways from the root window, matches widget.grab() within tolerance,
 * or until time runs out, and saves the last captures when asked. Each X function opens and closes
 * its own display connection.
 */
#include "ScreenCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QRegion>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>
#include <QtEndian>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>
#include <memory>

namespace testsupport {
namespace {

// ShownOnScreen stops retrying after this long; xwd gets the same time to finish.
constexpr int kShowLimitMs = 10000;
// The pause between two looks at the screen.
constexpr int kRetryMs = 50;
// Share of the compared pixels that must match, and how far a channel may be off.
constexpr double kMatchingShare = 0.98;
// For example, a drawn (100,100,100) and a seen (108,92,100) count as close; a seen 109 in any
// channel does not.
constexpr int kChannelTolerance = 8;

// The deleter of unique_ptr, so each display connection opened here is closed on every return
// path.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// The value of `mask`'s bits in `pixel`, scaled to 0..255.
int Channel(unsigned long pixel, unsigned long mask)
{
    // Example: with mask 0xF800 (a 5-bit field), shift is 11 and maximum is 31; a field value of
    // 16 gives 16*255/31 = 131, with integer division truncating. The mask is taken to be one run
    // of contiguous bits.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long maximum = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / maximum);
}

QRgb FromPixel(unsigned long pixel, unsigned long red, unsigned long green, unsigned long blue)
{
    return qRgb(Channel(pixel, red), Channel(pixel, green), Channel(pixel, blue));
}

bool Close(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= kChannelTolerance && std::abs(qGreen(a) - qGreen(b)) <= kChannelTolerance
           && std::abs(qBlue(a) - qBlue(b)) <= kChannelTolerance;
}

// The window's pixels as the server holds them, with their alpha where the
// window's visual has one (a 32-bit visual keeps it in the bits its colour
// masks leave), opaque otherwise; a null image when they cannot be read.
QImage PixelsOf(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    // Reads the whole window from (0,0) with all planes in ZPixmap form.
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot)
        return {};
    const unsigned long colourBits = shot->red_mask | shot->green_mask | shot->blue_mask;
    // For a depth-32 window, the alpha mask is whatever low-32 bits the colour masks leave; with
    // masks 0xFF0000, 0xFF00 and 0xFF it is 0xFF000000. At any other depth it is zero and every
    // pixel is opaque.
    const unsigned long alphaMask = attributes.depth == 32 ? 0xFFFFFFFFUL & ~colourBits : 0;
    QImage image(shot->width, shot->height, QImage::Format_ARGB32);
    for (int y = 0; y < shot->height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < shot->width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            const QRgb colour = FromPixel(pixel, shot->red_mask, shot->green_mask, shot->blue_mask);
            out[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), alphaMask ? Channel(pixel, alphaMask) : 255);
        }
    }
    // The XImage that XGetImage allocated is freed only after all pixels have been copied out.
    XDestroyImage(shot);
    return image;
}

// Saves the captures of a check when LUMIVANE_SCREEN_PNG_DIR names a folder.
void SaveForLooking(const QString& name, const QImage& image)
{
    const QString folder = qEnvironmentVariable("LUMIVANE_SCREEN_PNG_DIR");
    if (folder.isEmpty() || image.isNull())
        return;
    // mkpath creates the folder and any missing parents.
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QString SafeName(const QWidget& window)
{
    // Uses the objectName, or the title when there is none; each run of other characters becomes
    // one underscore, so "Save file?" becomes "Save_file_".
    QString name = window.objectName().isEmpty() ? window.windowTitle() : window.objectName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return name;
}

// xwd's file: a big-endian header of 25 numbers, the window name, the colour
// table, then the pixels in the header's byte order.
QImage DecodeXwd(const QByteArray& file)
{
    constexpr int kHeaderItems = 25;
    constexpr int kColorEntryBytes = 12;
    if (file.size() < kHeaderItems * 4)
        return {};
    quint32 header[kHeaderItems];
    for (int i = 0; i < kHeaderItems; ++i)
        header[i] = qFromBigEndian<quint32>(file.constData() + 4 * i);
    // The indexes are those of the xwd header: 0 header size (the window name included), 4/5 width
    // and height, 7 byte order, 11 bits per pixel, 12 bytes per line, 14–16 the colour masks, and
    // 19 the number of colour entries.
    const quint32 headerSize = header[0];
    const int width = static_cast<int>(header[4]);
    const int height = static_cast<int>(header[5]);
    const bool msbFirst = header[7] != 0;
    const quint32 bitsPerPixel = header[11];
    const quint32 bytesPerLine = header[12];
    const unsigned long red = header[14];
    const unsigned long green = header[15];
    const unsigned long blue = header[16];
    const quint32 colors = header[19];
    // Example: a header size of 104 and 256 colours put the pixels at 104 + 256*12 = 3176.
    const qsizetype pixelsStart = headerSize + qsizetype(colors) * kColorEntryBytes;
    const int bytesPerPixel = static_cast<int>(bitsPerPixel / 8);
    // Only 24- and 32-bit pixels are decoded; a file too short for every row gives a null image.
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || file.size() < pixelsStart + qsizetype(bytesPerLine) * height)
        return {};

    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(file.constData() + pixelsStart + qsizetype(bytesPerLine) * y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar* bytes = row + x * bytesPerPixel;
            unsigned long pixel = 0;
            for (int i = 0; i < bytesPerPixel; ++i) {
                // Example: the bytes 00 11 22 33 become 0x00112233 when most significant first and
                // 0x33221100 otherwise.
                const int shift = msbFirst ? 8 * (bytesPerPixel - 1 - i) : 8 * i;
                pixel |= static_cast<unsigned long>(bytes[i]) << shift;
            }
            out[x] = FromPixel(pixel, red, green, blue);
        }
    }
    return image;
}

} // namespace

QImage CaptureScreen(const char* displayName)
{
    const DisplayHandle display(XOpenDisplay(displayName));
    if (!display)
        return {};
    // A null displayName opens the default display; alpha is dropped because the root is compared
    // as RGB.
    return PixelsOf(display.get(), DefaultRootWindow(display.get())).convertToFormat(QImage::Format_RGB32);
}

QImage WindowPixels(const QWidget& window)
{
    const DisplayHandle display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    // Unlike CaptureScreen, this keeps alpha where the window's visual has one.
    return PixelsOf(display.get(), static_cast<Window>(window.winId()));
}

QImage CaptureScreenWithXwd()
{
    QProcess xwd;
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    // If xwd does not finish within kShowLimitMs or exits with a non-zero code, the result is a
    // null image.
    if (!xwd.waitForFinished(kShowLimitMs) || xwd.exitCode() != 0)
        return {};
    return DecodeXwd(xwd.readAllStandardOutput());
}

QRect ScreenRectOf(const QWidget& window)
{
    const DisplayHandle display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    const auto id = static_cast<Window>(window.winId());
    int x = 0;
    int y = 0;
    Window child = 0;
    XWindowAttributes attributes{};
    // The window's origin in root coordinates; the returned child window is not used.
    if (!XTranslateCoordinates(display.get(), id, DefaultRootWindow(display.get()), 0, 0, &x, &y, &child)
        || !XGetWindowAttributes(display.get(), id, &attributes))
        return {};
    // The server's size, not the widget's: a window manager may have given
    // the window another.
    return QRect(x, y, attributes.width, attributes.height);
}

::testing::AssertionResult SameImage(const QImage& shown, const QImage& expected, const QRegion& mask)
{
    // This fails, for example, when ScreenRectOf returned an empty rect and the copy is 0x0.
    if (shown.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ";
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    qint64 compared = 0;
    qint64 matching = 0;
    qint64 black = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // An empty mask compares every pixel; otherwise only pixels inside the window's shape
            // are compared.
            if (!mask.isEmpty() && !mask.contains(QPoint(x, y)))
                continue;
            ++compared;
            const QRgb seen = a.pixel(x, y);
            matching += Close(seen, b.pixel(x, y));
            // Pure black pixels seen on screen are counted only for the failure message.
            black += (seen & 0xFFFFFF) == 0;
        }
    }
    // Example: 10000 compared pixels need at least 9800 matching; zero compared pixels always
    // fails.
    if (compared > 0 && matching >= kMatchingShare * compared)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << matching << " of " << compared << " pixels as drawn, " << black << " black";
}

::testing::AssertionResult ShownOnScreen(QWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    ::testing::AssertionResult root = ::testing::AssertionFailure() << "not looked at";
    ::testing::AssertionResult xwd = root;
    QImage rootShot;
    QImage xwdShot;
    QRect area;
    while (true) {
        // Lets pending show and paint events run before each look.
        QCoreApplication::processEvents();
        if (window.isVisible()) {
            area = ScreenRectOf(window);
            // The reference is a fresh render of the widget, compared with the screen's pixels in
            // the window's area.
            const QImage drawn = window.grab().toImage();
            rootShot = CaptureScreen();
            root = SameImage(rootShot.copy(area), drawn, window.mask());
            // xwd runs as a separate process and is tried only after the direct read matches, so
            // success needs both checks to pass on the same attempt.
            if (root) {
                xwdShot = CaptureScreenWithXwd();
                xwd = SameImage(xwdShot.copy(area), drawn, window.mask());
                if (xwd)
                    break;
            }
        }
        // After kShowLimitMs it gives up and reports the results of the last attempt.
        if (waited.elapsed() > kShowLimitMs)
            break;
        QThread::msleep(kRetryMs);
    }
    // The last full-screen captures are saved whether or not the check passed, and only when the
    // folder variable is set.
    SaveForLooking(SafeName(window) + QStringLiteral("-root"), rootShot);
    SaveForLooking(SafeName(window) + QStringLiteral("-xwd"), xwdShot);
    if (root && xwd)
        return ::testing::AssertionSuccess();
    // A passing capture is reported as "as drawn", a failing one by its own message.
    const auto said = [](const ::testing::AssertionResult& result) {
        return result ? std::string("as drawn") : std::string(result.message());
    };
    return ::testing::AssertionFailure() << "\"" << window.windowTitle().toStdString() << "\" at " << area.x() << ","
                                         << area.y() << " " << area.width() << "x" << area.height()
                                         << ": the root window shows " << said(root) << "; xwd -root shows "
                                         << said(xwd);
}

} // namespace testsupport
