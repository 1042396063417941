#include "platform/forms/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
#include <QWidget>

#include <optional>
#include <utility>
#include <variant>

namespace platform {
namespace {

struct TextReading {
    std::function<QString()> Text;
};

struct WindowReading {
    WindowRole Role;
    std::function<QString()> Message;
};

using Reading = std::variant<ButtonReading, TextReading, ProgressBarReading, WindowReading>;

QHash<const QObject*, Reading>& Readings()
{
    static QHash<const QObject*, Reading> readings;
    return readings;
}

// Runs `tell` once the control has painted and control is back in the event
// loop, so that the paints of one change (the rows of a screen drawn one by
// one) tell once, what they ended with. The paints of the widgets the control
// is drawn with (a bar's picture) are the control's, and paints count only
// while a client is attached. Made with the control's first reading; it
// lives as long as the control, not the reading, which Qt may drop and make
// again.
class AfterPaints final : public QObject {
public:
    AfterPaints(QWidget* control, std::function<void()> tell) : QObject(control), tell_(std::move(tell))
    {
        setObjectName(kName);
        control->installEventFilter(this);
        for (QWidget* part : control->findChildren<QWidget*>())
            part->installEventFilter(this);
    }

    // Once for each control.
    static void Watch(QWidget* control, std::function<void()> tell)
    {
        if (!control->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
            new AfterPaints(control, std::move(tell));
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !pending_ && QAccessible::isActive()) {
            pending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    pending_ = false;
                    tell_();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    static inline const QString kName = QStringLiteral("lumivane_accessible_paints");
    std::function<void()> tell_;
    bool pending_ = false;
};

// Tells the client of a new reading once the control has painted it:
// `tell(was, now)`. Qt makes a reading without a client too (for a window
// it shows or closes, even from the window's destructor), so nothing is read
// unless a client is attached; one attached later knows the control from the
// first paint it sees.
template <typename T, typename Tell>
void TellChanges(QWidget* control, std::function<T()> read, Tell tell)
{
    std::optional<T> told;
    if (QAccessible::isActive())
        told = read();
    AfterPaints::Watch(control, [read = std::move(read), tell, told]() mutable {
        T now = read();
        if (told && now != *told)
            tell(*told, now);
        told = std::move(now);
    });
}

void TellTextChanges(QWidget* control, std::function<QString()> text)
{
    TellChanges(control, std::move(text), [control](const QString& was, const QString& now) {
        QAccessibleTextUpdateEvent update(control, 0, was, now);
        QAccessible::updateAccessibility(&update);
        QAccessibleEvent renamed(control, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    });
}

void TellValueChanges(QWidget* control, std::function<int()> value)
{
    TellChanges(control, std::move(value), [control](int, int now) {
        QAccessibleValueChangeEvent change(control, now);
        QAccessible::updateAccessibility(&change);
    });
}

class AccessibleButton final : public QAccessibleWidget {
public:
    AccessibleButton(QWidget* control, ButtonReading reading)
        : QAccessibleWidget(control, QAccessible::PushButton)
        , reading_(std::move(reading))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? reading_.Name() : QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.defaultButton = reading_.IsDefault && reading_.IsDefault();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Dropped with the control, and ignored while it is disabled, as a
        // click would be.
        QWidget* control = widget();
        QMetaObject::invokeMethod(
            control,
            [control, press = reading_.Press] {
                if (control->isEnabled())
                    press();
            },
            Qt::QueuedConnection);
    }

private:
    ButtonReading reading_;
};

class AccessibleText final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    AccessibleText(QWidget* control, TextReading reading)
        : QAccessibleWidget(control, QAccessible::StaticText)
        , reading_(std::move(reading))
    {
        TellTextChanges(control, reading_.Text);
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? reading_.Text() : QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Read-only, without a caret or a selection.
    QString text(int startOffset, int endOffset) const override
    {
        return reading_.Text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(reading_.Text().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    TextReading reading_;
};

class AccessibleProgressBar final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    AccessibleProgressBar(QWidget* control, ProgressBarReading reading)
        : QAccessibleWidget(control, QAccessible::ProgressBar)
        , reading_(std::move(reading))
    {
        TellValueChanges(control, reading_.Value);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return reading_.Value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return reading_.Maximum(); }
    QVariant minimumValue() const override { return reading_.Minimum(); }
    QVariant minimumStepSize() const override { return 1; }

    // One thing to a reader: the widgets it is drawn with are no controls.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

private:
    ProgressBarReading reading_;
};

QAccessible::Role RoleOf(WindowRole role)
{
    switch (role) {
    case WindowRole::Frame:
        return QAccessible::Window; // a frame on AT-SPI
    case WindowRole::Dialog:
        return QAccessible::Dialog;
    case WindowRole::Alert:
        return QAccessible::AlertMessage;
    }
    return QAccessible::Window;
}

class AccessibleWindow final : public QAccessibleWidget {
public:
    AccessibleWindow(QWidget* window, WindowReading reading)
        : QAccessibleWidget(window, RoleOf(reading.Role))
        , reading_(std::move(reading))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description && reading_.Message)
            return reading_.Message();
        return QAccessibleWidget::text(t);
    }

private:
    WindowReading reading_;
};

// Qt asks with each class name of the object in turn, most derived first.
QAccessibleInterface* MakeInterface(const QString&, QObject* object)
{
    const auto found = Readings().constFind(object);
    if (found == Readings().cend())
        return nullptr;
    auto* control = static_cast<QWidget*>(object);
    return std::visit(
        [control](const auto& reading) -> QAccessibleInterface* {
            using Kind = std::decay_t<decltype(reading)>;
            if constexpr (std::is_same_v<Kind, ButtonReading>)
                return new AccessibleButton(control, reading);
            else if constexpr (std::is_same_v<Kind, TextReading>)
                return new AccessibleText(control, reading);
            else if constexpr (std::is_same_v<Kind, ProgressBarReading>)
                return new AccessibleProgressBar(control, reading);
            else
                return new AccessibleWindow(control, reading);
        },
        *found);
}

void Describe(QWidget& control, Reading reading)
{
    static const bool installed = (QAccessible::installFactory(MakeInterface), true);
    (void)installed;
    if (!Readings().contains(&control))
        QObject::connect(&control, &QObject::destroyed, [](QObject* gone) { Readings().remove(gone); });
    Readings().insert(&control, std::move(reading));
}

} // namespace

void ReadAsButton(QWidget& control, ButtonReading reading)
{
    Describe(control, std::move(reading));
}

void ReadAsText(QWidget& control, std::function<QString()> text)
{
    Describe(control, TextReading{std::move(text)});
}

void ReadAsProgressBar(QWidget& control, ProgressBarReading reading)
{
    Describe(control, std::move(reading));
}

void ReadAsWindow(QWidget& window, WindowRole role, std::function<QString()> message)
{
    Describe(window, WindowReading{role, std::move(message)});
}

} // namespace platform
