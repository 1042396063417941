/*
 * Answers dialogs for tests by polling the top-level windows every 5 ms on the GUI thread's event
 * loop, which keeps running inside a modal dialog's exec. MessageBoxAnswerer, FormAnswerer and
 * PlainMessageAnswerer each record what they saw. The first two also take a queue of answers, a
 * button caption or a close, which ClickButton and CloseWindow fill in order before the dialog
 * appears. An optional inspect callback sees each window before it is answered. WhenActive is a
 * one-shot variant that acts on the first active window a predicate accepts.
 */
#include "ModalAnswers.h"
#include "NamedChild.h"

#include "controls/UnicodeButton.h"
#include "controls/UnicodeLabel.h"
#include "controls/frmVNXCustomMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {
namespace {

constexpr int kPollMs = 5;

void ClickWithMouse(QWidget& widget)
{
    QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
}

// The caption of a drawn or standard button; nothing for other widgets.
std::optional<QString> ButtonCaption(const QWidget& widget)
{
    if (auto* drawn = qobject_cast<const controls::UnicodeButton*>(&widget))
        return drawn->Caption();
    if (auto* standard = qobject_cast<const QAbstractButton*>(&widget))
        return standard->text();
    return std::nullopt;
}

// The window's visible button with that caption, in creation order.
QWidget* ButtonOf(QWidget& window, const QString& caption)
{
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Returns the first match in findChildren order; a hidden button with the same caption is
        // passed over.
        if (child->isVisible() && ButtonCaption(*child) == caption)
            return child;
    }
    return nullptr;
}

} // namespace

void WhenActive(std::function<bool(const QWidget&)> is, WindowInspector act)
{
    auto* poll = new QTimer;
    // The timer has no parent and deletes itself only after a match, so it keeps polling until a
    // matching window becomes active.
    QObject::connect(poll, &QTimer::timeout, [poll, is = std::move(is), act = std::move(act)] {
        QWidget* window = QApplication::activeWindow();
        if (!window || !window->isVisible() || !is(*window))
            return;
        poll->stop();
        poll->deleteLater();
        // The QPointer tells whether act deleted the window, so close is only called on a live
        // widget; a window that act leaves open is closed here.
        const QPointer<QWidget> acted = window;
        act(*window);
        if (acted && acted->isVisible())
            acted->close();
    });
    poll->start(kPollMs);
}

void Type(QWidget& window, Key key)
{
    QTest::keyClick(window.windowHandle(), key.key, key.modifiers);
}

MessageBoxAnswerer::MessageBoxAnswerer()
{
    connect(&poll_, &QTimer::timeout, this, &MessageBoxAnswerer::Poll);
    poll_.start(kPollMs);
}

MessageBoxAnswerer& MessageBoxAnswerer::ClickButton(const QString& caption)
{
    answers_.append(caption);
    return *this;
}

MessageBoxAnswerer& MessageBoxAnswerer::CloseWindow()
{
    answers_.append(std::nullopt);
    return *this;
}

controls::frmVNXCustomMessage* MessageBoxAnswerer::VisibleMessageWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<controls::frmVNXCustomMessage*>(widget);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

bool MessageBoxAnswerer::ClickMessageButton(controls::frmVNXCustomMessage& window, const QString& caption)
{
    return FormAnswerer::ClickButtonOf(window, caption);
}

void MessageBoxAnswerer::Poll()
{
    const QPointer<controls::frmVNXCustomMessage> window = VisibleMessageWindow();
    // answered_ stops a window that stays visible after its answer from being answered twice; with
    // no answers queued the window is left alone, and a later poll may still answer it.
    if (!window || window == answered_ || answers_.isEmpty())
        return;
    answered_ = window;
    ShownMessage shown{
        window->Caption(), Child<controls::UnicodeLabel>(*window, QStringLiteral("lblPrompt")).Caption(), {}};
    for (const controls::UnicodeButton* button :
         Elements<controls::UnicodeButton>(*window, QStringLiteral("cmdChoice"), 1))
        shown.Buttons.append(button->Caption());
    // The message is recorded before inspection, so it is kept even when the callback closes the
    // window.
    shown_.append(shown);
    if (inspect_)
        inspect_(*window);
    // The callback may have closed or deleted the window, and the QPointer turns null on deletion;
    // either way no answer is taken from the queue.
    if (!window || !window->isVisible())
        return;

    // A queued close (nullopt) skips the click and falls through to close.
    const std::optional<QString> answer = answers_.takeFirst();
    if (answer && ClickMessageButton(*window, *answer))
        return;
    if (answer)
        ADD_FAILURE() << "no button \"" << answer->toStdString() << "\" in " << shown.Buttons.join(", ").toStdString();
    // Closing the window after a missing button keeps the modal loop from waiting forever.
    window->close();
}

