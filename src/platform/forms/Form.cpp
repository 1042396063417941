#include "platform/forms/Form.h"

#include "platform/core/MessageLoop.h"
#include "platform/core/TickCount.h"
#include "platform/forms/NativeWindow.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QShowEvent>
#include <QWindow>

namespace platform {
namespace {

// Moves a window with the mouse until the button is released, for platforms
// whose window manager offers no move of its own (a bare X server).
class ManualWindowDrag : public QObject {
public:
    static inline const QString kName = QStringLiteral("ManualWindowDrag");

    explicit ManualWindowDrag(QWidget* window) : QObject(window), window_(window), grip_(QCursor::pos() - window->pos())
    {
        setObjectName(kName);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        (void)watched;
        const bool move = event->type() == QEvent::MouseMove;
        if (!move && event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the window may go unseen: a move with no button
        // held ends the drag too.
        if (move && mouse->buttons() != Qt::NoButton) {
            window_->move(mouse->globalPosition().toPoint() - grip_);
        } else {
            qApp->removeEventFilter(this);
            setObjectName(QString());
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    QPoint grip_;
};

} // namespace

QString ControlArrayName(const QString& array, int index)
{
    return array + u'_' + QString::number(index);
}

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {}

Form::~Form()
{
    EndModalWait();
}

void Form::Load()
{
    if (loaded_)
        return;
    // Loaded from here on, so what Form_Load touches does not load it again.
    loaded_ = true;
    Form_Load();
}

bool Form::Unload()
{
    if (!loaded_)
        return true;
    bool cancel = false;
    Form_Unload(cancel);
    if (cancel)
        return false;
    loaded_ = false;
    hide();
    EndModalWait();
    return true;
}

void Form::Show()
{
    Load();
    if (!isVisible())
        setWindowModality(Qt::NonModal);
    show();
}

void Form::ShowModal(QWidget* owner)
{
    Load();
    if (!loaded_)
        return; // Form_Load unloaded it again
    // What the windows drew is on the screen before the box comes up.
    PaintNow();
    hide(); // modality changes only while hidden
    setWindowModality(Qt::ApplicationModal);
    if (owner) {
        winId(); // the native window must exist to be given an owner
        if (QWindow* ownerWindow = owner->window()->windowHandle())
            windowHandle()->setTransientParent(ownerWindow);
    }
    show();
    QPointer<Form> self(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (self)
        setWindowModality(Qt::NonModal);
}

void Form::Hide()
{
    hide();
}

double Form::Left() const
{
    return TwipsFromPixelsX(OuterRect().x());
}

double Form::Top() const
{
    return TwipsFromPixelsY(OuterRect().y());
}

double Form::Width() const
{
    return TwipsFromPixelsX(OuterRect().width());
}

double Form::Height() const
{
    return TwipsFromPixelsY(OuterRect().height());
}

void Form::SetWidth(double twips)
{
    Load();
    ApplyClientSize(QSize(PixelsFromTwipsX(twips) - FrameExtra().width(), height()));
}

void Form::SetHeight(double twips)
{
    Load();
    ApplyClientSize(QSize(width(), PixelsFromTwipsY(twips) - FrameExtra().height()));
}

void Form::Move(double left, double top)
{
    Load();
    const QPoint place(PixelsFromTwipsX(left), PixelsFromTwipsY(top));
    if (border_ != FormBorder::None) {
        move(place);
        return;
    }
    // The inner area's place, which also asks the manager to keep it there
    // (static gravity) rather than to put its own frame there.
    setGeometry(QRect(place, size()));
    if (const QWindow* window = windowHandle(); !window || !window->isExposed())
        placement_.Ask(place);
}

double Form::ScaleWidth() const
{
    return TwipsFromPixelsX(width());
}

double Form::ScaleHeight() const
{
    return TwipsFromPixelsY(height());
}

void Form::SetClientSize(double width, double height)
{
    Load();
    ApplyClientSize(QSize(PixelsFromTwipsX(width), PixelsFromTwipsY(height)));
}

void Form::CenterOnScreen()
{
    Move((ScreenWidth() - Width()) / 2, (ScreenHeight() - Height()) / 2);
}

QString Form::Caption() const
{
    return windowTitle();
}

void Form::SetCaption(const QString& caption)
{
    Load();
    setWindowTitle(caption);
}

void Form::SetBorderStyle(FormBorder border)
{
    border_ = border;
    const bool wasVisible = isVisible();
    setAttribute(Qt::WA_TranslucentBackground, border == FormBorder::None);
    switch (border) {
    case FormBorder::None:
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        break;
    case FormBorder::FixedDialog:
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        break;
    case FormBorder::FixedToolWindow:
        setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        break;
    case FormBorder::Sizable:
        setWindowFlags(Qt::Window);
        break;
    }
    ApplyClientSize(size());
    if (wasVisible)
        show(); // new window flags hide the window
}

void Form::SetMousePointer(MousePointer pointer)
{
    pointer_ = pointer;
    ApplyMousePointer(*this, pointer_, mouseIcon_ ? &*mouseIcon_ : nullptr);
}

void Form::SetMouseIcon(const QCursor& icon)
{
    mouseIcon_ = icon;
    ApplyMousePointer(*this, pointer_, &*mouseIcon_);
}

void Form::SetWindowRegion(const QRegion& region)
{
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
}

void Form::BeginWindowDrag()
{
    // With no button held the drag would end at once.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        return;
    placement_.UserMoves();
    if (QWindow* window = windowHandle(); window && window->startSystemMove())
        return;
    if (!findChild<QObject*>(ManualWindowDrag::kName, Qt::FindDirectChildrenOnly))
        new ManualWindowDrag(this);
}

QList<Form*> Form::LoadedForms()
{
    QList<Form*> forms;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<Form*>(widget); form && form->IsLoaded())
            forms.append(form);
    }
    return forms;
}

void Form::closeEvent(QCloseEvent* event)
{
    if (Unload())
        event->accept();
    else
        event->ignore();
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    windowHandle()->installEventFilter(this);
    UseScreenColormap(*this);
    if (HasFixedBorder())
        DeclareFixedBox(*this);
}

void Form::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        EndModalWait();
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        placement_.Shown(GetTickCount());
    return QWidget::eventFilter(watched, event);
}

void Form::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (border_ != FormBorder::None || !event->spontaneous())
        return;
    if (const std::optional<QPoint> again = placement_.Placed(geometry().topLeft(), GetTickCount()))
        setGeometry(QRect(*again, size()));
}

void Form::paintEvent(QPaintEvent* event)
{
    // With an alpha visual nothing fills the background by itself.
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().window());
    }
}

bool Form::HasFixedBorder() const
{
    return border_ == FormBorder::FixedDialog || border_ == FormBorder::FixedToolWindow;
}

QRect Form::OuterRect() const
{
    if (border_ != FormBorder::None)
        return frameGeometry();
    return geometry().translated(-placement_.Offset());
}

QSize Form::FrameExtra() const
{
    return OuterRect().size() - size();
}

void Form::ApplyClientSize(QSize size)
{
    size = size.expandedTo(QSize(0, 0));
    // Only a sizable border lets the user resize: every other form tells the
    // window manager that its size is fixed, so a tiling manager floats it.
    if (border_ != FormBorder::Sizable) {
        setFixedSize(size);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    }
}

void Form::EndModalWait()
{
    if (modalLoop_)
        modalLoop_->quit();
}

} // namespace platform
