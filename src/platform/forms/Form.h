#pragma once
// A form: a top-level window with the forms runtime's life cycle. A new form
// is created but not loaded; it loads (running Form_Load once) on Load, on
// the first change of its position, size or caption, or when shown. Unload
// runs Form_Unload, which may cancel; the close box unloads too. Positions
// and sizes are twips of the outer window; children are placed in pixels.
//
// A borderless form is its own outer window: a frame or shadow that a window
// manager or compositor puts around it is not part of its position or size.
// Where the manager first shows it elsewhere than Move asked (as a tiling
// manager floating it may), it is asked again; where the manager insists,
// the difference is taken out of Left and Top, so that a position read and
// given to Move again puts it back in the same place. It has a visual with
// alpha, so that a compositor drawing the whole window, whatever its region,
// shows the desktop outside the region.

#include "platform/forms/MouseInput.h"
#include "platform/forms/WindowPlacement.h"

#include <QList>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <optional>

class QEventLoop;

namespace platform {

// FixedToolWindow: a fixed dialog frame with a small caption, kept out of
// the task bar.
enum class FormBorder { None, FixedDialog, FixedToolWindow, Sizable };

// The object name of element `index` of a form's control array: the array's
// designed name, "_" and the index ("lblProgress_0"). Every other control is
// named as designed; tests find controls by these names.
QString ControlArrayName(const QString& array, int index);

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    bool IsLoaded() const { return loaded_; }
    void Load();
    // False when Form_Unload cancelled; otherwise the form is hidden, any
    // modal wait on it ends, and it can load again later.
    bool Unload();

    void Show();
    // Shows the form modal to the whole program and returns when it is hidden
    // or unloaded. Other windows' timers keep firing meanwhile. The owner,
    // when given, keeps the form above it.
    void ShowModal(QWidget* owner = nullptr);
    void Hide();

    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void SetWidth(double twips);
    void SetHeight(double twips);
    void Move(double left, double top);
    // The inner (client) area, in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;
    void SetClientSize(double width, double height);
    // Left = (screen width − Width) / 2, Top likewise.
    void CenterOnScreen();

    QString Caption() const;
    void SetCaption(const QString& caption);
    void SetBorderStyle(FormBorder border);

    void SetMousePointer(MousePointer pointer);
    void SetMouseIcon(const QCursor& icon);

    // Cuts the window to the region (pixels of the client area); an empty
    // region gives the whole rectangle back.
    void SetWindowRegion(const QRegion& region);
    // Lets the platform move the window with the mouse for as long as the
    // pressed button is held, as if its caption bar were dragged; where the
    // platform has no such move, the window follows the mouse itself. Nothing
    // happens while no mouse button is held.
    void BeginWindowDrag();

    // Every form loaded now, in no particular order (tests look for the
    // windows a step left open through it).
    static QList<Form*> LoadedForms();

protected:
    virtual void Form_Load() {}
    virtual void Form_Unload(bool& cancel) { (void)cancel; }

    void closeEvent(QCloseEvent* event) override;
    // Tells the display server what the border means before the window is
    // mapped.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Sees the native window first show.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool HasFixedBorder() const;
    // The outer window on the screen, in pixels.
    QRect OuterRect() const;
    QSize FrameExtra() const;
    void ApplyClientSize(QSize size);
    void EndModalWait();

    bool loaded_ = false;
    FormBorder border_ = FormBorder::Sizable;
    MousePointer pointer_ = MousePointer::Default;
    std::optional<QCursor> mouseIcon_;
    QPointer<QEventLoop> modalLoop_;
    // A borderless form's place as Move asked it and the window manager kept it.
    WindowPlacement placement_;
};

} // namespace platform
