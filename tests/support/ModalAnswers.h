#pragma once
// Answers the program's modal windows the way a user would, with real mouse
// clicks on their real buttons, and records what they showed. Create one
// before the call that shows the window; it watches for windows while that
// call waits.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace controls {
class frmVNXCustomMessage;
}

namespace testsupport {

// Looks at a window once, when it first appears, before it is answered; the
// event loop may run meanwhile.
using WindowInspector = std::function<void(QWidget& window)>;

// For answers by keys: runs `act` once on the first visible top-level window
// that `is` picks, as soon as that window has the keyboard, from the wait of
// the call that showed it. A window `act` leaves open is then closed, so that
// a missed answer ends the wait instead of hanging.
void WhenActive(std::function<bool(const QWidget&)> is, WindowInspector act);

// A key as the keyboard sends it, pressed and released on a window by Type:
// it reaches what has the focus there.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = {};
};
void Type(QWidget& window, Key key);

struct ShownMessage {
    QString Title;
    QString Prompt;
    QStringList Buttons;
};

// Answers message windows (the program's message box) in the order they
// appear. Each queued answer clicks the button with that caption, or closes
// the window with its close box. A window with no answer queued is left to
// the test; a caption the window does not have fails the test and closes it.
class MessageBoxAnswerer : public QObject {
public:
    MessageBoxAnswerer();

    MessageBoxAnswerer& ClickButton(const QString& caption);
    MessageBoxAnswerer& CloseWindow();
    void InspectEachWindow(WindowInspector inspect) { inspect_ = std::move(inspect); }

    const QList<ShownMessage>& Shown() const { return shown_; }
    qsizetype PendingAnswers() const { return answers_.size(); }

    // The message window on the screen now, if any.
    static controls::frmVNXCustomMessage* VisibleMessageWindow();
    // Clicks the window's button with that caption; false when there is none.
    static bool ClickMessageButton(controls::frmVNXCustomMessage& window, const QString& caption);

private:
    void Poll();

    QTimer poll_;
    QList<std::optional<QString>> answers_; // nullopt: close the window
    QList<ShownMessage> shown_;
    QPointer<controls::frmVNXCustomMessage> answered_;
    WindowInspector inspect_;
};

// Answers the modal forms of one class (named as QObject::inherits takes
// it, e.g. "ui::frmLumivaneDialog") in the order they appear. Each queued
// answer clicks the button with that caption, drawn or standard, as soon as
// it is enabled, or closes the window with its close box. A caption the
// window does not have fails the test and closes it.
class FormAnswerer : public QObject {
public:
    explicit FormAnswerer(const char* className);

    FormAnswerer& ClickButton(const QString& caption);
    FormAnswerer& CloseWindow();
    void InspectEachWindow(WindowInspector inspect) { inspect_ = std::move(inspect); }

    // Each answered window: its caption, its first label's caption and its
    // button captions.
    const QList<ShownMessage>& Shown() const { return shown_; }
    qsizetype PendingAnswers() const { return answers_.size(); }

    // Clicks the window's visible button with that caption, enabled or not;
    // false when there is none.
    static bool ClickButtonOf(QWidget& window, const QString& caption);

private:
    void Poll();

    QByteArray className_;
    QTimer poll_;
    QList<std::optional<QString>> answers_; // nullopt: close the window
    QList<ShownMessage> shown_;
    QPointer<QWidget> answered_;
    QPointer<QWidget> inspected_;
    WindowInspector inspect_;
};

struct ShownPlainMessage {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

// Clicks OK on every plain message box that appears while it lives.
class PlainMessageAnswerer : public QObject {
public:
    PlainMessageAnswerer();

    void InspectEachWindow(WindowInspector inspect) { inspect_ = std::move(inspect); }
    const QList<ShownPlainMessage>& Shown() const { return shown_; }
    QStringList Texts() const;

private:
    void Poll();

    QTimer poll_;
    QList<ShownPlainMessage> shown_;
    QPointer<QMessageBox> answered_;
    WindowInspector inspect_;
};

} // namespace testsupport