FormAnswerer::FormAnswerer(const char* className) : className_(className)
{
    connect(&poll_, &QTimer::timeout, this, &FormAnswerer::Poll);
    poll_.start(kPollMs);
}

FormAnswerer& FormAnswerer::ClickButton(const QString& caption)
{
    answers_.append(caption);
    return *this;
}

FormAnswerer& FormAnswerer::CloseWindow()
{
    answers_.append(std::nullopt);
    return *this;
}

bool FormAnswerer::ClickButtonOf(QWidget& window, const QString& caption)
{
    if (QWidget* button = ButtonOf(window, caption)) {
        ClickWithMouse(*button);
        return true;
    }
    return false;
}

void FormAnswerer::Poll()
{
    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The last matching window in topLevelWidgets order is kept, not the first; inherits also
        // matches subclasses of className_.
        if (widget->isVisible() && widget->inherits(className_.constData()))
            window = widget;
    }
    if (!window || window == answered_ || answers_.isEmpty())
        return;
    // Each window is inspected once, on a poll of its own, before any answer.
    if (inspect_ && window != inspected_) {
        inspected_ = window;
        inspect_(*window);
        return; // looked at on this poll, answered on a later one
    }

    // The answer is only looked at here: a disabled button leaves it queued so that a later poll
    // retries.
    const std::optional<QString> answer = answers_.first();
    QWidget* button = answer ? ButtonOf(*window, *answer) : nullptr;
    if (button && !button->isEnabled())
        return; // wait until it can be pressed
    answers_.removeFirst();
    answered_ = window;
    ShownMessage shown{window->windowTitle(), {}, {}};
    // The prompt is the caption of the first UnicodeLabel found, if there is one.
    if (auto* label = window->findChild<controls::UnicodeLabel*>())
        shown.Prompt = label->Caption();
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (const std::optional<QString> caption = ButtonCaption(*child); caption && child->isVisible())
            shown.Buttons.append(*caption);
    }
    shown_.append(shown);

    if (button) {
        ClickWithMouse(*button);
        return;
    }
    if (answer)
        ADD_FAILURE() << "no button \"" << answer->toStdString() << "\" in " << shown.Buttons.join(", ").toStdString();
    window->close();
}

PlainMessageAnswerer::PlainMessageAnswerer()
{
    connect(&poll_, &QTimer::timeout, this, &PlainMessageAnswerer::Poll);
    poll_.start(kPollMs);
}

QStringList PlainMessageAnswerer::Texts() const
{
    QStringList texts;
    // Texts come in the order the boxes were seen.
    for (const ShownPlainMessage& shown : shown_)
        texts.append(shown.Text);
    return texts;
}

void PlainMessageAnswerer::Poll()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        // A box already answered is skipped, but answered_ holds only the latest one.
        if (!box || !box->isVisible() || box == answered_)
            continue;
        answered_ = box;
        shown_.append(ShownPlainMessage{box->windowTitle(), box->text(), box->icon()});
        if (inspect_) {
            const QPointer<QMessageBox> inspected = box;
            inspect_(*box);
            if (!inspected || !box->isVisible())
                return;
        }
        // No answers are queued here: a box with an Ok button gets it clicked and any other box is
        // closed, one box per poll.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ClickWithMouse(*ok);
        else
            box->close();
        return;
    }
}

} // namespace testsupport
